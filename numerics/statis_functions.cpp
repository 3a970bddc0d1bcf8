// Special functions beneath the distributions: ln Gamma and its increments, the regularised
// incomplete gamma and beta functions with both tails, erf/erfc, binomial coefficients and
// Fisher's z-transformation.
//
// Accuracy rests on four habits: prefactors such as x^a e^-x / Gamma(a) are formed from
// ln(1 + y) - y and Stirling's correction instead of differences of large logarithms; each tail
// is computed directly where it is the small one; small shape parameters get their own series,
// where 1 - x^a / Gamma(a + 1) is evaluated with expm1; and the incomplete beta function with a
// large first parameter near x = 1 is expanded in incomplete gamma functions of -a ln x, so that
// the digits of 1 - x are not lost.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

#include "numerics/detail/statis.h"
#include "numerics/statis.h"

namespace zeb {
namespace statis_detail {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTiny = 1e-300;     // keeps the modified Lentz recurrences away from division by 0
constexpr double kStirlingFrom = 8;  // Stirling's series is used from here on

// Iteration bound of the series and continued fractions: their length grows like the square
// root of the largest shape parameter (the width of the distribution's bulk).
long IterationLimit(double largestShape) {
  return 500 + static_cast<long>(std::fmin(30 * std::sqrt(largestShape), 2e7));
}

// a (ln r - (r - 1)) for r = 1 + delta / a, given both r and delta so that neither has to be
// formed from the other by cancellation.
double ScaledLog1pmx(double a, double ratio, double delta) {
  return std::fabs(delta) <= 0.5 * a ? a * Log1pmx(delta / a) : a * std::log(ratio) - delta;
}

// Coefficients of Stirling's series: ln Gamma(z) = (z - 1/2) ln z - z + ln sqrt(2 pi)
// + sum_k c_k z^-(2k-1).
constexpr double kStirlingCoefficients[] = {1.0 / 12,    -1.0 / 360,       1.0 / 1260,
                                            -1.0 / 1680, 1.0 / 1188,       -691.0 / 360360,
                                            1.0 / 156,   -3617.0 / 122400, 43867.0 / 244188};

// The correction sum_k c_k z^-(2k-1) for z >= 8.
double StirlingCorrection(double z) {
  const double w = 1 / (z * z);
  double sum = 0;
  for (int i = std::size(kStirlingCoefficients) - 1; i >= 0; --i)
    sum = sum * w + kStirlingCoefficients[i];
  return sum / z;
}

// StirlingCorrection(b + a) - StirlingCorrection(b) for b, b + a >= 8. For tiny a the
// difference is formed term by term, z^-m ((1 + a/b)^-m - 1) with expm1, instead of cancelling
// two nearly equal sums.
double StirlingCorrectionIncrement(double b, double a) {
  // The plain difference has an absolute error of about eps / (12 b), negligible against the
  // whole increment (about a ln b) unless |a| b is small.
  if (std::fabs(a) * b >= 1) return StirlingCorrection(b + a) - StirlingCorrection(b);
  const double logRatio = std::log1p(a / b);
  const double w = 1 / (b * b);
  double power = 1 / b, sum = 0;
  for (size_t k = 0; k < std::size(kStirlingCoefficients); ++k) {
    sum += kStirlingCoefficients[k] * power * std::expm1(-(2.0 * k + 1) * logRatio);
    power *= w;
  }
  return sum;
}

// sum_{k<n} ln(1 + a / (b + k)), the logarithm of Gamma(b + a + n) Gamma(b) / (Gamma(b + a)
// Gamma(b + n)), for n of at most a few dozen.
double LogRisingRatio(double b, double a, int n) {
  if (std::fabs(a) < 0.25) {
    // Each term is small: their logarithms keep the relative precision that a product would lose.
    double sum = 0;
    for (int k = 0; k < n; ++k) sum += std::log1p(a / (b + k));
    return sum;
  }
  // The sum is not small here, and one logarithm of the product of the n correctly rounded
  // ratios is as accurate as the sum of n logarithms, at a fraction of the cost.
  double product = 1;
  for (int k = 0; k < n; ++k) product *= (b + k + a) / (b + k);
  return std::log(product);
}

// 1 / n, from a table for the first terms of a series (a multiplication instead of a division).
double Reciprocal(long n) {
  static constexpr auto kTable = [] {
    std::array<double, 64> table{};
    for (size_t i = 1; i < table.size(); ++i) table[i] = 1.0 / static_cast<double>(i);
    return table;
  }();
  return n < static_cast<long>(kTable.size()) ? kTable[n] : 1.0 / n;
}

// I_x(a, b) and its complement for a < 1 (x not beyond the mean) from the power series
// I_x(a, b) = x^a / (a B(a, b)) (1 + a S), S = sum_{n>=1} (1-b)_n x^n / (n! (a + n)). The
// prefactor x^a y^b / B(a, b) costs a power more and is formed only when asked for (else NaN).
TTailsAndPrefactor IncompleteBetaSmallA(double a, double b, double x, double y,
                                        bool withPrefactor) {
  const double lnPrefactor = a * std::log(x) - LogGamma1p(a) + LogGammaIncrement(b, a);
  const double prefactor = std::exp(lnPrefactor);
  double term = 1, sum = 0;
  for (long n = 1;; ++n) {
    term *= (n - b) * x * Reciprocal(n);
    const double contribution = term / (a + n);
    sum += contribution;
    if (std::fabs(contribution) <= 0.5 * kEpsilon * std::fabs(sum)) break;
    if (n > 5000) Fail("IncompleteBeta", "no convergence");
  }
  return {{prefactor * (1 + a * sum), -std::expm1(lnPrefactor) - prefactor * a * sum},
          withPrefactor ? a * std::exp(lnPrefactor + b * std::log(y)) : kNaN};
}

// IncompleteBetaLargeA below: I_x(a, b) for large a and x near 1, where the continued fraction
// would lose the digits of 1 - x. With t = e^-s the integral becomes (1/B) int_u^inf e^(-a s)
// s^(b-1) (ratio(s))^(b-1) ds, u = -ln x, ratio(s) = (1 - e^-s) / s; expanding ratio^(b-1) = sum
// c_k s^k gives
//   I_x(a, b) = Gamma(a+b) / (Gamma(a) a^b) sum_k c_k Gamma(b+k) / (Gamma(b) a^k) Q(b+k, a u),
// an expansion whose terms fall like (u + (b + k) / a)^k / (2 pi)^k.
//
// With z = a u the prefactor x^a y^b / B(a, b) is Gamma(a+b) / (Gamma(a) a^b) times
// b z^b e^-z / Gamma(b + 1) (a y / z)^b; it costs a power more and is formed only when asked for
// (else NaN).

// ln ratio(s) = -s/2 + sum_j B_2j s^2j / (2j (2j)!), coefficients up to s^20.
constexpr double kLogRatio[] = {0,
                                -0.5,
                                1.0 / 24,
                                0,
                                -1.0 / 2880,
                                0,
                                1.0 / 181440,
                                0,
                                -1.0 / 9676800,
                                0,
                                1.0 / 479001600,
                                0,
                                -691.0 / 15692092416000,
                                0,
                                1.0 / 1046139494400,
                                0,
                                -3617.0 / 170729965486080000,
                                0,
                                43867.0 / 91963695909683200000.0,
                                0,
                                -174611.0 / 16057153253376000000000.0};
constexpr int kLargeAMaxTerms = 40;
static_assert(kLargeAMaxTerms < kHalfIntegerReciprocals.size());

// The coefficient c_k of exp((b - 1) ln ratio(s)) = sum c_k s^k from c_0 .. c_(k-1), by the
// recurrence of the exponential of a power series: c_0 = 1, c_k = (1/k) sum_j j g_j c_(k-j) with
// g_j = (b - 1) kLogRatio[j].
constexpr double NextLargeACoefficient(const double* c, int k, double b) {
  constexpr int lastLogTerm = std::size(kLogRatio) - 1;
  double convolution = 0;
  for (int j = 1; j <= std::min(k, lastLogTerm); ++j) convolution += j * kLogRatio[j] * c[k - j];
  return (b - 1) * convolution / k;
}

struct TLargeACoefficients {
  double C[kLargeAMaxTerms] = {1};
};
constexpr TLargeACoefficients LargeACoefficients(double b) {
  TLargeACoefficients coefficients;
  for (int k = 1; k < kLargeAMaxTerms; ++k)
    coefficients.C[k] = NextLargeACoefficient(coefficients.C, k, b);
  return coefficients;
}

// b = 1/2, the case of the t distribution, once for all calls.
constexpr TLargeACoefficients kHalfCoefficients = LargeACoefficients(0.5);

TTailsAndPrefactor IncompleteBetaLargeA(double a, double b, double y, bool withPrefactor) {
  const double z = -a * std::log1p(-y);  // a u
  // Q(b + k, z) by the upward recurrence Q(b + k + 1, z) = Q(b + k, z) + z^(b+k) e^-z /
  // Gamma(b+k+1); Q(1/2, z) = erfc(sqrt z) is the frequent case of the t distribution.
  const bool half = b == 0.5;
  double q = half ? std::erfc(std::sqrt(z)) : IncompleteGammaTails(b, z).Upper;
  const double firstIncrement =
      half ? 2 * std::sqrt(z / std::numbers::pi) * std::exp(-z) : GammaPrefactor(b, z) / b;
  double increment = firstIncrement;
  // The coefficients of b = 1/2 are fixed; others are built as far as the sum needs them.
  double general[kLargeAMaxTerms] = {1};
  const double* c = half ? kHalfCoefficients.C : general;
  const double inverseA = 1 / a;
  double weight = 1, sum = 0;
  for (int k = 0; k < kLargeAMaxTerms; ++k) {
    if (!half && k > 0) general[k] = NextLargeACoefficient(general, k, b);
    const double term = c[k] * weight * q;
    sum += term;
    if (k > 2 && std::fabs(term) <= 0.5 * kEpsilon * sum) {
      const double logScale =
          half && a >= 20 ? LogHalfGammaRatio(a) : LogGammaIncrement(a, b) - b * std::log(a);
      const double scale = std::exp(logScale);
      const double lower = scale * sum;
      if (!withPrefactor) return {{lower, 1 - lower}, kNaN};
      const double ratio = a * y / z;
      return {{lower, 1 - lower},
              scale * b * firstIncrement * (half ? std::sqrt(ratio) : std::pow(ratio, b))};
    }
    weight *= (b + k) * inverseA;
    q += increment;
    increment *= z * (half ? kHalfIntegerReciprocals[k + 1] : 1 / (b + k + 1));
  }
  Fail("IncompleteBeta", "no convergence");
}

// Whether IncompleteBetaLargeA converges fast: a large, b small against it and u = -ln x
// small enough that (b - 1) ln ratio(s) stays small over the weight of e^(-a s).
bool UseLargeAExpansion(double a, double b, double y) {
  if (!(a >= 15 && b <= 0.25 * a)) return false;  // before the logarithm, which is not free
  const double u = -std::log1p(-y);
  return u <= 0.7 && std::fabs(b - 1) * u <= 1;
}

// I_x(a, b) by its continued fraction (modified Lentz), for x not beyond the mean, and the
// prefactor x^a y^b / B(a, b).
TTailsAndPrefactor IncompleteBetaFraction(double a, double b, double x, double y) {
  const double sum = a + b;
  double c = 1;
  double d = (a * y + 1 - b * x) / (a + 1);  // 1 - (a + b) x / (a + 1), without cancellation
  d = 1 / (std::fabs(d) < kTiny ? kTiny : d);
  double h = d;
  const long limit = IterationLimit(std::fmax(a, b));
  for (long m = 1;; ++m) {
    const double m2 = 2.0 * m;
    for (const double coefficient : {m * (b - m) * x / ((a + m2 - 1) * (a + m2)),
                                     -(a + m) * (sum + m) * x / ((a + m2) * (a + m2 + 1))}) {
      d = 1 + coefficient * d;
      d = 1 / (std::fabs(d) < kTiny ? kTiny : d);
      c = 1 + coefficient / c;
      if (std::fabs(c) < kTiny) c = kTiny;
      h *= d * c;
    }
    if (std::fabs(d * c - 1) <= kEpsilon) break;
    if (m > limit) Fail("IncompleteBeta", "no convergence");
  }
  const double prefactor = BetaPrefactor(a, b, x, y);
  const double lower = prefactor * h / a;
  return {{lower, 1 - lower}, prefactor};
}

// P(a, x) and Q(a, x) for a < 1, x <= 1.5: the series of gamma(a, x) gives
// P = x^a / Gamma(a + 1) (1 + a S), S = sum_{n>=1} (-x)^n / (n! (a + n)), and Q = 1 - P with the
// leading 1 - x^a / Gamma(a + 1) taken by expm1. The prefactor x^a e^-x / Gamma(a) costs an
// exponential more and is formed only when asked for (else NaN).
TTailsAndPrefactor IncompleteGammaSmallA(double a, double x, bool withPrefactor) {
  const double lnPrefactor = a * std::log(x) - LogGamma1p(a);
  const double prefactor = std::exp(lnPrefactor);
  double term = 1, sum = 0;
  for (int n = 1; n < 100; ++n) {
    term *= -x / n;
    const double contribution = term / (a + n);
    sum += contribution;
    if (std::fabs(contribution) <= 0.5 * kEpsilon * std::fabs(sum)) break;
  }
  return {{prefactor * (1 + a * sum), -std::expm1(lnPrefactor) - prefactor * a * sum},
          withPrefactor ? prefactor * a * std::exp(-x) : kNaN};
}

// P(a, x) by its power series, x < a + 1, and the prefactor x^a e^-x / Gamma(a).
TTailsAndPrefactor IncompleteGammaSeries(double a, double x) {
  double term = 1, sum = 1, denominator = a;
  const long limit = IterationLimit(a);
  for (long n = 1; term > 0.5 * kEpsilon * sum; ++n) {
    denominator += 1;
    term *= x / denominator;
    sum += term;
    if (n > limit) Fail("IncompleteGamma", "no convergence");
  }
  const double prefactor = GammaPrefactor(a, x);
  const double lower = prefactor / a * sum;
  return {{lower, 1 - lower}, prefactor};
}

// Q(a, x) by its continued fraction (modified Lentz), x >= a + 1, and the prefactor
// x^a e^-x / Gamma(a).
TTailsAndPrefactor IncompleteGammaFraction(double a, double x) {
  double b = x + 1 - a;
  double c = 1 / kTiny;
  double d = 1 / b;
  double h = d;
  const long limit = IterationLimit(a);
  for (long i = 1;; ++i) {
    const double coefficient = -i * (i - a);
    b += 2;
    d = coefficient * d + b;
    d = 1 / (std::fabs(d) < kTiny ? kTiny : d);
    c = b + coefficient / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1) <= kEpsilon) break;
    if (i > limit) Fail("IncompleteGamma", "no convergence");
  }
  const double prefactor = GammaPrefactor(a, x);
  const double upper = prefactor * h;
  return {{1 - upper, upper}, prefactor};
}

