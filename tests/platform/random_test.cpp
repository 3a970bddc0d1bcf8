#include "platform/random.h"

#include <gtest/gtest.h>

namespace zeb {
namespace {

// The generator is a 32-bit linear congruential one; its outputs follow from the recurrence alone.
TEST(PlatformRandom, FollowsTheLinearCongruentialRecurrence) {
  SetRandSeed(1);
  uint32_t state = 1;
  for (int i = 0; i < 5; ++i) {
    state = state * 134775813u + 1u;
    EXPECT_EQ(Random(1000), static_cast<uint32_t>((uint64_t{state} * 1000) >> 32));
  }
  EXPECT_EQ(RandSeed(), state);
}

TEST(PlatformRandom, RangesAreRespected) {
  SetRandSeed(42);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_LT(Random(7), 7u);
    const double u = Random();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
  EXPECT_EQ(Random(0), 0u);
}

}  // namespace
}  // namespace zeb
