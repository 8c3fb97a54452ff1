#include "Platform/Signals.h"

#include <atomic>
#include <csignal>

namespace {

// Raised by the handler, read by the game thread and by the script watch's
// thread: an atomic that needs no lock is safe in a signal handler too.
std::atomic<int> terminationRequested{0};
static_assert(std::atomic<int>::is_always_lock_free, "the termination flag must be set without a lock");

void OnTerminationSignal(int) { terminationRequested.store(1, std::memory_order_relaxed); }

void Install(int signalNumber) {
  // A signal the process was started to ignore (a background job, say)
  // stays ignored.
  struct sigaction current {};
  if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // The first signal asks; the handler then gives way to the default, so the
  // next one ends the process even if the game never reads the flag.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void InstallTerminationHandlers() {
  Install(SIGTERM);
  Install(SIGINT);
}

bool TerminationRequested() { return terminationRequested.load(std::memory_order_relaxed) != 0; }

void ClearTerminationRequest() { terminationRequested.store(0, std::memory_order_relaxed); }
