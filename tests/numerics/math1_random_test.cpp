// Random numbers and compensated summation of numerics/math1.h. Sequences are checked against
// ports written here (the platform generator, the polar method, the combined congruential
// generator) and LongRand also against values computed with Python (table below).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <set>

#include "numerics/math1.h"
#include "platform/random.h"

namespace zeb {
namespace {

// The platform generator as platform/random.h describes it: state * 134775813 + 1 modulo 2^32,
// value state / 2^32.
class TPlatformPort {
 public:
  explicit TPlatformPort(uint32_t seed) : FState(seed) {}
  double Next() {
    FState = FState * 134775813u + 1u;
    return FState / 4294967296.0;
  }

 private:
  uint32_t FState;
};

// The combined congruential generator in 64-bit arithmetic, the 32-bit shifts emulated by
// masking; a state of 0 becomes 495461.
class TLongRandPort {
 public:
  explicit TLongRandPort(int32_t seed) {
    const int64_t a = int64_t{seed} % 990923;
    const auto wrap32 = [](int64_t x) {
      x &= 0xFFFFFFFF;
      return x >= 0x80000000 ? x - 0x100000000 : x;
    };
    FState[0] = std::llabs(a);
    FState[1] = std::llabs(wrap32(a ^ (a << 8))) % 990923;
    FState[2] = std::llabs(wrap32(a ^ (a << 16))) % 990923;
    for (int64_t& s : FState) {
      if (s == 0) s = 495461;
    }
  }
  double Next() {
    FState[0] = FState[0] * 1187 % 1001003;
    FState[1] = FState[1] * 983 % 990923;
    FState[2] = FState[2] * 1283 % 1400423;
    const double v = FState[0] / 1001003.0 + FState[1] / 990923.0 + FState[2] / 1400423.0;
    return v - std::trunc(v);
  }

