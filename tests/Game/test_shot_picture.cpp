// The player's rounds can be seen: on the game's own content at 640 x 480,
// through a chase camera placed as a level places it, each of the player's
// guns' rounds lights up a streak of pixels that a picture without it does
// not have. The menu's backdrop leaves its camera on the layers it drew in
// (30 and up); rounds drawn there were seen from the backdrop's camera, far
// off the screen, so a camera like it is left on layer 30 here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../Render/GameSceneRig.h"
#include "Game/World/PCamera.h"
#include "Render/PCamera.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

TEST(ShotPicture, EachOfThePlayersRoundsLightsUpAStreakAt640x480) {
#if defined(__SANITIZE_ADDRESS__)
  // As for the other pictures of the game's content: the rig's window takes
  // the GL driver's library with it before the leak check runs.
  GTEST_SKIP() << "not in the sanitizer build";
#endif
  GameSceneRig rig(kWidth, kHeight, true);
  if (!rig.ready) {
    GTEST_SKIP() << rig.error;
  }
  // A level's chase camera on the car at the origin.
  CPRef<CPCamera> chase(new CPCamera());
  chase->SetDistance(30.0f);
  chase->SetTarget(Vec3(0.0f, 0.0f, 0.0f));
  chase->Update();
  chase->AttachToLayer(SHADOW_LAYER);
  // The backdrop's camera, far away, left on its layer.
  CPRef<CPPerspectiveCamera> backdrop(new CPPerspectiveCamera());
  backdrop->eye = Vec3(500.0f, 500.0f, 40.0f);
  backdrop->lookAt = Vec3(500.0f, 520.0f, 0.0f);
  backdrop->up = Vec3(0.0f, 0.0f, 1.0f);
  backdrop->viewDirty = true;
  backdrop->projectionDirty = true;
  backdrop->UpdateMatrices();
  rig.render->SetLayerCamera(30, CPRef<CPBaseCamera>(backdrop.Get()));

  rig.SceneFrames(2);
  const std::vector<uint8_t> empty = rig.Picture();
  ASSERT_EQ(empty.size(), static_cast<size_t>(kWidth * kHeight * 4));
  for (const char* round : {"trasser11", "trasser12", "trasser13"}) {
    SCOPED_TRACE(round);
    ASSERT_FALSE(rig.weapons->GetPool(round).empty()) << "the game's weapons.dat defines it";
    // From the car's muzzle height across the screen, a few units in front
    // of the car, where a round flies for a while before it leaves the view.
    rig.weapons->FireByName(round, Vec3(-14.0f, 4.0f, 1.5f), Vec3(1.0f, 0.0f, 0.0f), -1.0f, CPRef<CPGameObject>(),
                            nullptr);
    rig.SceneFrames(3);
    const int lit = DifferingPixels(rig.Picture(), empty, 40);
    // A streak 32 half widths long and one across, seen from 30 units.
    // Rounds of 0.06 to 0.08 half widths lit about 30 pixels here, and none
    // at all while they were drawn where the backdrop's camera looks.
    EXPECT_GT(lit, 150) << "the round hardly shows: " << lit << " pixels changed";
    rig.weapons->ClearShots();
    rig.SceneFrames(2);
  }
}

}  // namespace
