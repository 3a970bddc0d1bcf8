// Densities, both tails and quantiles of the normal, Student t, chi-squared, F, Weibull,
// hypergeometric and binomial distributions. The cumulative functions reduce to the incomplete
// gamma and beta functions with arguments formed without cancellation; the quantiles refine a
// classical starting value by Newton (Halley for the normal) steps on the smaller tail.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/univconst.h"
#include "numerics/statis.h"
#include "numerics/statis_detail.h"

namespace zeb {

using namespace statis_detail;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

void RequireDegrees(const char* routine, int df) {
  if (df < 1) Fail(routine, "degrees of freedom must be positive");
}

void RequireProbability(const char* routine, double p) {
  if (!(p >= 0 && p <= 1)) Fail(routine, "probability must be between 0.0 and 1.0");
}

// ---------------------------------------------------------------------------------------------
// Normal

// Phi^-1 of q <= 0.5 (a value <= 0) by Halley steps from the rational start value of
// Abramowitz and Stegun 26.2.23 (absolute error below 4.5e-4). Two steps reach full precision;
// the loop allows a few more as a safeguard.
double NormalLowerQuantile(double q) {
  const double w = std::sqrt(-2 * std::log(q));
  double x = -(w - (2.515517 + w * (0.802853 + w * 0.010328)) /
                       (1 + w * (1.432788 + w * (0.189269 + w * 0.001308))));
  for (int step = 0; step < 6; ++step) {
    const double residual = NormalTails(x).Lower - q;
    const double ratio = residual / nDistriDensity(x);
    const double delta = ratio / (1 + 0.5 * x * ratio);
    x -= delta;
    if (std::fabs(delta) <= 1e-8 * std::fabs(x)) break;
  }
  return x;
}

// Phi^-1(0.5 + y) for small |y|, solving erf(x / sqrt 2) / 2 = y so that x keeps its relative
// precision near 0.
double NormalCentralQuantile(double y) {
  double x = y * std::sqrt(2 * std::numbers::pi);
  for (int step = 0; step < 8; ++step) {
    const double residual = 0.5 * std::erf(x * std::numbers::sqrt2 / 2) - y;
    const double ratio = residual / nDistriDensity(x);
    const double delta = ratio / (1 + 0.5 * x * ratio);
    x -= delta;
    if (std::fabs(delta) <= 1e-8 * std::fabs(x)) break;
  }
  return x;
}

// ---------------------------------------------------------------------------------------------
// Student t: with x = df / (df + t^2) and y = t^2 / (df + t^2), P(|T| > |t|) = I_x(df/2, 1/2)
// and P(|T| <= |t|) = I_y(1/2, df/2).

TTails TwoSidedT(double t, double df) {
  if (t == 0) return {1, 0};
  const double t2 = t * t;
  if (t2 > 1e300) {
    // x = df / t^2 may underflow: I_x(a, 1/2) = x^a / (a B(a, 1/2)) (1 + O(x)) in logarithms.
    const double a = 0.5 * df;
    return {
        std::exp(a * (std::log(df) - 2 * std::log(std::fabs(t))) - std::log(a) - LnBeta(a, 0.5)),
        1};
  }
  return IncompleteBetaTails(0.5 * df, 0.5, df / (df + t2), t2 / (df + t2));
}

TTails TTailsAt(double t, double df) {
  if (std::isnan(t)) return {t, t};
  const TTails twoSided = TwoSidedT(t, df);
  const double outer = 0.5 * twoSided.Lower;
  const double inner = 0.5 + 0.5 * twoSided.Upper;
  return t < 0 ? TTails{outer, inner} : TTails{inner, outer};
}

// ln of the normalising constant 1 / (sqrt(df) B(df/2, 1/2)) of the t density.
double TLogNormaliser(double df) {
  return LogGammaIncrement(0.5 * df, 0.5) - 0.5 * std::log(df) - 0.5 * std::log(std::numbers::pi);
}

// ln of the t density without its normalising constant.
double TLogKernel(double t, double df) {
  const double r = t * t / df;
  // -(df + 1)/2 ln(1 + t^2/df), also where t^2 overflows
  const double logBase = std::isinf(r) ? 2 * std::log(std::fabs(t)) - std::log(df) : std::log1p(r);
  return -0.5 * (df + 1) * logBase;
}

double TDensity(double t, double df, double logNormaliser) {
  return std::exp(logNormaliser + TLogKernel(t, df));
}

// Cornish-Fisher expansion of the upper quantile from the normal one, or the power-law tail
// P(T > t) ~ K t^-df / df where the expansion does not hold.
double TQuantileStart(double q, double df, double logNormaliser) {
  const double z = -NormalLowerQuantile(q);
  if (z * z < df) {
    const double z2 = z * z;
    return z + z * (z2 + 1) / (4 * df) + z * ((5 * z2 + 16) * z2 + 3) / (96 * df * df) +
           z * (((3 * z2 + 19) * z2 + 17) * z2 - 15) / (384 * df * df * df);
  }
  const double logK = logNormaliser + 0.5 * (df + 1) * std::log(df);
  return std::exp((logK - std::log(df * q)) / df);
}

// ---------------------------------------------------------------------------------------------
// chi-squared and F

TTails Chi2Tails(double x, int df) {
  if (std::isnan(x)) return {x, x};
  if (x <= 0) return {0, 1};
  return IncompleteGammaTails(0.5 * df, 0.5 * x);
}

// Density at the left end of the support, where the general formulas divide 0 by 0: infinite for
// one (chi-squared) or numerator (F) degree of freedom, 1/2 respectively 1 for two, else 0.
double DensityAtZero(int df, double valueForTwo) {
  return df == 1 ? kInfinity : (df == 2 ? valueForTwo : 0);
}

// Start of the chi-squared quantile: Wilson-Hilferty, or the small-x form
// P ~ (x/2)^a / Gamma(a + 1) where Wilson-Hilferty fails.
double Chi2QuantileStart(double p, double df) {
  const double v = 2 / (9 * df);
  const double cube =
      1 - v + (p < 0.5 ? NormalLowerQuantile(p) : -NormalLowerQuantile(1 - p)) * std::sqrt(v);
  if (cube > 0.2) return df * cube * cube * cube;
  const double a = 0.5 * df;
  return 2 * std::exp((std::log(p) + LogGamma(a + 1)) / a);
}

// x = d1 F / (d1 F + d2) and y = d2 / (d1 F + d2) of the beta representation.
TTails FTails(double f, int df1, int df2) {
  if (std::isnan(f)) return {f, f};
  if (f <= 0) return {0, 1};
  const double u = df1 * f;
  if (std::isinf(u)) return {1, 0};
  return IncompleteBetaTails(0.5 * df1, 0.5 * df2, u / (u + df2), df2 / (u + df2));
}

// x times the F density: x^a y^b / B(a, b) in the beta representation.
double FScaledDensity(double f, int df1, int df2) {
  const double u = df1 * f;
  if (std::isinf(u)) return 0;
  return BetaPrefactor(0.5 * df1, 0.5 * df2, u / (u + df2), df2 / (u + df2));
}

// Quantile of a distribution on (0, inf) from its two tails and Density(x), which returns x
// times the density and the density's elasticity: Halley steps on the smaller tail in
// logarithmic scale.
template <class Tails, class Density>
double PositiveQuantile(const char* routine, double p, double start, Tails tails, Density density) {
  if (p == 0) return 0;
  if (p == 1) return kInfinity;
  const bool lower = p <= 0.5;
  const auto point = [&](double x) {
    const TTails both = tails(x);
    const auto [scaledDensity, elasticity] = density(x);
    return TTailPoint{lower ? both.Lower : both.Upper, scaledDensity, elasticity};
  };
  return SolveTailInLogScale(point, lower ? p : 1 - p, start, lower, routine);
}

// ---------------------------------------------------------------------------------------------
// Binomial: P(X <= k) = I_(1-p)(n - k, k + 1).

void RequireBinomial(const char* routine, int n, double p) {
  if (n < 0) Fail(routine, "number of trials must not be negative");
  RequireProbability(routine, p);
}

TTails BinomTails(int n, double p, int k) {
  if (k < 0) return {0, 1};
  if (k >= n) return {1, 0};
  return IncompleteBetaTails(n - k, k + 1.0, 1 - p, p);
}

}  // namespace

