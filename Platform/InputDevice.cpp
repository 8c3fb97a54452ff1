#include "Platform/InputDevice.h"

#include <SDL.h>

namespace {

class DesktopInputDevice : public IInputDevice {
 public:
  void Acquire(bool active) override {
    // Relative movement while our window has the keyboard; the cursor is
    // then hidden and kept inside the window. Drivers without relative mode
    // (the off-screen one) still report movement, so a refusal is harmless.
    if (relativeRefused || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
      return;
    }
    const bool wanted = active && SDL_GetKeyboardFocus() != nullptr;
    if ((SDL_GetRelativeMouseMode() == SDL_TRUE) != wanted &&
        SDL_SetRelativeMouseMode(wanted ? SDL_TRUE : SDL_FALSE) != 0) {
      relativeRefused = true;
    }
  }

  bool ReadMouse(MouseState& state) override {
    state = TakeMouseState();
    return true;
  }

  bool ReadKeyboard(KeyboardState& keys) override {
    GetKeyboardState(keys.data());
    return true;
  }

 private:
  bool relativeRefused = false;
};

}  // namespace

std::unique_ptr<IInputDevice> CreateDesktopInputDevice() { return std::make_unique<DesktopInputDevice>(); }
