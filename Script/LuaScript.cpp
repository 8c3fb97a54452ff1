#include "Script/LuaScript.h"

#include <lua5.1/lua.hpp>

#include <cmath>
#include <cstdio>

#include "Core/File.h"
#include "Core/Log.h"
#include "Core/StringUtils.h"
#include "Platform/FileSystem.h"
#include "Script/EngineFunctions.h"
#include "Script/GameFunctionTables.h"
#include "Script/LuaLibraries.h"
#include "Script/ObjectRegistry.h"
#include "Script/ScriptMemory.h"
#include "Script/ScriptValues.h"
#include "Script/ScriptWatch.h"

namespace {

// The coroutine is anchored in the registry so the collector keeps it.
const char* const THREAD_KEY = "kordavan.thread";

// What a script yields to ask for the next frame.
constexpr int CONTINUE_VALUE = 7;

// The log texts of the script loader, in the game's own language (code page 1251).
#define TEXT_ANALYSIS_STARTS "\xCD\xE0\xF7\xE8\xED\xE0\xE5\xF2\xF1\xFF \xE0\xED\xE0\xEB\xE8\xE7 \xF1\xEA\xF0\xE8\xEF\xF2\xE0 - "
#define TEXT_ANALYSIS_ENDS "\xC0\xED\xE0\xEB\xE8\xE7 \xF1\xEA\xF0\xE8\xEF\xF2\xE0 \xE7\xE0\xE2\xE5\xF0\xF8\xE5\xED - "
#define TEXT_SYNTAX_ERROR "\xCE\xF9\xE8\xE1\xEA\xE0"
#define TEXT_ERROR "\xCE\xF8\xE8\xE1\xEA\xE0!"

// The global Update: wait for the next frame.
int LuaUpdate(lua_State* state) {
  lua_pushnumber(state, CONTINUE_VALUE);
  return lua_yield(state, 1);
}

// Reached only for an error outside every protected call. It must not raise
// (that would call it again) and cannot stop the library from ending the
// process once it returns: every call that may raise runs protected instead.
int ScriptPanic(lua_State* state) {
  const char* text = lua_type(state, -1) == LUA_TSTRING ? lua_tostring(state, -1) : "(no message)";
  LOG_PRINT(0, "\nScript Error!\n%s\n", text);
  return 0;
}

void RegisterFunctions(lua_State* state, const LuaFunctionRow* rows) {
  for (const LuaFunctionRow* row = rows; row->name != nullptr; ++row) {
    lua_pushstring(state, row->name);
    lua_pushcclosure(state, row->function, 0);
    lua_settable(state, LUA_GLOBALSINDEX);
  }
}

struct SetUpRequest {
  ScriptObjectId id = 0;
  lua_State* thread = nullptr;
};

// Builds a script's state; runs under lua_cpcall, so a failure comes back as
// an error code instead of reaching the panic handler.
int SetUpState(lua_State* state) {
  SetUpRequest* request = static_cast<SetUpRequest*>(lua_touserdata(state, 1));
  OpenScriptLibraries(state);
  lua_pushstring(state, "Update");
  lua_pushcclosure(state, LuaUpdate, 0);
  lua_settable(state, LUA_GLOBALSINDEX);
  RegisterFunctions(state, EngineLuaFunctions);
  RegisterFunctions(state, GameLuaFunctions);
  RegisterFunctions(state, PlayLuaFunctions);
  RegisterFunctions(state, SceneLuaFunctions);
  lua_pushstring(state, "globalObject");
  lua_pushlightuserdata(state, reinterpret_cast<void*>(static_cast<uintptr_t>(request->id)));
  lua_settable(state, LUA_GLOBALSINDEX);
  request->thread = lua_newthread(state);
  lua_setfield(state, LUA_REGISTRYINDEX, THREAD_KEY);
  return 0;
}

// An error value as text, for the log: text and numbers only, read without
// converting anything on the stack.
bool GetErrorText(lua_State* state, int index, std::string& text) {
  const int type = lua_type(state, index);
  if (type == LUA_TSTRING) {
    size_t length = 0;
    const char* data = lua_tolstring(state, index, &length);
    text.assign(data, length);
    return true;
  }
  if (type == LUA_TNUMBER) {
    char number[64] = {};
    std::snprintf(number, sizeof(number), LUA_NUMBER_FMT, static_cast<double>(lua_tonumber(state, index)));
    text = number;
    return true;
  }
  return false;
}

// A full collection, run protected: finalizers may run in it.
int CollectAll(lua_State* state) {
  lua_gc(state, LUA_GCCOLLECT, 0);
  return 0;
}

// The script whose step is running, for the log lines of the functions it
// calls.
CPLuaScript* runningScript = nullptr;

void CheckFunctionNamesOnce() {
  static bool checked = false;
  if (checked) {
    return;
  }
  checked = true;
  const std::string repeated = FindRepeatedScriptFunctionName();
  if (!repeated.empty()) {
    LOG_PRINT(0, "Script function %s is registered twice; the later one wins\n", repeated.c_str());
  }
}

}  // namespace

