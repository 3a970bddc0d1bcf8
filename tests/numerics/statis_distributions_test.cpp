// Distributions and special functions of numerics/statis.h against reference tables computed
// with mpmath at 120 digits (cross-checked with scipy) by tools/gen_statis_reference.py into
// statis_distributions_reference.inc, and their edge cases and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <iomanip>
#include <iostream>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

#include "numerics/statis.h"

namespace zeb {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Relative error of a against the reference r (absolute below the smallest normal double).
double RelativeError(double a, double r) {
  // Equal values, including equal infinities and zeros, return 0 before the division, which would
  // give NaN for inf - inf or 0/0. The denominator is floored at the smallest normal double (about
  // 2.2e-308). So a result of 0 against a reference of 1e-320 counts as about 4.5e-13, not as an
  // error of 1.
  if (a == r) return 0;
  return std::fabs(a - r) / std::fmax(std::fabs(r), std::numeric_limits<double>::min());
}

// Collects the largest relative error of one function over a table, reports it, and fails the
// test when it exceeds the tolerance; each offending entry is reported with its context.
class TErrorTracker {
 public:
  TErrorTracker(std::string Name, double Tolerance)
      : FName(std::move(Name)), FTolerance(Tolerance) {}
  // Prints the running maximum when the tracker leaves scope, so each test logs one accuracy line
  // per function after its loop.
  ~TErrorTracker() {
    std::cout << "[ accuracy ] " << std::left << std::setw(32) << FName << " max rel error "
              << std::scientific << std::setprecision(2) << FMax << std::endl;
  }

  void Check(double actual, double reference, const std::string& context) {
    const double error = RelativeError(actual, reference);
    // A NaN error is recorded as infinity because fmax would drop it and the logged maximum would
    // hide it. EXPECT_LE fails on NaN by itself, since the comparison is false.
    FMax = std::fmax(FMax, std::isnan(error) ? kInf : error);
    EXPECT_LE(error, FTolerance) << FName << " at " << context << ": " << std::setprecision(17)
                                 << actual << " vs " << reference;
  }

