#include "Core/GlobalTimer.h"

#include <algorithm>

#include "Platform/Clock.h"

float deltaTime = 0.0f;
double totalTime = 0.0;
int32_t frameCount = 0;
float timeScale = 1.0f;

CPGlobalTimer* CPGlobalTimer::instance = nullptr;
double CPGlobalTimer::longestStep = 0.0;

CPGlobalTimer::CPGlobalTimer() { instance = this; }

CPGlobalTimer::~CPGlobalTimer() {
  if (instance == this) {
    instance = nullptr;
  }
}

int64_t CPGlobalTimer::ReadClock() const {
  IClock& clock = GetClock();
  return useCounter ? clock.GetCounter() : static_cast<int64_t>(clock.GetMilliseconds());
}

bool CPGlobalTimer::Start() {
  if (!initialised) {
    frameCount = 0;
    totalTime = 0.0;
    initialised = true;
  }
  // Re-reading the clock even when already started restarts the measurement
  // of the current frame.
  frequency = GetClock().GetCounterFrequency();
  useCounter = frequency > 0;
  last = ReadClock();
  deltaTime = 0.0f;
  stopped = false;
  return IPTask::Start();
}

void CPGlobalTimer::Update() {
  ++frameCount;
  const int64_t now = ReadClock();
  double step = 0.0;
  if (useCounter) {
    step = static_cast<double>(now - last) / static_cast<double>(frequency);
  } else {
    // The millisecond count wraps at 32 bits; the difference must wrap with it.
    step = static_cast<double>(static_cast<uint32_t>(now - last)) * 0.001;
  }
  last = now;
  // However long the frame took, it counts a second at most: a machine woken
  // from sleep, or a process held for minutes, would otherwise take it all
  // off the mission's clock at once and run the physics through it in one
  // frame (a fixed step of it for every 1/225 s, for as long as that takes).
  const double limit = longestStep > 0.0 ? std::min(longestStep, LONGEST_FRAME) : LONGEST_FRAME;
  if (step > limit) {
    step = limit;
  }
  deltaTime = static_cast<float>(step) * timeScale;
  totalTime += deltaTime;
}

void CPGlobalTimer::RestartFrame() {
  if (initialised) {
    last = ReadClock();
  }
  deltaTime = 0.0f;
}

void CPGlobalTimer::OnResume() {
  // Time spent suspended is not frame time.
  last = ReadClock();
}

void CPGlobalTimer::Stop() {
  stopped = true;
  IPTask::Stop();
}