CPLuaScript::CPLuaScript() = default;

CPLuaScript::~CPLuaScript() { CloseState(); }

void CPLuaScript::CloseState() {
  if (state != nullptr) {
    lua_close(state);
    // What the closed state held on engine objects, nothing can release now.
    CPObjectRegistry::GetInstance().ReturnReferencesOf(this);
  }
  state = nullptr;
  thread = nullptr;
  coroutineEnded = false;
}

bool CPLuaScript::CreateScriptState() {
  CheckFunctionNamesOnce();
  state = NewLimitedLuaState(limits);
  if (state == nullptr) {
    LOG_PRINT(0, "\n" TEXT_ERROR "\n%s: no memory for a script state\n", name.c_str());
    return false;
  }
  lua_atpanic(state, ScriptPanic);
  SetUpRequest request;
  request.id = GetObjectId();
  if (lua_cpcall(state, SetUpState, &request) != 0) {
    std::string message;
    GetErrorText(state, -1, message);
    LOG_PRINT(0, "\n" TEXT_ERROR "\n%s: %s\n", name.c_str(), message.c_str());
    lua_close(state);
    state = nullptr;
    return false;
  }
  thread = request.thread;
  return true;
}

int CPLuaScript::LoadScript(const std::string& scriptName) {
  const std::string path = "Data\\Scripts\\" + scriptName + ".lua";
  LOG_PRINT(3, "\n" TEXT_ANALYSIS_STARTS "%s ------------------\n", path.c_str());
  if (!IsSafeRelativePath(scriptName)) {
    LOG_PRINT(0, "Script name %s refused: it leaves Data\\Scripts\n", scriptName.c_str());
    LOG_PRINT(3, TEXT_ANALYSIS_ENDS "%s ------------------\n", path.c_str());
    return LOAD_FILE_MISSING;
  }
  CPFile file(path, false);
  if (FAILED(file.Load())) {
    LOG_PRINT(3, TEXT_ANALYSIS_ENDS "%s ------------------\n", path.c_str());
    return LOAD_FILE_MISSING;
  }
  const int result =
      LoadScriptText(scriptName, std::string(reinterpret_cast<const char*>(file.GetData()), file.GetSize()));
  if (result == LOAD_OK) {
    LOG_PRINT(3, TEXT_ANALYSIS_ENDS "%s ------------------\n", path.c_str());
  }
  return result;
}

int CPLuaScript::LoadScriptText(const std::string& scriptName, const std::string& source) {
  name = scriptName;
  text.assign(source.begin(), source.end());
  CloseState();
  if (!CreateScriptState()) {
    return LOAD_COMPILE_FAILED;
  }
  const char* data = reinterpret_cast<const char*>(text.data());
  int status = 0;
  if (!text.empty() && text[0] == 0x1B) {
    // Compiled chunks are refused: the loader cannot check them.
    lua_pushfstring(thread, "%s: compiled chunks are not accepted", name.c_str());
    status = LUA_ERRSYNTAX;
  } else {
    status = luaL_loadbuffer(thread, data, text.size(), name.c_str());
  }
  if (status != 0) {
    // The error text stays where the chunk would be, so the first step ends
    // the script with the library's error for calling a non-function.
    std::string message;
    GetErrorText(thread, -1, message);
    LOG_PRINT(0, TEXT_SYNTAX_ERROR "\n%s - %s\n", name.c_str(), message.c_str());
    LOG_PRINT(0, "\n" TEXT_ERROR "\n%s\n\n", name.c_str());
    return LOAD_COMPILE_FAILED;
  }
  return LOAD_OK;
}