// Both tails of the incomplete gamma function and, with a NaN in its place unless asked for, the
// prefactor.
TTailsAndPrefactor GammaTailsAndPrefactor(double a, double x, bool withPrefactor) {
  if (x == 0) return {{0, 1}, 0};
  if (std::isinf(x)) return {{1, 0}, 0};
  if (a < 1 && x <= 1.5) return IncompleteGammaSmallA(a, x, withPrefactor);
  return x < a + 1 ? IncompleteGammaSeries(a, x) : IncompleteGammaFraction(a, x);
}

// Both tails of the incomplete beta function and, with a NaN in its place unless asked for, the
// prefactor.
TTailsAndPrefactor BetaTailsAndPrefactor(double a, double b, double x, double y,
                                         bool withPrefactor) {
  if (x == 0) return {{0, 1}, 0};
  if (y == 0) return {{1, 0}, 0};
  // Work on the side of the mean where the series and the fraction converge fast.
  if (x > (a + 1) / (a + b + 2)) {
    const TTailsAndPrefactor swapped = BetaTailsAndPrefactor(b, a, y, x, withPrefactor);
    return {swapped.Tails.Swapped(), swapped.Prefactor};
  }
  if (a < 1) return IncompleteBetaSmallA(a, b, x, y, withPrefactor);
  return UseLargeAExpansion(a, b, y) ? IncompleteBetaLargeA(a, b, y, withPrefactor)
                                     : IncompleteBetaFraction(a, b, x, y);
}

}  // namespace

