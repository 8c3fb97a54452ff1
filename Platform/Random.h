#pragma once
// The game's one random number generator: 15-bit results, 0..RANDOM_MAX.
//
// Many of the game's formulas divide by RANDOM_MAX or wrap on it, so the range
// is part of the design; the scripts' math.random and math.randomseed use the
// same generator, so that a seed reproduces game code and scripts together.
// One sequence for the whole process, starting as if seeded with 1.

constexpr int RANDOM_MAX = 32767;

// Next value of the sequence, 0..RANDOM_MAX.
int RandomInt();

// Restarts the sequence from a seed; the same seed gives the same values.
void RandomSeed(unsigned seed);

// RandomInt() / RANDOM_MAX as a float: 0..1, both ends included.
float RandomUnit();