bool CPLuaScript::Start() {
  if (!IPTask::Start()) {
    return false;
  }
  finished = false;
  return true;
}

void CPLuaScript::Update() {
  if (finished || thread == nullptr || resuming) {
    return;
  }
  if (coroutineEnded) {
    // Resuming a chunk that has returned would run off its stack.
    LOG_PRINT(0, "\n" TEXT_ERROR "\n%s: cannot resume dead coroutine\n", name.c_str());
    SetCanKill(true);
    finished = true;
    return;
  }
  resuming = true;
  limits.BeginStep();
  limits.running = thread;
  CPScriptWatch& watch = CPScriptWatch::GetInstance();
  watch.BeginStep(&limits, thread);
  CPLuaScript* const outer = runningScript;
  runningScript = this;
  const int status = lua_resume(thread, 0);
  runningScript = outer;
  watch.EndStep(&limits);
  limits.running = nullptr;
  resuming = false;
  finished = true;
  // A step past its budget ends the script however it came back: the script
  // may have caught the error and yielded.
  if (limits.BudgetSpent() || (status != 0 && status != LUA_YIELD)) {
    EndFailedStep(status);
    return;
  }
  if (status == 0) {
    coroutineEnded = true;
  }
  if (lua_gettop(thread) >= 1 && lua_type(thread, 1) == LUA_TNUMBER &&
      SaturateToInt(std::trunc(static_cast<double>(lua_tonumber(thread, 1)))) == CONTINUE_VALUE) {
    finished = false;
  }
  lua_settop(thread, 0);
}

void CPLuaScript::EndFailedStep(int status) {
  coroutineEnded = true;
  // The script will not run again to release what it holds.
  CPObjectRegistry::GetInstance().ReturnReferencesOf(this);
  std::string message;
  const bool hasText = lua_gettop(thread) >= 1 && GetErrorText(thread, -1, message);
  lua_settop(thread, 0);
  if (limits.BudgetSpent()) {
    LOG_PRINT(0, "\n" TEXT_ERROR "\n%s: %s\n", name.c_str(), StepEndMessage(limits.spentBy));
    SetCanKill(true);
    return;
  }
  if (status == LUA_ERRMEM) {
    // The library's own message, with the script it concerns and what it
    // and all the scripts hold; what the script no longer reaches goes back
    // at once.
    const CPScriptMemory& scripts = CPScriptMemory::GetInstance();
    LOG_PRINT(0, "\n" TEXT_ERROR "\n%s: %s (it holds %zu bytes of its cap of %zu; all scripts %zu of their %zu)\n",
              name.c_str(), message.c_str(), limits.memoryUsed, limits.memoryCap, scripts.GetUsed(),
              scripts.GetBound());
    lua_cpcall(state, CollectAll, nullptr);
    SetCanKill(true);
    return;
  }
  // Text (or a number) is reported and ends the task; any other error value
  // leaves it in the kernel, idle.
  if (hasText) {
    LOG_PRINT(0, "\n" TEXT_ERROR "\n%s\n", message.c_str());
    SetCanKill(true);
  }
}

CPLuaScript* CPLuaScript::GetRunningScript() { return runningScript; }

std::string RunningScriptName() {
  const CPLuaScript* script = CPLuaScript::GetRunningScript();
  return script != nullptr ? script->GetName() : std::string("(no script)");
}

void CPLuaScript::ReleaseAll() {
  QueueCommandUnchecked(ScriptCommand{"release_all", {}});
  if (thread != nullptr) {
    Update();
  }
}

bool CPLuaScript::QueueCommand(const ScriptCommand& command) {
  if (!CanTakeCommand()) {
    return false;
  }
  queue.push_front(command);
  return true;
}

void CPLuaScript::QueueCommandUnchecked(const ScriptCommand& command) { queue.push_front(command); }

bool CPLuaScript::NextCommand() {
  if (queue.empty()) {
    hasCurrent = false;
    return false;
  }
  if (hasCurrent) {
    queue.pop_back();
    hasCurrent = false;
  }
  hasCurrent = !queue.empty();
  return hasCurrent;
}