namespace statis_detail {

TTails NormalTails(double x) {
  const double z = x * (std::numbers::sqrt2 / 2);
  return {0.5 * std::erfc(-z), 0.5 * std::erfc(z)};
}

}  // namespace statis_detail

// ---------------------------------------------------------------------------------------------

double nDistriDensity(double x) {
  return uc_sqrt2pitom1 * std::exp(-0.5 * x * x);
}

double nDistriIntegral(double x) {
  return NormalTails(x).Lower;
}

double nDistriIntegralUpper(double x) {
  return NormalTails(x).Upper;
}

double nDistriQuantile(double p) {
  if (!(p > 0 && p < 1)) return 0;
  if (std::fabs(p - 0.5) < 0.2) return NormalCentralQuantile(p - 0.5);
  return p < 0.5 ? NormalLowerQuantile(p) : -NormalLowerQuantile(1 - p);
}

double WeibullDensity(double x, double k, double lambda) {
  if (!(k > 0)) Fail("WeibullDensity", "shape k must be positive");
  if (x <= 0 || lambda <= 0) return 0;
  const double z = x / lambda;
  return k / lambda * std::pow(z, k - 1) * std::exp(-std::pow(z, k));
}

double tDistriDensity(double t, int df) {
  RequireDegrees("tDistriDensity", df);
  return TDensity(t, df, TLogNormaliser(df));
}

