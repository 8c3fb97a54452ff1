// The keyboard state the game reads: SDL scancodes become the game's key
// codes (the classic PC scan-code set the bindings and key names use), the
// window system keeps the state from its key events and lets every key go
// when the window loses focus.
#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "../Render/GlTestSupport.h"
#include "Input/KeyNames.h"
#include "Platform/DesktopWindow.h"
#include "Platform/Keyboard.h"

namespace {

struct MappedKey {
  const char* label;
  int scancode;
  int code;
};

TEST(KeyboardMapping, ScancodesGiveTheGameKeyCodes) {
  const MappedKey cases[] = {
      {"A", SDL_SCANCODE_A, 0x1E},
      {"Q", SDL_SCANCODE_Q, 0x10},
      {"Z", SDL_SCANCODE_Z, 0x2C},
      {"M", SDL_SCANCODE_M, 0x32},
      {"1", SDL_SCANCODE_1, 0x02},
      {"9", SDL_SCANCODE_9, 0x0A},
      {"0 (after 9, not before 1)", SDL_SCANCODE_0, 0x0B},
      {"Esc", SDL_SCANCODE_ESCAPE, 0x01},
      {"Enter", SDL_SCANCODE_RETURN, 0x1C},
      {"NumPad Enter", SDL_SCANCODE_KP_ENTER, 0x9C},
      {"Space", SDL_SCANCODE_SPACE, 0x39},
      {"LCtrl", SDL_SCANCODE_LCTRL, 0x1D},
      {"RCtrl", SDL_SCANCODE_RCTRL, 0x9D},
      {"LShift", SDL_SCANCODE_LSHIFT, 0x2A},
      {"RShift", SDL_SCANCODE_RSHIFT, 0x36},
      {"LAlt", SDL_SCANCODE_LALT, 0x38},
      {"RAlt", SDL_SCANCODE_RALT, 0xB8},
      {"Up", SDL_SCANCODE_UP, 0xC8},
      {"Down", SDL_SCANCODE_DOWN, 0xD0},
      {"Left", SDL_SCANCODE_LEFT, 0xCB},
      {"Right", SDL_SCANCODE_RIGHT, 0xCD},
      {"F1", SDL_SCANCODE_F1, 0x3B},
      {"F10", SDL_SCANCODE_F10, 0x44},
      {"F11 (not after F10)", SDL_SCANCODE_F11, 0x57},
      {"F12", SDL_SCANCODE_F12, 0x58},
      {"Home", SDL_SCANCODE_HOME, 0xC7},
      {"End", SDL_SCANCODE_END, 0xCF},
      {"PgUp", SDL_SCANCODE_PAGEUP, 0xC9},
      {"PgDn", SDL_SCANCODE_PAGEDOWN, 0xD1},
      {"Ins", SDL_SCANCODE_INSERT, 0xD2},
      {"Del", SDL_SCANCODE_DELETE, 0xD3},
      {"NumPad 7 (keypad rows run 7-8-9 first)", SDL_SCANCODE_KP_7, 0x47},
      {"NumPad 0", SDL_SCANCODE_KP_0, 0x52},
      {"NumPad * (on the main block's code)", SDL_SCANCODE_KP_MULTIPLY, 0x37},
      {"Numpad /", SDL_SCANCODE_KP_DIVIDE, 0xB5},
      {"Backspace", SDL_SCANCODE_BACKSPACE, 0x0E},
      {"Tab", SDL_SCANCODE_TAB, 0x0F},
      {"the ISO key left of Enter is backslash", SDL_SCANCODE_NONUSHASH, 0x2B},
  };
  for (const MappedKey& c : cases) {
    EXPECT_EQ(KeyCodeFromScancode(c.scancode), c.code) << c.label << " has the wrong game key code";
  }
}

TEST(KeyboardMapping, KeysWithoutAGameCodeGiveZero) {
  const MappedKey cases[] = {
      {"unknown scancode", SDL_SCANCODE_UNKNOWN, 0},
      {"left Windows key (no name in the game)", SDL_SCANCODE_LGUI, 0},
      {"menu key (no name in the game)", SDL_SCANCODE_APPLICATION, 0},
      {"ISO key between LShift and Z (no name in the game)", SDL_SCANCODE_NONUSBACKSLASH, 0},
      {"volume up (no name in the game)", SDL_SCANCODE_VOLUMEUP, 0},
      {"negative value", -1, 0},
      {"most negative value", INT_MIN, 0},
      {"one past the last scancode", SDL_NUM_SCANCODES, 0},
      {"huge value", INT_MAX, 0},
  };
  for (const MappedKey& c : cases) {
    EXPECT_EQ(KeyCodeFromScancode(c.scancode), c.code) << c.label << " must map to no key";
  }
}

TEST(KeyboardMapping, AgreesWithTheKeyNames) {
  std::set<int> reached;
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    const int code = KeyCodeFromScancode(scancode);
    if (code == 0) {
      continue;
    }
    reached.insert(code);
    EXPECT_NE(GetKeyName(code), "undefined")
        << SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode)) << " maps to code " << code
        << ", which has no key name: bindings could not show or save it";
  }

  // Keys of the Japanese PC-98 keyboard that desktop keyboards do not have.
  const std::set<int> withoutDesktopKey = {0x90, 0x91, 0x92, 0x93, 0x94, 0x96, 0x97};
  for (int code = 1; code < KEY_NAME_COUNT; ++code) {
    if (GetKeyName(code) == "undefined" || withoutDesktopKey.count(code) != 0) {
      continue;
    }
    EXPECT_EQ(reached.count(code), 1u) << "no scancode gives the named key \"" << GetKeyName(code) << "\" (code "
                                       << code << "): a player could bind it but never press it";
  }
}

