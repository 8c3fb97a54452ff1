// Built with ThreadSanitizer by the normal build (tests/CMakeLists.txt): a
// terminate signal raises the flag on one thread while another thread reads
// it, as the script watch's thread reads it while the game thread takes the
// signal. The flag must be one the two may share; the sanitizer ends the
// program with a failure status if they race. Not a gtest program: the test
// library is not built for the sanitizer.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include "Platform/Signals.h"

int main() {
  InstallTerminationHandlers();
  std::atomic<bool> stop{false};
  std::atomic<int> seen{0};
  std::atomic<bool> watching{false};
  std::thread watch([&] {
    watching.store(true);
    while (!stop.load()) {
      if (TerminationRequested()) {
        seen.store(1);
      }
    }
  });
  while (!watching.load()) {
    std::this_thread::yield();
  }
  std::raise(SIGTERM);
  for (int i = 0; i < 100000 && seen.load() == 0; ++i) {
    std::this_thread::yield();
  }
  stop.store(true);
  watch.join();
  if (seen.load() == 0) {
    std::fputs("the watching thread never saw the request\n", stderr);
    return 1;
  }
  return 0;
}