double LogGamma1p(double a) {
  // ln Gamma(3/2) = ln(sqrt(pi) / 2), the frequent case of the t distribution.
  if (a == 0.5) return -0.12078223763524522234551844578164721;
  // lgamma's absolute error suffices where ln Gamma(1 + a) is not itself tiny.
  return std::fabs(a) >= 0.1 ? LogGamma(1 + a) : LogGammaIncrement(1, a);
}

void Fail(std::string_view Routine, std::string_view Problem) {
  throw EZEBStatisError(std::string(Routine) + ": " + std::string(Problem));
}

double Log1pmx(double y) {
  if (std::fabs(y) > 0.5) return std::log1p(y) - y;
  // ln(1 + y) = 2 atanh(s) with s = y / (2 + y); then ln(1 + y) - y = -s y + 2 (s^3/3 + s^5/5 ...),
  // a sum without cancellation.
  const double s = y / (2 + y);
  const double s2 = s * s;
  double power = s * s2, series = 0;
  for (int k = 3; k < 80; k += 2) {
    const double term = power / k;
    series += term;
    if (std::fabs(term) <= 0.5 * kEpsilon * std::fabs(series)) break;
    power *= s2;
  }
  return 2 * series - s * y;
}

// The asymptotic series
//   sum_m (2^(1-2m) - 2) B_2m / (2m (2m - 1) a^(2m-1)),
// whose seventh term is below 1e-18 for a >= 20: a polynomial in place of the logarithms and
// Stirling sums of the general increment.
double LogHalfGammaRatio(double a) {
  static constexpr double kSeries[] = {-1.0 / 8,     1.0 / 192,     -1.0 / 640,
                                       17.0 / 14336, -31.0 / 18432, 691.0 / 180224};
  const double inverse = 1 / a, w = inverse * inverse;
  double sum = 0;
  for (int m = std::size(kSeries) - 1; m >= 0; --m) sum = sum * w + kSeries[m];
  return sum * inverse;
}

