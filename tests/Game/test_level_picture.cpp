// The level's picture does not depend on how cheaply it is drawn: with the
// particles' squares cut to octagons or whole, a running level with
// explosions in the air looks the same, pixel for pixel within the rounding
// of blending. Drawn by the game's own content on llvmpipe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "../Render/GameSceneRig.h"
#include "AI/PAI.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "Render/PCamera.h"
#include "Render/PParticleRenderObject.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

TEST(LevelPicture, CuttingTheParticlesChangesNothingSeen) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "not in the sanitizer build";
#endif
  GameSceneRig rig(kWidth, kHeight);
  if (!rig.ready) {
    GTEST_SKIP() << rig.error;
  }
  CPRef<AI_Task> ai(new AI_Task());
  auto level = std::make_unique<CPLevel>();
  ASSERT_TRUE(level->Load("level1"));
  level->Start();
  rig.SceneFrames(60);
  // Blasts round the point the camera looks at, smoke and sparks rising.
  const Vec3 centre = CurrentGameCamera != nullptr ? CurrentGameCamera->lookAt : level->player->position;
  for (int i = 0; i < 6; ++i) {
    const Vec3 at(centre.x - 6.0f + 2.5f * static_cast<float>(i), centre.y + (i % 2 == 0 ? 3.0f : -3.0f), centre.z);
    rig.weapons->FireByName("rocket_exp", at, Vec3(0, 0, 1), -1.0f, CPRef<CPGameObject>(), nullptr);
  }
  rig.SceneFrames(20);
  // The same frame drawn again, as the level draws it: the frames below
  // take no time, so nothing moves.
  rig.SceneFrame(0.0);
  const std::vector<uint8_t> asDrawn = rig.Picture();
  ASSERT_FALSE(asDrawn.empty());
  size_t cutTypes = 0;
  size_t particles = 0;
  for (const CPRef<CPParticleRenderObject>& type : rig.particles->GetLive()) {
    cutTypes += type->GetShape().CanCut() ? 1 : 0;
    particles += type->GetParticleCount();
  }
  EXPECT_GT(cutTypes, 0u) << "some of the particles in the air are drawn as octagons";
  EXPECT_GT(particles, 50u) << "the blasts are in the air";

  // Every particle a whole square.
  for (auto& [name, type] : rig.particles->types) {
    type->SetShape(ParticleShape());
  }
  rig.SceneFrame(0.0);
  const std::vector<uint8_t> wholeSquares = rig.Picture();

  // Blending may round a level apart; a pixel the cheaper drawing left out
  // or drew wrongly differs by far more.
  const int pixels = kWidth * kHeight;
  EXPECT_LT(DifferingPixels(asDrawn, wholeSquares, 2), pixels / 1000) << "the particles cut";
  const std::vector<uint8_t> black(asDrawn.size(), 0);
  EXPECT_GT(DifferingPixels(asDrawn, black, 8), pixels / 2) << "the level is in the picture";

  level->Stop();
  level.reset();
  ai = nullptr;
  IPMMObject::CollectGarbage();
}

}  // namespace
