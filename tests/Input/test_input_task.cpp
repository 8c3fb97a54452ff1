// The input task's frame: keys, buttons, the wheel and the cursor turned into
// the scripts' commands, in the order the task sends them.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Core/Kernel.h"
#include "InputTestSupport.h"

namespace {

// Codes handed to the fake device's SetKey; a case's bindings text names the same keys (W, Q,
// LCtrl), so pressing W here fires the action bound to "W".
constexpr int W = 0x11;
constexpr int Q = 0x10;
constexpr int A = 0x1E;
constexpr int LCTRL = 0x1D;
constexpr int COMMA = 0x33;
constexpr int NUMPAD_COMMA = 0xB3;

using Commands = std::vector<std::string>;

// What the devices report in one frame.
struct Frame {
  // Run applies press before release within a frame, so a code listed in both ends the frame up.
  std::vector<int> press = {};
  std::vector<int> release = {};
  // These overwrite the device's values each frame rather than add to them, so a frame that leaves
  // dx out reports no motion.
  int dx = 0;
  int dy = 0;
  int wheel = 0;
  // -1 leaves the buttons alone; otherwise it indexes device->mouse.buttons, and buttonDown is
  // applied before buttonUp.
  int buttonDown = -1;
  int buttonUp = -1;
  // Before the frame the window lost the keyboard, letting go of the keys
  // the frame releases.
  bool windowLost = false;
  // Before the frame the window took the keyboard back, with the keys the
  // frame presses held.
  bool windowBack = false;
};

// before runs once after StartInput and before the first frame; expected holds the commands of all
// frames together, because Run drains the queue only once, at the end.
struct Case {
  const char* label;
  const char* actions;
  std::function<void(CNInput&)> before;
  std::vector<Frame> frames;
  Commands expected;
};

class InputTaskTest : public InputFixture {
 protected:
  // Within a frame the order is fixed: window lost, window back, key presses, key releases, mouse
  // values, then one Update. A frame with windowLost, windowBack and release {Q} therefore takes
  // the keys back before the device shows Q up.
  Commands Run(const Case& c) {
    StartInput(c.actions);
    if (c.before) {
      c.before(*input);
    }
    // An empty frame {} still calls Update, giving the task frames in which nothing changes.
    for (const Frame& frame : c.frames) {
      if (frame.windowLost) {
        input->LetGoOfKeys();
      }
      if (frame.windowBack) {
        input->TakeKeysBack();
      }
      for (int code : frame.press) {
        device->SetKey(code, true);
      }
      for (int code : frame.release) {
        device->SetKey(code, false);
      }
      device->mouse.dx = frame.dx;
      device->mouse.dy = frame.dy;
      device->mouse.wheel = frame.wheel;
      if (frame.buttonDown >= 0) {
        device->mouse.buttons[frame.buttonDown] = true;
      }
      if (frame.buttonUp >= 0) {
        device->mouse.buttons[frame.buttonUp] = false;
      }
      input->Update();
    }
    // The queue is drained only here, so one case's expected list spans every frame it ran.
    return TakeCommands();
  }
};

TEST_F(InputTaskTest, EachFrameSendsExactlyTheseCommands) {
  // Three bindings, one per CRLF-ended line as "name;Name;Key"; the last field is the key that
  // fires the action.
  const char* const bound = "jump;Jump;W\r\nfire;Fire;LCtrl\r\nshout;Shout;Q\r\n";
  // The expected lists show the order the task keeps: an action's command comes before the
  // direction word for the same key, and any_key comes once per frame, after that frame's
  // releases. The wheel sends 120 as prev_weapon and -360 as next_weapon, one command each, and 0
  // sends nothing. A move of 64 by 48 reads 0.1|0.1, that is 64 / 640 and 48 / 480.
  const Case cases[] = {
      {"W bound: the action, then the direction word",
       bound, nullptr, {{{W}, {}}, {{}, {W}}},
       {"key_action jump|1", "key_action up|1", "key_action jump|0", "key_action up|0", "any_key"}},
      {"W unbound: only the direction word",
       "fire;Fire;LCtrl\r\n", nullptr, {{{W}, {}}, {{}, {W}}},
       {"key_action up|1", "key_action up|0", "any_key"}},
      {"actions off: directions still go out",
       bound, [](CNInput& in) { in.SetActionsEnabled(false); }, {{{W, LCTRL}, {}}, {{}, {W, LCTRL}}},
       {"key_action up|1", "key_action up|0", "any_key"}},
      {"an assignment answers the next release once",
       bound, [](CNInput& in) { in.SetAssignKeyPending(); }, {{{Q}, {}}, {{}, {Q}}, {{Q}, {}}, {{}, {Q}}},
       {"key_action shout|1", "key_assign Q", "key_action shout|0", "any_key", "key_action shout|1",
        "key_action shout|0", "any_key"}},
      {"keys let go by a lost window answer no assignment and are no key pressed; the next release is",
       bound, [](CNInput& in) { in.SetAssignKeyPending(); },
       {{{Q, W}, {}}, {.release = {Q, W}, .windowLost = true}, {{Q}, {}}, {{}, {Q}}},
       {"key_action shout|1", "key_action jump|1", "key_action up|1", "key_action shout|0", "key_action jump|0",
        "key_action up|0", "key_action shout|1", "key_assign Q", "key_action shout|0", "any_key"}},
      {"Alt+Tab away and back with the key held through, no frame between: its release is quiet",
       bound, [](CNInput& in) { in.SetAssignKeyPending(); },
       {{{Q}, {}}, {.windowLost = true, .windowBack = true}, {{}, {Q}}, {}, {}, {{Q}, {}}, {{}, {Q}}},
       {"key_action shout|1", "key_action shout|0", "key_action shout|1", "key_assign Q", "key_action shout|0",
        "any_key"}},
      {"the key held through, reported down a frame after the window came back: its release is quiet",
       bound, [](CNInput& in) { in.SetAssignKeyPending(); },
       {{{Q}, {}}, {.release = {Q}, .windowLost = true, .windowBack = true}, {{Q}, {}}, {{}, {Q}}, {}, {}, {{Q}, {}},
        {{}, {Q}}},
       {"key_action shout|1", "key_action shout|0", "key_action shout|1", "key_action shout|0", "key_action shout|1",
        "key_assign Q", "key_action shout|0", "any_key"}},
      {"a key held as the window comes back answers no assignment when let go; the next release does",
       bound, [](CNInput& in) { in.SetAssignKeyPending(); },
       {{.press = {Q}, .windowBack = true}, {{}, {Q}}, {}, {}, {{Q}, {}}, {{}, {Q}}},
       {"key_action shout|1", "key_action shout|0", "key_action shout|1", "key_assign Q", "key_action shout|0",
        "any_key"}},
      {"the comma keys arrive whole in key_assign",
       bound, [](CNInput& in) { in.SetAssignKeyPending(); }, {{{COMMA}, {}}, {{}, {COMMA}}},
       {"key_assign ,", "any_key"}},
      {"two releases in a frame: one any_key",
       bound, nullptr, {{{A, LCTRL}, {}}, {{}, {A, LCTRL}}},
       {"key_action fire|1", "key_action left|1", "key_action fire|0", "key_action left|0", "any_key"}},
      {"a held button: one press and one release",
       bound, nullptr, {{.buttonDown = 0}, {}, {}, {.buttonUp = 0}},
       {"key_action mouse0|1", "key_action mouse0|0"}},
      {"the right and middle buttons, in button order within a frame",
       bound, nullptr, {{.buttonDown = 1}, {.buttonDown = 2, .buttonUp = 1}, {.buttonUp = 2}},
       {"key_action mouse1|1", "key_action mouse1|0", "key_action mouse2|1", "key_action mouse2|0"}},
      {"the wheel: one command a frame however far it turned",
       bound, nullptr, {{.wheel = 120}, {.wheel = -360}, {.wheel = 0}},
       {"key_action prev_weapon|0", "key_action next_weapon|0"}},
      {"buttons reach the scripts before the move",
       bound, nullptr, {{.dx = 64, .dy = 48, .buttonDown = 0}},
       {"key_action mouse0|1", "mouse_move 0.100000|0.100000"}},
  };
  // Every case starts its own input through StartInput, and input is cleared between cases so that
  // the next start begins afresh.
  for (const Case& c : cases) {
    // The label is streamed so that a failure names its case.
    EXPECT_EQ(Run(c), c.expected) << c.label;
    input = nullptr;
  }
}

TEST_F(InputTaskTest, TheNumpadCommaArrivesWholeToo) {
  StartInput("fire;Fire;LCtrl\r\n");
  input->SetAssignKeyPending();
  device->SetKey(NUMPAD_COMMA, true);
  input->Update();
  device->SetKey(NUMPAD_COMMA, false);
  input->Update();
  EXPECT_EQ(TakeCommands(), (Commands{"key_assign Numpad ,", "any_key"}));
}

// No earlier frame is needed: a key already down at the first Update counts as a press.
TEST_F(InputTaskTest, TheFirstFrameReportsKeysAlreadyHeld) {
  StartInput("jump;Jump;W\r\n");
  device->SetKey(W, true);
  input->Update();
  EXPECT_EQ(TakeCommands(), (Commands{"key_action jump|1", "key_action up|1"}));
  input->Update();
  EXPECT_TRUE(TakeCommands().empty()) << "a key still held sends nothing";
}

TEST_F(InputTaskTest, ACursorStaysOnTheScreenAndReadsInWholePixels) {
  struct Step {
    float sensitivity;
    int dx;
    int dy;
    float x;
    float y;
    int pixelX;
    int pixelY;
  };
  // The steps run in sequence without a reset, each from where the last left the cursor. They fit
  // a scale of 1 + sensitivity per count: at 0.5 one count takes 0 to 1.5; at -0.5 three counts
  // back take 1.5 to 0 and no lower; at -1 nothing moves.
  const Step steps[] = {
      {0.0f, 5000, 7000, 639.0f, 479.0f, 639, 479},   // clamped to the last pixel
      {0.0f, -5000, -5000, 0.0f, 0.0f, 0, 0},          // and to the first
      {0.5f, 1, 1, 1.5f, 1.5f, 1, 1},                  // sensitivity 0.5: 1.5 per count, truncated
      {-0.5f, -3, 0, 0.0f, 1.5f, 0, 1},               // towards zero and no further
      {-1.0f, 300, 300, 0.0f, 1.5f, 0, 1},            // sensitivity -1: the cursor never moves
  };
  StartInput("fire;Fire;LCtrl\r\n");
  for (const Step& step : steps) {
    // mouse is the fixture's sensitivity setting, which Update reads on each step.
    mouse = step.sensitivity;
    device->mouse.dx = step.dx;
    device->mouse.dy = step.dy;
    input->Update();
    // Starting at -1 makes the equality checks fail if GetMousePos writes nothing.
    int x = -1;
    int y = -1;
    input->GetMousePos(x, y);
    EXPECT_FLOAT_EQ(input->GetCursorX(), step.x) << "dx " << step.dx << " at sensitivity " << step.sensitivity;
    EXPECT_FLOAT_EQ(input->GetCursorY(), step.y) << "dy " << step.dy << " at sensitivity " << step.sensitivity;
    EXPECT_EQ(x, step.pixelX);
    EXPECT_EQ(y, step.pixelY);
  }
  // Setting the position directly checks the truncation alone: 639.9 reads as 639 and 0.5 as 0.
  input->SetCursorPosition(639.9f, 0.5f);
  int x = 0;
  int y = 0;
  input->GetMousePos(x, y);
  EXPECT_EQ(x, 639) << "just below 640 gives 639";
  EXPECT_EQ(y, 0) << "one half gives 0";
}

TEST_F(InputTaskTest, AFrozenCursorStillClicksAndScrolls) {
  StartInput("fire;Fire;LCtrl\r\n");
  mouse = -1.0f;
  device->mouse.dx = 40;
  device->mouse.wheel = -120;
  device->mouse.buttons[0] = true;
  input->Update();
  // The wheel's command comes before the button's, and no mouse_move is sent while the position
  // stays put.
  EXPECT_EQ(TakeCommands(), (Commands{"key_action next_weapon|0", "key_action mouse0|1"}))
      << "no mouse_move: the cursor did not move";
}

TEST_F(InputTaskTest, AFailedMouseReadMovesNothingAndKeepsTheButtons) {
  StartInput("fire;Fire;LCtrl\r\n");
  device->mouse.buttons[0] = true;
  device->mouse.dx = 10;
  input->Update();
  // Drains the first frame's commands so that only the failed frame's output is checked.
  TakeCommands();
  device->mouseFails = true;
  device->mouse.buttons[0] = false;
  device->mouse.dx = 100;
  device->mouse.wheel = 120;
  input->Update();
  EXPECT_TRUE(TakeCommands().empty()) << "no release, no wheel and no move from a frame without a reading";
  // The cursor stays at the 10 it reached in the first frame.
  EXPECT_FLOAT_EQ(input->GetCursorX(), 10.0f);
  device->mouseFails = false;
  input->Update();
  // 0.171875 is 110 / 640: the cursor at 10 plus the 100 counts. The order within a frame is
  // wheel, then buttons, then the move.
  EXPECT_EQ(TakeCommands(), (Commands{"key_action prev_weapon|0", "key_action mouse0|0", "mouse_move 0.171875|0.000000"}))
      << "the next good reading carries on";
}

TEST_F(InputTaskTest, AFailedKeyboardReadChangesNoKey) {
  StartInput("jump;Jump;W\r\n");
  device->SetKey(W, true);
  input->Update();
  TakeCommands();
  device->keyboardFails = true;
  device->SetKey(W, false);
  input->Update();
  EXPECT_TRUE(TakeCommands().empty()) << "the frame sees the keys as they were";
  // The failed read keeps the direction held; the next good read sends the release, then any_key.
  EXPECT_TRUE(input->IsDirectionHeld(Direction::Up));
  device->keyboardFails = false;
  input->Update();
  EXPECT_EQ(TakeCommands(), (Commands{"key_action jump|0", "key_action up|0", "any_key"}));
}

TEST_F(InputTaskTest, EveryDirectionKeySendsItsWord) {
  struct Case {
    int code;
    const char* word;
    Direction direction;
  };
  const Case cases[] = {
      {0x11, "up", Direction::Up},      {0x48, "up", Direction::Up},       {0xC8, "up", Direction::Up},
      {0x1E, "left", Direction::Left},  {0x4B, "left", Direction::Left},   {0xCB, "left", Direction::Left},
      {0x1F, "down", Direction::Down},  {0x50, "down", Direction::Down},   {0xD0, "down", Direction::Down},
      {0x20, "right", Direction::Right}, {0x4D, "right", Direction::Right}, {0xCD, "right", Direction::Right},
  };
  StartInput("fire;Fire;LCtrl\r\n");
  // Each code takes two frames, a press and a release, and the queue is drained per code, so a
  // failure points at one code.
  for (const Case& c : cases) {
    device->SetKey(c.code, true);
    input->Update();
    EXPECT_TRUE(input->IsDirectionHeld(c.direction)) << "code " << c.code;
    device->SetKey(c.code, false);
    input->Update();
    EXPECT_EQ(TakeCommands(), (Commands{std::string("key_action ") + c.word + "|1",
                                    std::string("key_action ") + c.word + "|0", "any_key"}))
        << "code " << c.code;
  }
}

TEST_F(InputTaskTest, StartingWithoutBindingsFailsBeforeTakingTheDevices) {
  // CNInput is built by hand, not through StartInput, so the bindings file can be removed before
  // Start runs.
  input = new CNInput();
  auto made = std::make_unique<CPFakeInputDevice>();
  CPFakeInputDevice* fake = made.get();
  input->SetDevice(std::move(made));
  // Removing the file leaves Start nothing to read.
  std::remove((folder.Path() / "Actions.cfg").c_str());
  EXPECT_FALSE(input->Start());
  // acquireCalls counts the fake's attempts to take the device.
  EXPECT_EQ(fake->acquireCalls, 0) << "nothing is opened without the bindings";
}

TEST_F(InputTaskTest, TheDevicesAreTakenOnlyWhileTheApplicationIsActive) {
  StartInput("fire;Fire;LCtrl\r\n");
  // The device is taken by the time of the first Update while the application is active.
  input->Update();
  EXPECT_TRUE(device->acquired);
  applicationActive = false;
  // ApplyFocus reads applicationActive and releases the device when it is false.
  input->ApplyFocus();
  EXPECT_FALSE(device->acquired);
  // The flag is set back, so the fixture is left as it began.
  applicationActive = true;
}

}  // namespace