double tDistriIntegral(double t, int df) {
  RequireDegrees("tDistriIntegral", df);
  return TTailsAt(t, df).Lower;
}

double tDistriIntegralUpper(double t, int df) {
  RequireDegrees("tDistriIntegralUpper", df);
  return TTailsAt(t, df).Upper;
}

double tDistriQuantile(double p, int df) {
  const char* routine = "tDistriQuantile";
  RequireDegrees(routine, df);
  RequireProbability(routine, p);
  if (p == 0) return -kInfinity;
  if (p == 1) return kInfinity;
  if (p == 0.5) return 0;
  const double q = std::min(p, 1 - p);
  const double sign = p < 0.5 ? -1 : 1;
  // Closed forms for one degree of freedom (Cauchy: t = cot(pi q)) and for two.
  if (df == 1)
    return sign *
           (q > 0.25 ? std::tan(std::numbers::pi * (0.5 - q)) : 1 / std::tan(std::numbers::pi * q));
  if (df == 2) return sign * (1 - 2 * q) / std::sqrt(2 * q * (1 - q));
  const double logNormaliser = TLogNormaliser(df);
  const double start = TQuantileStart(q, df, logNormaliser);
  // t times the density (which does not underflow before the tail does) and its elasticity
  const auto density = [&](double t) {
    return std::pair{std::exp(std::log(t) + logNormaliser + TLogKernel(t, df)),
                     -(df + 1) * t * t / (df + t * t)};
  };
  // Near the centre solve P(|T| <= t) = 1 - 2q (exact in floating point there), else P(T > t) = q.
  const auto central = [&](double t) {
    const auto [scaledDensity, elasticity] = density(t);
    return TTailPoint{TwoSidedT(t, df).Upper, 2 * scaledDensity, elasticity};
  };
  const auto upper = [&](double t) {
    const auto [scaledDensity, elasticity] = density(t);
    return TTailPoint{0.5 * TwoSidedT(t, df).Lower, scaledDensity, elasticity};
  };
  const double t = q > 0.25 ? SolveTailInLogScale(central, 1 - 2 * q, start, true, routine)
                            : SolveTailInLogScale(upper, q, start, false, routine);
  return sign * t;
}

double Chi2DistriDensity(double x, int df) {
  RequireDegrees("Chi2DistriDensity", df);
  if (std::isnan(x)) return x;
  if (x < 0) return 0;
  if (x == 0) return DensityAtZero(df, 0.5);
  return GammaPrefactor(0.5 * df, 0.5 * x) / x;
}

double chi2DistriIntegral(double x, int df) {
  RequireDegrees("chi2DistriIntegral", df);
  return Chi2Tails(x, df).Lower;
}

double chi2DistriIntegralUpper(double x, int df) {
  RequireDegrees("chi2DistriIntegralUpper", df);
  return Chi2Tails(x, df).Upper;
}