double LogGamma(double x) {
  int sign;
  return lgamma_r(x, &sign);
}

double LogGammaIncrement(double b, double a) {
  if (a == 0.5 && b >= 20) return 0.5 * std::log(b) + LogHalfGammaRatio(b);  // t distribution
  const double lower = std::fmin(b, b + a);
  if (lower < kStirlingFrom) {
    // Shift both arguments up by n with ln Gamma(z + n) = ln Gamma(z) + sum ln(z + k).
    const int n = static_cast<int>(std::ceil(kStirlingFrom - lower));
    return LogGammaIncrement(b + n, a) - LogRisingRatio(b, a, n);
  }
  const double c = b + a;
  return (b - 0.5) * std::log1p(a / b) + a * (std::log(c) - 1) + StirlingCorrectionIncrement(b, a);
}

double GammaPrefactor(double a, double x) {
  if (x == 0) return 0;
  if (a >= kStirlingFrom)
    return std::exp(ScaledLog1pmx(a, x / a, x - a) - StirlingCorrection(a)) *
           std::sqrt(a / (2 * std::numbers::pi));
  return std::exp(a * std::log(x) - x - LogGamma(a));
}

double BetaPrefactor(double a, double b, double x, double y) {
  const double c = a + b;
  const double d = x * b - y * a;  // x c - a, without cancellation
  if (a >= kStirlingFrom && b >= kStirlingFrom)
    return std::exp(ScaledLog1pmx(a, x * c / a, d) + ScaledLog1pmx(b, y * c / b, -d) +
                    StirlingCorrection(c) - StirlingCorrection(a) - StirlingCorrection(b)) *
           std::sqrt(a * b / (2 * std::numbers::pi * c));
  if (a >= kStirlingFrom) return BetaPrefactor(b, a, y, x);
  if (b >= kStirlingFrom) {
    // a small, b large: a gamma-like factor (x c)^a e^(-x c) / Gamma(a) times the correction.
    const double xc = x * c;
    return std::exp(a * std::log(xc) - xc - LogGamma(a) + ScaledLog1pmx(b, y * c / b, -d) -
                    0.5 * std::log1p(a / b) + StirlingCorrection(c) - StirlingCorrection(b));
  }
  return std::exp(a * std::log(x) + b * std::log(y) - LogGamma(a) - LogGamma(b) + LogGamma(c));
}

