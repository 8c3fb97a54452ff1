// When the process started: the start time read from the system's status
// line of a process, whatever its name holds, and the figure the start-up
// benchmark counts from.
#include <gtest/gtest.h>

#include "Platform/Clock.h"

namespace {

TEST(ProcessStart, TheStartTimeIsTheTwentySecondFieldWhateverTheNameHolds) {
  const struct {
    const char* line;
    long long ticks;
  } cases[] = {
      {"4242 (kordavan) S 1 4242 4242 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 3 0 987654 1000 200", 987654},
      {"7 (a b) c) R 1 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 12 0 0", 12},
      {"7 ((x)) R 1 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 5\n", 5},
      {"7 (short) R 1 7 7", -1},
      {"7 (name) R 1 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 x 0", -1},
      {"no brackets at all", -1},
      {"", -1},
      {nullptr, -1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.line != nullptr ? test.line : "(null)");
    EXPECT_EQ(ProcessStartTicks(test.line), test.ticks);
  }
}

TEST(ProcessStart, ThisProcessStartedBeforeItsTestsRanAndNotLongBefore) {
  const double first = MillisecondsSinceProcessStart();
  ASSERT_GE(first, 0.0);
  // The test program is started afresh for its tests: some minutes at most.
  EXPECT_LT(first, 10 * 60 * 1000.0);
  EXPECT_GE(MillisecondsSinceProcessStart(), first - 10.0);
}

}  // namespace