double chi2DistriQuantile(double p, int df) {
  const char* routine = "chi2DistriQuantile";
  RequireDegrees(routine, df);
  RequireProbability(routine, p);
  if (p == 0 || p == 1) return p == 0 ? 0 : kInfinity;
  return PositiveQuantile(
      routine, p, Chi2QuantileStart(p, df), [&](double x) { return Chi2Tails(x, df); },
      [&](double x) {
        return std::pair{GammaPrefactor(0.5 * df, 0.5 * x), 0.5 * (df - x) - 1};
      });
}

double FDistriDensity(double x, int df1, int df2) {
  RequireDegrees("FDistriDensity", df1);
  RequireDegrees("FDistriDensity", df2);
  if (std::isnan(x)) return x;
  if (x < 0) return 0;
  if (x == 0) return DensityAtZero(df1, 1);
  return FScaledDensity(x, df1, df2) / x;
}

double FDistriIntegral(double x, int df1, int df2) {
  RequireDegrees("FDistriIntegral", df1);
  RequireDegrees("FDistriIntegral", df2);
  return FTails(x, df1, df2).Lower;
}

double FDistriIntegralUpper(double x, int df1, int df2) {
  RequireDegrees("FDistriIntegralUpper", df1);
  RequireDegrees("FDistriIntegralUpper", df2);
  return FTails(x, df1, df2).Upper;
}

double FDistriQuantile(double p, int df1, int df2) {
  const char* routine = "FDistriQuantile";
  RequireDegrees(routine, df1);
  RequireDegrees(routine, df2);
  RequireProbability(routine, p);
  if (p == 0 || p == 1) return p == 0 ? 0 : kInfinity;
  // The median of F lies near 1; the steps in logarithmic scale reach either tail from there.
  return PositiveQuantile(
      routine, p, 1, [&](double x) { return FTails(x, df1, df2); },
      [&](double x) {
        const double u = df1 * x;
        return std::pair{FScaledDensity(x, df1, df2),
                         0.5 * df1 - 1 - 0.5 * (df1 + df2) * u / (u + df2)};
      });
}

double HyperGeoDistriDensity(double p, int N, int n, int k) {
  const char* routine = "HyperGeoDistriDensity";
  if (!(p >= 0 && p <= 1)) Fail(routine, "probability p must be between 0.0 and 1.0");
  if (N <= 0) Fail(routine, "npop must be greater than 0");
  if (n > N) Fail(routine, "nsample must not be greater than npop");
  if (n < 1) Fail(routine, "nsample must not be less than 1");
  const int K = static_cast<int>(std::nearbyint(p * N));
  if (k < 0 || k > K || k > n || k < n + K - N) return 0;
  return std::exp(LnBinomCoeff(K, k) + LnBinomCoeff(N - K, n - k) - LnBinomCoeff(N, n));
}

double BinomDistriDensity(int n, double p, int k) {
  RequireBinomial("BinomDistriDensity", n, p);
  if (k < 0 || k > n) return 0;
  if (p == 0 || p == 1) return k == (p == 0 ? 0 : n) ? 1 : 0;
  const double q = 1 - p;
  return BetaPrefactor(k + 1.0, n - k + 1.0, p, q) / ((n + 1.0) * p * q);
}

double BinomDistriIntegral(int n, double p, int k) {
  RequireBinomial("BinomDistriIntegral", n, p);
  return BinomTails(n, p, k).Lower;
}

double BinomDistriIntegralUpper(int n, double p, int k) {
  RequireBinomial("BinomDistriIntegralUpper", n, p);
  return BinomTails(n, p, k).Upper;
}

int BinomDistriQuantile(int n, double p, double Prob, double& Integral) {
  const char* routine = "BinomDistriQuantile";
  RequireBinomial(routine, n, p);
  RequireProbability(routine, Prob);
  int low = 0, high = n;  // P(X <= n) = 1 >= Prob, so the answer lies in [low, high]
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (BinomTails(n, p, middle).Lower >= Prob)
      high = middle;
    else
      low = middle + 1;
  }
  Integral = BinomTails(n, p, low).Lower;
  return low;
}

}  // namespace zeb
