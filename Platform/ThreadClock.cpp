/*
 * Looks up the CPU-time clock of the constructing thread; when that lookup fails, valid stays
 * false and Seconds returns 0.
 */
#include "Platform/ThreadClock.h"

#include <pthread.h>
#include <time.h>

CPThreadClock::CPThreadClock() {
  clockid_t id{};
  valid = pthread_getcpuclockid(pthread_self(), &id) == 0;
  clockId = static_cast<int64_t>(id);
}

double CPThreadClock::Seconds() const {
  timespec now{};
  if (!valid || clock_gettime(static_cast<clockid_t>(clockId), &now) != 0) {
    return 0.0;
  }
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
