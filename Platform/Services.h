#pragma once
// The platform services the application shell starts with. The desktop ones
// are in place by default; tests swap in their own.
#include <functional>
#include <memory>
#include <string>

#include "Platform/GfxDevice.h"
#include "Platform/InputDevice.h"
#include "Platform/Window.h"

struct PlatformServices {
  std::function<std::unique_ptr<IWindowSystem>()> createWindowSystem;
  std::function<std::unique_ptr<IGfxDevice>(NativeWindow*, const GfxDeviceDesc&)> createGfxDevice;
  // The keyboard and mouse that the input task reads.
  std::function<std::unique_ptr<IInputDevice>()> createInputDevice;
  // The one error box of the program; the text also goes to stderr.
  std::function<void(const std::string& caption, const std::string& text)> showErrorBox;
  // Opens a web link on the desktop, when that is wanted.
  std::function<void(const std::string& url)> openUrl;
};

PlatformServices& GetPlatformServices();
// Puts the desktop services back (tests call it when they are done).
void ResetPlatformServices();

// True when the game's tests run the program (KORDAVAN_TESTING set and not
// empty): nothing may open on the desktop then, and frames are bounded.
bool IsTestRun();
// True when a desktop display is there to show windows and boxes on.
bool HasDisplay();
