/*
 * Sets up a real GL render task at a chosen screen size and puts everything back afterwards. The
 * constructor swaps the global screen size for the one asked, writes stub effects and flat 64x64
 * textures into the scratch folder, and opens a desktop main window. It then points the platform's
 * device factory at a GL device on that window and starts the render task. The destructor undoes
 * these steps in reverse. `ready` is false when the window system or main window cannot be made,
 * or when `Start` fails, so callers must check it before drawing.
 */
#pragma once
// A game folder, a window and a render task on the real GL device, for the
// benchmarks that draw on llvmpipe. Runs off-screen when there is no display.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Core/Settings.h"
#include "Platform/Image.h"
#include "Platform/Services.h"
#include "Platform/Window.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "TestSupport.h"

inline const char* const kEffect = "texture tex0\ntechnique { pass { } }\n";
inline const char* const kScreenEffect =
    "texture tex0\ntechnique { pass { vertex unlit lighting off zenable off cull none blend srcalpha invsrcalpha } }\n";

// A game folder, a window and a render task on the real GL device.
class GlRenderer {
 public:
  GlRenderer(int width, int height) {
    if (std::getenv("DISPLAY") == nullptr) {
      // Overwrite flag 0 keeps any video driver already chosen in the environment.
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    // The destructor restores these values, so the global screen size is changed only while this
    // renderer lives.
    savedWidth = screenWidth;
    savedHeight = screenHeight;
    screenWidth = width;
    screenHeight = height;
    for (const char* name : {"_default.fx", "shad.fx", "error.fx", "demo_pulse.fx"}) {
      folder.WriteFile(std::string("Data/Effects/") + name, kEffect);
    }
    folder.WriteFile("Data/Effects/interface.fx", kScreenEffect);
    // 64 * 64 RGBA pixels with every byte 180, giving one flat colour shared by all three
    // textures.
    std::vector<uint8_t> pixels(64 * 64 * 4, 180);
    for (const char* name : {"demo_ground.tga", "demo_crate.tga", "error.tga"}) {
      folder.WriteFile(std::string("Data/Textures/") + name, EncodeTga(64, 64, pixels.data()));
    }
    windows = CreateDesktopWindowSystem();
    WindowDesc desc;
    desc.width = width;
    desc.height = height;
    if (!windows || !windows->CreateMainWindow(desc, [](const WindowMessage&) { return 0; })) {
      return;
    }
    NativeWindow* window = windows->GetWindow();
    // The window is captured by value and the factory ignores its own window argument, so every
    // device is made on this main window.
    GetPlatformServices().createGfxDevice = [window](NativeWindow*, const GfxDeviceDesc& deviceDesc) {
      return CreateGlDevice(window, deviceDesc);
    };
    materials = new CPMaterialManager();
    render = new CPRender();
    ready = render->Start();
  }
  ~GlRenderer() {
    render = nullptr;
    // Objects freed by dropping the render task are collected before the material manager is
    // deleted, and anything its deletion frees is collected after.
    IPMMObject::CollectGarbage();
    delete materials;
    IPMMObject::CollectGarbage();
    ResetPlatformServices();
    windows.reset();
    screenWidth = savedWidth;
    screenHeight = savedHeight;
  }

  ScratchFolder folder;
  std::unique_ptr<IWindowSystem> windows;
  CPMaterialManager* materials = nullptr;
  CPRef<CPRender> render;
  bool ready = false;
  int savedWidth = 0;
  int savedHeight = 0;
};