// The process-wide state is shared by every test: each starts and ends with all keys up.
class KeyboardState : public ::testing::Test {
 protected:
  void SetUp() override { ReleaseAllKeys(); }
  void TearDown() override { ReleaseAllKeys(); }

  static std::vector<int> HeldInSnapshot() {
    uint8_t state[KEYBOARD_KEY_COUNT] = {};
    GetKeyboardState(state);
    std::vector<int> held;
    for (int code = 0; code < KEYBOARD_KEY_COUNT; ++code) {
      EXPECT_TRUE(state[code] == 0 || state[code] == 0x80)
          << "code " << code << " is " << int{state[code]} << ": a key is 0x80 when held, 0 otherwise";
      if (state[code] != 0) {
        held.push_back(code);
      }
    }
    return held;
  }
};

TEST_F(KeyboardState, PressAndReleaseTouchOnlyThatKey) {
  SetKeyDown(0x1E, true);
  SetKeyDown(0xC8, true);
  EXPECT_TRUE(IsKeyDown(0x1E)) << "A was pressed";
  EXPECT_FALSE(IsKeyDown(0x1F)) << "S next to A was not pressed";
  EXPECT_EQ(HeldInSnapshot(), (std::vector<int>{0x1E, 0xC8})) << "the snapshot shows exactly A and Up held";

  // A repeat marks the key down again; one release still lets it go (a state, not a count).
  SetKeyDown(0x1E, true);
  SetKeyDown(0x1E, false);
  EXPECT_FALSE(IsKeyDown(0x1E)) << "A was released after a repeat";
  EXPECT_EQ(HeldInSnapshot(), (std::vector<int>{0xC8})) << "only Up is still held";
}

TEST_F(KeyboardState, FirstAndLastCodesWorkAndOutOfRangeIsIgnored) {
  SetKeyDown(0, true);
  SetKeyDown(KEYBOARD_KEY_COUNT - 1, true);
  EXPECT_TRUE(IsKeyDown(0)) << "code 0 is inside the state";
  EXPECT_TRUE(IsKeyDown(KEYBOARD_KEY_COUNT - 1)) << "code 255 is inside the state";
  ReleaseAllKeys();

  const int outside[] = {-1, INT_MIN, KEYBOARD_KEY_COUNT, KEYBOARD_KEY_COUNT + 0x1E, INT_MAX};
  for (int code : outside) {
    SetKeyDown(code, true);
    EXPECT_FALSE(IsKeyDown(code)) << "code " << code << " is outside the keyboard and is never down";
  }
  EXPECT_TRUE(HeldInSnapshot().empty()) << "out-of-range presses must not land on a real key";
}

TEST_F(KeyboardState, ReleaseAllLetsEveryKeyGo) {
  for (int code = 0; code < KEYBOARD_KEY_COUNT; ++code) {
    SetKeyDown(code, true);
  }
  EXPECT_EQ(HeldInSnapshot().size(), static_cast<size_t>(KEYBOARD_KEY_COUNT)) << "every key was pressed";
  ReleaseAllKeys();
  EXPECT_TRUE(HeldInSnapshot().empty()) << "no key stays held after the window lost focus";
}