 private:
  std::string FName;
  double FTolerance;
  double FMax = 0;
};

// Formats values in to_chars' shortest round-trip form, so a logged argument can be pasted back
// exactly. Args({2, 0.5}) gives "(2, 0.5)". The separator is added once the text holds more than
// the opening bracket.
std::string Args(std::initializer_list<double> values) {
  std::string text = "(";
  for (const double v : values) {
    // 32 characters hold any shortest double form, sign and exponent included.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    text += (text.size() > 1 ? ", " : "") + std::string(buffer, end);
  }
  return text + ")";
}

// Used for tails, densities and special functions. The iterated quantiles of t, chi-squared and F
// get the looser 1e-10 below.
constexpr double kCdfTolerance = 1e-12;
constexpr double kQuantileTolerance = 1e-10;

// Rows of the reference tables, one struct per table layout.
struct TTailRow {
  double x, lower, upper;
};
struct TQuantileRow {
  double p, x;
};
struct TErfRow {
  double x, erf, erfc;
};
struct TGammaRow {
  double a, x, lower, upper;
};
struct TBetaRow {
  double a, b, x, lower, upper;
};
struct TTRow {
  double df, t, lower, upper, density;
};
struct TTQuantileRow {
  double df, p, t;
};
struct TChi2Row {
  double df, x, lower, upper, density;
};
struct TChi2QuantileRow {
  double df, p, x;
};
struct TFRow {
  double df1, df2, x, lower, upper, density;
};
struct TFQuantileRow {
  double df1, df2, p, x;
};
struct TBinomRow {
  double n, p, k, density, lower, upper;
};
struct TURow {
  double n1, n2, u, density, lower, upper;
};
struct TUTiesRow {
  double n1, n2, u, tieSum, p;
};
struct TShapiroRow {
  double n, w, p;
};

#include "tests/numerics/statis_distributions_reference.inc"

// ---------------------------------------------------------------------------------------------
// Normal distribution and error function

TEST(StatisNormal, IntegralsMatchReferenceInBothTails) {
  TErrorTracker lower("nDistriIntegral", kCdfTolerance),
      upper("nDistriIntegralUpper", kCdfTolerance);
  // The upper tail is checked against its own reference, not against 1 - lower, so relative
  // accuracy deep in either tail is measured.
  for (const auto& r : kNormal) {
    lower.Check(nDistriIntegral(r.x), r.lower, Args({r.x}));
    upper.Check(nDistriIntegralUpper(r.x), r.upper, Args({r.x}));
  }
  EXPECT_EQ(nDistriIntegral(0), 0.5);
  EXPECT_NEAR(nDistriDensity(0), 0.3989422804014327, 1e-16);
  EXPECT_NEAR(nDistriDensity(1.5) / (std::exp(-1.125) / std::sqrt(2 * std::numbers::pi)), 1, 1e-15);
}

TEST(StatisNormal, QuantileMatchesReferenceAndTerminatesEverywhere) {
  // The rational forms are accurate to about 1e-16 relative: a few ulps, far inside the tolerance
  // of the iterated quantiles.
  TErrorTracker tracker("nDistriQuantile", 5e-16);
  for (const auto& r : kNormalQuantile) tracker.Check(nDistriQuantile(r.p), r.x, Args({r.p}));
  EXPECT_NEAR(nDistriQuantile(0.975), 1.959963984540054, 1e-14);
  EXPECT_EQ(nDistriQuantile(0.5), 0);
  // Neutral results outside (0, 1); denormal probabilities still terminate with a finite value.
  for (const double p : {0.0, 1.0, -0.5, 1.5, kNaN}) EXPECT_EQ(nDistriQuantile(p), 0) << p;
  // Both probabilities are subnormal, the second being the smallest positive double.
  for (const double p : {1e-310, 4.9e-324}) {
    const double x = nDistriQuantile(p);
    EXPECT_TRUE(std::isfinite(x) && x < -37.5) << p;
  }
}

TEST(StatisErf, ErfAndErfcMatchReference) {
  TErrorTracker erf("Erf", kCdfTolerance), erfc("Erfc", kCdfTolerance);
  for (const auto& r : kErf) {
    erf.Check(Erf(r.x), r.erf, Args({r.x}));
    erfc.Check(Erfc(r.x), r.erfc, Args({r.x}));
    // Erf must be exactly odd at every table point.
    EXPECT_EQ(Erf(-r.x), -Erf(r.x));
  }
}

TEST(StatisErf, ErfApproxStaysWithinItsStatedBound) {
  // The approximation's complement has a fractional error below 1.2e-7 of erfc(|x|) (plus the
  // rounding of forming erf from it).
  for (double x = -8; x <= 8; x += 0.01)
    ASSERT_LE(std::fabs(ErfApprox(x) - std::erf(x)), 1.2e-7 * std::erfc(std::fabs(x)) + 3e-16) << x;
  // Guards against ErfApprox simply forwarding to std::erf: at 0.5 it must differ by more than
  // 1e-12.
  EXPECT_GT(std::fabs(ErfApprox(0.5) - std::erf(0.5)), 1e-12);  // it is the approximation
}

// ---------------------------------------------------------------------------------------------
// Incomplete gamma and beta functions, LnGamma, LnBeta

TEST(StatisIncompleteGamma, BothTailsMatchReference) {
  TErrorTracker lower("IncompleteGamma", kCdfTolerance),
      upper("IncompleteGammaUpper", kCdfTolerance);
  for (const auto& r : kIncompleteGamma) {
    // IncompleteGamma takes x first and the shape second, while Args lists (a, x) in table order.
    lower.Check(IncompleteGamma(r.x, r.a), r.lower, Args({r.a, r.x}));
    upper.Check(IncompleteGammaUpper(r.x, r.a), r.upper, Args({r.a, r.x}));
  }
}

TEST(StatisIncompleteGamma, EdgesAndInvalidParameters) {
  EXPECT_NEAR(IncompleteGamma(1, 1), 1 - std::exp(-1.0), 1e-15);
  EXPECT_NEAR(IncompleteGamma(5, 1), 1 - std::exp(-5.0), 1e-15);
  // For x ≤ 0 the lower tail is 0 and the upper 1, and an infinite x gives 1. Only a bad shape or
  // a NaN x raises.
  EXPECT_EQ(IncompleteGamma(0, 2), 0);
  EXPECT_EQ(IncompleteGamma(-1, 2), 0);
  EXPECT_EQ(IncompleteGammaUpper(-1, 2), 1);
  EXPECT_EQ(IncompleteGamma(kInf, 2), 1);
  for (const double a : {0.0, -1.0, kNaN, kInf})
    EXPECT_THROW(IncompleteGamma(1, a), EZEBStatisError) << a;
  EXPECT_THROW(IncompleteGamma(kNaN, 1), EZEBStatisError);
  // A shape far beyond what the series can sum within its bound reports non-convergence
  // instead of looping or returning a wrong number.
  EXPECT_THROW(IncompleteGamma(1e300, 1e300), EZEBStatisError);
}

TEST(StatisIncompleteBeta, BothTailsMatchReference) {
  TErrorTracker lower("IncompleteBeta", kCdfTolerance), upper("IncompleteBetaUpper", kCdfTolerance);
  for (const auto& r : kIncompleteBeta) {
    // IncompleteBeta likewise takes x before the shapes a and b.
    lower.Check(IncompleteBeta(r.x, r.a, r.b), r.lower, Args({r.a, r.b, r.x}));
    upper.Check(IncompleteBetaUpper(r.x, r.a, r.b), r.upper, Args({r.a, r.b, r.x}));
  }
}

TEST(StatisIncompleteBeta, EdgesAndInvalidParameters) {
  // x outside [0, 1] is clamped to the ends rather than rejected. With a = b = 1 the lower tail
  // equals x.
  EXPECT_EQ(IncompleteBeta(-0.1, 2, 3), 0);
  EXPECT_EQ(IncompleteBeta(1.5, 2, 3), 1);
  EXPECT_EQ(IncompleteBeta(0, 2, 3), 0);
  EXPECT_EQ(IncompleteBeta(1, 2, 3), 1);
  EXPECT_EQ(IncompleteBetaUpper(1, 2, 3), 0);
  EXPECT_NEAR(IncompleteBeta(0.3, 1, 1), 0.3, 1e-16);
  for (const double bad : {0.0, -2.0, kNaN, kInf}) {
    EXPECT_THROW(IncompleteBeta(0.5, bad, 1), EZEBStatisError) << bad;
    EXPECT_THROW(IncompleteBeta(0.5, 1, bad), EZEBStatisError) << bad;
  }
  // A NaN x is not clamped but raises.
  EXPECT_THROW(IncompleteBeta(kNaN, 1, 1), EZEBStatisError);
}

TEST(StatisSpecial, LnGammaAndLnBeta) {
  // LnGamma returns 0 for nonpositive arguments as well as for 1 and 2, so 0 alone does not signal
  // bad input.
  EXPECT_EQ(LnGamma(1), 0);
  EXPECT_EQ(LnGamma(2), 0);
  EXPECT_EQ(LnGamma(0), 0);
  EXPECT_EQ(LnGamma(-3), 0);
  EXPECT_NEAR(LnGamma(0.5) / 0.572364942924700087, 1, 1e-15);
  EXPECT_NEAR(LnGamma(10) / std::log(362880.0), 1, 1e-15);
  EXPECT_NEAR(LnGamma(1e6) / 12815504.569147611660, 1, 1e-15);
  EXPECT_NEAR(LnGamma(1 + 1e-10) / -5.7721571257832440e-11, 1, 1e-9);
  EXPECT_NEAR(LnBeta(2, 3), std::log(1.0 / 12), 1e-15);
  EXPECT_NEAR(LnBeta(0.5, 0.5), std::log(std::numbers::pi), 1e-15);
  // Invalid shapes also give 0 from LnBeta.
  EXPECT_EQ(LnBeta(-1, 2), 0);
  EXPECT_EQ(LnBeta(1, 0), 0);
}

TEST(StatisSpecial, BinomialCoefficientsAreExactWhereTheyFit) {
  // BinomCoeff returns exact int values. k > n or a negative n gives 0, and results above 2^31 - 1
  // raise.
  EXPECT_EQ(BinomCoeff(5, 2), 10);
  EXPECT_EQ(BinomCoeff(2, 5), 0);
  EXPECT_EQ(BinomCoeff(-1, 0), 0);
  EXPECT_EQ(BinomCoeff(0, 0), 1);
  // C(33, 16) still fits in an int, while C(34, 17) does not and throws.
  EXPECT_EQ(BinomCoeff(33, 16), 1166803110);
  EXPECT_EQ(BinomCoeff(1000, 999), 1000);
  // n at the int maximum with k = 1 or k = n still returns without overflow.
  EXPECT_EQ(BinomCoeff(2147483647, 1), 2147483647);
  EXPECT_EQ(BinomCoeff(2147483647, 2147483647), 1);
  // 65536·65535/2 = 2147450880 is just below 2^31 - 1; n = 65537 passes it.
  EXPECT_EQ(BinomCoeff(65536, 2), 2147450880);
  EXPECT_THROW(BinomCoeff(65537, 2), EZEBStatisError);  // 2147516416 > 2^31 - 1
  EXPECT_THROW(BinomCoeff(34, 17), EZEBStatisError);
  // LnBinomCoeff gives -1 for k > n where BinomCoeff gives 0. No logarithm of a count of at least
  // 1 can be negative, so -1 stands apart from real results.
  EXPECT_EQ(LnBinomCoeff(2, 5), -1);
  EXPECT_NEAR(LnBinomCoeff(1000, 500) / 689.467261567851180, 1, 1e-15);
  EXPECT_NEAR(LnBinomCoeff(5, 2), std::log(10.0), 1e-15);
}

TEST(StatisSpecial, FisherTransformation) {
  EXPECT_EQ(FisherTransform(0), 0);
  // The transform is arctanh, infinite at ±1, so ±1 and NaN raise. The inverse saturates at ±1 for
  // large |z|.
  EXPECT_THROW(FisherTransform(1), EZEBStatisError);
  EXPECT_THROW(FisherTransform(-1), EZEBStatisError);
  EXPECT_THROW(FisherTransform(kNaN), EZEBStatisError);
  EXPECT_NEAR(FisherTransformInv(FisherTransform(0.5)), 0.5, 1e-16);
  // The inverse is tanh for every z: no overflow of e^(2z) into NaN.
  EXPECT_EQ(FisherTransformInv(800), 1);
  EXPECT_EQ(FisherTransformInv(-800), -1);
  try {
    FisherTransform(2);
    ADD_FAILURE();
  } catch (const EZEBStatisError& e) {
    EXPECT_STREQ(e.what(), "FisherTransform: argument out of range");
  }
}

// ---------------------------------------------------------------------------------------------
// t, chi-squared and F

TEST(StatisT, IntegralsAndDensityMatchReference) {
  TErrorTracker lower("tDistriIntegral", kCdfTolerance),
      upper("tDistriIntegralUpper", kCdfTolerance), density("tDistriDensity", kCdfTolerance);
  for (const auto& r : kT) {
    // df is stored as a double in the table and cast to the int the functions take.
    const int df = static_cast<int>(r.df);
    lower.Check(tDistriIntegral(r.t, df), r.lower, Args({r.df, r.t}));
    upper.Check(tDistriIntegralUpper(r.t, df), r.upper, Args({r.df, r.t}));
    density.Check(tDistriDensity(r.t, df), r.density, Args({r.df, r.t}));
  }
}

TEST(StatisT, QuantileMatchesReference) {
  TErrorTracker tracker("tDistriQuantile", kQuantileTolerance);
  for (const auto& r : kTQuantile)
    tracker.Check(tDistriQuantile(r.p, static_cast<int>(r.df)), r.t, Args({r.df, r.p}));
  // The median is exactly 0, and p = 0 and 1 give the infinite ends.
  EXPECT_EQ(tDistriQuantile(0.5, 7), 0);
  EXPECT_EQ(tDistriQuantile(0, 7), -kInf);
  EXPECT_EQ(tDistriQuantile(1, 7), kInf);
  EXPECT_NEAR(tDistriQuantile(0.975, 8), 2.306004135204166, 1e-13);
}

// Every start of the quantile (Cornish-Fisher in the bulk, Hill's approximation beyond it, the
// power law where Hill's far-tail series breaks down) must lead to the quantile: on a dense grid
// of tails, the lower tail at the quantile gives back q, within the tail's own error plus what
// an error of a few ulps in t moves it by (|t| f(t) / q relative).
TEST(StatisT, QuantileGivesBackItsTailOnADenseGrid) {
  // Exponents 0.31, 0.68, ... below 300 give 810 lower tails per df, from about 0.49 down to about
  // 2e-300.
  for (const int df : {3, 4, 7, 10, 25, 40, 41, 60, 100, 1000, 100000}) {
    for (double exponent = 0.31; exponent < 300; exponent += 0.37) {
      const double q = std::pow(10.0, -exponent);
      const double t = tDistriQuantile(q, df);
      if (std::isinf(t)) continue;  // beyond the largest double
      // Every q here is below 0.5, so the quantile must be negative.
      ASSERT_TRUE(t < 0) << "df " << df << ", q " << q;
      // A relative error e in t moves the tail by about e·|t|·f(t)/q relatively. 1e-15 per unit of
      // this sensitivity is therefore added to the 2e-12 base; a sensitivity of 1000 gives a
      // tolerance of 3e-12.
      const double sensitivity = -t * tDistriDensity(t, df) / q;
      const double tolerance = 2e-12 + 1e-15 * sensitivity;
      EXPECT_NEAR(tDistriIntegral(t, df) / q, 1, tolerance) << "df " << df << ", q " << q;
    }
  }
}

TEST(StatisT, InvalidArgumentsRaise) {
  EXPECT_THROW(tDistriIntegral(1, 0), EZEBStatisError);
  EXPECT_THROW(tDistriDensity(1, -3), EZEBStatisError);
  EXPECT_THROW(tDistriQuantile(1.5, 3), EZEBStatisError);
  EXPECT_THROW(tDistriQuantile(kNaN, 3), EZEBStatisError);
  // A NaN t propagates as NaN rather than raising, unlike a NaN p in the quantile. Infinite t
  // gives the exact tail limits.
  EXPECT_TRUE(std::isnan(tDistriIntegral(kNaN, 3)));
  EXPECT_EQ(tDistriIntegral(-kInf, 3), 0);
  EXPECT_EQ(tDistriIntegralUpper(kInf, 3), 0);
}

TEST(StatisChi2, IntegralsAndDensityMatchReference) {
  TErrorTracker lower("chi2DistriIntegral", kCdfTolerance),
      upper("chi2DistriIntegralUpper", kCdfTolerance), density("Chi2DistriDensity", kCdfTolerance);
  for (const auto& r : kChi2) {
    const int df = static_cast<int>(r.df);
    lower.Check(chi2DistriIntegral(r.x, df), r.lower, Args({r.df, r.x}));
    upper.Check(chi2DistriIntegralUpper(r.x, df), r.upper, Args({r.df, r.x}));
    density.Check(Chi2DistriDensity(r.x, df), r.density, Args({r.df, r.x}));
  }
}

TEST(StatisChi2, QuantileMatchesReference) {
  TErrorTracker tracker("chi2DistriQuantile", kQuantileTolerance);
  for (const auto& r : kChi2Quantile) {
    tracker.Check(chi2DistriQuantile(r.p, static_cast<int>(r.df)), r.x, Args({r.df, r.p}));
  }
  EXPECT_EQ(chi2DistriQuantile(0, 4), 0);
  EXPECT_EQ(chi2DistriQuantile(1, 4), kInf);
}

TEST(StatisChi2, EdgesAndInvalidArguments) {
  EXPECT_EQ(chi2DistriIntegral(-1, 3), 0);
  EXPECT_EQ(chi2DistriIntegralUpper(0, 3), 1);
  // The density at 0 is infinite for 1 df, 0.5 for 2 and 0 above. Negative x gives 0.
  EXPECT_EQ(Chi2DistriDensity(0, 1), kInf);
  EXPECT_EQ(Chi2DistriDensity(0, 2), 0.5);
  EXPECT_EQ(Chi2DistriDensity(0, 3), 0);
  EXPECT_EQ(Chi2DistriDensity(-2, 3), 0);
  EXPECT_THROW(chi2DistriIntegral(1, 0), EZEBStatisError);
  EXPECT_THROW(chi2DistriQuantile(-0.1, 2), EZEBStatisError);
  // Quantiles in the subnormal range, where x is too coarse for the steps to settle, end on a
  // neighbour of the exact value (pi p^2 / 2 to leading order).
  for (const double p : {7.9432823472164069e-162, 3.9810717055216328e-161}) {
    const double x = 0.5 * std::numbers::pi * p * p;
    // 1e-323 spans two subnormal steps of about 4.9e-324, so the result may be a neighbour of the
    // exact value.
    EXPECT_NEAR(chi2DistriQuantile(p, 1), x, 1e-323) << p;
  }
}

TEST(StatisF, IntegralsAndDensityMatchReference) {
  TErrorTracker lower("FDistriIntegral", kCdfTolerance),
      upper("FDistriIntegralUpper", kCdfTolerance), density("FDistriDensity", kCdfTolerance);
  for (const auto& r : kF) {
    const int df1 = static_cast<int>(r.df1), df2 = static_cast<int>(r.df2);
    lower.Check(FDistriIntegral(r.x, df1, df2), r.lower, Args({r.df1, r.df2, r.x}));
    upper.Check(FDistriIntegralUpper(r.x, df1, df2), r.upper, Args({r.df1, r.df2, r.x}));
    density.Check(FDistriDensity(r.x, df1, df2), r.density, Args({r.df1, r.df2, r.x}));
  }
}

TEST(StatisF, QuantileMatchesReference) {
  TErrorTracker tracker("FDistriQuantile", kQuantileTolerance);
  for (const auto& r : kFQuantile)
    tracker.Check(FDistriQuantile(r.p, static_cast<int>(r.df1), static_cast<int>(r.df2)), r.x,
                  Args({r.df1, r.df2, r.p}));
}

TEST(StatisF, EdgesAndInvalidArguments) {
  // x at or below 0 gives the lower end and an infinite x the upper end.
  EXPECT_EQ(FDistriIntegral(0, 3, 4), 0);
  EXPECT_EQ(FDistriIntegralUpper(-1, 3, 4), 1);
  EXPECT_EQ(FDistriIntegral(kInf, 3, 4), 1);
  // As for chi-squared, the density at 0 depends on df1: 1 for df1 = 2 and infinite for df1 = 1.
  EXPECT_EQ(FDistriDensity(0, 2, 7), 1);
  EXPECT_EQ(FDistriDensity(0, 1, 7), kInf);
  EXPECT_EQ(FDistriQuantile(0, 3, 4), 0);
  EXPECT_THROW(FDistriIntegral(1, 3, 0), EZEBStatisError);
  EXPECT_THROW(FDistriQuantile(2, 3, 4), EZEBStatisError);
}

// ---------------------------------------------------------------------------------------------
// Discrete distributions

TEST(StatisBinomial, DensityAndBothTailsMatchReference) {
  TErrorTracker density("BinomDistriDensity", kCdfTolerance),
      lower("BinomDistriIntegral", kCdfTolerance), upper("BinomDistriIntegralUpper", kCdfTolerance);
  for (const auto& r : kBinom) {
    const int n = static_cast<int>(r.n), k = static_cast<int>(r.k);
    density.Check(BinomDistriDensity(n, r.p, k), r.density, Args({r.n, r.p, r.k}));
    lower.Check(BinomDistriIntegral(n, r.p, k), r.lower, Args({r.n, r.p, r.k}));
    upper.Check(BinomDistriIntegralUpper(n, r.p, k), r.upper, Args({r.n, r.p, r.k}));
  }
}

TEST(StatisBinomial, QuantileIsTheSmallestCountReachingTheProbability) {
  // The pairs include a tiny p with large n and the degenerate p = 1, where all mass sits at n.
  for (const auto& [n, p] : {std::pair{10, 0.3}, {1000, 0.001}, {200, 0.5}, {5, 1.0}}) {
    for (const double prob : {0.0, 1e-6, 0.05, 0.5, 0.95, 1.0}) {
      double integral = -1;
      // Returns the smallest k whose lower tail reaches prob and reports that tail through
      // integral. It must equal BinomDistriIntegral at k exactly.
      const int k = BinomDistriQuantile(n, p, prob, integral);
      EXPECT_EQ(integral, BinomDistriIntegral(n, p, k));
      EXPECT_GE(integral, prob);
      // Minimality: one count less must fall short of prob. For k = 0 there is nothing below to
      // check.
      if (k > 0) {
        EXPECT_LT(BinomDistriIntegral(n, p, k - 1), prob) << n << " " << p << " " << prob;
      }
    }
  }
}

TEST(StatisBinomial, EdgesAndInvalidArguments) {
  // Counts outside [0, n] have density 0, and p = 0 or 1 puts all mass on 0 or n.
  EXPECT_EQ(BinomDistriDensity(5, 0.3, -1), 0);
  EXPECT_EQ(BinomDistriDensity(5, 0.3, 6), 0);
  EXPECT_EQ(BinomDistriDensity(5, 0, 0), 1);
  EXPECT_EQ(BinomDistriDensity(5, 1, 5), 1);
  EXPECT_EQ(BinomDistriDensity(5, 1, 4), 0);
  EXPECT_EQ(BinomDistriIntegral(5, 0.3, 5), 1);
  EXPECT_EQ(BinomDistriIntegral(5, 0.3, -1), 0);
  EXPECT_EQ(BinomDistriIntegralUpper(5, 0.3, 5), 0);
  EXPECT_NEAR(BinomDistriDensity(0, 0.4, 0), 1, 1e-15);
  double integral;
  EXPECT_THROW(BinomDistriDensity(-1, 0.5, 0), EZEBStatisError);
  EXPECT_THROW(BinomDistriIntegral(4, 1.5, 0), EZEBStatisError);
  // A probability above 1 raises for the quantile.
  EXPECT_THROW(BinomDistriQuantile(4, 0.5, 2, integral), EZEBStatisError);
}

TEST(StatisDiscrete, HypergeometricAndWeibull) {
  // Arguments are p, population, sample and count. With 5 successes among 10 (p = 0.5) and a
  // sample of 4, P(2) = C(5,2)·C(5,2)/C(10,4) = 100/210. A count above the sample size gives 0.
  EXPECT_NEAR(HyperGeoDistriDensity(0.5, 10, 4, 2), 100.0 / 210, 1e-15);
  EXPECT_EQ(HyperGeoDistriDensity(0.5, 10, 4, 5), 0);
  // Each row breaks one argument rule and expects that rule's exact message.
  const struct {
    double p;
    int N, n;
    const char* message;
  } errors[] = {
      {1.5, 10, 4, "HyperGeoDistriDensity: probability p must be between 0.0 and 1.0"},
      {0.5, 0, 0, "HyperGeoDistriDensity: npop must be greater than 0"},
      {0.5, 10, 11, "HyperGeoDistriDensity: nsample must not be greater than npop"},
      {0.5, 10, 0, "HyperGeoDistriDensity: nsample must not be less than 1"},
  };
  for (const auto& e : errors) {
    try {
      HyperGeoDistriDensity(e.p, e.N, e.n, 1);
      // Reached only if no exception was thrown.
      ADD_FAILURE() << e.message;
    } catch (const EZEBStatisError& error) {
      EXPECT_STREQ(error.what(), e.message);
    }
  }
  // With shape 1 the density reduces to the exponential exp(-x/λ)/λ with scale λ = 2.5.
  for (const double x : {0.1, 1.0, 7.5})
    EXPECT_NEAR(WeibullDensity(x, 1, 2.5), std::exp(-x / 2.5) / 2.5, 1e-16);
  // x = 0 with shape 2, or a zero scale, gives 0, while a zero shape raises.
  EXPECT_EQ(WeibullDensity(0, 2, 1), 0);
  EXPECT_EQ(WeibullDensity(1, 2, 0), 0);
  EXPECT_THROW(WeibullDensity(1, 0, 1), EZEBStatisError);
}

// ---------------------------------------------------------------------------------------------
// Mann-Whitney U and Shapiro-Wilk W

TEST(StatisMannWhitney, ExactDistributionMatchesCounts) {
  TErrorTracker density("UDistriDensity", kCdfTolerance), lower("UDistriIntegral", kCdfTolerance),
      upper("UDistriIntegralUpper", kCdfTolerance);
  for (const auto& r : kU) {
    const int n1 = static_cast<int>(r.n1), n2 = static_cast<int>(r.n2), u = static_cast<int>(r.u);
    // The distribution is symmetric in the two sizes, so each row is also checked with them
    // swapped against the same reference.
    for (const auto& [a, b] : {std::pair{n1, n2}, {n2, n1}}) {  // symmetric in the sizes
      density.Check(UDistriDensity(a, b, u), r.density, Args({r.n1, r.n2, r.u}));
      lower.Check(UDistriIntegral(a, b, u), r.lower, Args({r.n1, r.n2, r.u}));
      upper.Check(UDistriIntegralUpper(a, b, u), r.upper, Args({r.n1, r.n2, r.u}));
    }
  }
  // For sizes 3 and 4, U ranges over 0..12. Outside that range the tails are 0 or 1 and the
  // density is 0.
  EXPECT_EQ(UDistriIntegral(3, 4, -1), 0);
  EXPECT_EQ(UDistriIntegral(3, 4, 12), 1);
  EXPECT_EQ(UDistriDensity(3, 4, 13), 0);
  EXPECT_THROW(UDistriIntegral(0, 4, 1), EZEBStatisError);
}

TEST(StatisMannWhitney, QuantileIsTheSmallestUReachingTheProbability) {
  for (const auto& [n1, n2] : {std::pair{4, 6}, {20, 30}, {80, 90}}) {
    for (const double p : {0.0, 0.01, 0.05, 0.5, 0.975, 1.0}) {
      // Smallest u whose lower tail reaches p, checked for minimality as for BinomDistriQuantile.
      const int u = UDistriQuantile(n1, n2, p);
      EXPECT_GE(UDistriIntegral(n1, n2, u), p);
      if (u > 0 && p < 1) {
        EXPECT_LT(UDistriIntegral(n1, n2, u - 1), p) << n1 << " " << n2 << " " << p;
      }
    }
  }
  EXPECT_THROW(UDistriQuantile(4, 6, 1.2), EZEBStatisError);
}

TEST(StatisMannWhitney, NormalApproximationAboveTheExactLimit) {
  // Just above the limit the approximation must lie close to the exact distribution just below.
  const double exact = UDistriIntegral(50, 50, 1000);
  const double approximate = UDistriApproxIntegral(50, 50, 1000, 0);
  EXPECT_NEAR(approximate / exact, 1, 0.01);
  EXPECT_EQ(UDistriIntegral(51, 50, 1000), UDistriApproxIntegral(51, 50, 1000, 0));
  EXPECT_EQ(UDistriIntegralUpper(51, 50, 1000), UDistriApproxIntegralUpper(51, 50, 1000, 0));
  // Above the limit the density is the difference of approximate lower tails at u and u - 1.
  EXPECT_NEAR(UDistriDensity(60, 60, 1800),
              UDistriApproxIntegral(60, 60, 1800, 0) - UDistriApproxIntegral(60, 60, 1799, 0),
              1e-15);
}

TEST(StatisMannWhitney, TieCorrectedApproximationMatchesScipy) {
  TErrorTracker tracker("UDistriApproxIntegralUpper", 1e-12);
  for (const auto& r : kUTies) {
    const int n1 = static_cast<int>(r.n1), n2 = static_cast<int>(r.n2);
    // The last argument is the tie sum. Lower and upper tails at u - 1 must also add to 1 within
    // 1e-15.
    tracker.Check(UDistriApproxIntegralUpper(n1, n2, r.u - 1, r.tieSum), r.p,
                  Args({r.n1, r.n2, r.u}));
    EXPECT_NEAR(UDistriApproxIntegral(n1, n2, r.u - 1, r.tieSum), 1 - r.p, 1e-15);
  }
}

TEST(StatisShapiroWilk, MatchesScipyPValues) {
  // scipy evaluates the same approximation in single precision.
  TErrorTracker tracker("ShapiroWilkIntegral", 1e-4);
  for (const auto& r : kShapiro) {
    const int n = static_cast<int>(r.n);
    const double p = ShapiroWilkIntegral(r.w, n, n);
    // A zero reference marks a p below single precision; the computed p then only has to be tiny.
    if (r.p == 0) {
      EXPECT_LT(p, 1e-37);  // below the single-precision range of the reference
    } else {
      tracker.Check(p, r.p, Args({r.n, r.w}));
    }
    EXPECT_NEAR(ShapiroWilkIntegralUpper(r.w, n, n), 1 - p, 1e-15);
  }
}

TEST(StatisShapiroWilk, RangeAndArguments) {
  // For n = 3 the p-value is 6/π·(asin√W − π/3), which is 0 at W = 0.75 and 1 at W = 1.
  EXPECT_EQ(ShapiroWilkIntegral(0.75, 3, 3), 0);
  EXPECT_EQ(ShapiroWilkIntegral(1, 3, 3), 1);
  EXPECT_NEAR(ShapiroWilkIntegral(27.0 / 28, 3, 3),
              6 / std::numbers::pi * (std::asin(std::sqrt(27.0 / 28)) - std::numbers::pi / 3),
              1e-15);
  // A zero W gives 0, and p rises with W.
  EXPECT_EQ(ShapiroWilkIntegral(0, 30, 30), 0);
  EXPECT_LT(ShapiroWilkIntegral(0.9, 30, 30), ShapiroWilkIntegral(0.95, 30, 30));
  // n = 2 and n = 5001 raise, as does a second size that differs from the first.
  EXPECT_THROW(ShapiroWilkIntegral(0.9, 2, 2), EZEBStatisError);
  EXPECT_THROW(ShapiroWilkIntegral(0.9, 5001, 5001), EZEBStatisError);
  EXPECT_THROW(ShapiroWilkIntegral(0.9, 30, 25), EZEBStatisError);
}

}  // namespace
}  // namespace zeb
