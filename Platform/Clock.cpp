/*
 * Supplies the process clock: a steady nanosecond counter serves unless SetClock installs another
 * clock, which GetClock then returns until null restores the steady one. GetLocalTime turns the
 * wall-clock time into calendar fields. MillisecondsSinceProcessStart reads the process's start
 * time, in clock ticks, from /proc/self/stat and subtracts it from the time since boot.
 */
#include "Platform/Clock.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

class SteadyClock : public IClock {
 public:
  // Counter ticks are nanoseconds, so there are a billion per second.
  int64_t GetCounterFrequency() override { return 1000000000; }
  int64_t GetCounter() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // The cast to 32 bits wraps after about 49.7 days of counter time.
  uint32_t GetMilliseconds() override { return static_cast<uint32_t>(GetCounter() / 1000000); }
};

SteadyClock steadyClock;
IClock* currentClock = nullptr;

}  // namespace

LocalTime IClock::GetLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  LocalTime local;
  // On failure every field keeps its default of 0.
  if (localtime_r(&now, &parts) == nullptr) {
    return local;
  }
  // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
  local.year = parts.tm_year + 1900;
  local.month = parts.tm_mon + 1;
  local.day = parts.tm_mday;
  local.hour = parts.tm_hour;
  local.minute = parts.tm_min;
  return local;
}

IClock& GetClock() { return currentClock != nullptr ? *currentClock : steadyClock; }

void SetClock(IClock* clock) { currentClock = clock; }

long long ProcessStartTicks(const char* statLine) {
  // The name may hold spaces and brackets: the fields start after the last ')'.
  const char* end = statLine != nullptr ? std::strrchr(statLine, ')') : nullptr;
  if (end == nullptr) {
    return -1;
  }
  // After the name: state, then fields 4 to 21, then the start time (22).
  const char* field = end + 1;
  // index numbers the fields from the state (3); each pass skips spaces and one field, so field 22
  // is reached after 19 fields.
  for (int index = 3; index <= 22; ++index) {
    while (*field == ' ') {
      ++field;
    }
    if (*field == '\0') {
      return -1;
    }
    if (index == 22) {
      char* after = nullptr;
      const long long ticks = std::strtoll(field, &after, 10);
      // No digits, or a negative value, counts as unreadable.
      return after != field && ticks >= 0 ? ticks : -1;
    }
    while (*field != ' ' && *field != '\0') {
      ++field;
    }
  }
  return -1;
}

double MillisecondsSinceProcessStart() {
  char line[1024] = {};
  std::FILE* stat = std::fopen("/proc/self/stat", "r");
  if (stat == nullptr) {
    return -1.0;
  }
  const size_t read = std::fread(line, 1, sizeof(line) - 1, stat);
  std::fclose(stat);
  // fread does not terminate the text; at most 1023 bytes are read, so the index stays inside the
  // buffer.
  line[read] = '\0';
  const long long ticks = ProcessStartTicks(line);
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  timespec now{};
  if (ticks < 0 || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
    return -1.0;
  }
  const double sinceBoot = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
  // Example: 5000 ms since boot and a start at tick 300, at 100 ticks per second, gives 5000 -
  // 3000 = 2000 ms.
  return sinceBoot - static_cast<double>(ticks) * 1000.0 / static_cast<double>(ticksPerSecond);
}
