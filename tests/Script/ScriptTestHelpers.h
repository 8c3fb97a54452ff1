#pragma once
// Helpers for the script host tests: scripts compiled from text, their
// globals, and a task that runs a callback every frame.
#include <lua5.1/lua.hpp>

#include <functional>
#include <string>
#include <vector>

#include "Core/Kernel.h"
#include "Core/Task.h"
#include "Script/LuaScript.h"
#include "Script/ScriptValues.h"
#include "Script/ScriptWatch.h"

// A step's time that no test meets: set by the tests of what ends a step
// other than its time (the instruction budget, the memory caps), so that
// on a busy machine, or in a build checked by the sanitizers, the watch
// does not end the step first.
constexpr double UNTIMED_STEP_SECONDS = 3600.0;

// A script compiled from text, started unless asked otherwise.
inline CPRef<CPLuaScript> MakeScript(const std::string& name, const std::string& text, bool start = true) {
  CPRef<CPLuaScript> script(new CPLuaScript());
  script->LoadScriptText(name, text);
  if (start) {
    script->Start();
  }
  return script;
}

// Every command waiting in a script's queue, read off it, as "command p1|p2|...".
inline std::vector<std::string> DrainCommandLines(const CPRef<CPLuaScript>& script) {
  std::vector<std::string> taken;
  while (script->NextCommand()) {
    const ScriptCommand* command = script->GetCurrentCommand();
    std::string line = command->command;
    for (size_t i = 0; i < command->params.size(); ++i) {
      line += (i == 0 ? " " : "|") + command->params[i];
    }
    taken.push_back(line);
  }
  return taken;
}

// Reads a script's global with the given reader, leaving the stack as it was.
template <typename Reader>
auto ReadGlobal(const CPRef<CPLuaScript>& script, const char* name, Reader read) {
  lua_State* state = script->GetLuaState();
  lua_getglobal(state, name);
  auto value = read(state);
  lua_pop(state, 1);
  return value;
}

inline int GlobalType(const CPRef<CPLuaScript>& script, const char* name) {
  return ReadGlobal(script, name, [](lua_State* state) { return lua_type(state, -1); });
}

inline double GlobalNumber(const CPRef<CPLuaScript>& script, const char* name) {
  return ReadGlobal(script, name, [](lua_State* state) { return lua_tonumber(state, -1); });
}

inline std::string GlobalText(const CPRef<CPLuaScript>& script, const char* name) {
  return ReadGlobal(script, name, [](lua_State* state) {
    return std::string(lua_type(state, -1) == LUA_TSTRING ? lua_tostring(state, -1) : "<not text>");
  });
}

inline bool GlobalFlag(const CPRef<CPLuaScript>& script, const char* name) {
  return ReadGlobal(script, name, [](lua_State* state) { return lua_toboolean(state, -1) != 0; });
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

// What a run of scripts beside the game saw: the frames the game ran (a task
// of its own) and the frames a well-behaved script ran.
struct GameFrames {
  int game = 0;
  int neighbour = 0;
};

// Runs the scripts in a kernel for so many frames beside a well-behaved
// script and another task, which calls back at every frame.
inline GameFrames RunBesideTheGame(const std::vector<CPRef<CPLuaScript>>& scripts, int frames,
                                   const std::function<void(int)>& onFrame = nullptr) {
  CPKernel kernel;
  CPRef<CPLuaScript> neighbour = MakeScript("neighbour", "frames = 0 while true do frames = frames + 1 Update() end",
                                            false);
  GameFrames seen;
  CPRef<FrameTask> game(new FrameTask([&](int frame) {
    seen.game = frame;
    if (onFrame) {
      onFrame(frame);
    }
    if (frame == frames) {
      kernel.KillAllTasks();
    }
  }));
  for (const CPRef<CPLuaScript>& script : scripts) {
    kernel.AddTask(script);
  }
  kernel.AddTask(neighbour);
  kernel.AddTask(game);
  kernel.Execute();
  lua_getglobal(neighbour->GetLuaState(), "frames");
  seen.neighbour = static_cast<int>(lua_tonumber(neighbour->GetLuaState(), -1));
  lua_pop(neighbour->GetLuaState(), 1);
  return seen;
}