// The real desktop window system: SDL key and window events pumped through PeekMessage.
class KeyboardWindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleaseAllKeys();
    windows = CreateDesktopWindowSystem();
    if (!windows) {
      GTEST_SKIP() << "no video here to open a window";
    }
    WindowDesc desc;
    desc.name = "keyboard test";
    if (!windows->CreateMainWindow(desc, [](const WindowMessage&) { return 0; })) {
      GTEST_SKIP() << "the main window cannot be opened here";
    }
    // The window is a GL one: its drivers must stay known to the leak checker.
    GlTestDevice::KeepDriversLoaded();
    windowId = SDL_GetWindowID(GetSdlWindow(windows->GetWindow()));
    // Whatever the window's opening sent (shown, focus...) goes first.
    Pump();
  }
  void TearDown() override {
    windows.reset();
    ReleaseAllKeys();
  }

  void PushKey(Uint32 type, SDL_Scancode scancode, bool repeat = false) {
    SDL_Event event = {};
    event.type = type;
    event.key.windowID = windowId;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << "SDL refused the key event: " << SDL_GetError();
  }

  void PushWindowEvent(SDL_WindowEventID windowEvent) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowId;
    event.window.event = static_cast<Uint8>(windowEvent);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << "SDL refused the window event: " << SDL_GetError();
  }

  // Takes every waiting message, as the game's main loop does.
  std::vector<WindowMessage> Pump() {
    std::vector<WindowMessage> messages;
    while (windows->PeekMessage()) {
      messages.push_back(windows->GetMessage());
    }
    return messages;
  }

  std::unique_ptr<IWindowSystem> windows;
  Uint32 windowId = 0;
};

// With no display to reach and no video driver asked for by name, there is
// no window system: the library's fallbacks show nothing.
TEST(DesktopWindowSystem, NoDisplayGivesNone) {
  const char* names[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
  std::vector<std::pair<std::string, std::string>> kept;
  for (const char* name : names) {
    if (const char* value = std::getenv(name)) {
      kept.emplace_back(name, value);
    }
    unsetenv(name);
  }
  EXPECT_EQ(CreateDesktopWindowSystem(), nullptr);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EXPECT_NE(CreateDesktopWindowSystem(), nullptr) << "asked for by name, the off-screen driver is what was wanted";
  unsetenv("SDL_VIDEODRIVER");
  for (const auto& [name, value] : kept) {
    setenv(name.c_str(), value.c_str(), 1);
  }
}

TEST_F(KeyboardWindowEvents, KeyEventsKeepTheState) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_A);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT);
  // A key the game has no code for must not press code 0 or anything else.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LGUI);
  Pump();
  if (!IsKeyDown(0x1E)) {
    GTEST_SKIP() << "this video driver does not deliver pushed key events";
  }
  EXPECT_TRUE(IsKeyDown(0x36)) << "RShift went down through the window system";
  EXPECT_FALSE(IsKeyDown(0)) << "an unmapped key must not press code 0";

  PushKey(SDL_KEYUP, SDL_SCANCODE_A);
  Pump();
  EXPECT_FALSE(IsKeyDown(0x1E)) << "A went up on its release";
  EXPECT_TRUE(IsKeyDown(0x36)) << "RShift is still held";

  // Esc is a key and a typed control character: both must come through.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  const std::vector<WindowMessage> messages = Pump();
  EXPECT_TRUE(IsKeyDown(0x01)) << "Esc went down";
  ASSERT_EQ(messages.size(), 1u) << "Esc still types one character";
  EXPECT_EQ(messages[0].type, WindowMessageType::Char) << "Esc still types a character";
  EXPECT_EQ(messages[0].wParam, 27u) << "Esc types character 27";

  // Held down: Backspace types again with every repeat, as text does; Esc
  // and Enter answer a screen once, or they would answer the next one too.
  const struct {
    SDL_Scancode key;
    size_t characters;
  } held[] = {{SDL_SCANCODE_ESCAPE, 0}, {SDL_SCANCODE_RETURN, 0}, {SDL_SCANCODE_BACKSPACE, 2}};
  for (const auto& h : held) {
    PushKey(SDL_KEYDOWN, h.key, true);
    PushKey(SDL_KEYDOWN, h.key, true);
    const std::vector<WindowMessage> repeats = Pump();
    EXPECT_EQ(repeats.size(), h.characters) << SDL_GetScancodeName(h.key) << " held down";
  }
}

TEST_F(KeyboardWindowEvents, LosingTheWindowReleasesEveryKey) {
  const struct {
    const char* label;
    SDL_WindowEventID windowEvent;
  } cases[] = {
      {"focus lost", SDL_WINDOWEVENT_FOCUS_LOST},
      {"minimised", SDL_WINDOWEVENT_MINIMIZED},
  };
  for (const auto& c : cases) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_UP);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL);
    Pump();
    if (!IsKeyDown(0xC8)) {
      GTEST_SKIP() << "this video driver does not deliver pushed key events";
    }
    PushWindowEvent(c.windowEvent);
    Pump();
    EXPECT_FALSE(IsKeyDown(0xC8)) << "Up is released when the window is " << c.label;
    EXPECT_FALSE(IsKeyDown(0x1D)) << "LCtrl is released when the window is " << c.label;

    // Still held on return: the key's repeats press it again.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_UP, true);
    Pump();
    EXPECT_TRUE(IsKeyDown(0xC8)) << "a repeat after the window was " << c.label << " marks Up down again";
    ReleaseAllKeys();
  }
}

}  // namespace
