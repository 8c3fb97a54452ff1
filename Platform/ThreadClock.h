#pragma once
// The processor time one thread has used, readable from any thread: the
// watch over the scripts reads the game thread's time from a thread of its
// own, so that a step that works for long is seen while it works, and a step
// that only waits for a busy machine is not held against the script.
#include <cstdint>

class CPThreadClock {
 public:
  // The clock of the thread that builds it.
  CPThreadClock();

  // Seconds of processor time the thread has used; 0 when the system does
  // not say.
  double Seconds() const;

 private:
  // The system's clock id of that thread (a clockid_t).
  int64_t clockId = 0;
  bool valid = false;
};
