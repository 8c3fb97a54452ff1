#include "Platform/Random.h"

#include <atomic>
#include <cstdint>

namespace {

// Linear congruential sequence, modulo 2^32; the result is bits 16..30 of the
// state. Atomic so that a stray call from another thread cannot tear the state.
std::atomic<uint32_t> randomState{1u};

uint32_t NextState(uint32_t state) { return state * 214013u + 2531011u; }

}  // namespace

int RandomInt() {
  uint32_t current = randomState.load(std::memory_order_relaxed);
  uint32_t next = NextState(current);
  while (!randomState.compare_exchange_weak(current, next, std::memory_order_relaxed)) {
    next = NextState(current);
  }
  return static_cast<int>((next >> 16) & 0x7fffu);
}

void RandomSeed(unsigned seed) { randomState.store(static_cast<uint32_t>(seed), std::memory_order_relaxed); }

float RandomUnit() { return static_cast<float>(RandomInt()) / static_cast<float>(RANDOM_MAX); }
