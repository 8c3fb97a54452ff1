/*
 * Implements the input task. Each Update re-applies the focus, reads the mouse, then reads the
 * keyboard, and sends what changed to the scripts. LoadActions rebuilds two views of the same
 * lines: keyBindings, indexed by key code, drives the per-frame sends, while actionMap and
 * actionList, keyed and ordered by action, serve lookups, reassignment and SaveActions. Key states
 * are compared array to array between frames, and heldFromElsewhere together with
 * framesTakingKeysBack marks releases that must not count as the player's input. The constructor
 * sets the static instance pointer and the destructor clears it.
 */
#include "Input/NInput.h"

#include <cstring>

#include "Core/File.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Core/Settings.h"
#include "Core/Tokenizer.h"
#include "Input/BindingLines.h"
#include "Input/KeyNames.h"
#include "Interface/PInterface.h"
#include "Interface/PWindow.h"
#include "Platform/FileSystem.h"
#include "Platform/Services.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

// Only the instance it points to clears it, so with two live tasks the last one constructed stays
// reachable.
CNInput* CNInput::instance = nullptr;

namespace {

constexpr const char* kActionListener = "action_listener";
constexpr const char* kKeyAction = "key_action";

// Indexed by Direction's integer value, so this order must match the enum's order: Up, Left, Down,
// Right.
const char* const kDirectionWords[DIRECTION_COUNT] = {"up", "left", "down", "right"};
// Indexed by button number, for the press and release commands UpdateMouse sends on a change.
const char* const kButtonPresses[MOUSE_BUTTON_COUNT] = {"mouse0,1", "mouse1,1", "mouse2,1"};
const char* const kButtonReleases[MOUSE_BUTTON_COUNT] = {"mouse0,0", "mouse1,0", "mouse2,0"};

// Each direction's keys: the letter, the number pad's and the arrow.
struct DirectionKey {
  int code;
  Direction direction;
};
// Both GetKeyDirection and IsDirectionHeld search this linearly; a code listed twice would take
// its first entry's direction.
constexpr DirectionKey kDirectionKeys[] = {
    {0x11, Direction::Up},   {0x48, Direction::Up},   {0xC8, Direction::Up},
    {0x1E, Direction::Left}, {0x4B, Direction::Left}, {0xCB, Direction::Left},
    {0x1F, Direction::Down}, {0x50, Direction::Down}, {0xD0, Direction::Down},
    {0x20, Direction::Right}, {0x4D, Direction::Right}, {0xCD, Direction::Right},
};

void SendAction(const std::string& params) {
  // With no script manager, the command is dropped.
  if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
    scripts->SendCommandByCategory(kActionListener, kKeyAction, params);
  }
}

// "up,1", "fire,0"...: a name that holds the command separator is quoted so
// that the scripts get it whole.
std::string ActionParams(const std::string& name, bool pressed) {
  return QuoteToken(name, ",") + (pressed ? ",1" : ",0");
}

// The high bit of a key's state byte marks it down; the other bits are ignored.
bool IsDown(uint8_t state) { return (state & 0x80) != 0; }

}  // namespace

// There is no range check: only the four enum values are valid.
const char* GetDirectionWord(Direction direction) { return kDirectionWords[static_cast<int>(direction)]; }

int GetKeyDirection(int code) {
  for (const DirectionKey& key : kDirectionKeys) {
    if (key.code == code) {
      return static_cast<int>(key.direction);
    }
  }
  return -1;
}

CNInput::CNInput() {
  instance = this;
  // Each slot carries its own code even before any bindings load, so GetKeyBinding reports a
  // consistent code for unbound keys.
  for (size_t code = 0; code < keyBindings.size(); ++code) {
    keyBindings[code].keyCode = static_cast<uint8_t>(code);
  }
}

CNInput::~CNInput() {
  device.reset();
  if (instance == this) {
    instance = nullptr;
  }
}

