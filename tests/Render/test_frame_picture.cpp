// The picture stays the same however the frame is drawn: the menu's backdrop
// (with its particles and bloom), on the game's own content, drawn straight into the
// window and drawn into the off-screen back buffer, agree pixel for pixel
// within a small tolerance; drawn pipelined, it is the same to the bit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "GameSceneRig.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Long frames: the scenes get where they are worth looking at in few of them.
constexpr double kFrameSeconds = 1.0 / 15.0;

// The frame after the given frames of a scene, drawn one way or the other.
std::vector<uint8_t> DrawScene(bool offScreen, const std::function<bool(GameSceneRig&)>& begin, int frames,
                               std::string& skip, bool pipelined = false) {
  GameSceneRig rig(kWidth, kHeight, offScreen);
  if (!rig.ready) {
    skip = rig.error;
    return {};
  }
  if (!begin(rig)) {
    skip = "the scene does not start";
    return {};
  }
  rig.render->SetPipelined(pipelined);
  rig.SceneFrames(frames, kFrameSeconds);
  // The last picture waits for its glow and the next frame's screens: it
  // goes out with the glow (the backdrop has no screens).
  rig.render->CompletePendingFrame();
  rig.Device().Finish();
  return rig.Picture();
}

TEST(FramePicture, TheWindowAndTheOffScreenBufferShowTheSameScenes) {
#if defined(__SANITIZE_ADDRESS__)
  // The rig closes its window, and with it the GL driver's library, before
  // the leak check runs: what the driver keeps until it is unloaded then has
  // no module to be told apart by. The ordinary build compares the pictures.
  GTEST_SKIP() << "not in the sanitizer build";
#endif
  const struct {
    const char* scene;
    std::function<bool(GameSceneRig&)> begin;
    int frames;
  } kScenes[] = {
      // Past the fade-in, with smoke and fire about.
      {"menu backdrop", [](GameSceneRig& rig) { return rig.StartMenuBackdrop(); }, 30},
  };
  for (const auto& scene : kScenes) {
    std::string skip;
    const std::vector<uint8_t> offScreen = DrawScene(true, scene.begin, scene.frames, skip);
    const std::vector<uint8_t> window = DrawScene(false, scene.begin, scene.frames, skip);
    if (!skip.empty()) {
      GTEST_SKIP() << skip;
    }
    ASSERT_EQ(offScreen.size(), static_cast<size_t>(kWidth * kHeight * 4)) << scene.scene;
    ASSERT_EQ(window.size(), offScreen.size()) << scene.scene;
    // A handful of pixels on edges that pass exactly through pixel centres may go either way.
    EXPECT_LE(DifferingPixels(offScreen, window, 2), kWidth * kHeight / 1000)
        << scene.scene << ": the window shows what the off-screen buffer shows";
    EXPECT_GT(DifferingPixels(offScreen, std::vector<uint8_t>(offScreen.size(), 0), 16), kWidth * kHeight / 2)
        << scene.scene << ": the picture is more than a black screen";
  }
}

// Pipelined, each picture is drawn with the same draws, and its glow laid
// over it one update later: the pictures agree to the bit.
TEST(FramePicture, APipelinedFrameShowsTheSamePicture) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "not in the sanitizer build (see above)";
#endif
  const auto backdrop = [](GameSceneRig& rig) { return rig.StartMenuBackdrop(); };
  std::string skip;
  const std::vector<uint8_t> whole = DrawScene(true, backdrop, 30, skip);
  const std::vector<uint8_t> pipelined = DrawScene(true, backdrop, 30, skip, true);
  if (!skip.empty()) {
    GTEST_SKIP() << skip;
  }
  ASSERT_EQ(whole.size(), static_cast<size_t>(kWidth * kHeight * 4));
  ASSERT_EQ(pipelined.size(), whole.size());
  EXPECT_EQ(DifferingPixels(whole, pipelined, 0), 0);
  EXPECT_GT(DifferingPixels(whole, std::vector<uint8_t>(whole.size(), 0), 16), kWidth * kHeight / 2);
}

}  // namespace
