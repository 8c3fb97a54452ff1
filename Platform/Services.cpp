#include "Platform/Services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/MessageBox.h"
#include "Platform/Shell.h"

namespace {

PlatformServices MakeDesktopServices() {
  PlatformServices services;
  services.createWindowSystem = []() { return CreateDesktopWindowSystem(); };
  services.createGfxDevice = [](NativeWindow* window, const GfxDeviceDesc& desc) {
    return CreateGlDevice(window, desc);
  };
  services.createInputDevice = []() { return CreateDesktopInputDevice(); };
  services.showErrorBox = [](const std::string& caption, const std::string& text) {
    ShowErrorBox(caption, text);
  };
  services.openUrl = [](const std::string& url) { OpenUrl(url); };
  return services;
}

PlatformServices& Storage() {
  static PlatformServices services = MakeDesktopServices();
  return services;
}

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

PlatformServices& GetPlatformServices() { return Storage(); }

void ResetPlatformServices() { Storage() = MakeDesktopServices(); }

// Only the game's own switch: a player's environment may hold anything
// (CI among it, on a developer's machine), and it must not change the game.
bool IsTestRun() { return EnvSet("KORDAVAN_TESTING"); }

bool HasDisplay() { return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY"); }
