#pragma once
// The clock the global timer reads: a high-resolution counter when there is
// one, milliseconds otherwise, and the wall-clock time of day for texts the
// player reads (save titles). Tests put a clock of their own in its place.
#include <cstdint>

// A moment of the player's local time, as a calendar shows it.
struct LocalTime {
  int year = 0;    // four digits
  int month = 0;   // 1 to 12
  int day = 0;     // 1 to 31
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
};

class IClock {
 public:
  virtual ~IClock() = default;
  // Ticks per second of the high-resolution counter, or 0 when there is none.
  virtual int64_t GetCounterFrequency() = 0;
  virtual int64_t GetCounter() = 0;
  // Milliseconds of the system time (wraps like a 32-bit count).
  virtual uint32_t GetMilliseconds() = 0;
  // The system's local time now; a clock that does not pin it reads the system's.
  virtual LocalTime GetLocalTime();
};

// The process clock (a steady clock). SetClock replaces it; null restores the real one.
IClock& GetClock();
void SetClock(IClock* clock);

// Milliseconds since the system started this process, before the program's
// libraries were loaded, to the system's tick (10 ms); negative when the
// system does not say.
double MillisecondsSinceProcessStart();
// The start time in clock ticks since the system booted, read from the text
// of a process's status line ("pid (name) state ..."); -1 when unreadable.
long long ProcessStartTicks(const char* statLine);
