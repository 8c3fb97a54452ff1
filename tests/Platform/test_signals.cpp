// The terminate and interrupt signals: the first raises the game's flag,
// and the handler then gives way, so a second one ends the process.
#include <gtest/gtest.h>

#include <csignal>

#include "Platform/Signals.h"

namespace {

TEST(Signals, TheFirstTerminateOrInterruptRaisesTheFlagAndTheNextWouldEndTheProcess) {
  for (int signalNumber : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signalNumber);
    // As in a program started in the foreground.
    std::signal(signalNumber, SIG_DFL);
    InstallTerminationHandlers();
    ASSERT_FALSE(TerminationRequested());
    std::raise(signalNumber);
    EXPECT_TRUE(TerminationRequested()) << "the process lives on, with the flag raised";
    struct sigaction now {};
    sigaction(signalNumber, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "a second signal takes the default way";
    ClearTerminationRequest();
  }
  // A signal the process was started to ignore stays ignored.
  std::signal(SIGINT, SIG_IGN);
  InstallTerminationHandlers();
  std::raise(SIGINT);
  EXPECT_FALSE(TerminationRequested());
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

}  // namespace
