#pragma once
// The clock the global timer reads: a high-resolution counter when there is
// one, milliseconds otherwise. Tests put a clock of their own in its place.
#include <cstdint>

class IClock {
 public:
  virtual ~IClock() = default;
  // Ticks per second of the high-resolution counter, or 0 when there is none.
  virtual int64_t GetCounterFrequency() = 0;
  virtual int64_t GetCounter() = 0;
  // Milliseconds of the system time (wraps like a 32-bit count).
  virtual uint32_t GetMilliseconds() = 0;
};

// The process clock (a steady clock). SetClock replaces it; null restores the real one.
IClock& GetClock();
void SetClock(IClock* clock);
