#include "Script/LuaScriptLimits.h"

#include <lua5.1/lua.hpp>

#include <cstdlib>

#include "Platform/Signals.h"
#include "Script/ScriptMemory.h"
#include "Script/ScriptWatch.h"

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

// The library's allocator with a count of the bytes in use, in the state
// and over all the scripts' states. A block that grows past the state's cap
// or the scripts' bound is refused, which the library reports as "not
// enough memory"; frees and shrinks always succeed, as the library needs.
// What a block grows by counts against the step's budget; no error is raised
// here (the library cannot take one in every place it allocates), but once
// the budget is spent the running thread's hook is set to run at its next
// instruction, where the budget's error is raised.
void* CountedAlloc(void* data, void* block, size_t oldSize, size_t newSize) {
  LuaScriptLimits& limits = *static_cast<LuaScriptLimits*>(data);
  CPScriptMemory& scripts = CPScriptMemory::GetInstance();
  if (newSize == 0) {
    std::free(block);
    limits.memoryUsed -= oldSize;
    scripts.ShrinkHeap(oldSize);
    return nullptr;
  }
  const size_t growth = newSize > oldSize ? newSize - oldSize : 0;
  if (growth > limits.memoryCap - limits.memoryUsed || !scripts.GrowHeap(growth)) {
    return nullptr;
  }
  void* grown = std::realloc(block, newSize);
  if (grown == nullptr) {
    scripts.ShrinkHeap(growth);
    return nullptr;
  }
  limits.memoryUsed = limits.memoryUsed - oldSize + newSize;
  if (growth > 0) {
    limits.stepInstructions += growth / LuaScriptLimits::BYTES_PER_INSTRUCTION;
    if (limits.running != nullptr && limits.stepInstructions > CurrentBudget(limits)) {
      ForceScriptHook(limits.running);
    }
  } else {
    scripts.ShrinkHeap(oldSize - newSize);
  }
  return grown;
}

// Raises the script error of a step past its budget or its time; from then
// on every instruction of this thread raises it again, so a script that
// catches it with pcall cannot carry on, and so does the step's own thread
// when the error was raised in a coroutine of the script.
void EnforceBudget(lua_State* state, LuaScriptLimits& limits) {
  if (!limits.BudgetSpent()) {
    const StepOverrun overrun = CPScriptWatch::GetInstance().GetOverrun(&limits);
    StepEnd end = StepEnd::None;
    if (overrun == StepOverrun::Ending || (TerminationRequested() && limits.stepInstructions > CurrentBudget(limits))) {
      end = StepEnd::Ending;
    } else if (overrun == StepOverrun::Time) {
      end = StepEnd::Time;
    } else if (limits.stepInstructions > CurrentBudget(limits)) {
      end = StepEnd::Instructions;
    }
    if (end == StepEnd::None) {
      return;
    }
    limits.spentBy = end;
  }
  ForceScriptHook(state);
  if (limits.running != nullptr && limits.running != state) {
    ForceScriptHook(limits.running);
  }
  luaL_where(state, 0);
  lua_pushstring(state, StepEndMessage(limits.spentBy));
  lua_concat(state, 2);
  lua_error(state);
}

// Runs every COUNT_INTERVAL instructions of any thread of the state, and at
// the next instruction once a step's time is up.
void CountInstructions(lua_State* state, lua_Debug*) {
  LuaScriptLimits& limits = LimitsOf(state);
  const int count = lua_gethookcount(state);
  limits.stepInstructions += static_cast<uint64_t>(count);
  if (count != LuaScriptLimits::COUNT_INTERVAL && !limits.BudgetSpent() &&
      CPScriptWatch::GetInstance().GetOverrun(&limits) == StepOverrun::None) {
    // Set to run at once for a step that has ended since: back to counting.
    lua_sethook(state, CountInstructions, LUA_MASKCOUNT, LuaScriptLimits::COUNT_INTERVAL);
  }
  EnforceBudget(state, limits);
}

}  // namespace

const char* StepEndMessage(StepEnd end) {
  switch (end) {
    case StepEnd::Time:
      return LuaScriptLimits::TIME_MESSAGE;
    case StepEnd::Ending:
      return LuaScriptLimits::ENDING_MESSAGE;
    case StepEnd::None:
    case StepEnd::Instructions:
      break;
  }
  return LuaScriptLimits::BUDGET_MESSAGE;
}

void ForceScriptHook(lua_State* thread) { lua_sethook(thread, CountInstructions, LUA_MASKCOUNT, 1); }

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
  limits.spentBy = StepEnd::None;
  limits.running = nullptr;
  lua_State* state = lua_newstate(CountedAlloc, &limits);
  if (state != nullptr) {
    lua_sethook(state, CountInstructions, LUA_MASKCOUNT, LuaScriptLimits::COUNT_INTERVAL);
  }
  return state;
}
