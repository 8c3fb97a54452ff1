#pragma once
// The mouse as the game reads it: the movement summed since the last read,
// the wheel, and three buttons (0 left, 1 right, 2 middle).
//
// The window system keeps this state from its mouse events, so events that
// tests inject count like real ones. One state for the whole process (the
// program is single-threaded).
#include <cstdint>

constexpr int MOUSE_BUTTON_COUNT = 3;
// Wheel units of one notch.
constexpr int MOUSE_WHEEL_NOTCH = 120;

struct MouseState {
  int32_t dx = 0;
  int32_t dy = 0;
  // Positive when the wheel turned away from the user.
  int32_t wheel = 0;
  bool buttons[MOUSE_BUTTON_COUNT] = {};
};

// Adds relative movement in pixels.
void AddMouseMotion(int dx, int dy);
// Adds wheel movement in wheel units.
void AddMouseWheel(int amount);
// Marks a button held or released; other button numbers are ignored.
void SetMouseButton(int button, bool down);
// Every button up: used when the window loses focus, since a release made
// while another window has it never reaches us.
void ReleaseAllMouseButtons();

// The movement and wheel summed since the last call (which are then reset)
// and the buttons as they are now. A button pressed since the last call
// reads as held even if it was let go already, so that a click shorter than
// a frame still reaches the game; the next call then reads it released.
MouseState TakeMouseState();
