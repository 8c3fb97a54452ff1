// The main menu's backdrop on llvmpipe, on the game's own content and run by
// the game's own backdrop script as the menu starts it: a live scene that
// fades in, keeps moving, survives the window coming back, and makes way
// for a level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AI/PAI.h"
#include "GameSceneRig.h"
#include "Game/World/PCamera.h"
#include "Game/World/PLevel.h"
#include "Platform/Image.h"
#include "Render/PCamera.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// The brightest of the pixels in a box round the screen's middle, where the
// glowing crate and the camp round it stand.
int MiddleBrightness(const std::vector<uint8_t>& rgba) {
  int brightest = 0;
  for (int y = kHeight / 2 - 20; y < kHeight / 2 + 20; ++y) {
    for (int x = kWidth / 2 - 20; x < kWidth / 2 + 20; ++x) {
      const size_t at = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
      brightest = std::max(brightest, rgba[at] + rgba[at + 1] + rgba[at + 2]);
    }
  }
  return brightest;
}

// A copy of the picture for a person to look at, when asked for
// (KORDAVAN_SNAPSHOT_DIR names the folder).
void Snapshot(const std::vector<uint8_t>& rgba, const char* name) {
  const char* where = std::getenv("KORDAVAN_SNAPSHOT_DIR");
  if (where != nullptr && rgba.size() == static_cast<size_t>(kWidth * kHeight * 4)) {
    std::ofstream out(std::string(where) + "/" + name, std::ios::binary);
    out << EncodeTga(kWidth, kHeight, rgba.data());
  }
}

int RunningEmitters(const CPKernel& kernel) {
  int count = 0;
  for (const CPRef<IPTask>& task : kernel.GetRunningTasks()) {
    count += task && !task->CanKill() && task->GetClassName() == "CPParticleSystem" ? 1 : 0;
  }
  return count;
}

class MenuBackdropTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    // The rig closes its window, and with it the GL driver's library, before
    // the leak check runs: what the driver keeps until it is unloaded then
    // has no module to be told apart by. The ordinary build runs these.
    GTEST_SKIP() << "not in the sanitizer build";
#endif
    rig = std::make_unique<GameSceneRig>(kWidth, kHeight);
    if (!rig->ready) {
      GTEST_SKIP() << rig->error;
    }
    ASSERT_TRUE(rig->StartMenuBackdrop()) << "the game's backdrop script runs";
  }
  void TearDown() override { rig.reset(); }

  std::unique_ptr<GameSceneRig> rig;
};

TEST_F(MenuBackdropTest, FadesInToALitMovingScene) {
  rig->SceneFrame();
  EXPECT_LT(rig->render->GetFade(), 16.0f) << "the first frame is all but black: the scene fades in";
  ASSERT_NE(CurrentGameCamera, nullptr) << "the scene's camera is the one sprites and particles face";
  const Vec3 firstEye = CurrentGameCamera->eye;

  rig->SceneFrames(120);
  EXPECT_FLOAT_EQ(rig->render->GetFade(), 256.0f) << "after a second and a half the picture is in full view";
  const std::vector<uint8_t> picture = rig->Picture();
  ASSERT_EQ(picture.size(), static_cast<size_t>(kWidth * kHeight * 4));
  Snapshot(picture, "menu_backdrop.tga");
  EXPECT_GT(MiddleBrightness(picture), 200) << "the lit scene fills the middle of the screen";
  EXPECT_GT(Vec3Length(CurrentGameCamera->eye - firstEye), 1.0f) << "the camera circles the scene";
  EXPECT_NEAR(Vec3Length(CurrentGameCamera->eye - CurrentGameCamera->lookAt), 23.8f, 0.1f)
      << "22 out and 9 above the point it looks at";
  EXPECT_EQ(RunningEmitters(*rig->kernel), 2) << "the campfire and the chimney smoke";
  EXPECT_GT(rig->render->GetDrawCalls(), 5) << "ground, crates, signs, glows, particles and bloom";
  EXPECT_LT(rig->render->GetDrawCalls(), 40) << "in a few batches, not a draw per crate";
}

TEST_F(MenuBackdropTest, StillShowsAfterTheWindowComesBack) {
  // Activating or restoring the window restores the device; on a desktop
  // this happens as soon as the window first gets the focus.
  rig->SceneFrames(100);
  rig->render->RestoreDevice();
  rig->SceneFrames(5);
  EXPECT_GT(MiddleBrightness(rig->Picture()), 200) << "the lit scene is drawn again after the restore";
}

// A level takes the stage in the middle of the fade-in (a quick click after
// the clip): the scene stops and the level is not left dimmed; once the
// level is gone the scene comes back and fades in again.
TEST_F(MenuBackdropTest, MakesWayForALevelAndComesBackAfterIt) {
  rig->SceneFrames(30);
  ASSERT_LT(rig->render->GetFade(), 256.0f) << "still fading in";
  CPRef<AI_Task> ai(new AI_Task());
  auto level = std::make_unique<CPLevel>();
  ASSERT_TRUE(level->Load("range"));
  level->Start();
  rig->SceneFrames(2);
  EXPECT_FLOAT_EQ(rig->render->GetFade(), 256.0f) << "the level is in full view";
  EXPECT_EQ(RunningEmitters(*rig->kernel), 0) << "the scene's emitters stopped";
  ASSERT_NE(CurrentGameCamera, nullptr);
  EXPECT_EQ(CurrentGameCamera, level->GetCamera()->GetPerspectiveCamera().Get()) << "the level's camera rules";

  level->Stop();
  level.reset();
  rig->SceneFrame();
  EXPECT_LT(rig->render->GetFade(), 16.0f) << "back behind the menu, the scene fades in again";
  EXPECT_EQ(RunningEmitters(*rig->kernel), 2) << "and moves again";
  rig->SceneFrames(120);
  EXPECT_GT(MiddleBrightness(rig->Picture()), 200);
}

}  // namespace
