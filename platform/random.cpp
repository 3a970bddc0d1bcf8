/*
 * All functions here share one unsynchronised state, and each draw advances it once through
 * NextState.
 */
#include "platform/random.h"

#include <chrono>

namespace zeb {

namespace {

uint32_t generatorState = 0;

uint32_t NextState() {
  generatorState = generatorState * 134775813u + 1u;  // unsigned: wraps modulo 2^32
  return generatorState;
}

}  // namespace

uint32_t RandSeed() {
  return generatorState;
}

void SetRandSeed(uint32_t seed) {
  generatorState = seed;
}

void Randomize() {
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  // Folds the high half of the tick count into the low half before truncating to 32 bits.
  generatorState = static_cast<uint32_t>(ticks ^ (ticks >> 32));
}

uint32_t Random(uint32_t range) {
  // E.g. state 0x80000000 and range 10: the product is 0x500000000, whose upper 32 bits are 5.
  const uint64_t product = static_cast<uint64_t>(NextState()) * range;
  return static_cast<uint32_t>(product >> 32);
}

double Random() {
  return NextState() * (1.0 / 4294967296.0);
}

}  // namespace zeb
