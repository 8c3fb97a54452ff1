#pragma once
// The input task: reads the keyboard and the mouse once a frame and turns
// what changed into commands for the scripts, through the control bindings
// of "Actions.cfg".
//
// Bound actions, the direction keys, the mouse buttons and the wheel go to
// the scripts of the category "action_listener" as "key_action"; a pending
// key assignment is answered with "key_assign" to "interface"; a frame in
// which a key was released sends one "any_key" to "main". The task also keeps
// the mouse cursor in screen pixels and hands the mouse to the interface
// screens.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Task.h"
#include "Core/Types.h"
#include "Platform/InputDevice.h"

struct KeyBinding {
  uint8_t keyCode = 0;
  std::string keyName;
  std::string actionName;
  uint8_t bound = 0;
};

struct ActionBinding {
  uint8_t keyCode = 0;
  std::string keyName = "undefined";
  std::string text;
  uint8_t flag = 0;
};

// The four words the direction keys send, whatever the bindings say.
enum class Direction { Up, Left, Down, Right };
constexpr int DIRECTION_COUNT = 4;
// The word a direction sends: "up", "left", "down" or "right".
const char* GetDirectionWord(Direction direction);
// The direction a key code sends, or -1 for a key that sends none.
int GetKeyDirection(int code);

class CNInput : public IPTask {
 public:
  CNInput();
  ~CNInput() override;

  static CNInput* GetInstance() { return instance; }

  // Reads the bindings first (fails when they cannot be read), then takes
  // the keyboard and the mouse: the one given with SetDevice, else the
  // platform's.
  bool Start() override;
  void Update() override;
  int GetKind() const override { return TASK_KIND_SYSTEM; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CNInput"; }

  // Tests give the task a device of their own before it starts.
  void SetDevice(std::unique_ptr<IInputDevice> newDevice) { device = std::move(newDevice); }
  IInputDevice* GetDevice() const { return device.get(); }

  // Takes the devices while the application is active, lets them go otherwise.
  void ApplyFocus();
  // The cursor in whole pixels (truncated).
  void GetMousePos(int& x, int& y) const;
  float GetCursorX() const { return cursorX; }
  float GetCursorY() const { return cursorY; }
  void SetCursorPosition(float x, float y) {
    cursorX = x;
    cursorY = y;
  }

  // While off, bound actions are not sent (directions, buttons and the wheel are).
  void SetActionsEnabled(bool enabled) { actionsEnabled = enabled; }
  bool AreActionsEnabled() const { return actionsEnabled; }
  // The next key released is reported to the interface scripts by name.
  void SetAssignKeyPending() { assignKeyPending = true; }
  bool IsAssignKeyPending() const { return assignKeyPending; }
  // The window lost the keyboard (another window took it, or it was
  // minimised), which lets go of every key held: the Alt of an Alt+Tab. The
  // releases of the keys held now, whenever the game sees them, send their
  // actions' and directions' releases as always, but they answer no
  // assignment and are no "any_key": they were let go elsewhere.
  void LetGoOfKeys();
  // The window has the keyboard again: the keys found held then (the Alt of
  // the Alt+Tab that came back) go down within the next few frames as
  // always, and their releases are as quiet, for they were pressed
  // elsewhere.
  void TakeKeysBack() { framesTakingKeysBack = FRAMES_TAKING_KEYS_BACK; }
  // The system reports the keys held at the window's return a frame or so
  // after the return itself.
  static constexpr int FRAMES_TAKING_KEYS_BACK = 3;
  // True while a key of the direction is held this frame.
  bool IsDirectionHeld(Direction direction) const;
  // True while the key bound to the action is held this frame.
  bool IsActionHeld(const std::string& action) const;

  // Negative when the file is missing or unreadable; nothing changes then.
  // What the file lost or broke is mended from the game's own bindings,
  // "Data\\DefaultActions.cfg" (same form): a broken line of an action the
  // game has, a key name the table lacks for one, and a lost action take
  // their default keys; a line of an action the game does not have is left
  // out. Each change is logged, and the next write puts the whole list back.
  HRESULT LoadActions(const std::string& path);
  // Writes one "%s;%s;%s\r\n" line per listed action, each field quoted
  // where it must be to read back the same (WriteBindingLine). A failed
  // write is told on stderr and in the log.
  HRESULT SaveActions(const std::string& path) const;
  // True when the bindings file exists but could not be read: writing over
  // it would lose the player's bindings.
  bool IsActionsFileUnreadable() const { return actionsFileUnreadable; }
  // Binds the action to the key of that name. The first binding (in the
  // action list's order) that holds the key loses it; a key name the table
  // lacks leaves the action as it was. Only the action map changes: keys go
  // on triggering what the file bound until the bindings are written and
  // read back.
  void AssignActionKey(const std::string& action, const std::string& keyName);

  const std::vector<std::string>& GetActionList() const { return actionList; }
  // The binding of an action; an empty one when the action has none.
  ActionBinding GetActionBinding(const std::string& action) const;
  // The action's binding in the map, or null when the map has none.
  const ActionBinding* FindActionBinding(const std::string& action) const;
  size_t GetActionCount() const { return actionMap.size(); }
  const KeyBinding& GetKeyBinding(uint8_t code) const { return keyBindings[code]; }

 private:
  void UpdateMouse();
  void UpdateKeyboard();

  static CNInput* instance;

  std::unique_ptr<IInputDevice> device;
  uint8_t held[MOUSE_BUTTON_COUNT] = {};
  float cursorX = 0.0f;
  float cursorY = 0.0f;
  KeyboardState currentKeys = {};
  KeyboardState previousKeys = {};
  std::array<KeyBinding, 256> keyBindings;
  std::unordered_map<std::string, ActionBinding> actionMap{100};
  std::vector<std::string> actionList;
  bool actionsEnabled = true;
  bool assignKeyPending = false;
  int framesTakingKeysBack = 0;
  // Keys held as the window lost the keyboard, or that went down in the
  // frames it took it back: their next release is quiet.
  std::array<bool, KEYBOARD_KEY_COUNT> heldFromElsewhere{};
  bool actionsFileUnreadable = false;
};