bool CNInput::Start() {
  if (started) {
    return false;
  }
  if (FAILED(LoadActions("Actions.cfg"))) {
    return false;
  }
  // A device given earlier with SetDevice is kept; the platform factory runs only when none is
  // set, and a null result fails the start.
  if (!device) {
    PlatformServices& platform = GetPlatformServices();
    if (platform.createInputDevice) {
      device = platform.createInputDevice();
    }
  }
  if (!device) {
    LOG_PRINT(0, "DXError if %s on line %d\n%s\n%s\n", "Input\\NInput", __LINE__, "CreateDevice",
              "Cannot open the keyboard and the mouse");
    return false;
  }
  device->Acquire(applicationActive);
  return IPTask::Start();
}

void CNInput::ApplyFocus() {
  if (device) {
    device->Acquire(applicationActive);
  }
}

void CNInput::Update() {
  ApplyFocus();
  UpdateMouse();
  UpdateKeyboard();
}

void CNInput::UpdateMouse() {
  MouseState state;
  // After a failed read, the focus is applied again so that a later frame can read. The held
  // buttons are fed back as current, so no press or release is invented.
  if (!device || !device->ReadMouse(state)) {
    if (device) {
      ApplyFocus();
    }
    // No valid reading this frame: no movement, the buttons as they were.
    state = MouseState{};
    for (int button = 0; button < MOUSE_BUTTON_COUNT; ++button) {
      state.buttons[button] = held[button] != 0;
    }
  }
  // The factor 1 + mouse scales raw movement: with mouse 0.5 and dx 4, the cursor moves 6 pixels.
  const float dx = (1.0f + mouse) * static_cast<float>(state.dx);
  const float dy = (1.0f + mouse) * static_cast<float>(state.dy);

  // One command a frame however far the wheel turned.
  if (state.wheel > 0) {
    SendAction("prev_weapon,0");
  } else if (state.wheel < 0) {
    SendAction("next_weapon,0");
  }

  const float oldX = cursorX;
  const float oldY = cursorY;
  // The cursor is clamped to 0..width-1 and 0..height-1. Example: width 640, cursor 630, dx 15
  // gives 645, which is at least 639, so the cursor lands on 639.
  const float right = static_cast<float>(screenWidth - 1);
  const float bottom = static_cast<float>(screenHeight - 1);
  if (dx > 0.0f) {
    cursorX = cursorX + dx >= right ? right : cursorX + dx;
  } else {
    cursorX = cursorX + dx <= 0.0f ? 0.0f : cursorX + dx;
  }
  if (dy > 0.0f) {
    cursorY = cursorY + dy >= bottom ? bottom : cursorY + dy;
  } else {
    cursorY = cursorY + dy <= 0.0f ? 0.0f : cursorY + dy;
  }

  // The buttons reach the screens at the new position but before the move,
  // so a click lands on the window the last move gave the focus.
  for (int button = 0; button < MOUSE_BUTTON_COUNT; ++button) {
    if (state.buttons[button]) {
      // held keeps the previous frame's button state, so only a change sends an event, and a
      // button held across frames produces one press.
      if (held[button] == 0) {
        CPInterface::OnMouseDown(button, cursorX, cursorY);
        SendAction(kButtonPresses[button]);
      }
      held[button] = 1;
    } else {
      if (held[button] == 1) {
        CPInterface::OnMouseUp(button, cursorX, cursorY);
        SendAction(kButtonReleases[button]);
      }
      held[button] = 0;
    }
  }
  // Exact comparison suffices, since the position only changes through dx, dy or the clamping
  // above.
  if (cursorX != oldX || cursorY != oldY) {
    CPInterface::OnMouseMove(cursorX, cursorY);
  }
}

