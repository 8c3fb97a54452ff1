#pragma once
// Keeps every script step within its time. The instruction budget counts
// what a script's own code does; a single instruction can still set the
// engine to work in C for long (joining two long texts, a collection of a
// great heap, an engine function), which no count of instructions sees. So a
// watch on a thread of its own reads the game thread's processor time while a
// step runs and, once the step has had its time, makes the step's next
// instruction end it with a script error. A step that only waits for a busy
// machine is not held against the script.
//
// The same watch ends a running step soon after a terminate or interrupt
// signal, whatever the script is doing, so that the game closes in order
// (settings and bindings written) within a moment.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "Platform/ThreadClock.h"

struct lua_State;
struct LuaScriptLimits;

// Why the running step is to end before it yields.
enum class StepOverrun { None, Time, Ending };

class CPScriptWatch {
 public:
  // Processor seconds of the game's thread that one step may take. The
  // game's own steps take well under a millisecond.
  static constexpr double STEP_SECONDS = 1.0;
  // Once the game is told to end, a step may still run this long (to hear
  // "release_all", say) ...
  static constexpr double ENDING_STEP_SECONDS = 0.1;
  // ... and no step runs past this long after the signal.
  static constexpr double ENDING_SECONDS = 1.0;
  // Loading a level or a game is what the game's scripts are there to do,
  // and takes as long as the machine needs: it counts as what it takes, but
  // at most this part of the step's time (so a step may load ten levels
  // however slow the machine, and a loop of loads still ends).
  static constexpr double HEAVY_WORK_PART = 0.1;
  // How often the watch looks.
  static constexpr int LOOK_MILLISECONDS = 10;

  static CPScriptWatch& GetInstance();

  // Tests lower the time to meet it quickly; so does the switch
  // KORDAVAN_SCRIPT_STEP_MS, which can only lower it.
  void SetStepSeconds(double seconds);
  double GetStepSeconds() const;

  // The game thread: a step of the script with these limits begins in this
  // Lua thread, and ends. Steps do not nest; one that began inside another
  // is not watched.
  void BeginStep(const LuaScriptLimits* limits, lua_State* thread);
  void EndStep(const LuaScriptLimits* limits);
  // The step goes on in another Lua thread (a coroutine of the script
  // resumed, or back in the one that resumed it). Returns the thread it was
  // in, null when no step runs.
  lua_State* SwitchThread(lua_State* thread);
  // Why the step of the script with these limits is to end (None for any
  // other script): read by the instruction hook.
  StepOverrun GetOverrun(const LuaScriptLimits* limits) const;

  // Legitimately long work inside a step: it counts as what it takes, up to
  // its part of the step's time, while it runs; the step's next instruction
  // after it ends the step when the count has passed the step's time.
  void BeginHeavyWork();
  void EndHeavyWork();

 private:
  using WallClock = std::chrono::steady_clock;

  CPScriptWatch();
  void Watch();
  void Look();
  // The processor time taken out of the steps' count up to this reading of
  // the game thread's clock, heavy work under way included (under the mutex).
  double ExcludedSecondsAt(double clock) const;

  mutable std::mutex mutex;
  std::atomic<StepOverrun> overrun{StepOverrun::None};
  double stepSeconds = STEP_SECONDS;
  bool started = false;
  // The running step (under the mutex).
  const LuaScriptLimits* stepLimits = nullptr;
  lua_State* stepThread = nullptr;
  unsigned stepNumber = 0;
  // Processor time taken out of the step's count (heavy work, less what it
  // counts as), and how deep in heavy work the game thread is.
  double excludedSeconds = 0.0;
  int heavyDepth = 0;
  double heavyStart = 0.0;
  // The game thread's clock, made by the first step.
  CPThreadClock* gameClock = nullptr;
  std::thread::id gameThread;
  // What the watch saw of the running step when it first saw it.
  unsigned seenStep = 0;
  bool seen = false;
  double seenSeconds = 0.0;
  double seenExcluded = 0.0;
  WallClock::time_point seenAt{};
  // When the watch first saw that the game is to end.
  bool ending = false;
  WallClock::time_point endingSince{};
};

// Marks legitimately long work for as long as it lives.
class CPHeavyScriptWork {
 public:
  CPHeavyScriptWork() { CPScriptWatch::GetInstance().BeginHeavyWork(); }
  ~CPHeavyScriptWork() { CPScriptWatch::GetInstance().EndHeavyWork(); }
  CPHeavyScriptWork(const CPHeavyScriptWork&) = delete;
  CPHeavyScriptWork& operator=(const CPHeavyScriptWork&) = delete;
};
