#pragma once
// A real OpenGL device on an off-screen window for pixel tests
// (SDL_VIDEODRIVER=offscreen gives llvmpipe without a display). Tests skip
// when no GL context can be made. Pixels are probed with a tolerance.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SourceTree.h"
#include "Platform/Effect.h"
#include "Platform/GfxDevice.h"
#include "Platform/Window.h"

class GlTestDevice {
 public:
  GlTestDevice(int width, int height) {
    windows = CreateDesktopWindowSystem();
    if (!windows) {
      return;
    }
    WindowDesc desc;
    desc.name = "pixel test";
    desc.width = width;
    desc.height = height;
    if (!windows->CreateMainWindow(desc, [](const WindowMessage&) { return 0; })) {
      return;
    }
    GfxDeviceDesc deviceDesc;
    deviceDesc.width = width;
    deviceDesc.height = height;
    device = CreateGlDevice(windows->GetWindow(), deviceDesc);
    KeepDriversLoaded();
  }

  // The GL drivers keep allocations until exit and are unloaded before the
  // leak checker reports; pinned, their names stay known and the checker's
  // suppressions (tools/lsan.supp) can match them.
  static void KeepDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
          const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
          for (const char* driver : {"dri", "gallium", "LLVM", "glapi", "GLX", "EGL", "GLdispatch", "OpenGL"}) {
            if (!name.empty() && name.find(driver) != std::string::npos) {
              dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
              break;
            }
          }
          return 0;
        },
        nullptr);
  }
  ~GlTestDevice() {
    device.reset();
    windows.reset();
  }

  IGfxDevice* Get() const { return device.get(); }

  std::unique_ptr<IWindowSystem> windows;
  std::unique_ptr<IGfxDevice> device;
};

struct Rgba {
  int r = 0;
  int g = 0;
  int b = 0;
  int a = 0;
};

inline Rgba ReadPixel(IGfxDevice& device, int x, int y) {
  std::vector<uint8_t> bytes;
  Rgba pixel;
  if (device.ReadPixels(x, y, 1, 1, bytes) && bytes.size() == 4) {
    pixel = Rgba{bytes[0], bytes[1], bytes[2], bytes[3]};
  }
  return pixel;
}

// Colour channels within +-tolerance of the expected ones.
inline ::testing::AssertionResult PixelNear(IGfxDevice& device, int x, int y, int r, int g, int b, int tolerance = 2) {
  const Rgba p = ReadPixel(device, x, y);
  if (std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << p.r << ", " << p.g << ", "
                                       << p.b << "), expected (" << r << ", " << g << ", " << b << ") +-"
                                       << tolerance;
}

// Builds the first pass of an effect text; 0 with the reason in the test log on failure.
inline GfxHandle BuildFirstPass(IGfxDevice& device, const std::string& text, GfxRenderState* state = nullptr) {
  EffectDesc desc;
  std::string error;
  GfxProgramDesc program;
  if (!ParseEffect(text, desc, error) || !BuildEffectProgram(desc, desc.techniques[0].passes[0], program, error)) {
    ADD_FAILURE() << error;
    return 0;
  }
  const GfxHandle handle = device.CreateProgram(program, &error);
  if (handle == 0) {
    ADD_FAILURE() << error;
  }
  if (state != nullptr) {
    *state = desc.techniques[0].passes[0].state;
  }
  return handle;
}

// The folder of the shipped content in the source tree.
inline std::filesystem::path ContentFolder() {
  return SourceTree() / "content";
}
