// The mouse as the desktop window system keeps it from SDL events, and the
// input task on the desktop device: injected events give the same commands
// as the fake device does.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Input/InputTestSupport.h"
#include "../Render/GlTestSupport.h"
#include "Platform/DesktopWindow.h"
#include "Platform/Mouse.h"

namespace {

// Each test opens a real desktop window and pushes SDL events addressed to it. The window system's
// pump feeds those events into the shared mouse and key state that TakeMouseState and IsKeyDown
// read.
class MouseEventsTest : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    // Mouse and key state are shared between tests, so they are cleared before the window exists
    // and again once it is open.
    ReleaseAllMouseButtons();
    TakeMouseState();
    ReleaseAllKeys();
    windows = CreateDesktopWindowSystem();
    if (!windows) {
      // GTEST_SKIP only ends SetUp, so windows stays null for a skipped test, and TearDown must
      // tolerate that.
      GTEST_SKIP() << "no video here to open a window";
    }
    WindowDesc desc;
    desc.name = "mouse test";
    if (!windows->CreateMainWindow(desc, [](const WindowMessage&) { return 0; })) {
      GTEST_SKIP() << "the main window cannot be opened here";
    }
    GlTestDevice::KeepDriversLoaded();
    // Every injected event carries this window's id, so the window system treats it as its own.
    windowId = SDL_GetWindowID(GetSdlWindow(windows->GetWindow()));
    // Events from opening the window are drained, and whatever state they left is read away, so
    // each test starts from zero.
    Pump();
    TakeMouseState();
  }
  void TearDown() override {
    // The window system is dropped before the shared state is cleared, so no later pump can set it
    // again.
    windows.reset();
    ReleaseAllMouseButtons();
    TakeMouseState();
    ReleaseAllKeys();
    InputFixture::TearDown();
  }

  // SDL_PushEvent returns 1 when the event was queued, so any other result stops the test with
  // SDL's error.
  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

  // Only relative movement is filled in, because the mouse state sums xrel and yrel.
  void Motion(int dx, int dy) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    Push(event);
  }

  void Button(Uint8 button, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = windowId;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    Push(event);
  }

  void Wheel(int y) {
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = windowId;
    event.wheel.y = y;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(event);
  }

  void Key(SDL_Scancode scancode, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = windowId;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    Push(event);
  }

  // PeekMessage and GetMessage drain the queue one message at a time. State changes only as each
  // one is taken.
  void Pump() {
    while (windows->PeekMessage()) {
      windows->GetMessage();
    }
  }

  std::unique_ptr<IWindowSystem> windows;
  Uint32 windowId = 0;
};

TEST_F(MouseEventsTest, EventsAreSummedUntilTheStateIsTaken) {
  Motion(3, -4);
  Motion(10, 1);
  Wheel(1);
  Wheel(1);
  Button(SDL_BUTTON_RIGHT, true);
  Button(SDL_BUTTON_X1, true);
  Pump();
  MouseState state = TakeMouseState();
  // 3 + 10 = 13 and -4 + 1 = -3: the movements are summed between reads.
  EXPECT_EQ(state.dx, 13);
  EXPECT_EQ(state.dy, -3);
  EXPECT_EQ(state.wheel, 2 * MOUSE_WHEEL_NOTCH) << "a notch away from the user is +120";
  EXPECT_FALSE(state.buttons[0]);
  EXPECT_TRUE(state.buttons[1]) << "right is button 1";
  EXPECT_FALSE(state.buttons[2]) << "the side buttons are no game buttons";
  state = TakeMouseState();
  EXPECT_EQ(state.dx, 0) << "taking the state uses the movement up";
  EXPECT_TRUE(state.buttons[1]) << "a held button stays held";

  Button(SDL_BUTTON_MIDDLE, true);
  Button(SDL_BUTTON_MIDDLE, false);
  Pump();
  state = TakeMouseState();
  // A press and release inside one pump are still reported as a press at the next read.
  EXPECT_TRUE(state.buttons[2]) << "a click between two reads still counts once";
  EXPECT_FALSE(TakeMouseState().buttons[2]) << "and is released at the next";
}

TEST_F(MouseEventsTest, LosingTheFocusLetsEverythingGo) {
  Button(SDL_BUTTON_LEFT, true);
  Key(SDL_SCANCODE_W, true);
  Pump();
  SDL_Event event = {};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = windowId;
  event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(event);
  Pump();
  // The focus-lost event clears every button and key that was down.
  EXPECT_FALSE(TakeMouseState().buttons[0]) << "no button stays held while another window has the mouse";
  EXPECT_FALSE(IsKeyDown(0x11)) << "nor a key";
}

TEST_F(MouseEventsTest, InjectedEventsGiveTheSameCommandsAsTheFake) {
  // A fresh input task with a binding line; its commands are compared against the fake device's
  // below.
  StartInput("jump;Jump;W\r\n");
  // The desktop device reads the same shared state that Pump fills, so the two-frame sequence
  // below drives input->Update from real events.
  input->SetDevice(CreateDesktopInputDevice());
  // Each frame: events, the window system's pump, the input task.
  Motion(64, 48);
  Button(SDL_BUTTON_LEFT, true);
  Key(SDL_SCANCODE_W, true);
  Pump();
  input->Update();
  Wheel(1);
  Button(SDL_BUTTON_LEFT, false);
  Key(SDL_SCANCODE_W, false);
  Pump();
  input->Update();
  EXPECT_EQ(TakeCommands(),
            (std::vector<std::string>{"key_action mouse0|1", "mouse_move 0.100000|0.100000", "key_action jump|1",
                                      "key_action up|1", "key_action prev_weapon|0", "key_action mouse0|0",
                                      "key_action jump|0", "key_action up|0", "any_key"}));

  // The first input task is released and leftover commands are taken, so the second run starts
  // empty.
  input = nullptr;
  TakeCommands();
  StartInput("jump;Jump;W\r\n");
  // These are the same values the events produced: 64 and 48 of movement, the left button as
  // button 0, and a key code set by the fake device, then one wheel notch of 120.
  device->mouse.dx = 64;
  device->mouse.dy = 48;
  device->mouse.buttons[0] = true;
  device->SetKey(0x11, true);
  input->Update();
  device->mouse.wheel = 120;
  device->mouse.buttons[0] = false;
  device->SetKey(0x11, false);
  input->Update();
  EXPECT_EQ(TakeCommands(),
            (std::vector<std::string>{"key_action mouse0|1", "mouse_move 0.100000|0.100000", "key_action jump|1",
                                      "key_action up|1", "key_action prev_weapon|0", "key_action mouse0|0",
                                      "key_action jump|0", "key_action up|0", "any_key"}))
      << "the fake device gives the very same commands";
}

}  // namespace
