#pragma once
// The input task: keyboard and mouse, and the control bindings of "Actions.cfg".
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Task.h"
#include "Core/Types.h"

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

class CNInput : public IPTask {
 public:
  CNInput();
  ~CNInput() override;

  static CNInput* GetInstance() { return instance; }

  // Reads the bindings first; fails when they cannot be read.
  bool Start() override;
  void Update() override;
  int GetKind() const override { return TASK_KIND_SYSTEM; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CNInput"; }

  // Negative when the file is missing or unreadable; nothing changes then.
  HRESULT LoadActions(const std::string& path);
  // Writes one "%s;%s;%s\r\n" line per listed action.
  HRESULT SaveActions(const std::string& path) const;
  // True when the bindings file exists but could not be read: writing over
  // it would lose the player's bindings.
  bool IsActionsFileUnreadable() const { return actionsFileUnreadable; }

  const std::vector<std::string>& GetActionList() const { return actionList; }
  // The binding of an action; an empty one when the action has none.
  ActionBinding GetActionBinding(const std::string& action) const;
  const KeyBinding& GetKeyBinding(uint8_t code) const { return keyBindings[code]; }

 private:
  static CNInput* instance;

  std::array<KeyBinding, 256> keyBindings;
  std::unordered_map<std::string, ActionBinding> actionMap{100};
  std::vector<std::string> actionList;
  bool actionsEnabled = true;
  bool actionsFileUnreadable = false;
};
