// The figures a device keeps of each frame: its draw calls and its passes
// over a whole surface of the screen's size, reported once the frame is
// presented.
#include <gtest/gtest.h>

#include "Platform/RecordingDevice.h"

namespace {

// The four corners go in the order right-top, right-bottom, left-top, left-bottom, with u and v
// running 0 to 1 across them, at z 0 and w 1 in opaque white.
void Rect(GfxScreenVertex (&quad)[4], float left, float top, float right, float bottom) {
  quad[0] = GfxScreenVertex{right, top, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f};
  quad[1] = GfxScreenVertex{right, bottom, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f};
  quad[2] = GfxScreenVertex{left, top, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
  quad[3] = GfxScreenVertex{left, bottom, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f};
}

// Half-pixel edges from -0.5 to 639.5 and exact edges from 0 to 639 both count for the 640 by 480
// back buffer. A bottom of 478 falls one row short, and a quad covering the whole of a 256 by 192
// target is not screen-sized.
TEST(FrameStats, ScreenQuadsCountAsFullScreenPassesOnlyWhenTheyCoverAScreenSizedSurface) {
  const struct {
    const char* what;
    float left, top, right, bottom;
    bool onSmallTarget;
    int fullScreen;
  } kCases[] = {
      {"the whole back buffer, half-pixel edges", -0.5f, -0.5f, 639.5f, 479.5f, false, 1},
      {"the whole back buffer, exact edges", 0.0f, 0.0f, 639.0f, 479.0f, false, 1},
      {"one row short", -0.5f, -0.5f, 639.5f, 478.0f, false, 0},
      {"a panel in the middle", 100.0f, 100.0f, 300.0f, 200.0f, false, 0},
      {"the whole of a small target", -0.5f, -0.5f, 255.5f, 191.5f, true, 0},
  };
  for (const auto& c : kCases) {
    // A new device for each case keeps one case's figures out of the next.
    CPRecordingDevice device(640, 480);
    const GfxHandle small = device.CreateRenderTarget(256, 192);
    device.BeginScene();
    if (c.onSmallTarget) {
      device.SetRenderTarget(small);
    }
    GfxScreenVertex quad[4];
    Rect(quad, c.left, c.top, c.right, c.bottom);
    device.DrawScreenQuad(quad, GfxRenderState());
    device.Present();
    EXPECT_EQ(device.GetFrameStats().drawCalls, 1) << c.what;
    EXPECT_EQ(device.GetFrameStats().fullScreenPasses, c.fullScreen) << c.what;
  }
}

TEST(FrameStats, CopiesTouchingTheBackBufferAreFullScreenPassesAndFiguresWaitForPresent) {
  CPRecordingDevice device(640, 480);
  const GfxHandle small = device.CreateRenderTarget(256, 192);
  const GfxHandle other = device.CreateRenderTarget(256, 192);
  device.BeginScene();
  // Handle 0 is the back buffer, so only this copy reads the whole screen.
  device.CopyRenderTarget(0, small);
  device.CopyRenderTarget(small, other);
  device.CopyRenderTarget(small, small);  // refused: not counted
  device.SetStreamSource(1);
  device.DrawIndexedPrimitive(0, 3, 0, 1);
  // The figures still show the last presented frame, which here is none.
  EXPECT_EQ(device.GetFrameStats().drawCalls, 0) << "nothing is reported before the frame is presented";
  device.Present();
  EXPECT_EQ(device.GetFrameStats().drawCalls, 3) << "two copies and one indexed draw";
  EXPECT_EQ(device.GetFrameStats().fullScreenPasses, 1) << "only the copy out of the back buffer reads it all";

  device.BeginScene();
  device.Present();
  EXPECT_EQ(device.GetFrameStats().drawCalls, 0) << "every frame starts from nothing";
}

}  // namespace
