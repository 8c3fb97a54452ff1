// The software rasteriser's fences under drawing that hands scene after scene
// to the rasteriser's threads (a flush, as the glow's passes and the present
// do) and begins the next a moment later: the game thread then finds an
// earlier scene's fence signalled and lets the scene and its fence go. No
// fence's mutex may be destroyed while a rasteriser thread still holds it:
// the thread's unlock would write into freed memory.
//
// The gap in which a rasteriser thread holds a fence it has already counted
// done lasts a few instructions; CTest runs this test with that gap widened
// by the preloaded tests/support/fence_stall.c, which also counts the
// destroys the C library refused as locked: a program of its own, which
// CTest runs only so (RasteriserFenceStalled).
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <chrono>

#include "GlTestSupport.h"

namespace {

using CountFunction = int (*)();

CountFunction Preloaded(const char* name) { return reinterpret_cast<CountFunction>(dlsym(RTLD_DEFAULT, name)); }

// Scenes handed over, and the longest wait before the next begins.
constexpr int kScenes = 3000;
constexpr int kLongestWaitMicroseconds = 600;

void Spin(std::chrono::microseconds length) {
  const auto until = std::chrono::steady_clock::now() + length;
  while (std::chrono::steady_clock::now() < until) {
  }
}

}  // namespace

TEST(RasteriserFence, NoFenceMutexIsDestroyedWhileARasteriserThreadHoldsIt) {
  const CountFunction refused = Preloaded("FenceStallRefusedDestroys");
  const CountFunction stalls = Preloaded("FenceStallStalls");
  if (refused == nullptr || stalls == nullptr) {
    GTEST_SKIP() << "runs with tests/support/fence_stall.c preloaded (ctest -R RasteriserFenceStalled)";
  }
  GlTestDevice gl(320, 240);
  if (gl.Get() == nullptr) {
    GTEST_SKIP() << "no OpenGL context here";
  }
  IGfxDevice& device = *gl.Get();
  GfxRenderState state;
  state.zEnable = false;
  state.cull = GfxCull::None;
  const int refusedBefore = refused();
  device.BeginScene();
  for (int scene = 0; scene < kScenes; ++scene) {
    const float left = static_cast<float>(scene % 250);
    const GfxScreenVertex vertices[4] = {{left + 60.0f, 40.0f, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
                                         {left + 60.0f, 200.0f, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
                                         {left, 40.0f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                         {left, 200.0f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f}};
    device.DrawScreenQuad(vertices, state);
    device.Flush();
    // The game's own work between two scenes takes as long as it takes: the
    // next scene begins before, while or after the threads finish this one.
    Spin(std::chrono::microseconds(scene * 7919 % kLongestWaitMicroseconds));
  }
  device.EndScene();
  device.Finish();
  EXPECT_GT(stalls(), 0) << "the rasteriser's threads never signalled a fence: no threads (LP_NUM_THREADS)?";
  EXPECT_EQ(refused() - refusedBefore, 0) << "fence mutexes destroyed while a rasteriser thread held them";
}
