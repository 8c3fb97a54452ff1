#include "Game/Script/ControlFunctions.h"

#include <string>

#include "Core/GlobalTimer.h"
#include "Game/Data/PGameData.h"
#include "Input/NInput.h"

namespace {

constexpr char kBindingsFile[] = "Actions.cfg";

// The three names the key-name table spells in English are shown in the
// game's language; any other value stands as it is.
std::string Shown(const std::string& value) {
  const char* key = nullptr;
  if (value == "undefined") {
    key = "undefined";
  } else if (value == "Space") {
    key = "space";
  } else if (value == "Enter") {
    key = "enter";
  }
  if (key == nullptr) {
    return value;
  }
  CPGameData* data = CPGameData::GetInstance();
  return data != nullptr ? data->GetText(key) : std::string();
}

}  // namespace

// SetActions(enabled): while off, bound keys send no "key_action"; the frame
// stands still for the change.
int LuaSetActions(lua_State* state) {
  const bool enabled = ReadFlag(state, 1);
  if (CNInput* input = CNInput::GetInstance()) {
    input->SetActionsEnabled(enabled);
  }
  deltaTime = 0.0f;
  return 0;
}

// GetActionNames(): the number of bound actions, then the key names and the
// texts of the action list in its order, and last the actions' own names in
// that order, so that a screen can find each action's row whatever order
// Actions.cfg holds them in.
int LuaGetActionNames(lua_State* state) {
  const CNInput* input = CNInput::GetInstance();
  const size_t count = input != nullptr ? input->GetActionCount() : 0;
  lua_pushnumber(state, static_cast<lua_Number>(count));
  lua_newtable(state);
  const int keys = lua_gettop(state);
  lua_newtable(state);
  const int texts = lua_gettop(state);
  lua_newtable(state);
  const int names = lua_gettop(state);
  if (input != nullptr) {
    int index = 1;
    for (const std::string& action : input->GetActionList()) {
      const ActionBinding* binding = input->FindActionBinding(action);
      const std::string keyName = binding != nullptr ? Shown(binding->keyName) : std::string();
      const std::string text = binding != nullptr ? Shown(binding->text) : std::string();
      PushText(state, keyName);
      lua_rawseti(state, keys, index);
      PushText(state, text);
      lua_rawseti(state, texts, index);
      lua_pushlstring(state, action.data(), action.size());
      lua_rawseti(state, names, index);
      ++index;
    }
  }
  return 4;
}

// SetAssignKey(): the next key released is reported to the interface
// scripts as "key_assign" instead of acting.
int LuaSetAssignKey(lua_State*) {
  if (CNInput* input = CNInput::GetInstance()) {
    input->SetAssignKeyPending();
  }
  return 0;
}

// SetAction(action, key name): binds the key to the action in the map; the
// keys act on it once the bindings are saved and read back.
int LuaSetAction(lua_State* state) {
  const std::string action(ReadText(state, 1));
  const std::string keyName(ReadText(state, 2));
  if (CNInput* input = CNInput::GetInstance()) {
    input->AssignActionKey(action, keyName);
  }
  return 0;
}

// SaveActions(): writes "Actions.cfg" and reads it back, so that the keys
// act on the new bindings at once.
int LuaSaveActions(lua_State*) {
  if (CNInput* input = CNInput::GetInstance()) {
    input->SaveActions(kBindingsFile);
    input->LoadActions(kBindingsFile);
  }
  return 0;
}
