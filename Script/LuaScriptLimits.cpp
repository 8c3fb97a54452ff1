#include "Script/LuaScriptLimits.h"

#include <lua5.1/lua.hpp>

#include <cstdlib>

#include "Platform/Signals.h"

namespace {

LuaScriptLimits& LimitsOf(lua_State* state) {
  void* limits = nullptr;
  lua_getallocf(state, &limits);
  return *static_cast<LuaScriptLimits*>(limits);
}

// The library's allocator with a count of the bytes in use. A block that
// grows past the cap is refused, which the library reports as "not enough
// memory"; frees and shrinks always succeed, as the library needs.
void* CountedAlloc(void* data, void* block, size_t oldSize, size_t newSize) {
  LuaScriptLimits& limits = *static_cast<LuaScriptLimits*>(data);
  if (newSize == 0) {
    std::free(block);
    limits.memoryUsed -= oldSize;
    return nullptr;
  }
  if (newSize > oldSize && newSize - oldSize > limits.memoryCap - limits.memoryUsed) {
    return nullptr;
  }
  void* grown = std::realloc(block, newSize);
  if (grown != nullptr) {
    limits.memoryUsed = limits.memoryUsed - oldSize + newSize;
  }
  return grown;
}

// Runs every COUNT_INTERVAL instructions of any thread of the state.
void CountInstructions(lua_State* state, lua_Debug*) {
  LuaScriptLimits& limits = LimitsOf(state);
  limits.stepInstructions += LuaScriptLimits::COUNT_INTERVAL;
  const bool ending = TerminationRequested();
  if (limits.stepInstructions <= (ending ? LuaScriptLimits::ENDING_BUDGET : LuaScriptLimits::INSTRUCTION_BUDGET)) {
    return;
  }
  if (!limits.budgetSpent) {
    limits.budgetSpent = true;
    limits.spentWhileEnding = ending;
  }
  // From now on every instruction of this thread raises the error again, so
  // a script that catches it with pcall cannot carry on; its caller's
  // threads meet it within one interval.
  lua_sethook(state, CountInstructions, LUA_MASKCOUNT, 1);
  luaL_where(state, 0);
  lua_pushstring(state, limits.spentWhileEnding ? LuaScriptLimits::ENDING_MESSAGE : LuaScriptLimits::BUDGET_MESSAGE);
  lua_concat(state, 2);
  lua_error(state);
}

}  // namespace

lua_State* NewLimitedLuaState(LuaScriptLimits& limits) {
  limits.memoryUsed = 0;
  limits.stepInstructions = 0;
  limits.budgetSpent = false;
  limits.spentWhileEnding = false;
  lua_State* state = lua_newstate(CountedAlloc, &limits);
  if (state != nullptr) {
    lua_sethook(state, CountInstructions, LUA_MASKCOUNT, LuaScriptLimits::COUNT_INTERVAL);
  }
  return state;
}
