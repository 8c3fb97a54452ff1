#pragma once
// What one script may take of the machine. Scripts are content that levels
// and mods bring, so a faulty or hostile one must not hang or starve the
// game: its Lua state has a memory cap (and all the scripts' states together
// one bound, CPScriptMemory), and each of its steps (from one resume to the
// next yield) an instruction budget and a time (CPScriptWatch).
#include <cstddef>
#include <cstdint>

struct lua_State;

// What ended a step before it yielded.
enum class StepEnd { None, Instructions, Time, Ending };

struct LuaScriptLimits {
  // Past this, an allocation fails with the library's "not enough memory".
  // The game's scripts hold under a megabyte each. A single library call
  // works through texts as long as the state can hold (repeating one,
  // changing its case) in C, out of reach of the hook: the cap also keeps
  // every such call short.
  static constexpr size_t MEMORY_CAP = size_t{64} << 20;
  // About a second of plain Lua on a desktop machine (40 to 300 million
  // instructions a second, by the kind of code); the game's own scripts use
  // a tiny part of it in any step.
  static constexpr uint64_t INSTRUCTION_BUDGET = 100000000;
  // Once the game has been told to end by a signal, a step still running
  // has only this many to finish in, so the game ends within a moment.
  static constexpr uint64_t ENDING_BUDGET = 10000000;
  // The budget is counted in runs of this many instructions.
  static constexpr int COUNT_INTERVAL = 10000;
  // Every so many bytes a block of the state grows by count as one
  // instruction: building texts (joining them, changing their case,
  // formatting) is done in C, a great deal of it by a single instruction.
  static constexpr size_t BYTES_PER_INSTRUCTION = 16;
  // The script error of a step cut short: by its instruction budget, by
  // its time, and by the end of the game.
  static constexpr const char* BUDGET_MESSAGE = "the script ran past its instruction budget without yielding";
  static constexpr const char* TIME_MESSAGE = "the script's step ran past its time without yielding";
  static constexpr const char* ENDING_MESSAGE = "the game is ending: the script's step was cut short";

  size_t memoryCap = MEMORY_CAP;
  // The budget of a step; a test or a fuzz program may want a smaller one.
  uint64_t instructionBudget = INSTRUCTION_BUDGET;
  size_t memoryUsed = 0;
  uint64_t stepInstructions = 0;
  // What ended the current step before it yielded (None while it runs on):
  // once set, the script is to end.
  StepEnd spentBy = StepEnd::None;
  // The thread whose step is running, null between steps: once the memory
  // it builds has spent the budget, its next instruction ends the step,
  // rather than the next run of the count.
  lua_State* running = nullptr;

  // A new step: the budget is whole again.
  void BeginStep() { stepInstructions = 0; }
  bool BudgetSpent() const { return spentBy != StepEnd::None; }
};

// The message of the script error that ended a step so.
const char* StepEndMessage(StepEnd end);

// Makes the thread's next instruction run the limits' hook, which ends a
// step that is past its budget or its time. Safe from another thread, as the
// library allows for a hook (the watch over the steps calls it).
void ForceScriptHook(lua_State* thread);

// Work a library function does in C, out of the hook's sight, counted as so
// many instructions of the current step: past the budget it raises the
// budget's script error as the hook does. Nothing for a state without limits.
void ChargeScriptWork(lua_State* state, uint64_t units);

// A new Lua state whose memory and instructions are counted against the
// limits, which must outlive it; threads made in it later share them. Its
// memory counts against all the scripts' bound as well. Null when not even
// the state fits.
lua_State* NewLimitedLuaState(LuaScriptLimits& limits);
