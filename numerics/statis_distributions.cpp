// Densities, both tails and quantiles of the normal, Student t, chi-squared, F, Weibull,
// hypergeometric and binomial distributions. The cumulative functions reduce to the incomplete
// gamma and beta functions with arguments formed without cancellation; the quantiles refine a
// classical starting value by Newton (Halley for the normal) steps on the smaller tail.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "core/univconst.h"
#include "numerics/detail/statis.h"
#include "numerics/statis.h"

namespace zeb {

using namespace statis_detail;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The finite sums below give one tail directly and the other as its complement where that is at
// least this large (losing at most a digit and a half).
constexpr double kComplementFrom = 0.05;

void RequireDegrees(const char* routine, int df) {
  if (df < 1) Fail(routine, "degrees of freedom must be positive");
}

void RequireProbability(const char* routine, double p) {
  if (!(p >= 0 && p <= 1)) Fail(routine, "probability must be between 0.0 and 1.0");
}

// ---------------------------------------------------------------------------------------------
// Normal

// Phi^-1(p), 0 < p < 1, by the three rational minimax forms of Wichura's algorithm AS 241
// (Applied Statistics 37, 1988): one about the centre (|p - 0.5| <= 0.425) in (p - 0.5)^2, and
// two for the tails in r = sqrt(-ln min(p, 1 - p)), split at r = 5. Their relative error is
// about 1e-16, so no refinement follows, and a quantile costs one logarithm and one square root
// at most.
double NormalQuantile(double p) {
  static constexpr double kCentreNum[] = {3.3871328727963666080e0,  1.3314166789178437745e+2,
                                          1.9715909503065514427e+3, 1.3731693765509461125e+4,
                                          4.5921953931549871457e+4, 6.7265770927008700853e+4,
                                          3.3430575583588128105e+4, 2.5090809287301226727e+3};
  static constexpr double kCentreDen[] = {1.0,
                                          4.2313330701600911252e+1,
                                          6.8718700749205790830e+2,
                                          5.3941960214247511077e+3,
                                          2.1213794301586595867e+4,
                                          3.9307895800092710610e+4,
                                          2.8729085735721942674e+4,
                                          5.2264952788528545610e+3};
  static constexpr double kNearNum[] = {1.42343711074968357734e0,  4.63033784615654529590e0,
                                        5.76949722146069140550e0,  3.64784832476320460504e0,
                                        1.27045825245236838258e0,  2.41780725177450611770e-1,
                                        2.27238449892691845833e-2, 7.74545014278341407640e-4};
  static constexpr double kNearDen[] = {1.0,
                                        2.05319162663775882187e0,
                                        1.67638483018380384940e0,
                                        6.89767334985100004550e-1,
                                        1.48103976427480074590e-1,
                                        1.51986665636164571966e-2,
                                        5.47593808499534494600e-4,
                                        1.05075007164441684324e-9};
  static constexpr double kFarNum[] = {6.65790464350110377720e0,  5.46378491116411436990e0,
                                       1.78482653991729133580e0,  2.96560571828504891230e-1,
                                       2.65321895265761230930e-2, 1.24266094738807843860e-3,
                                       2.71155556874348757815e-5, 2.01033439929228813265e-7};
  static constexpr double kFarDen[] = {1.0,
                                       5.99832206555887937690e-1,
                                       1.36929880922735805310e-1,
                                       1.48753612908506148525e-2,
                                       7.86869131145613259100e-4,
                                       1.84631831751005468180e-5,
                                       1.42151175831644588870e-7,
                                       2.04426310338993978564e-15};
  const auto ratio = [](const double(&num)[8], const double(&den)[8], double t) {
    double n = num[7], d = den[7];
    for (int i = 6; i >= 0; --i) {
      n = n * t + num[i];
      d = d * t + den[i];
    }
    return n / d;
  };
  const double y = p - 0.5;
  if (std::fabs(y) <= 0.425) return y * ratio(kCentreNum, kCentreDen, 0.180625 - y * y);
  const double r = std::sqrt(-std::log(y < 0 ? p : 1 - p));
  const double x = r <= 5 ? ratio(kNearNum, kNearDen, r - 1.6) : ratio(kFarNum, kFarDen, r - 5);
  return y < 0 ? -x : x;
}

// ---------------------------------------------------------------------------------------------
// Student t: with x = df / (df + t^2) and y = t^2 / (df + t^2), P(|T| > |t|) = I_x(df/2, 1/2)
// and P(|T| <= |t|) = I_y(1/2, df/2).

// Up to this many degrees of freedom the t tails come from the finite trigonometric series.
constexpr int kFiniteSeriesMaxDegrees = 40;

// u_k / (u_(k-1) x) in the finite series below: (2k - 1 + r) / (2k + r), r = df mod 2, from a
// table as far as the series go (k < kFiniteSeriesMaxDegrees / 2 + 100), so that the terms cost
// multiplications only.
constexpr int kSeriesRatioCount = kFiniteSeriesMaxDegrees / 2 + 100;
constexpr auto kSeriesRatios = [] {
  std::array<std::array<double, kSeriesRatioCount>, 2> table{};
  for (int odd = 0; odd < 2; ++odd)
    for (int k = 1; k < kSeriesRatioCount; ++k) table[odd][k] = (2 * k - 1.0 + odd) / (2 * k + odd);
  return table;
}();
double TSeriesRatio(int k, int odd) {
  return kSeriesRatios[odd][k];
}

// ln of the normalising constant 1 / (sqrt(df) B(df/2, 1/2)) = Gamma(a + 1/2) / (Gamma(a)
// sqrt(2 pi a)), a = df/2, of the t density; for few degrees of freedom from the product
// 1 / B = (df/2) (2/pi if df is odd) u_m / x^m of the finite series.
double TLogNormaliser(int df) {
  if (df > kFiniteSeriesMaxDegrees)
    return LogHalfGammaRatio(0.5 * df) - 0.5 * std::log(2 * std::numbers::pi);
  const int odd = df % 2;
  double inverseBeta = odd ? df / std::numbers::pi : 0.5 * df;
  for (int k = 1; k <= df / 2; ++k) inverseBeta *= TSeriesRatio(k, odd);
  return std::log(inverseBeta / std::sqrt(df));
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

// P(|T| > |t|), P(|T| <= |t|) and |t| times the density for df <= kFiniteSeriesMaxDegrees and
// 0 < t^2 <= 1e300, from the finite series in x = cos^2 theta, theta = atan(|t| / sqrt df):
// with u_0 = 1, u_k = u_(k-1) x (2k - 1 + r) / (2k + r), r = df mod 2 and m = floor(df / 2),
//   P(|T| <= |t|) = sin theta sum_{k<m} u_k                                   (df even),
//                 = (2/pi) (theta + sin theta cos theta sum_{k<m} u_k)         (df odd),
// and P(|T| > |t|) is the same factor times the rest of the series, sum_{k>=m} u_k. All terms are
// positive; the outer tail is the complement unless it is small, then its series is summed where
// it converges fast (x <= 1/2). Returns nothing where it does not.
std::optional<TTailsAndPrefactor> TwoSidedTBySeries(double t, int df) {
  const int odd = df % 2;
  const double t2 = t * t;
  const double root = std::sqrt(df + t2);
  const double x = df / (df + t2);
  const double sine = std::fabs(t) / root;
  const double factor = odd ? 2 / std::numbers::pi * sine * std::sqrt(double(df)) / root : sine;
  double term = 1, head = 0;
  for (int k = 1; k <= df / 2; ++k) {
    head += term;
    term *= x * TSeriesRatio(k, odd);
  }
  // 1 / B(df/2, 1/2) = (df/2) (2/pi if df is odd) u_m / x^m, so that |t| f(t) = x^(df/2)
  // sin theta / B = (df/2) u_m factor.
  const double prefactor = 0.5 * df * term * factor;
  const double theta =
      odd ? 2 / std::numbers::pi * std::atan(std::fabs(t) / std::sqrt(double(df))) : 0;
  const double inner = theta + factor * head;
  if (1 - inner >= kComplementFrom) return TTailsAndPrefactor{{1 - inner, inner}, prefactor};
  if (x > 0.5) return std::nullopt;
  double rest = 0;
  for (int k = df / 2 + 1; k < df / 2 + 100; ++k) {
    rest += term;
    if (term <= 0.5 * std::numeric_limits<double>::epsilon() * rest) break;
    term *= x * TSeriesRatio(k, odd);
  }
  return TTailsAndPrefactor{{factor * rest, inner}, prefactor};
}

// Beyond kFiniteSeriesMaxDegrees this far from the centre, (a + 1/2) y <= kNearCentreReach with
// a = df/2, P(|T| <= |t|) is at most 0.92 and the outer tail its complement.
constexpr double kNearCentreReach = 1.5;

// P(|T| > |t|), P(|T| <= |t|) and |t| times the density near the centre for df beyond
// kFiniteSeriesMaxDegrees, from the series of positive terms of P(|T| <= |t|) = I_y(1/2, a),
//   I_y(1/2, a) = 2 |t| f(t) sum_n c_n y^n,  c_0 = 1,  c_n = c_(n-1) (a + n - 1/2) / (n + 1/2),
// in which |t| f(t) = y^(1/2) x^a / B(a, 1/2) is the prefactor itself: a logarithm and an
// exponential in all. The terms fall at least like (3/2)^n / (n + 1/2)! within the reach.
// Returns nothing beyond it.
std::optional<TTailsAndPrefactor> TwoSidedTNearCentre(double t, int df) {
  const double t2 = t * t, a = 0.5 * df;
  const double y = t2 / (df + t2);
  if ((a + 0.5) * y > kNearCentreReach) return std::nullopt;
  const double prefactor = std::fabs(t) * TDensity(t, df, TLogNormaliser(df));
  double term = 1, sum = 1;
  for (size_t n = 1; n < kHalfIntegerReciprocals.size(); ++n) {
    term *= (a + (n - 0.5)) * y * kHalfIntegerReciprocals[n];
    sum += term;
    if (term <= 0.5 * std::numeric_limits<double>::epsilon() * sum) break;
  }
  const double inner = 2 * prefactor * sum;
  return TTailsAndPrefactor{{1 - inner, inner}, prefactor};
}

// P(|T| > |t|) and P(|T| <= |t|) for 0 < t^2 <= 1e300 with |t| times the density (NaN unless
// WithPrefactor or the series gives it anyway), which is the prefactor of the beta
// representation.
TTailsAndPrefactor TwoSidedTModerate(double t, int df, bool withPrefactor) {
  if (df <= kFiniteSeriesMaxDegrees) {
    if (const auto bySeries = TwoSidedTBySeries(t, df)) return *bySeries;
  } else if (const auto nearCentre = TwoSidedTNearCentre(t, df)) {
    return *nearCentre;
  }
  const double t2 = t * t;
  const double a = 0.5 * df, x = df / (df + t2), y = t2 / (df + t2);
  if (withPrefactor) return IncompleteBetaWithPrefactor(a, 0.5, x, y);
  return {IncompleteBetaTails(a, 0.5, x, y), std::numeric_limits<double>::quiet_NaN()};
}

TTails TwoSidedT(double t, int df) {
  if (t == 0) return {1, 0};
  const double t2 = t * t;
  if (t2 > 1e300) {
    // x = df / t^2 may underflow: I_x(a, 1/2) = x^a / (a B(a, 1/2)) (1 + O(x)) in logarithms.
    const double a = 0.5 * df;
    return {
        std::exp(a * (std::log(df) - 2 * std::log(std::fabs(t))) - std::log(a) - LnBeta(a, 0.5)),
        1};
  }
  return TwoSidedTModerate(t, df, false).Tails;
}

TTails TTailsAt(double t, int df) {
  if (std::isnan(t)) return {t, t};
  const TTails twoSided = TwoSidedT(t, df);
  const double outer = 0.5 * twoSided.Lower;
  const double inner = 0.5 + 0.5 * twoSided.Upper;
  return t < 0 ? TTails{outer, inner} : TTails{inner, outer};
}

// P(|T| > |t|), P(|T| <= |t|) and |t| times the density, which is the prefactor of the beta
// representation.
TTailsAndPrefactor TwoSidedTPoint(double t, int df) {
  if (t * t > 1e300) return {TwoSidedT(t, df), TDensity(t, df, TLogNormaliser(df)) * std::fabs(t)};
  return TwoSidedTModerate(t, df, true);
}

// The Cornish-Fisher expansion of the t quantile from the normal one, z, to fourth order in
// 1/df (Abramowitz and Stegun 26.7.5).
double TCornishFisher(double z, double df) {
  // Multiplications by reciprocals: divisions would dominate the cost.
  const double z2 = z * z, w = 1 / df;
  const double g1 = (z2 + 1) * (1.0 / 4);
  const double g2 = ((5 * z2 + 16) * z2 + 3) * (1.0 / 96);
  const double g3 = (((3 * z2 + 19) * z2 + 17) * z2 - 15) * (1.0 / 384);
  const double g4 = ((((79 * z2 + 776) * z2 + 1482) * z2 - 1920) * z2 - 945) * (1.0 / 92160);
  return z * (1 + w * (g1 + w * (g2 + w * (g3 + w * g4))));
}

// Hill's approximation of the upper quantile t of P(T > t) = q <= 1/2 for df >= 3 (Comm. ACM 13,
// 1970, Algorithm 396), given z = -Phi^-1(q): an expansion in a = 1 / (df - 1/2) of the normal
// deviate through t^2 = df (e^(a y^2) - 1), and a series in (d 2q)^(2/df) in the far tail.
// Checked against high-precision quantiles for df 3 to 1000 and tails down to 1e-60: where it
// gives a number, within 2e-5 for df <= 41, within about 1e-3 for more degrees of freedom (near
// tails of 1e-25), and far closer in the bulk; the Cornish-Fisher expansion is off by percents in
// the same tails. Where its far-tail series breaks down (some tails below 1e-20) it gives NaN or
// infinity.
double THill(double q, double z, int df) {
  const double n = df, p = 2 * q;  // Hill works with the two-sided tail
  const double a = 1 / (n - 0.5), b = 48 / (a * a);
  double c = ((20700 * a / b - 98) * a - 16) * a + 96.36;
  const double d = ((94.5 / (b + c) - 3) / b + 1) * std::sqrt(a * std::numbers::pi / 2) * n;
  double y = std::pow(d * p, 2 / n);
  if (y > 0.05 + a) {
    const double x = -z;
    if (df < 5) c += 0.3 * (n - 4.5) * (x + 0.6);
    c = (((0.05 * d * x - 5) * x - 7) * x - 2) * x + b + c;
    y = (((((0.4 * x * x + 6.3) * x * x + 36) * x * x + 94.5) / c - x * x - 3) / b + 1) * x;
    y = std::expm1(a * y * y);
  } else {
    y = ((1 / (((n + 6) / (n * y) - 0.089 * d - 0.822) * (n + 2) * 3) + 0.5 / (n + 4)) * y - 1) *
            (n + 1) / (n + 2) +
        1 / y;
  }
  return std::sqrt(n * y);
}

// Start of the upper quantile t of P(T > t) = q <= 1/2, close enough that one step of the solver
// is the last: Hill's approximation where z^2 > df / 2 (z the normal deviate of q), which would
// make the last Cornish-Fisher term large (about 5e-5 and beyond), and the Cornish-Fisher
// expansion in the bulk. Should Hill's form break down, the power-law tail
// P(T > t) ~ K t^-df (1 - c / t^2) / df with its first correction is tried where c / t^2 is
// small; the expansion overestimates in the tails, so where it lies below sqrt(10 c) the power
// law cannot apply and is not tried.
double TQuantileStart(double q, int df) {
  const double z = -NormalQuantile(q);
  if (z * z > 0.5 * df) {
    const double hill = THill(q, z, df);
    if (hill > 0 && hill < kInfinity) return hill;
  }
  const double cornishFisher = TCornishFisher(z, df);
  const double c = 0.5 * df * (df + 1.0) / (df + 2);
  if (cornishFisher * cornishFisher >= 10 * c) {
    const double logK = TLogNormaliser(df) + 0.5 * (df + 1) * std::log(df);
    const double power = std::exp((logK - std::log(df * q)) / df);
    const double tailCorrection = c / (power * power);
    if (tailCorrection < 0.05) return power * std::exp(std::log1p(-tailCorrection) / df);
  }
  return cornishFisher;
}

// ---------------------------------------------------------------------------------------------
// chi-squared and F

// Up to this many degrees of freedom the chi-squared tails come from the finite sums below.
constexpr int kChi2FiniteSumMaxDegrees = 120;

// Q(a, y) and P(a, y) for a = df/2 with integer df <= kChi2FiniteSumMaxDegrees, and the
// prefactor y^a e^-y / Gamma(a), from the finite sums of positive terms
//   Q(m, y) = sum_{k<m} e^-y y^k / k!                                        (df = 2m),
//   Q(m + 1/2, y) = erfc(sqrt y) + sum_{k<m} e^-y y^(k+1/2) / Gamma(k + 3/2)   (df = 2m + 1).
// The lower tail is their complement, which is accurate unless it is small: then, and where
// e^-y would leave the normal range, this returns nothing.
std::optional<TTailsAndPrefactor> Chi2TailsBySums(double y, int df) {
  if (y > 700) return std::nullopt;
  const bool odd = df % 2 == 1;
  const double shift = odd ? 0.5 : 0;
  double term = odd ? 2 * std::exp(-y) * std::sqrt(y / std::numbers::pi) : std::exp(-y);
  double upper = odd ? std::erfc(std::sqrt(y)) : 0;
  for (int k = 1; k <= df / 2; ++k) {
    upper += term;
    term *= y / (k + shift);
  }
  if (1 - upper < kComplementFrom) return std::nullopt;
  return TTailsAndPrefactor{{1 - upper, upper}, 0.5 * df * term};  // a y^a e^-y / Gamma(a + 1)
}

// Both tails of the chi-squared distribution at x > 0 and the prefactor (x/2)^a e^(-x/2) /
// Gamma(a), a = df/2, which is x times the density (NaN unless WithPrefactor or the sums give it
// anyway).
TTailsAndPrefactor Chi2TailsAndPrefactor(double x, int df, bool withPrefactor) {
  if (df <= kChi2FiniteSumMaxDegrees)
    if (const auto bySums = Chi2TailsBySums(0.5 * x, df)) return *bySums;
  if (withPrefactor) return IncompleteGammaWithPrefactor(0.5 * df, 0.5 * x);
  return {IncompleteGammaTails(0.5 * df, 0.5 * x), std::numeric_limits<double>::quiet_NaN()};
}

TTails Chi2Tails(double x, int df) {
  if (std::isnan(x)) return {x, x};
  if (x <= 0) return {0, 1};
  return Chi2TailsAndPrefactor(x, df, false).Tails;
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
  const double z = NormalQuantile(p);
  const double cube = 1 - v + z * std::sqrt(v);
  if (cube > 0.2) return df * cube * cube * cube;
  const double a = 0.5 * df;
  return 2 * std::exp((std::log(p) + LogGamma(a + 1)) / a);
}

// Up to this integer second parameter the incomplete beta function of the F distribution comes
// from the finite sum below.
constexpr int kBetaFiniteSumMaxTerms = 60;

// I_x(a, n) and I_y(n, a) for an integer n <= kBetaFiniteSumMaxTerms, and the prefactor
// x^a y^n / B(a, n), from the finite sum of positive terms
//   I_x(a, n) = sum_{k<n} T_k,  T_k = x^a (a)_k y^k / k!,
// whose complement is the rest of the series, sum_{k>=n} T_k: that is summed where the
// complement is small and the rest converges fast (y <= 1/2). Returns nothing where neither
// works or x^a nears the end of the normal range.
std::optional<TTailsAndPrefactor> BetaTailsBySums(double a, int n, double x, double y) {
  double term = std::pow(x, a);
  if (!(term > 1e-280)) return std::nullopt;
  double lower = 0;
  for (int k = 0; k < n; ++k) {
    lower += term;
    term *= y * (a + k) / (k + 1);
  }
  const double prefactor = n * term;  // 1 / B(a, n) = n (a)_n / n!
  if (1 - lower >= kComplementFrom) return TTailsAndPrefactor{{lower, 1 - lower}, prefactor};
  if (y > 0.5) return std::nullopt;
  double rest = 0;
  for (int k = n; k < n + 200; ++k) {
    rest += term;
    if (term <= 0.5 * std::numeric_limits<double>::epsilon() * rest)
      return TTailsAndPrefactor{{lower, rest}, prefactor};
    term *= y * (a + k) / (k + 1);
  }
  return std::nullopt;
}

// I_x(df1/2, df2/2), its complement and the prefactor x^a y^b / B(a, b) (NaN unless
// WithPrefactor or the sums give it anyway): by the finite sum in the even degree of freedom with
// the fewer terms, else by the general incomplete beta function.
TTailsAndPrefactor FBetaTails(double x, double y, int df1, int df2, bool withPrefactor) {
  const double a = 0.5 * df1, b = 0.5 * df2;
  const bool sumOverFirst = df1 % 2 == 0 && (df2 % 2 == 1 || df1 <= df2);
  if (sumOverFirst && df1 <= 2 * kBetaFiniteSumMaxTerms) {
    if (const auto bySums = BetaTailsBySums(b, df1 / 2, y, x))
      return {bySums->Tails.Swapped(), bySums->Prefactor};
  } else if (df2 % 2 == 0 && df2 <= 2 * kBetaFiniteSumMaxTerms) {
    if (const auto bySums = BetaTailsBySums(a, df2 / 2, x, y)) return *bySums;
  }
  if (withPrefactor) return IncompleteBetaWithPrefactor(a, b, x, y);
  return {IncompleteBetaTails(a, b, x, y), std::numeric_limits<double>::quiet_NaN()};
}

// x = d1 F / (d1 F + d2) and y = d2 / (d1 F + d2) of the beta representation.
TTails FTails(double f, int df1, int df2) {
  if (std::isnan(f)) return {f, f};
  if (f <= 0) return {0, 1};
  const double u = df1 * f;
  if (std::isinf(u)) return {1, 0};
  return FBetaTails(u / (u + df2), df2 / (u + df2), df1, df2, false).Tails;
}

// x times the F density: x^a y^b / B(a, b) in the beta representation.
double FScaledDensity(double f, int df1, int df2) {
  const double u = df1 * f;
  if (std::isinf(u)) return 0;
  return BetaPrefactor(0.5 * df1, 0.5 * df2, u / (u + df2), df2 / (u + df2));
}

// Start of the F quantile: Paulson's normal approximation of the cube root of F, inverted, or
// the power laws of the tails, P ~ (d1 F / d2)^a / (a B) and Q ~ (d1 F / d2)^-b / (b B) with
// a = d1/2, b = d2/2, where the inversion has no solution.
double FQuantileStart(double p, double df1, double df2) {
  const double v1 = 2 / (9 * df1), v2 = 2 / (9 * df2);
  const double a1 = 1 - v1, a2 = 1 - v2;
  const double z = NormalQuantile(p);
  const double radicand = v1 * a2 * a2 + v2 * a1 * a1 - z * z * v1 * v2;
  const double denominator = a2 * a2 - z * z * v2;
  if (radicand > 0 && denominator > 0) {
    const double root = (a1 * a2 + z * std::sqrt(radicand)) / denominator;
    if (root > 0) return root * root * root;
  }
  const double a = 0.5 * df1, b = 0.5 * df2, lnBeta = LnBeta(a, b);
  const double logRatio =
      p < 0.5 ? (std::log(a * p) + lnBeta) / a : -(std::log(b * (1 - p)) + lnBeta) / b;
  return df2 / df1 * std::exp(logRatio);
}

// Both tails of a distribution on (0, inf) at x, x times the density, its elasticity and the
// elasticity's slope (see TTailPoint).
struct TPositivePoint {
  TTails Tails;
  double ScaledDensity;
  double Elasticity;
  double ElasticitySlope;
};

// Quantile of a distribution on (0, inf) from Evaluate(x), a TPositivePoint: steps on the
// smaller tail in logarithmic scale.
template <class Evaluate>
double PositiveQuantile(const char* routine, double p, double start, Evaluate evaluate) {
  if (p == 0) return 0;
  if (p == 1) return kInfinity;
  const bool lower = p <= 0.5;
  const auto point = [&](double x) {
    const TPositivePoint at = evaluate(x);
    return TTailPoint{lower ? at.Tails.Lower : at.Tails.Upper, at.ScaledDensity, at.Elasticity,
                      at.ElasticitySlope};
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
  return NormalQuantile(p);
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
  // Near the centre solve P(|T| <= t) = 1 - 2q (exact in floating point there), else P(T > t) = q.
  const bool central = q > 0.25;
  const auto point = [&](double t) {
    const TTailsAndPrefactor twoSided = TwoSidedTPoint(t, df);
    // The elasticity of the density is -(df + 1) t^2 / (df + t^2), its slope 2 df / (df + t^2)
    // times that.
    const double t2 = t * t, inverse = 1 / (df + t2);
    const double elasticity = -(df + 1) * (std::isinf(t2) ? 1 : t2 * inverse);
    const double slope = 2 * elasticity * df * inverse;
    return central ? TTailPoint{twoSided.Tails.Upper, 2 * twoSided.Prefactor, elasticity, slope}
                   : TTailPoint{0.5 * twoSided.Tails.Lower, twoSided.Prefactor, elasticity, slope};
  };
  return sign * SolveTailInLogScale(point, central ? 1 - 2 * q : q, TQuantileStart(q, df), central,
                                    routine);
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
  const double a = 0.5 * df;
  return PositiveQuantile(routine, p, Chi2QuantileStart(p, df), [&](double x) {
    const TTailsAndPrefactor gamma = Chi2TailsAndPrefactor(x, df, true);
    return TPositivePoint{gamma.Tails, gamma.Prefactor, a - 1 - 0.5 * x, -0.5 * x};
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
  const double a = 0.5 * df1, b = 0.5 * df2;
  return PositiveQuantile(routine, p, FQuantileStart(p, df1, df2), [&](double f) {
    const double u = df1 * f;
    if (std::isinf(u)) return TPositivePoint{{1, 0}, 0, 0, 0};
    const double x = u / (u + df2), y = df2 / (u + df2);
    const TTailsAndPrefactor beta = FBetaTails(x, y, df1, df2, true);
    return TPositivePoint{beta.Tails, beta.Prefactor, a - 1 - (a + b) * x, -(a + b) * x * y};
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