TTails IncompleteGammaTails(double a, double x) {
  return GammaTailsAndPrefactor(a, x, false).Tails;
}

TTailsAndPrefactor IncompleteGammaWithPrefactor(double a, double x) {
  return GammaTailsAndPrefactor(a, x, true);
}

TTails IncompleteBetaTails(double a, double b, double x, double y) {
  return BetaTailsAndPrefactor(a, b, x, y, false).Tails;
}

TTailsAndPrefactor IncompleteBetaWithPrefactor(double a, double b, double x, double y) {
  return BetaTailsAndPrefactor(a, b, x, y, true);
}

}  // namespace statis_detail

using namespace statis_detail;

namespace {

void RequireShape(const char* routine, const char* name, double value) {
  if (!(value > 0) || std::isinf(value))
    Fail(routine, std::string("parameter ") + name + " must be a positive finite number");
}

void RequireNumber(const char* routine, double x) {
  if (std::isnan(x)) Fail(routine, "argument is not a number");
}

TTails CheckedGammaTails(const char* routine, double x, double a) {
  RequireShape(routine, "a", a);
  RequireNumber(routine, x);
  return x <= 0 ? TTails{0, 1} : IncompleteGammaTails(a, x);
}

TTails CheckedBetaTails(const char* routine, double x, double a, double b) {
  RequireShape(routine, "a", a);
  RequireShape(routine, "b", b);
  RequireNumber(routine, x);
  if (x <= 0) return {0, 1};
  if (x >= 1) return {1, 0};
  return IncompleteBetaTails(a, b, x, 1 - x);
}

}  // namespace

