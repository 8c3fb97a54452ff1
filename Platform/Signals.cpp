#include "Platform/Signals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t terminationRequested = 0;

void OnTerminationSignal(int) { terminationRequested = 1; }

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

bool TerminationRequested() { return terminationRequested != 0; }

void ClearTerminationRequest() { terminationRequested = 0; }