void CNInput::LetGoOfKeys() {
  // Only marks the keys. The releases themselves arrive later through UpdateKeyboard as the device
  // reports them, and the mark makes them quiet there.
  for (size_t code = 0; code < heldFromElsewhere.size(); ++code) {
    if (IsDown(currentKeys[code])) {
      heldFromElsewhere[code] = true;
    }
  }
}

void CNInput::UpdateKeyboard() {
  // previousKeys always takes the old state, so after a failed read both arrays match and the
  // comparison below returns early.
  previousKeys = currentKeys;
  KeyboardState read;
  if (device && device->ReadKeyboard(read)) {
    currentKeys = read;
  } else if (device) {
    // A failed read leaves this frame equal to the last: no key changes.
    device->Acquire(applicationActive);
  }
  // Sampled before the countdown. After TakeKeysBack sets 3, the next three calls mark new presses
  // as from elsewhere, and the fourth no longer does.
  const bool takenBack = framesTakingKeysBack > 0;
  if (framesTakingKeysBack > 0) {
    --framesTakingKeysBack;
  }
  // In most frames nothing changes, and the per-key walk is skipped.
  if (std::memcmp(previousKeys.data(), currentKeys.data(), currentKeys.size()) == 0) {
    return;
  }
  bool released = false;
  for (int code = 0; code < KEYBOARD_KEY_COUNT; ++code) {
    const bool wasDown = IsDown(previousKeys[static_cast<size_t>(code)]);
    const bool isDown = IsDown(currentKeys[static_cast<size_t>(code)]);
    if (wasDown == isDown) {
      continue;
    }
    const KeyBinding& binding = keyBindings[static_cast<size_t>(code)];
    // A direction key sends its word in addition to any bound action, even while actions are
    // disabled.
    const int direction = GetKeyDirection(code);
    if (wasDown) {
      // Let go by a lost window, or pressed before the window had the
      // keyboard: not a key the player gave the game.
      const bool quiet = heldFromElsewhere[static_cast<size_t>(code)];
      heldFromElsewhere[static_cast<size_t>(code)] = false;
      // Only a release that is not quiet answers an assignment, and only then does the pending
      // flag clear, so a quiet release leaves it waiting.
      if (assignKeyPending && !quiet) {
        assignKeyPending = false;
        if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
          // "," and "Numpad ," hold the command separator: quoted, they arrive whole.
          scripts->SendCommandByCategory("interface", "key_assign", QuoteToken(GetKeyName(code), ","));
        }
      }
      if (actionsEnabled && binding.bound != 0) {
        SendAction(ActionParams(binding.actionName, false));
      }
      // Example: releasing a marked Alt and an unmarked A in the same frame still sends one
      // any_key, because A's release is not quiet.
      released = released || !quiet;
      if (direction >= 0) {
        SendAction(ActionParams(kDirectionWords[direction], false));
      }
    } else {
      // This replaces any earlier mark, so a press outside the take-back frames makes its next
      // release count as the player's.
      heldFromElsewhere[static_cast<size_t>(code)] = takenBack;
      if (actionsEnabled && binding.bound != 0) {
        SendAction(ActionParams(binding.actionName, true));
      }
      if (direction >= 0) {
        SendAction(ActionParams(kDirectionWords[direction], true));
      }
    }
  }
  // At most one any_key is sent per frame, however many keys were released.
  if (released) {
    if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
      scripts->SendCommandByName("main", "any_key", "");
    }
  }
}

void CNInput::GetMousePos(int& x, int& y) const {
  x = static_cast<int>(cursorX);
  y = static_cast<int>(cursorY);
}

bool CNInput::IsDirectionHeld(Direction direction) const {
  for (const DirectionKey& key : kDirectionKeys) {
    if (key.direction == direction && IsDown(currentKeys[static_cast<size_t>(key.code)])) {
      return true;
    }
  }
  return false;
}

bool CNInput::IsActionHeld(const std::string& action) const {
  const ActionBinding binding = GetActionBinding(action);
  // An unknown action, or a binding with code 0, counts as not held.
  return binding.keyCode != 0 && IsDown(currentKeys[static_cast<size_t>(binding.keyCode)]);
}

