#include "Script/ScriptWatch.h"

#include <algorithm>
#include <cstdlib>

#include "Core/StringUtils.h"
#include "Platform/Signals.h"
#include "Script/LuaScriptLimits.h"

CPScriptWatch& CPScriptWatch::GetInstance() {
  // Lives until exit, with its thread: a step may run during static
  // destruction, and the thread must never see the watch gone.
  static CPScriptWatch* watch = new CPScriptWatch();
  return *watch;
}

CPScriptWatch::CPScriptWatch() {
  if (const char* milliseconds = std::getenv("KORDAVAN_SCRIPT_STEP_MS")) {
    const int lowered = ParseInt(milliseconds);
    if (lowered > 0 && lowered < STEP_SECONDS * 1000) {
      stepSeconds = lowered / 1000.0;
    }
  }
}

void CPScriptWatch::SetStepSeconds(double seconds) {
  std::lock_guard<std::mutex> lock(mutex);
  stepSeconds = seconds;
}

double CPScriptWatch::GetStepSeconds() const {
  std::lock_guard<std::mutex> lock(mutex);
  return stepSeconds;
}

void CPScriptWatch::BeginStep(const LuaScriptLimits* limits, lua_State* thread) {
  std::lock_guard<std::mutex> lock(mutex);
  if (stepLimits != nullptr) {
    return;
  }
  if (!started || gameThread != std::this_thread::get_id()) {
    // The clock is the game thread's: the thread that runs the steps.
    delete gameClock;
    gameClock = new CPThreadClock();
    gameThread = std::this_thread::get_id();
    heavyStart = gameClock->Seconds();
  }
  if (!started) {
    started = true;
    std::thread(&CPScriptWatch::Watch, this).detach();
  }
  stepLimits = limits;
  stepThread = thread;
  ++stepNumber;
  overrun.store(StepOverrun::None, std::memory_order_relaxed);
}

void CPScriptWatch::EndStep(const LuaScriptLimits* limits) {
  std::lock_guard<std::mutex> lock(mutex);
  if (stepLimits != limits) {
    return;
  }
  stepLimits = nullptr;
  stepThread = nullptr;
  overrun.store(StepOverrun::None, std::memory_order_relaxed);
}

lua_State* CPScriptWatch::SwitchThread(lua_State* thread) {
  std::lock_guard<std::mutex> lock(mutex);
  if (stepLimits == nullptr || thread == nullptr) {
    return nullptr;
  }
  lua_State* was = stepThread;
  stepThread = thread;
  // A step already past its time ends in the thread it goes on in.
  if (overrun.load(std::memory_order_relaxed) != StepOverrun::None) {
    ForceScriptHook(thread);
  }
  return was;
}

StepOverrun CPScriptWatch::GetOverrun(const LuaScriptLimits* limits) const {
  const StepOverrun reason = overrun.load(std::memory_order_relaxed);
  if (reason == StepOverrun::None) {
    return reason;
  }
  std::lock_guard<std::mutex> lock(mutex);
  return stepLimits == limits ? reason : StepOverrun::None;
}

void CPScriptWatch::BeginHeavyWork() {
  std::lock_guard<std::mutex> lock(mutex);
  if (heavyDepth++ == 0 && gameClock != nullptr) {
    heavyStart = gameClock->Seconds();
  }
}

void CPScriptWatch::EndHeavyWork() {
  std::lock_guard<std::mutex> lock(mutex);
  if (heavyDepth <= 0) {
    return;
  }
  // The work counts as what it took, up to its part of the step's time.
  if (heavyDepth == 1 && gameClock != nullptr) {
    excludedSeconds = ExcludedSecondsAt(gameClock->Seconds());
  }
  --heavyDepth;
}

double CPScriptWatch::ExcludedSecondsAt(double clock) const {
  if (heavyDepth == 0) {
    return excludedSeconds;
  }
  return excludedSeconds + std::max(0.0, (clock - heavyStart) - HEAVY_WORK_PART * stepSeconds);
}

void CPScriptWatch::Watch() {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(LOOK_MILLISECONDS));
    Look();
  }
}

void CPScriptWatch::Look() {
  std::lock_guard<std::mutex> lock(mutex);
  const WallClock::time_point now = WallClock::now();
  // A request seen to is forgotten (tests that signal themselves).
  const bool requested = TerminationRequested();
  if (requested && !ending) {
    endingSince = now;
  }
  ending = requested;
  if (stepLimits == nullptr || gameClock == nullptr) {
    seen = false;
    return;
  }
  // Heavy work under way counts its part as it runs: a step of loads one
  // after the other ends as surely as any other, whenever the watch looks.
  const double clock = gameClock->Seconds();
  const double excluded = ExcludedSecondsAt(clock);
  if (!seen || seenStep != stepNumber) {
    seen = true;
    seenStep = stepNumber;
    seenSeconds = clock;
    seenExcluded = excluded;
    seenAt = now;
  }
  StepOverrun reason = StepOverrun::None;
  if (ending) {
    const std::chrono::duration<double> sinceSignal = now - endingSince;
    const std::chrono::duration<double> running = now - std::max(seenAt, endingSince);
    if (running.count() >= ENDING_STEP_SECONDS || sinceSignal.count() >= ENDING_SECONDS) {
      reason = StepOverrun::Ending;
    }
  }
  if (reason == StepOverrun::None) {
    const double used = (clock - seenSeconds) - (excluded - seenExcluded);
    if (used >= stepSeconds) {
      reason = StepOverrun::Time;
    }
  }
  if (reason != StepOverrun::None && overrun.load(std::memory_order_relaxed) == StepOverrun::None) {
    overrun.store(reason, std::memory_order_relaxed);
  }
  // Again at every look until the step ends: the game thread may have
  // counted down its hook over the change.
  if (overrun.load(std::memory_order_relaxed) != StepOverrun::None && stepThread != nullptr) {
    ForceScriptHook(stepThread);
  }
}
