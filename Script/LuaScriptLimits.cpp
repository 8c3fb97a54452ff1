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

void CountInstructions(lua_State* state, lua_Debug*);

uint64_t CurrentBudget(const LuaScriptLimits& limits) {
  return TerminationRequested() ? LuaScriptLimits::ENDING_BUDGET : limits.instructionBudget;
}

// The library's allocator with a count of the bytes in use. A block that
// grows past the cap is refused, which the library reports as "not enough
// memory"; frees and shrinks always succeed, as the library needs. What a
// block grows by counts against the step's budget; no error is raised here
// (the library cannot take one in every place it allocates), but once the
// budget is spent the running thread's hook is set to run at its next
// instruction, where the budget's error is raised.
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
    if (newSize > oldSize) {
      limits.stepInstructions += (newSize - oldSize) / LuaScriptLimits::BYTES_PER_INSTRUCTION;
      if (limits.running != nullptr && limits.stepInstructions > CurrentBudget(limits)) {
        lua_sethook(limits.running, CountInstructions, LUA_MASKCOUNT, 1);
      }
    }
  }
  return grown;
}

// Raises the budget's script error once the step has used more than its
// budget; from then on every instruction of this thread raises it again, so
// a script that catches it with pcall cannot carry on; its caller's threads
// meet it within one interval.
void EnforceBudget(lua_State* state, LuaScriptLimits& limits) {
  if (limits.stepInstructions <= CurrentBudget(limits)) {
    return;
  }
  if (!limits.budgetSpent) {
    limits.budgetSpent = true;
    limits.spentWhileEnding = TerminationRequested();
  }
  lua_sethook(state, CountInstructions, LUA_MASKCOUNT, 1);
  luaL_where(state, 0);
  lua_pushstring(state, limits.spentWhileEnding ? LuaScriptLimits::ENDING_MESSAGE : LuaScriptLimits::BUDGET_MESSAGE);
  lua_concat(state, 2);
  lua_error(state);
}

// Runs every COUNT_INTERVAL instructions of any thread of the state.
void CountInstructions(lua_State* state, lua_Debug*) {
  LuaScriptLimits& limits = LimitsOf(state);
  limits.stepInstructions += LuaScriptLimits::COUNT_INTERVAL;
  EnforceBudget(state, limits);
}

}  // namespace

void ChargeScriptWork(lua_State* state, uint64_t units) {
  void* data = nullptr;
  if (lua_getallocf(state, &data) != CountedAlloc) {
    return;  // a state without limits
  }
  LuaScriptLimits& limits = *static_cast<LuaScriptLimits*>(data);
  limits.stepInstructions += units;
  EnforceBudget(state, limits);
}

lua_State* NewLimitedLuaState(LuaScriptLimits& limits) {
  limits.memoryUsed = 0;
  limits.stepInstructions = 0;
  limits.budgetSpent = false;
  limits.spentWhileEnding = false;
  limits.running = nullptr;
  lua_State* state = lua_newstate(CountedAlloc, &limits);
  if (state != nullptr) {
    lua_sethook(state, CountInstructions, LUA_MASKCOUNT, LuaScriptLimits::COUNT_INTERVAL);
  }
  return state;
}
