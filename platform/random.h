// The process-wide pseudo-random generator of the host runtime: a 32-bit linear congruential
// generator, state = state * 134775813 + 1 (mod 2^32). Units that document "the platform's
// generator" draw from it, so a seed set here reproduces their sequences.
// Like the rest of the suite it is meant for one thread at a time.
#pragma once

#include <cstdint>

namespace zeb {

// The generator's state; setting it restarts the sequence.
uint32_t RandSeed();
void SetRandSeed(uint32_t seed);

// Seeds the generator from the clock.
void Randomize();

// Advances the state and returns a value in 0 .. range-1: the upper 32 bits of state * range.
// A range of 0 returns 0.
uint32_t Random(uint32_t range);

// Advances the state and returns a value in [0, 1): state / 2^32.
double Random();

}  // namespace zeb