double LnGamma(double x) {
  return x > 0 ? LogGamma(x) : 0;
}

double LnBeta(double a, double b) {
  if (!(a > 0 && b > 0)) return 0;
  if (a > b) std::swap(a, b);
  return LogGamma(a) - LogGammaIncrement(b, a);
}

double IncompleteGamma(double x, double a) {
  return CheckedGammaTails("IncompleteGamma", x, a).Lower;
}

double IncompleteGammaUpper(double x, double a) {
  return CheckedGammaTails("IncompleteGammaUpper", x, a).Upper;
}

double IncompleteBeta(double x, double a, double b) {
  return CheckedBetaTails("IncompleteBeta", x, a, b).Lower;
}

double IncompleteBetaUpper(double x, double a, double b) {
  return CheckedBetaTails("IncompleteBetaUpper", x, a, b).Upper;
}

double Erf(double x) {
  return std::erf(x);
}

double Erfc(double x) {
  return std::erfc(x);
}

double ErfApprox(double x) {
  const double z = std::fabs(x);
  const double t = 1 / (1 + z / 2);
  const double complement =
      t *
      std::exp(
          -z * z - 1.26551223 +
          t * (1.00002368 +
               t * (0.37409196 +
                    t * (0.09678418 +
                         t * (-0.18628806 +
                              t * (0.27886807 + t * (-1.13520398 +
                                                     t * (1.48851587 + t * (-0.82215223 +
                                                                            t * 0.17087277)))))))));
  return 1 - (x >= 0 ? complement : 2 - complement);
}

int BinomCoeff(int n, int k) {
  if (n < 0 || k < 0 || n < k) return 0;
  k = std::min(k, n - k);
  // C(n - k + i, i) grows with i up to the result, so every partial product fits 64 bits
  // whenever the result fits 32 bits; the division is exact at every step.
  int64_t result = 1;
  for (int i = 1; i <= k; ++i) {
    result = result * (n - k + i) / i;
    if (result > std::numeric_limits<int>::max())
      Fail("BinomCoeff", "result exceeds the Integer range");
  }
  return static_cast<int>(result);
}

double LnBinomCoeff(int n, int k) {
  if (n < 0 || k < 0 || n < k) return -1;
  k = std::min(k, n - k);
  return LogGammaIncrement(n - k + 1.0, k) - LogGamma(k + 1.0);
}

double FisherTransform(double r) {
  if (!(r > -1 && r < 1)) Fail("FisherTransform", "argument out of range");
  return std::atanh(r);
}

double FisherTransformInv(double z) {
  return std::tanh(z);
}

}  // namespace zeb
