// Speed of bloom on llvmpipe: capturing a 1024x768 picture, running the
// shipped bloom effects over the small targets and adding the glow back
// (a dark picture: nothing glows). Runs off-screen when there is no display.
// And on the processor alone, finding where the passes have to draw.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "SourceTree.h"
#include "Platform/GfxDevice.h"
#include "Platform/Window.h"
#include "Render/Bloom.h"
#include "Render/GlowCover.h"
#include "TestSupport.h"
#include "SourceTree.h"

namespace {

std::filesystem::path ShippedEffects() {
  return SourceTree() / "content" / "data" / "Effects";
}

void BloomFrameAt1024x768(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  }
  ScratchFolder folder;
  for (const char* name : {"bloom.fx", "bloom2.fx"}) {
    std::ifstream in(ShippedEffects() / name, std::ios::binary);
    folder.WriteFile(std::string("Data/Effects/") + name, std::string(std::istreambuf_iterator<char>(in), {}));
  }
  std::unique_ptr<IWindowSystem> windows = CreateDesktopWindowSystem();
  WindowDesc desc;
  desc.width = 1024;
  desc.height = 768;
  if (!windows || !windows->CreateMainWindow(desc, [](const WindowMessage&) { return 0; })) {
    state.SkipWithError("no window here");
    return;
  }
  GfxDeviceDesc deviceDesc;
  deviceDesc.width = desc.width;
  deviceDesc.height = desc.height;
  std::unique_ptr<IGfxDevice> device = CreateGlDevice(windows->GetWindow(), deviceDesc);
  if (!device) {
    state.SkipWithError("no OpenGL device here");
    return;
  }
  CPBloom bloom;
  if (bloom.Create(device.get()) != S_OK || !bloom.IsReady()) {
    state.SkipWithError("the bloom effects do not build");
    return;
  }
  std::vector<uint8_t> pixel;
  for (auto _ : state) {
    device->BeginScene();
    device->Clear(0xFF405060u, 1.0f);
    bloom.CaptureScene();
    bloom.Apply();
    device->EndScene();
    // Reading a pixel waits for the frame to be finished.
    device->ReadPixels(0, 0, 1, 1, pixel);
  }
  bloom.Release();
}
BENCHMARK(BloomFrameAt1024x768)->Unit(benchmark::kMillisecond);

// The copy of a frame with a tenth of it bright (a lamp, a fire, sparks):
// its bright texels, spread by the two shipped passes, and the cells each
// pass and the add cover.
void BloomFindWhereToDraw(benchmark::State& state) {
  constexpr int kWidth = CPBloom::kSmallWidth;
  constexpr int kHeight = CPBloom::kSmallHeight;
  std::vector<uint8_t> copy(static_cast<size_t>(kWidth) * kHeight * 4, 90);
  const int spots[][4] = {{40, 30, 70, 60}, {150, 100, 160, 140}, {200, 20, 204, 24}, {10, 170, 40, 180}};
  for (const auto& spot : spots) {
    for (int y = spot[1]; y < spot[3]; ++y) {
      for (int x = spot[0]; x < spot[2]; ++x) {
        std::fill_n(&copy[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4], 3, uint8_t{250});
      }
    }
  }
  size_t rects = 0;
  for (auto _ : state) {
    GlowMask mask = BrightMask(copy, kWidth, kHeight, 0.72f);
    mask.Spread(6, 0);
    rects += FindMaskRects(mask, 16).size();
    mask.Spread(0, 6);
    rects += 2 * FindMaskRects(mask, 16).size();
    benchmark::DoNotOptimize(rects);
  }
}
BENCHMARK(BloomFindWhereToDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
