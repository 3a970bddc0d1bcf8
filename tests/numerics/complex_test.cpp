/*
 * Checks the complex arithmetic of numerics/complex.h against double-precision references. It
 * covers products and quotients, modulus and argument with the round trip back to rectangular
 * form, magnitudes near the ends of the long double range, the error raised on division by zero,
 * and the tolerance comparisons. Parts are held as long double, so results are narrowed to double
 * before being compared with the references. CpxNearZero is a global tolerance that one test
 * changes and then restores.
 */
#include "numerics/complex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zeb {
namespace {

// Products and quotients from Python's complex type (double precision): z1, z2, z1*z2, z1/z2.
struct ArithmeticCase {
  // Operands z1 = re1 + i·im1 and z2 = re2 + i·im2, then the expected parts of the product and of
  // the quotient.
  double re1, im1, re2, im2, mulRe, mulIm, divRe, divIm;
};
// The cases mix signs, an exact quotient (-3 + 4i)/(2 - i) = -2 + i, parts ten orders of magnitude
// apart, i·i = -1 with i/i = 1, and a divisor near 1e-8.
constexpr ArithmeticCase kArithmetic[] = {
    {1.5, -2.25, 0.5, 3.0, 7.5, 3.375, -0.6486486486486486, -0.6081081081081081},
    {-3.0, 4.0, 2.0, -1.0, -2.0, 11.0, -2.0, 1.0},
    {1e10, 1e-05, -7.25, 0.125, -72500000000.0, 1249999999.9999275, -1378900445.7652304,
     -23774145.616643284},
    {0.0, 1.0, 0.0, 1.0, -1.0, 0.0, 1.0, 0.0},
    {-2.5, 0.0, 1e-08, -3e-08, -2.5e-08, 7.5e-08, -25000000.000000004, -75000000.0},
};

// Agreement with a double-precision reference: a few units of its last place.
void ExpectNearDouble(long double actual, double expected) {
  // The relative tolerance of 4e-16 is about two units in a double's last place (2.2e-16 each);
  // the 1e-300 floor keeps an expected 0 from giving a zero tolerance.
  EXPECT_NEAR(static_cast<double>(actual), expected, 4e-16 * std::fabs(expected) + 1e-300);
}

TEST(Complex, ArithmeticMatchesReference) {
  for (const auto& c : kArithmetic) {
    SCOPED_TRACE(testing::Message() << c.re1 << "," << c.im1 << " / " << c.re2 << "," << c.im2);
    const TComplex z1 = Cpx(c.re1, c.im1);
    const TComplex z2 = Cpx(c.re2, c.im2);
    const TComplex product = CpxMult(z1, z2);
    ExpectNearDouble(product.re, c.mulRe);
    ExpectNearDouble(product.im, c.mulIm);
    const TComplex quotient = CpxDiv(z1, z2);
    ExpectNearDouble(quotient.re, c.divRe);
    ExpectNearDouble(quotient.im, c.divIm);
    // Subtraction must equal adding the negation exactly, and z minus itself must be exactly zero.
    EXPECT_TRUE(CpxIsEqual(CpxSub(z1, z2), CpxAdd(z1, CpxNeg(z2))));
    EXPECT_TRUE(CpxIsEqual(CpxAdd(z1, CpxNeg(z1)), COMPLEX_0));
    // The real part of z·conj(z) is re² + im², and it is expected to match CpxAbsSqr bit for bit.
    EXPECT_EQ(CpxMult(z1, CpxConj(z1)).re, CpxAbsSqr(z1));
  }
  // 1/i = -i, exactly.
  EXPECT_TRUE(CpxIsEqual(CpxDiv(COMPLEX_1, Cpx(0, 1)), Cpx(0, -1)));
}

// Modulus and argument from Python's abs() and cmath.phase().
TEST(Complex, PolarFormMatchesReference) {
  const struct {
    double re, im, r, phi;
  } cases[] = {
      {3, 4, 5.0, 0.9272952180016122},
      {-1, -1, 1.4142135623730951, -2.356194490192345},
      {0, -2, 2.0, -1.5707963267948966},
      {-5, 0, 5.0, 3.141592653589793},
      {0.001, 700.0, 700.0000000007143, 1.570794898223468},
      {-0.5, 1e-09, 0.5, 3.1415926515897934},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.re << "," << c.im);
    const TComplexPolar p = ConvertRectToPolar(Cpx(c.re, c.im));
    ExpectNearDouble(p.r, c.r);
    ExpectNearDouble(p.phi, c.phi);
    const TComplex back = ConvertPolarToRect(p);
    // The round trip is held to 1e-15 of the modulus, so the small real part of 0.001 + 700i is
    // checked to within 7e-13, not to within its own size.
    EXPECT_NEAR(static_cast<double>(back.re), c.re, 1e-15 * c.r);
    EXPECT_NEAR(static_cast<double>(back.im), c.im, 1e-15 * c.r);
  }
  // The negative real axis belongs to +pi, whatever the sign of the zero imaginary part.
  EXPECT_EQ(ConvertRectToPolar(Cpx(-1, -0.0L)).phi, std::numbers::pi_v<long double>);
}

