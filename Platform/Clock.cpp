#include "Platform/Clock.h"

#include <chrono>
#include <ctime>

namespace {

class SteadyClock : public IClock {
 public:
  int64_t GetCounterFrequency() override { return 1000000000; }
  int64_t GetCounter() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  uint32_t GetMilliseconds() override { return static_cast<uint32_t>(GetCounter() / 1000000); }
};

SteadyClock steadyClock;
IClock* currentClock = nullptr;

}  // namespace

LocalTime IClock::GetLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  LocalTime local;
  if (localtime_r(&now, &parts) == nullptr) {
    return local;
  }
  local.year = parts.tm_year + 1900;
  local.month = parts.tm_mon + 1;
  local.day = parts.tm_mday;
  local.hour = parts.tm_hour;
  local.minute = parts.tm_min;
  return local;
}

IClock& GetClock() { return currentClock != nullptr ? *currentClock : steadyClock; }

void SetClock(IClock* clock) { currentClock = clock; }