 private:
  int64_t FState[3];
};

// Leaves GRandom without a spare value: a call that draws from the platform generator has just
// made one, so one more call takes it.
void EmptyGaussSpare() {
  const uint32_t before = RandSeed();
  GRandom();
  if (RandSeed() != before) GRandom();
}

// First four values after LongRand(seed), computed with Python from the algorithm described in
// numerics/math1.h. 990923 used to zero all three states and -616792 the third one.
TEST(LongRand, MatchesPythonValues) {
  const struct {
    int seed;
    double values[4];
  } cases[] = {
      {12345, {0.9918772283555497, 0.7858948414495446, 0.2971496983237336, 0.022311373137547275}},
      {-777, {0.45186175426028696, 0.9320312379932446, 0.7035134095275204, 0.9512606344766119}},
      {2147483647,
       {0.5166717926221054, 0.7870059459445687, 0.7201846151086748, 0.20774704841535785}},
      {-2147483647 - 1,
       {0.38351777806779497, 0.3710590321710132, 0.3400243243337062, 0.8361647094981182}},
      {990923, {0.9398940152431163, 0.832357286870465, 0.23357512881282183, 0}},
      {-616792, {0.03239066229122445, 0.37687715838980657, 0.8114910055058817, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(LongRand(c.seed), c.values[0]) << "seed " << c.seed;
    for (int i = 1; i < 4 && c.values[i] != 0; ++i) {
      EXPECT_DOUBLE_EQ(LongRand(0), c.values[i]) << "seed " << c.seed << ", value " << i;
    }
  }
}

// Long runs against the port, including the seeds whose states used to be 0 (the generator
// then returned 0 for ever, or ran on two of its three components).
TEST(LongRand, FollowsThePortAndNeverSticks) {
  for (const int seed : {1, 12345, -99, 990923, -990923, 2 * 990923, -616792, -431784}) {
    TLongRandPort port(seed);
    std::set<double> distinct;
    double value = LongRand(seed);
    for (int i = 0; i < 10000; ++i) {
      ASSERT_DOUBLE_EQ(value, port.Next()) << "seed " << seed << ", value " << i;
      ASSERT_GE(value, 0.0);
      ASSERT_LT(value, 1.0);
      distinct.insert(value);
      value = LongRand(0);
    }
    EXPECT_GT(distinct.size(), 9990u) << "seed " << seed;
  }
}

TEST(GRandom, IsThePolarMethodOnThePlatformGenerator) {
  EmptyGaussSpare();
  SetRandSeed(777);
  TPlatformPort platform(777);
  double spare = 0;
  for (int i = 0; i < 21; ++i) {
    double expected;
    if (i % 2 == 1) {
      expected = spare;
      const uint32_t before = RandSeed();
      EXPECT_DOUBLE_EQ(GRandom(), expected) << "value " << i;
      EXPECT_EQ(RandSeed(), before) << "the spare value draws nothing";
      continue;
    }
    double u1, u2, s;
    do {
      u1 = 2 * platform.Next() - 1;
      u2 = 2 * platform.Next() - 1;
      s = u1 * u1 + u2 * u2;
    } while (s <= 0 || s >= 1);
    const double f = std::sqrt(-2 * std::log(s) / s);
    spare = u1 * f;
    expected = u2 * f;
    EXPECT_DOUBLE_EQ(GRandom(), expected) << "value " << i;
  }
  EmptyGaussSpare();
}

// Mean, variance and the share within 1.96 standard deviations of 200000 values from a fixed
// seed; the bounds are many standard errors wide.
TEST(GRandom, LooksStandardNormal) {
  EmptyGaussSpare();
  SetRandSeed(20240612);
  constexpr int kCount = 200000;
  double sum = 0, sumSquares = 0;
  int inside = 0;
  for (int i = 0; i < kCount; ++i) {
    const double x = GRandom();
    sum += x;
    sumSquares += x * x;
    if (std::abs(x) < 1.96) ++inside;
  }
  const double mean = sum / kCount;
  EXPECT_NEAR(mean, 0.0, 0.02);
  EXPECT_NEAR(sumSquares / kCount - mean * mean, 1.0, 0.03);
  EXPECT_NEAR(static_cast<double>(inside) / kCount, 0.95, 0.01);
}

TEST(BRandom, OneDrawComparedWithP) {
  SetRandSeed(4242);
  TPlatformPort platform(4242);
  int hits = 0;
  for (int i = 0; i < 10000; ++i) {
    const bool hit = BRandom(0.3);
    EXPECT_EQ(hit, platform.Next() < 0.3) << "draw " << i;
    hits += hit;
  }
  EXPECT_NEAR(hits / 10000.0, 0.3, 0.03);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_TRUE(BRandom(1.0));
    EXPECT_TRUE(BRandom(INFINITY));
    EXPECT_FALSE(BRandom(0.0));
    EXPECT_FALSE(BRandom(-1.0));
    EXPECT_FALSE(BRandom(NAN));
  }
}

TEST(CRandom, IsTheTangentOfAUniformAngle) {
  SetRandSeed(99);
  TPlatformPort platform(99);
  for (int i = 0; i < 1000; ++i) {
    const double expected = std::tan((platform.Next() - 0.5) * std::numbers::pi) * 2.5 - 4;
    EXPECT_DOUBLE_EQ(CRandom(-4, 2.5), expected) << "draw " << i;
  }
}

// 1 followed by 10^7 additions of 1e-16: each addition alone is lost in rounding (half an ulp
// of 1 is 1.1e-16), the compensated sum keeps them all.
TEST(TKahanSum, KeepsWhatNaiveSummationLoses) {
  TKahanSum kahan(nullptr);
  EXPECT_EQ(kahan.Sum, 0.0);
  double naive = 1.0;
  kahan.Add(1.0);
  for (int i = 0; i < 10000000; ++i) {
    kahan.Add(1e-16);
    naive += 1e-16;
  }
  EXPECT_EQ(naive, 1.0);
  EXPECT_NEAR(kahan.Sum, 1.0 + 1e-9, 1e-15);
}

TEST(TKahanSum, ResetClearsTheCompensation) {
  TKahanSum kahan(nullptr);
  kahan.Add(1.0);
  kahan.Add(1e-16);  // lost in the sum, kept in the compensation
  kahan.Reset();
  EXPECT_EQ(kahan.Sum, 0.0);
  kahan.Add(1e-16);
  EXPECT_EQ(kahan.Sum, 1e-16);
}

}  // namespace
}  // namespace zeb
