// Speed of bloom on llvmpipe: capturing a 1024x768 picture, running the
// shipped bloom effects over the small targets and adding the glow back.
// Runs off-screen when there is no display.
#include <benchmark/benchmark.h>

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

}  // namespace