// Squaring the parts of these numbers leaves the extended range (or underflows to zero); the
// modulus and quotient themselves are representable and exact.
TEST(Complex, ExtremeMagnitudesNeitherOverflowNorUnderflow) {
  const struct {
    long double scale;
  } cases[] = {{1e2000L}, {1e3000L}, {1e4900L}, {1e-3000L}, {1e-4900L}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(std::log10(c.scale)));
    const TComplex z = Cpx(3 * c.scale, 4 * c.scale);
    // For a scale of 1e3000 the squares would be near 1e6000, beyond the long double maximum of
    // about 1.19e4932, yet the modulus 5·scale must still come out.
    EXPECT_NEAR(static_cast<double>(CpxAbs(z) / c.scale), 5.0, 1e-18);
    const TComplex w = Cpx(c.scale, c.scale);
    const TComplex quotient = CpxDiv(w, Cpx(c.scale, -c.scale));  // (1 + i)/(1 - i) = i
    // Exactly 0 and 1 are expected, so no rounding may creep in through the scaling.
    EXPECT_EQ(quotient.re, 0);
    EXPECT_EQ(quotient.im, 1);
    const TComplex ratio = CpxDiv(z, Cpx(0, c.scale));  // (3 + 4i)/i = 4 - 3i
    EXPECT_EQ(ratio.re, 4);
    EXPECT_NEAR(static_cast<double>(ratio.im), -3, 1e-18);
  }
  // 1e-4940 is a subnormal long double, and its modulus is itself.
  EXPECT_EQ(CpxAbs(Cpx(1e-4940L, 0)), 1e-4940L);
  // Only a modulus above the maximum, here about 1.41e4932, overflows to infinity.
  EXPECT_TRUE(std::isinf(CpxAbs(Cpx(1e4932L, 1e4932L))));
}

TEST(Complex, DivisionByZeroRaises) {
  try {
    CpxDiv(COMPLEX_1, COMPLEX_0);
    // Reached only if CpxDiv returned normally.
    FAIL() << "no exception";
  } catch (const EZEBComplexError& e) {
    EXPECT_STREQ(e.what(), "CpxDiv: division by zero");
  }
  // A negative zero divisor is rejected as well, and EZEBComplexError is catchable as EZEBError.
  EXPECT_THROW(CpxDiv(COMPLEX_0, Cpx(-0.0L, 0)), EZEBError);
}

TEST(Complex, NearComparisonsUseStrictTolerance) {
  const TComplex one = COMPLEX_1;
  // 1 + 1e-16 is a distinct long double (epsilon about 1.1e-19) but lies within the default
  // tolerance, which a difference of 2e-15 exceeds.
  const TComplex nearOne = Cpx(1 + 1e-16L, 0);
  EXPECT_TRUE(CpxIsNearEqual(one, nearOne));
  EXPECT_FALSE(CpxIsEqual(one, nearOne));
  EXPECT_FALSE(CpxIsNearEqual(one, Cpx(1, 2e-15L)));
  EXPECT_TRUE(CpxIsZero(Cpx(1e-16L, -1e-16L)));
  // Each part is tested against the tolerance on its own: 1e-15 in either part alone is not zero.
  EXPECT_FALSE(CpxIsZero(Cpx(1e-15L, 0)));
  EXPECT_FALSE(CpxIsZero(Cpx(0, -1e-15L)));

  // CpxNearZero is global, so it is saved and put back for later tests; EXPECT_* never returns
  // early, so the restore runs even after a failed check.
  const long double saved = CpxNearZero;
  CpxNearZero = 1e-3L;
  EXPECT_TRUE(CpxIsZero(Cpx(5e-4L, 0)));
  // With a tolerance of 1e-3, both parts of 1.0009 - 0.0009i lie within it of 1.
  EXPECT_TRUE(CpxIsNearEqual(one, Cpx(1.0009L, -0.0009L)));
  CpxNearZero = saved;
}

}  // namespace
}  // namespace zeb
