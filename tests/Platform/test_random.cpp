// The game's 15-bit generator: its range and sequence are part of the design
// (formulas divide by 32767 and scripts replay seeds).
#include <gtest/gtest.h>

#include "Platform/Random.h"

// Seed 1's first three values are fixed by design, and replays depend on them.
TEST(Random, FirstValuesAfterSeedOne) {
  RandomSeed(1);
  EXPECT_EQ(RandomInt(), 41);
  EXPECT_EQ(RandomInt(), 18467);
  EXPECT_EQ(RandomInt(), 6334) << "the classic 15-bit sequence from seed 1";
}

// The same seed must repeat the same sixteen values, and a different seed must change at least one
// of them.
TEST(Random, SameSeedSameSequence) {
  RandomSeed(12345);
  int first[16] = {};
  for (int& value : first) {
    value = RandomInt();
  }
  RandomSeed(12345);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(RandomInt(), first[i]) << "value " << i << " after reseeding differs";
  }
  RandomSeed(54321);
  bool anyDifferent = false;
  for (int value : first) {
    anyDifferent = anyDifferent || RandomInt() != value;
  }
  EXPECT_TRUE(anyDifferent) << "another seed must give another sequence";
}

TEST(Random, StaysWithinFifteenBits) {
  RandomSeed(7);
  // lowest starts at the maximum and highest at 0, so the first value sets both bounds.
  int lowest = RANDOM_MAX;
  int highest = 0;
  for (int i = 0; i < 200000; ++i) {
    const int value = RandomInt();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, RANDOM_MAX) << "the game's wrap loops and spreads assume at most 32767";
    lowest = value < lowest ? value : lowest;
    highest = value > highest ? value : highest;
  }
  EXPECT_LT(lowest, 16) << "the whole range is used, down to near 0";
  EXPECT_GT(highest, RANDOM_MAX - 16) << "the whole range is used, up to near 32767";

  RandomSeed(1);
  // The first value after seed 1 is 41, so RandomUnit gives 41 / 32767, about 0.00125.
  EXPECT_FLOAT_EQ(RandomUnit(), 41.0f / 32767.0f) << "RandomUnit is RandomInt / 32767";
}
