#pragma once
// The keyboard and the mouse as the input task reads them: one small
// interface over the platform's state, with a fake beside it for tests.
#include <array>
#include <cstdint>
#include <memory>

#include "Platform/Keyboard.h"
#include "Platform/Mouse.h"

using KeyboardState = std::array<uint8_t, KEYBOARD_KEY_COUNT>;

class IInputDevice {
 public:
  virtual ~IInputDevice() = default;

  // Takes the devices while the application is active (the mouse then gives
  // relative movement and stays inside the window) and lets them go otherwise.
  virtual void Acquire(bool active) = 0;
  // The movement since the last read and the buttons; false when the mouse
  // cannot be read (the state is then not valid).
  virtual bool ReadMouse(MouseState& state) = 0;
  // Every key: 0x80 while held, 0 otherwise; false when the keyboard cannot
  // be read (the state is then not valid).
  virtual bool ReadKeyboard(KeyboardState& keys) = 0;
};

// The desktop's keyboard and mouse, from the state the window system keeps.
std::unique_ptr<IInputDevice> CreateDesktopInputDevice();

// A keyboard and mouse that tests set by hand: each read hands out what the
// test put in; the mouse's movement and wheel are used up by the read.
class CPFakeInputDevice : public IInputDevice {
 public:
  void Acquire(bool active) override {
    acquired = active;
    ++acquireCalls;
  }
  bool ReadMouse(MouseState& state) override {
    if (mouseFails) {
      return false;
    }
    state = mouse;
    mouse.dx = 0;
    mouse.dy = 0;
    mouse.wheel = 0;
    return true;
  }
  bool ReadKeyboard(KeyboardState& state) override {
    if (keyboardFails) {
      return false;
    }
    state = keys;
    return true;
  }

  // Holds or releases a key (codes outside 0..255 are ignored).
  void SetKey(int code, bool down) {
    if (code >= 0 && code < KEYBOARD_KEY_COUNT) {
      keys[static_cast<size_t>(code)] = down ? 0x80 : 0;
    }
  }

  KeyboardState keys = {};
  MouseState mouse;
  bool mouseFails = false;
  bool keyboardFails = false;
  bool acquired = false;
  int acquireCalls = 0;
};
