/*
 * Mouse events collect in one file-level MouseState that TakeMouseState hands out and partly
 * resets. Motion and wheel add up with saturation, and buttons follow the latest press or release.
 * pressedSinceTake latches any press until the next take, and ReleaseAllMouseButtons clears both
 * the held state and the latch.
 */
#include "Platform/Mouse.h"

#include <limits>

namespace {

MouseState mouseState;
// Presses since the last take: a click shorter than a frame still counts.
bool pressedSinceTake[MOUSE_BUTTON_COUNT] = {};

// Sums saturate: a flood of events must not overflow into the other sign.
int32_t AddSaturated(int32_t sum, int amount) {
  // Widened to 64 bits so the sum itself cannot overflow before clamping; e.g. the int32 maximum
  // plus 10 clamps back to the maximum.
  const int64_t total = static_cast<int64_t>(sum) + amount;
  if (total > std::numeric_limits<int32_t>::max()) {
    return std::numeric_limits<int32_t>::max();
  }
  if (total < std::numeric_limits<int32_t>::min()) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(total);
}

}  // namespace

void AddMouseMotion(int dx, int dy) {
  mouseState.dx = AddSaturated(mouseState.dx, dx);
  mouseState.dy = AddSaturated(mouseState.dy, dy);
}

void AddMouseWheel(int amount) { mouseState.wheel = AddSaturated(mouseState.wheel, amount); }

void SetMouseButton(int button, bool down) {
  if (button >= 0 && button < MOUSE_BUTTON_COUNT) {
    mouseState.buttons[button] = down;
    if (down) {
      pressedSinceTake[button] = true;
    }
  }
}

void ReleaseAllMouseButtons() {
  for (int button = 0; button < MOUSE_BUTTON_COUNT; ++button) {
    mouseState.buttons[button] = false;
    // The latch is cleared too, so a press made just before focus was lost does not read as held
    // on the next take.
    pressedSinceTake[button] = false;
  }
}

MouseState TakeMouseState() {
  MouseState taken = mouseState;
  for (int button = 0; button < MOUSE_BUTTON_COUNT; ++button) {
    taken.buttons[button] = taken.buttons[button] || pressedSinceTake[button];
    pressedSinceTake[button] = false;
  }
  // Only the sums reset here; buttons keep their held state across takes.
  mouseState.dx = 0;
  mouseState.dy = 0;
  mouseState.wheel = 0;
  return taken;
}