HRESULT CNInput::LoadActions(const std::string& path) {
  CPFile file(path, false);
  const HRESULT result = file.Load();
  if (FAILED(result)) {
    // Missing is fine (an empty file is written at exit); present but
    // unreadable must not be overwritten.
    actionsFileUnreadable = !ResolvePath(path).empty();
    return result;
  }
  actionsFileUnreadable = false;
  // Resetting happens only after a successful load, so a failed load leaves the old bindings in
  // place.
  for (size_t code = 0; code < keyBindings.size(); ++code) {
    keyBindings[code] = KeyBinding{};
    keyBindings[code].keyCode = static_cast<uint8_t>(code);
  }
  actionMap.clear();
  actionList.clear();

  // The defaults are read again on every load. The mended list's order becomes actionList's order,
  // which SaveActions writes back.
  for (const BindingLine& line :
       MendBindings(ReadBindingLines(file.GetData(), file.GetSize()), ReadDefaultBindings(), path)) {
    // A key name we do not know binds no key; the action keeps its place.
    const int found = FindKeyCode(line.keyName);
    const uint8_t code = found >= 0 ? static_cast<uint8_t>(found) : 0;
    if (found >= 0) {
      // Only known keys get a keyBindings slot; when two lines name the same key, the later line's
      // action keeps the slot.
      keyBindings[code] = KeyBinding{code, line.keyName, line.action, 1};
    }
    // A repeated action name overwrites its map entry but is listed twice, so SaveActions writes
    // the map's last binding on both lines.
    actionMap[line.action] = ActionBinding{code, line.keyName, line.text, 1};
    actionList.push_back(line.action);
  }
  return result;
}

HRESULT CNInput::SaveActions(const std::string& path) const {
  CPFileWriter writer(path, false);
  for (const std::string& action : actionList) {
    auto it = actionMap.find(action);
    // A listed action missing from the map is written with empty text and an empty key name.
    const ActionBinding binding = it != actionMap.end() ? it->second : ActionBinding{0, "", "", 0};
    const std::string line = WriteBindingLine(action, binding.text, binding.keyName);
    writer.Write(line.data(), line.size());
  }
  const HRESULT result = writer.Save();
  if (FAILED(result)) {
    ReportFailure("the controls could not be written to %s: the keys chosen in this game are not kept\n",
                  path.c_str());
  }
  return result;
}

void CNInput::AssignActionKey(const std::string& action, const std::string& keyName) {
  // The list gives the walk a fixed order, so the same bindings always lose
  // the same key.
  for (const std::string& name : actionList) {
    auto it = actionMap.find(name);
    if (it != actionMap.end() && it->second.keyName == keyName) {
      it->second.keyCode = 0;
      it->second.keyName = GetKeyName(0);
      it->second.flag = 1;
      break;
    }
  }
  auto target = actionMap.find(action);
  // This is checked after the clearing loop, so an unknown action still takes the key away from
  // its holder.
  const int code = FindKeyCode(keyName);
  if (target == actionMap.end() || code < 0) {
    return;
  }
  target->second.keyCode = static_cast<uint8_t>(code);
  target->second.keyName = keyName;
  target->second.flag = 1;
}

ActionBinding CNInput::GetActionBinding(const std::string& action) const {
  const ActionBinding* binding = FindActionBinding(action);
  // A missing action gets a copy with ActionBinding's defaults: code 0 and key name "undefined".
  return binding != nullptr ? *binding : ActionBinding{};
}

const ActionBinding* CNInput::FindActionBinding(const std::string& action) const {
  auto it = actionMap.find(action);
  // The pointer stays valid until the entry is erased; LoadActions' clear erases every entry.
  return it != actionMap.end() ? &it->second : nullptr;
}
