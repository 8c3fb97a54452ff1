#include "Platform/Clock.h"

#include <chrono>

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

IClock& GetClock() { return currentClock != nullptr ? *currentClock : steadyClock; }

void SetClock(IClock* clock) { currentClock = clock; }
