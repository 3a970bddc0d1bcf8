// Rounding, axis scaling, elementary functions, integer, bit and prime helpers, interpolation,
// exchange and byte order of numerics/math1.h. Reference values of the transcendental functions
// and of n! come from mpmath at 300 bits (math.factorial for n!), factorisations from
// sympy.factorint, interpolated values from numpy.interp and byte images from Python's struct.
#include "numerics/math1.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/univconst.h"

namespace zeb {
namespace {

// Checks the helpers of numerics/math1.h against fixed expected values, one TEST per function or
// group, with no shared state beyond the constants below and ExpectRaises. Errors are checked in
// two ways: EXPECT_THROW when only the exception class matters, and ExpectRaises when the message
// text is fixed too, so a reworded message breaks the test. Exact results are compared with
// EXPECT_EQ, and the rest with EXPECT_NEAR, EXPECT_DOUBLE_EQ or a two-ulp bound. Table-driven
// loops stream their input on failure so the failing row can be found.
constexpr double kPi = std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// kMinInt and kMaxInt mark the int32 edges used by the rounding, product, prime and fraction
// cases.
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

// Expects the call to raise an exception of class E whose message is exactly `message`.
template <class E, class F>
void ExpectRaises(F&& call, const std::string& message) {
  try {
    call();
    // Reached only if the call returns normally; ADD_FAILURE is non-fatal, so the test goes on. An
    // exception of a class other than E is not caught here and propagates to gtest, which reports
    // it as a failure.
    ADD_FAILURE() << "no exception, expected: " << message;
  } catch (const E& error) {
    // E must provide Message(); the whole text is compared, not a prefix.
    EXPECT_EQ(error.Message(), message);
  }
}

// ---------------------------------------------------------------------------------------------
// Rounding

TEST(Math1Rounding, IntPosAndIntNegAreCeilingAndFloor) {
  struct Case {
    double x;
    int32_t ceiling, floor;
  };
  // 2147483646.5 rounds up to exactly kMaxInt, which is the largest ceiling that still fits, so it
  // must not raise.
  for (const Case& c : {Case{2.1, 3, 2}, Case{-2.1, -2, -3}, Case{5, 5, 5}, Case{-0.5, 0, -1},
                        Case{2147483646.5, kMaxInt, 2147483646}}) {
    EXPECT_EQ(IntPos(c.x), c.ceiling) << c.x;
    EXPECT_EQ(IntNeg(c.x), c.floor) << c.x;
  }
  // Just past the int32 range the ceiling 2147483648 and the floor -2147483649 don't fit, so both
  // raise EInvalidOp, as does NaN.
  EXPECT_THROW(IntPos(2147483647.5), EInvalidOp);
  EXPECT_THROW(IntNeg(-2147483648.5), EInvalidOp);
  EXPECT_THROW(IntPos(kNaN), EInvalidOp);
}

TEST(Math1Rounding, OneTwoFiveSteps) {
  struct Case {
    double x, nearest, up, down;
  };
  // Each row is x, then its nearest 1-2-5 step, the step at or above and the step at or below.
  // "Above" means toward +infinity, so -7 goes up to -5 and down to -10. Values on the grid (1000,
  // 0.002, 1e-300, 0) stay put. The 3e200 row fixes the nearest step as 5e200, although 2e200 is
  // closer in absolute terms.
  const Case cases[] = {
      {0.0014, 0.001, 0.002, 0.001},
      {0.0016, 0.002, 0.002, 0.001},
      {-7, -5, -5, -10},
      {1000, 1000, 1000, 1000},
      {0.002, 0.002, 0.002, 0.002},
      {2.1, 2, 5, 2},
      {-2.1, -2, -2, -5},
      {7, 5, 10, 5},
      {8, 10, 10, 5},
      {1e-300, 1e-300, 1e-300, 1e-300},
      {3e200, 5e200, 5e200, 2e200},
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Round125(c.x), c.nearest) << c.x;
    EXPECT_EQ(RoundPos125(c.x), c.up) << c.x;
    EXPECT_EQ(RoundNeg125(c.x), c.down) << c.x;
  }
  // Infinity passes through Round125 unchanged, and NaN through RoundPos125 stays NaN instead of
  // raising.
  EXPECT_EQ(Round125(-kInf), -kInf);
  EXPECT_TRUE(std::isnan(RoundPos125(kNaN)));
}

TEST(Math1Rounding, RoundLimitRoundsHalvesToEvenAndClamps) {
  // 2.5 goes to 2 and 3.5 goes to 4, so halves go to the even neighbour. -7.2 is clamped to the
  // lower limit -5.
  EXPECT_EQ(RoundLimit(2.5, 0, 10), 2);
  EXPECT_EQ(RoundLimit(3.5, 0, 10), 4);
  EXPECT_EQ(RoundLimit(-7.2, -5, 5), -5);
  // 1e300 lies far outside int64, so the result must be clamped to the limit rather than coming
  // from an overflowing conversion.
  EXPECT_EQ(RoundLimit(1e300, 0, std::numeric_limits<int64_t>::max()),
            std::numeric_limits<int64_t>::max());
  EXPECT_EQ(RoundLimit(-1e300, std::numeric_limits<int64_t>::min(), 0),
            std::numeric_limits<int64_t>::min());
  EXPECT_EQ(RoundLimit(4, 10, 0), 0);  // min(max(4, 10), 0)
  // NaN has no integer to round to, so it raises even inside a valid clamp range.
  EXPECT_THROW(RoundLimit(kNaN, 0, 1), EInvalidOp);
}

// ---------------------------------------------------------------------------------------------
// Axis scaling

struct ScaleCase {
  // One CalcScalePars input (nTicks, lo, hi) with its expected outputs. In the invalid table,
  // firstTick is the value the out parameter must hold after the failing call.
  int32_t nTicks;
  long double lo, hi;
  long double firstTick, tickDist;
  uint16_t nrSubTicks;
};

TEST(Math1Scaling, CalcScaleParsPlacesTicksOnRoundSteps) {
  // A reversed range gives a negative distance (row 1, 0). An empty range gives distance 0 with
  // one sub tick, and nTicks 0 still succeeds. The first tick is the first multiple of the
  // distance at or past lo in the direction of travel: -7 with step 2 gives -6, 2.5 with step 1
  // gives 3, and -0.013 with step 0.005 gives -0.01.
  const ScaleCase cases[] = {
      {4, 0, 1, 0, 0.2L, 4},
      {5, 0, 1, 0, 0.1L, 5},
      {10, 0, 20, 0, 1, 5},
      {5, 1, 0, 1, -0.1L, 5},
      {3, -7, 7, -6, 2, 4},
      {10, 0, 37, 0, 2, 4},
      {3, 5, 5, 5, 0, 1},
      {0, 2.5L, 7, 3, 1, 5},
      {0, 0, 100, 0, 1, 1},
      {7, -0.013L, 0.05L, -0.01L, 0.005L, 5},
      {2, 1e6L, 2e6L, 1e6L, 2e5L, 4},
  };
  for (const ScaleCase& c : cases) {
    // The outputs are preset to values no row expects, so an output the call leaves unwritten
    // fails the test.
    long double first = -1, dist = -1;
    uint16_t sub = 0;
    EXPECT_TRUE(CalcScalePars(c.nTicks, c.lo, c.hi, first, dist, sub));
    // Expected values such as 0.1L are not exact binary fractions, so the comparison allows 1e-15
    // relative to the tick distance, with at least 1e-15 absolute.
    const long double tolerance = 1e-15L * std::max(1.0L, std::fabs(c.tickDist));
    EXPECT_NEAR(first, c.firstTick, tolerance) << c.nTicks << " " << c.lo << " " << c.hi;
    EXPECT_NEAR(dist, c.tickDist, tolerance) << c.nTicks << " " << c.lo << " " << c.hi;
    EXPECT_EQ(sub, c.nrSubTicks) << c.nTicks << " " << c.lo << " " << c.hi;
  }
}

// A tick distance far below the resolution of the range start: stepping could not advance the
// first tick. The call must return promptly with the first tick within a tick of the start.
TEST(Math1Scaling, CalcScaleParsTickBelowResolutionTerminates) {
  for (const long double lo : {1e25L, -1e25L, 3e30L}) {
    for (const bool rising : {true, false}) {
      // The width scales with lo, so width/|lo| is 1e-18 in every case: 1e7/1e25 and 3e12/3e30.
      const long double width = 1e7L * std::fabs(lo / 1e25L);
      // Swapping the ends for the falling case makes the distance negative, which is checked
      // below.
      const long double a = rising ? lo : lo + width;
      const long double b = rising ? lo + width : lo;
      long double first, dist;
      uint16_t sub;
      const auto start = std::chrono::steady_clock::now();
      ASSERT_TRUE(CalcScalePars(1000, a, b, first, dist, sub));
      // A one-second wall-clock bound turns an endless stepping loop into a failure instead of a
      // hang.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
      EXPECT_EQ(dist > 0, rising);
      // The distance must be at most a hundredth of the width, so 1000 requested ticks cannot be
      // answered with one coarse step.
      EXPECT_LE(std::fabs(dist), std::fabs(b - a) / 100);
      // This is the spacing of long double at |a|, taken as the gap to the next representable
      // value toward a far larger target.
      const long double ulp = std::nextafter(std::fabs(a), 1e4000L) - std::fabs(a);
      // At this magnitude the first tick can sit one spacing off, so it may differ from a by one
      // tick distance plus that spacing.
      EXPECT_LE(std::fabs(first - a), std::fabs(dist) + ulp) << a;
    }
  }
}

TEST(Math1Scaling, CalcScaleParsReportsImpossibleLayouts) {
  const long double inf = std::numeric_limits<long double>::infinity();
  // The rows cover a negative count, infinite ends, a width that overflows and a distance that
  // underflows. Every failing call must still write first = lo, dist = 0 and sub = 1.
  const ScaleCase invalid[] = {
      {-3, 0, 1, 0, 0, 1},
      {5, 0, inf, 0, 0, 1},
      {5, -inf, 0, -inf, 0, 1},
      {5, -1e4932L, 1e4932L, -1e4932L, 0, 1},  // the width overflows
      {1000, 0, uc_MinExtended, 0, 0, 1},      // the tick distance underflows to 0
  };
  for (const ScaleCase& c : invalid) {
    long double first = -1, dist = -1;
    uint16_t sub = 0;
    EXPECT_FALSE(CalcScalePars(c.nTicks, c.lo, c.hi, first, dist, sub)) << c.nTicks << " " << c.hi;
    EXPECT_EQ(first, c.firstTick);
    EXPECT_EQ(dist, 0);
    EXPECT_EQ(sub, 1);
  }
  // A NaN start is kept out of the table because its first tick would be NaN, which never compares
  // equal, so only the return value is checked.
  long double first, dist;
  uint16_t sub;
  EXPECT_FALSE(
      CalcScalePars(5, std::numeric_limits<long double>::quiet_NaN(), 1, first, dist, sub));
}

TEST(Math1Scaling, HistoBinRef) {
  double offset;
  // The result is the bin edge at or below x on the grid second argument + k·width, and offset
  // receives x minus that edge. With 1 and width 2 the edges are 5, 7, 9, so 7.25 gives 7 and
  // 0.25.
  EXPECT_DOUBLE_EQ(HistoBinRef(7.25, 1, 2, offset), 7);
  EXPECT_DOUBLE_EQ(offset, 0.25);
  EXPECT_DOUBLE_EQ(HistoBinRef(-0.5, 0, 1, offset), -1);
  EXPECT_DOUBLE_EQ(offset, 0.5);
  EXPECT_DOUBLE_EQ(HistoBinRef(3.5, 0, -2, offset), 4);  // a negative width counts from above
  EXPECT_DOUBLE_EQ(offset, -0.5);
  // A zero width raises EZeroDivide with a fixed message instead of dividing.
  ExpectRaises<EZeroDivide>(
      [] {
        double o;
        HistoBinRef(1, 0, 0, o);
      },
      "HistoBinRef: bin width is zero");
}

// ---------------------------------------------------------------------------------------------
// Elementary functions

TEST(Math1Functions, ModrSignumAndLogarithms) {
  // The result takes the sign of the dividend, like fmod: -7 mod 3 is -1 and 7 mod -3 is 1.
  // Non-integers work as well, so 5.5 mod 2 is 1.5.
  EXPECT_DOUBLE_EQ(modr(7, 3), 1);
  EXPECT_DOUBLE_EQ(modr(-7, 3), -1);
  EXPECT_DOUBLE_EQ(modr(7, -3), 1);
  EXPECT_DOUBLE_EQ(modr(5.5, 2), 1.5);
  ExpectRaises<EZeroDivide>([] { modr(1, 0); }, "modr: division by zero");

  // Signum maps 0 to +1, so it never returns 0; a tiny negative still gives -1.
  EXPECT_EQ(Signum(-1e-300), -1);
  EXPECT_EQ(Signum(0), 1);
  EXPECT_EQ(Signum(2), 1);

  // Exact powers give exact logarithms, so EXPECT_EQ is used; lg(2) is checked to double
  // precision.
  EXPECT_EQ(lg(1000), 3);
  EXPECT_EQ(ld(0.125), -3);
  EXPECT_DOUBLE_EQ(lg(2), 0.30102999566398120);
  // Zero, negative and -inf arguments all raise EMathError with the same message for lg and ld.
  for (const double bad : {0.0, -1.0, -kInf}) {
    ExpectRaises<EMathError>([bad] { lg(bad); }, "logarithm: invalid argument");
    ExpectRaises<EMathError>([bad] { ld(bad); }, "logarithm: invalid argument");
  }
}

// Within 2 units of the last place of the correctly rounded value.
void ExpectUlpClose(double actual, double expected, const char* what, double x) {
  // The bound is relative: for an expected 1.0 it allows about 4.4e-16. An expected value of 0
  // would demand exact equality, and no row has one.
  EXPECT_NEAR(actual, expected, 2 * std::numeric_limits<double>::epsilon() * std::fabs(expected))
      << what << "(" << x << ")";
}

TEST(Math1Functions, HyperbolicFunctionsAreAccurateNearZeroAndLarge) {
  struct Case {
    double x, sinh, cosh, tanh;
  };
  // Tiny arguments must give sinh and tanh equal to x and cosh equal to 1 without cancellation. At
  // 710.4, exp(x) is about 3.33e308 and exceeds the double range, yet sinh and cosh, about
  // 1.67e308, must still come out finite.
  const Case cases[] = {
      {1e-300, 1e-300, 1.0, 1e-300},
      {1e-10, 1e-10, 1.0, 1e-10},
      {-3e-08, -3.0000000000000004e-08, 1.0000000000000004, -2.999999999999999e-08},
      {1e-05, 1.0000000000166668e-05, 1.00000000005, 9.999999999666668e-06},
      {0.5, 0.5210953054937474, 1.1276259652063807, 0.46211715726000974},
      {-2.5, -6.0502044810397875, 6.132289479663686, -0.9866142981514303},
      {20.0, 242582597.70489514, 242582597.70489514, 1.0},
      {300.0, 9.712131976206279e+129, 9.712131976206279e+129, 1.0},
      {710.0, 1.1169973830808555e+308, 1.1169973830808555e+308, 1.0},
      {-710.4, -1.6663642832806496e+308, 1.6663642832806496e+308, -1.0},
  };
  for (const Case& c : cases) {
    ExpectUlpClose(zeb::sinh(c.x), c.sinh, "sinh", c.x);
    ExpectUlpClose(zeb::cosh(c.x), c.cosh, "cosh", c.x);
    ExpectUlpClose(tgh(c.x), c.tanh, "tgh", c.x);
  }
  // tgh saturates to exactly ±1 for huge and infinite arguments.
  EXPECT_EQ(tgh(1e300), 1);
  EXPECT_EQ(tgh(-kInf), -1);
  // The sign of negative zero must survive sinh.
  EXPECT_TRUE(std::signbit(zeb::sinh(-0.0)));
  EXPECT_EQ(zeb::sinh(720), kInf);  // beyond the double range
}

TEST(Math1Functions, TangentAndCotangentRaiseAtTheirPoles) {
  // The doubles nearest to odd multiples of π/2 (mpmath: 1000.5π and 123456789.5π rounded).
  for (const double pole : {kPi / 2, -kPi / 2, 1.5 * kPi, 3143.163449916588, 387850942.92898154}) {
    // The true tangent at each of these doubles is finite, but each must raise EOverflow with this
    // exact message.
    ExpectRaises<EOverflow>([pole] { tg(pole); }, "tangens overflow");
  }
  // 1e-310 is subnormal and its reciprocal 1e310 exceeds the double range, so it raises too.
  // 1e-300, a normal number, gives the finite 1e300 below.
  for (const double pole : {0.0, -0.0, kPi, -kPi, 1e-310}) {
    ExpectRaises<EOverflow>([pole] { cot(pole); }, "cotangens overflow");
  }
  // Values next to the poles and far out are ordinary results.
  EXPECT_DOUBLE_EQ(tg(1.5707963267948968), -6218431163823738.0);
  EXPECT_NEAR(tg(3143.1634499165884), -3350413083858.68, 1e-3);
  EXPECT_NEAR(tg(387850942.9289816), -12657824.21074905, 1e-5);
  // An argument of 1e22 checks argument reduction far from the origin.
  EXPECT_DOUBLE_EQ(tg(1e22), -1.6287782256068988);
  EXPECT_DOUBLE_EQ(tg(kPi / 4), 0.9999999999999999);
  EXPECT_DOUBLE_EQ(cot(kPi / 2), 6.123233995736766e-17);
  EXPECT_DOUBLE_EQ(cot(1e-300), 9.999999999999999e+299);
  EXPECT_TRUE(std::isnan(tg(kNaN)));
}

TEST(Math1Functions, FactorialMatchesExactValues) {
  struct Case {
    int32_t n;
    long double value;
  };
  // From 171! on, the values exceed the double range, so these rows need the wider long double
  // exponent.
  const Case cases[] = {
      {0, 1.0L},
      {1, 1.0L},
      {2, 2.0L},
      {10, 3.6288e+6L},
      {20, 2.43290200817664e+18L},
      {21, 5.109094217170944e+19L},
      {25, 1.5511210043330985984e+25L},
      {50, 3.041409320171337804361e+64L},
      {100, 9.33262154439441526817e+157L},
      {170, 7.257415615307998967397e+306L},
      {171, 1.241018070217667823425e+309L},
      {500, 1.220136825991110068701e+1134L},
      {999, 4.023872600770937735437e+2564L},
      {1000, 4.023872600770937735437e+2567L},
  };
  for (const Case& c : cases) {
    // The error is checked as a ratio, so one bound of 1e-18 serves magnitudes from 1 to about
    // 1e2567.
    EXPECT_LE(std::fabs(Factorial(c.n) / c.value - 1), 1e-18L) << c.n;
  }
  // Only arguments from 0 to 1000 are valid; each side raises with its own message.
  ExpectRaises<EZEBMath1Error>([] { Factorial(-1); }, "Factorial: negative argument");
  ExpectRaises<EZEBMath1Error>([] { Factorial(1001); }, "Factorial: argument too big");
}

TEST(Math1Functions, ProductConsecInts) {
  struct Case {
    int32_t a, b;
    int64_t product;
  };
  // a and b may come in either order: 3,5 and 5,3 both give 60. Where the product exceeds int64
  // the result is -1: 21! is about 5.1e19, above 9.22e18, while 20! still fits. Each row with a
  // negative bound gives -2.
  const Case cases[] = {
      {3, 5, 60},
      {5, 3, 60},
      {0, 9, 0},
      {-1, 3, -2},
      {1, 25, -1},
      {kMinInt, 5, -2},
      {1, 20, 2432902008176640000},
      {1, 21, -1},
      {7, 7, 7},
      {kMaxInt - 1, kMaxInt, int64_t{kMaxInt - 1} * kMaxInt},
      {kMaxInt - 2, kMaxInt, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProductConsecInts(c.a, c.b), c.product) << c.a << " " << c.b;
}

TEST(Math1Functions, PolynomialsAndSquash) {
  const std::vector<double> coeffs = {1, -2, 3};
  // The coefficients run from the constant term up, and the order cuts off higher ones. At x = 2
  // with order 2 the value is 1 - 4 + 12 = 9; with order 1 it is 1 - 4 = -3.
  EXPECT_EQ(Polynomial(coeffs, 2, 2), 9);
  EXPECT_EQ(Polynomial(coeffs, 1, 2), -3);
  EXPECT_EQ(Polynomial(coeffs, 0, 2), 1);
  // Evaluated at 3 - 1 = 2, this gives the same 9 as above.
  EXPECT_EQ(CenteredPolynomial(coeffs, 2, 1, 3), 9);
  // Orders below 0 or above the last index, 2, raise in both functions with the same message.
  for (const int32_t order : {-1, 3}) {
    ExpectRaises<EZEBMath1Error>([&] { Polynomial(coeffs, order, 1); },
                                 "Polynomial: invalid order of polynomial");
    ExpectRaises<EZEBMath1Error>([&] { CenteredPolynomial(coeffs, order, 0, 1); },
                                 "Polynomial: invalid order of polynomial");
  }

  // With these parameters Squash maps 1 to 0 and reaches exactly ±2 far out. The argument 1 + 1e-9
  // checks that precision holds next to the zero point.
  EXPECT_EQ(Squash(1, 1, 3, 2), 0);
  ExpectUlpClose(Squash(1.5, 1, 3, 2), 1.2702979047745746, "Squash", 1.5);
  ExpectUlpClose(Squash(1 + 1e-9, 1, 3, 2), 3.000000248221113e-09, "Squash", 1 + 1e-9);
  EXPECT_EQ(Squash(1000, 1, 3, 2), 2);
  EXPECT_EQ(Squash(-1000, 1, 3, 2), -2);
  ExpectRaises<EZeroDivide>([] { Squash(1, 0, 1, 0); }, "Squash: limit is zero");
}

// ---------------------------------------------------------------------------------------------
// Integer, bit and prime helpers

TEST(Math1Integers, BitHelpers) {
  // 0 counts as a power of two here; 0xFFFFFFFF does not.
  EXPECT_TRUE(CheckPowerOfTwo(0));
  EXPECT_TRUE(CheckPowerOfTwo(1));
  EXPECT_TRUE(CheckPowerOfTwo(0x80000000u));
  EXPECT_FALSE(CheckPowerOfTwo(3));
  EXPECT_FALSE(CheckPowerOfTwo(0xFFFFFFFFu));

  // The 8 bits of a byte are mirrored, bit 0 with bit 7: 1 becomes 128, and 0x1E (00011110)
  // becomes 0x78 (01111000).
  EXPECT_EQ(BitReversal(1), 128);
  EXPECT_EQ(BitReversal(2), 64);
  EXPECT_EQ(BitReversal(3), 192);
  EXPECT_EQ(BitReversal(128), 1);
  EXPECT_EQ(BitReversal(0x1E), 0x78);
  // Over all 256 bytes, reversing twice restores the byte and reversing keeps the number of set
  // bits.
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(BitReversal(BitReversal(static_cast<uint8_t>(b))), b);
    EXPECT_EQ(CountBits(BitReversal(static_cast<uint8_t>(b))), CountBits(static_cast<uint8_t>(b)));
  }
  EXPECT_EQ(CountBits(0), 0);
  EXPECT_EQ(CountBits(0xFF), 8);
  EXPECT_EQ(CountBits(0xA5), 4);

  // DecodeBit(n) gives the mask with bit n set for 0..7 and 0 outside that range; DecodeLong does
  // the same for 0..31.
  EXPECT_EQ(DecodeBit(0), 1);
  EXPECT_EQ(DecodeBit(7), 128);
  EXPECT_EQ(DecodeBit(8), 0);
  EXPECT_EQ(DecodeBit(-1), 0);
  EXPECT_EQ(DecodeLong(31), 0x80000000u);
  EXPECT_EQ(DecodeLong(32), 0u);
  EXPECT_EQ(DecodeLong(-1), 0u);

  // The result is the index of the lowest set bit: 12 (binary 1100) gives 2, -1 gives 0 and
  // kMinInt gives 31. 0, with no bit set, also gives 31.
  EXPECT_EQ(EncodeLong(0), 31);
  EXPECT_EQ(EncodeLong(12), 2);
  EXPECT_EQ(EncodeLong(-1), 0);
  EXPECT_EQ(EncodeLong(kMinInt), 31);
  // Bit 31 is left out because its mask, cast to int32, is kMinInt, which is checked above.
  for (int32_t bit = 0; bit < 31; ++bit)
    EXPECT_EQ(EncodeLong(static_cast<int32_t>(DecodeLong(bit))), bit);
}

TEST(Math1Integers, PrimeTable) {
  // sympy.prime(i) and sympy.primepi(46337) = 4792.
  EXPECT_EQ(NumberOfListedPrimes, 4792);
  EXPECT_EQ(ListOfPrimes(1), 2);
  EXPECT_EQ(ListOfPrimes(1000), 7919);
  EXPECT_EQ(ListOfPrimes(2500), 22307);
  EXPECT_EQ(ListOfPrimes(4000), 37813);
  EXPECT_EQ(ListOfPrimes(4792), 46337);
  // Indices are 1-based; 0, 4793 and negative indices return 0 instead of reading outside the
  // table.
  EXPECT_EQ(ListOfPrimes(0), 0);
  EXPECT_EQ(ListOfPrimes(4793), 0);
  EXPECT_EQ(ListOfPrimes(-5), 0);
  // The table must be strictly ascending.
  for (int32_t i = 2; i <= NumberOfListedPrimes; ++i)
    ASSERT_LT(ListOfPrimes(i - 1), ListOfPrimes(i));
}

TEST(Math1Integers, IsPrime) {
  // 46337² = 2147117569 and 65537·32749 = 2146271213 both fit int32 and have no factor below
  // 32749. 0, 1 and negative numbers are not prime.
  for (const int32_t n : {0, 1, -1, -7, 4, 46337 * 46337, 2147483646, kMinInt, 65537 * 32749}) {
    EXPECT_FALSE(IsPrime(n)) << n;
  }
  // 46337 is the largest prime not above √kMaxInt ≈ 46340.95. 46349, the next prime, lies past the
  // table, and kMaxInt = 2^31 - 1 is itself prime.
  for (const int32_t n : {2, 3, 46337, 46349, 999999937, kMaxInt}) EXPECT_TRUE(IsPrime(n)) << n;
}

TEST(Math1Integers, FindPrimeFactorsMatchesSympy) {
  struct Case {
    int32_t n;
    TIntArray factors;
  };
  // The factors are listed ascending with repetition. The rows include a prime past the table, the
  // square of the largest listed prime, 2^30 with thirty factors of 2, and inputs below 2 that
  // give an empty list.
  const Case cases[] = {
      {2147483647, {2147483647}},
      {2147483646, {2, 3, 3, 7, 11, 31, 151, 331}},
      {1073741824, TIntArray(30, 2)},
      {1999999874, {2, 999999937}},
      {2147117569, {46337, 46337}},
      {360, {2, 2, 2, 3, 3, 5}},
      {223092870, {2, 3, 5, 7, 11, 13, 17, 19, 23}},
      {2147395600, {2, 2, 2, 2, 5, 5, 7, 7, 331, 331}},
      {2146271213, {32749, 65537}},
      {2, {2}},
      {1, {}},
      {0, {}},
      {-12, {}},
      {kMinInt, {}},
  };
  for (const Case& c : cases) {
    // The array is prefilled with 99, so the check fails if the call appends instead of replacing.
    TIntArray factors = {99};
    FindPrimeFactors(c.n, factors);
    EXPECT_EQ(factors, c.factors) << c.n;
  }
}

TEST(Math1Integers, CancelFraction) {
  struct Case {
    int32_t num, den, reducedNum, reducedDen;
  };
  // Signs stay where they are: 6/-4 becomes 3/-2, not -3/2. kMinInt/kMinInt reduces to -1/-1, and
  // kMinInt/6 to -1073741824/3. kMaxInt is prime, so its last row is unchanged.
  const Case cases[] = {
      {6, -4, 3, -2},
      {-6, -4, -3, -2},
      {12, 18, 2, 3},
      {0, 5, 0, 5},  // unchanged below 2
      {4, 0, 4, 0},
      {1, 7, 1, 7},
      {kMinInt, kMinInt, -1, -1},
      {kMinInt, 6, -1073741824, 3},
      {2147483646, 1073741823, 2, 1},
      {kMaxInt, 2147483629, kMaxInt, 2147483629},
  };
  for (const Case& c : cases) {
    int32_t num = c.num, den = c.den;
    CancelFraction(num, den);
    EXPECT_EQ(num, c.reducedNum) << c.num << "/" << c.den;
    EXPECT_EQ(den, c.reducedDen) << c.num << "/" << c.den;
  }
}

// ---------------------------------------------------------------------------------------------
// Interpolation

TEST(Math1Interpolation, XYTableMatchesNumpyInsideAndIsZeroOutsideUnlessExtrapolating) {
  // Both tables hold the same points, x in the first row and y in the second, so the order of x
  // must not change any result.
  const TDouble2DArray ascending = {{0.0, 1.0, 2.5, 4.0}, {10.0, -2.0, 3.0, 7.0}};
  const TDouble2DArray descending = {{4.0, 2.5, 1.0, 0.0}, {7.0, 3.0, -2.0, 10.0}};
  // numpy.interp(x, [0, 1, 2.5, 4], [10, -2, 3, 7])
  const std::pair<double, double> inside[] = {
      {0.3, 6.4}, {1.0, -2.0}, {1.7, 0.3333333333333335}, {3.9, 6.7333333333333325}};
  for (const auto& [x, y] : inside) {
    EXPECT_NEAR(InterpolXYTable(x, ascending, false), y, 1e-14) << x;
    EXPECT_NEAR(InterpolXYTable(x, descending, false), y, 1e-14) << x;
  }
  // The end abscissae 0 and 4 count as outside and give 0 like -1 and 5, while the interior pivot
  // 1.0 returns its own y.
  for (const double x : {0.0, 4.0, -1.0, 5.0}) {
    EXPECT_EQ(InterpolXYTable(x, ascending, false), 0) << x;
    EXPECT_EQ(InterpolXYTable(x, descending, false), 0) << x;
  }
  // Extrapolation continues the end segments: slope -12 before 0, 8/3 after 4.
  for (const auto& table : {ascending, descending}) {
    // Worked values: x = -1 gives 10 + (-12)(-1) = 22, and x = 5.5 gives 7 + (8/3)(1.5) = 11.
    EXPECT_DOUBLE_EQ(InterpolXYTable(-1, table, true), 22);
    EXPECT_DOUBLE_EQ(InterpolXYTable(0, table, true), 10);
    EXPECT_DOUBLE_EQ(InterpolXYTable(4, table, true), 7);
    EXPECT_DOUBLE_EQ(InterpolXYTable(5.5, table, true), 11);
  }

  // The messages count points as rows and the x and y arrays as columns: a single point raises the
  // first message, three arrays the second and arrays of unequal length the third.
  ExpectRaises<EZEBMath1Error>(
      [] {
        InterpolXYTable(1, {{0.0}, {1.0}}, false);
      },
      "InterpolXYTable: pivot array must contain at least 2 rows");
  ExpectRaises<EZEBMath1Error>([] { InterpolXYTable(1, {}, false); },
                               "InterpolXYTable: pivot array must contain at least 2 rows");
  ExpectRaises<EZEBMath1Error>(
      [] {
        InterpolXYTable(1, {{0.0, 1.0}, {1.0, 2.0}, {3.0, 4.0}}, false);
      },
      "InterpolXYTable: pivot array must contain 2 columns");
  ExpectRaises<EZEBMath1Error>(
      [] {
        InterpolXYTable(1, {{0.0, 1.0, 2.0}, {1.0, 2.0}}, true);
      },
      "InterpolXYTable: columns of pivot array differ in length");
}

TEST(Math1Interpolation, EquidistantTableMatchesNumpyAndExtrapolates) {
  // Samples at x = 2, 1, 0, -1 (FirstX above LastX); numpy.interp on the reversed arrays.
  const std::vector<double> values = {1.0, -3.0, 0.5, 4.0};
  const std::vector<int32_t> intValues = {1, -3, 0, 4};
  const std::pair<double, double> reference[] = {{2.0, 1.0},   {1.7, -0.20000000000000018},
                                                 {1.0, -3.0},  {0.25, -0.375},
                                                 {-0.9, 3.65}, {-1.0, 4.0}};
  for (const auto& [x, y] : reference) {
    EXPECT_NEAR(InterpolTable(x, 2, -1, values), y, 1e-14) << x;
  }
  // The end samples come back exactly, not through a rounded weight.
  EXPECT_EQ(InterpolTable(2, 2, -1, values), 1);  // exactly the end samples
  EXPECT_EQ(InterpolTable(-1, 2, -1, values), 4);
  // The first pair has slope 4, so 2.5 gives 1 + 4·0.5 = 3. The last pair falls 3.5 per unit, so
  // -3 gives 4 + 3.5·2 = 11.
  EXPECT_DOUBLE_EQ(InterpolTable(2.5, 2, -1, values), 3);  // first pair continued
  EXPECT_DOUBLE_EQ(InterpolTable(-3, 2, -1, values), 11);  // last pair continued
  // The int32 overload interpolates in floating point: 0.5 gives -1.5, and -2 gives 4 + 4 = 8.
  EXPECT_DOUBLE_EQ(InterpolTable(0.5, 2, -1, intValues), -1.5);
  EXPECT_DOUBLE_EQ(InterpolTable(-2, 2, -1, intValues), 8);

  // Fewer than 2 values, an empty array, or FirstX equal to LastX raise. A NaN x yields NaN
  // without raising.
  ExpectRaises<EZEBMath1Error>([] { InterpolTable(0, 0, 1, std::vector<double>{1.0}); },
                               "InterpolTable: pivot array must contain at least 2 values");
  ExpectRaises<EZEBMath1Error>([] { InterpolTable(0, 0, 1, std::vector<int32_t>{}); },
                               "InterpolTable: pivot array must contain at least 2 values");
  ExpectRaises<EZEBMath1Error>([&] { InterpolTable(0, 3, 3, values); },
                               "InterpolTable: specified range of pivot array is zero");
  EXPECT_TRUE(std::isnan(InterpolTable(kNaN, 2, -1, values)));
}

// ---------------------------------------------------------------------------------------------
// Exchange and byte order

TEST(Math1Exchange, SwapsValuesAndByteBlocks) {
  std::string s1 = "first", s2 = "second";
  // ExChange is checked on a class type, long double, char16_t and the int8_t extremes.
  ExChange(s1, s2);
  EXPECT_EQ(s1, "second");
  EXPECT_EQ(s2, "first");
  long double e1 = 1.5L, e2 = -2.25L;
  ExChange(e1, e2);
  EXPECT_EQ(e1, -2.25L);
  EXPECT_EQ(e2, 1.5L);
  char16_t c1 = u'\u00e4', c2 = u'z';
  ExChange(c1, c2);
  EXPECT_EQ(c1, u'z');
  EXPECT_EQ(c2, u'\u00e4');
  int8_t i1 = -128, i2 = 127;
  ExChange(i1, i2);
  EXPECT_EQ(i1, 127);
  EXPECT_EQ(i2, -128);

  uint8_t a[5] = {1, 2, 3, 4, 5}, b[5] = {9, 8, 7, 6, 5};
  // The three-argument form swaps only the first 3 elements; the last two stay where they were.
  ExChange(a, b, 3);
  EXPECT_EQ(std::vector<uint8_t>(a, a + 5), (std::vector<uint8_t>{9, 8, 7, 4, 5}));
  EXPECT_EQ(std::vector<uint8_t>(b, b + 5), (std::vector<uint8_t>{1, 2, 3, 6, 5}));
}

TEST(Math1Exchange, ConvertEndianReversesBytes) {
  // struct.pack('<d', 1.0) is 000000000000f03f: read as big-endian it is 0x000000000000F03F.
  EXPECT_EQ(std::bit_cast<uint64_t>(ConvertEndian(1.0)), 0x000000000000F03Full);
  // 1.0f is 0x3F800000 and reads as 0x0000803F once its bytes are reversed.
  EXPECT_EQ(std::bit_cast<uint32_t>(ConvertEndian(1.0f)), 0x0000803Fu);
  EXPECT_EQ(ConvertEndian(uint16_t{0x1234}), 0x3412);
  EXPECT_EQ(ConvertEndian(int32_t{0x12345678}), 0x78563412);
  // -2 is 0xFFFFFFFE and becomes 0xFEFFFFFF.
  EXPECT_EQ(ConvertEndian(int32_t{-2}), static_cast<int32_t>(0xFEFFFFFFu));
  // Reversing twice must restore the double bit for bit.
  EXPECT_EQ(ConvertEndian(ConvertEndian(-1234.5678)), -1234.5678);
}

}  // namespace
}  // namespace zeb
