#pragma once
// Helpers for the script host tests: scripts compiled from text, their
// globals, and a task that runs a callback every frame.
#include <lua5.1/lua.hpp>

#include <functional>
#include <string>

#include "Core/Task.h"
#include "Script/LuaScript.h"
#include "Script/ScriptValues.h"

// A script compiled from text, started unless asked otherwise.
inline CPRef<CPLuaScript> MakeScript(const std::string& name, const std::string& text, bool start = true) {
  CPRef<CPLuaScript> script(new CPLuaScript());
  script->LoadScriptText(name, text);
  if (start) {
    script->Start();
  }
  return script;
}

inline int GlobalType(const CPRef<CPLuaScript>& script, const char* name) {
  lua_State* state = script->GetLuaState();
  lua_getglobal(state, name);
  const int type = lua_type(state, -1);
  lua_pop(state, 1);
  return type;
}

inline double GlobalNumber(const CPRef<CPLuaScript>& script, const char* name) {
  lua_State* state = script->GetLuaState();
  lua_getglobal(state, name);
  const double value = lua_tonumber(state, -1);
  lua_pop(state, 1);
  return value;
}

inline std::string GlobalText(const CPRef<CPLuaScript>& script, const char* name) {
  lua_State* state = script->GetLuaState();
  lua_getglobal(state, name);
  std::string text = lua_type(state, -1) == LUA_TSTRING ? lua_tostring(state, -1) : "<not text>";
  lua_pop(state, 1);
  return text;
}

inline bool GlobalFlag(const CPRef<CPLuaScript>& script, const char* name) {
  lua_State* state = script->GetLuaState();
  lua_getglobal(state, name);
  const bool value = lua_toboolean(state, -1) != 0;
  lua_pop(state, 1);
  return value;
}

// Runs a callback with the frame number (1, 2, ...) at every update.
class FrameTask : public IPTask {
 public:
  explicit FrameTask(std::function<void(int)> onFrame) : onFrame(std::move(onFrame)) {}

  void Update() override { onFrame(++frame); }
  int GetKind() const override { return TASK_KIND_SYSTEM; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "FrameTask"; }

 private:
  std::function<void(int)> onFrame;
  int frame = 0;
};
