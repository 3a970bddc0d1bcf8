// Null distributions of two rank-based statistics: the Mann-Whitney U statistic (exact by
// dynamic programming for small samples, normal approximation with continuity and tie
// correction above) and the Shapiro-Wilk W statistic (Royston's approximation).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "numerics/detail/statis.h"
#include "numerics/statis.h"

namespace zeb {

using namespace statis_detail;

namespace {

// ---------------------------------------------------------------------------------------------
// Mann-Whitney U

void RequireSampleSizes(const char* routine, int n1, int n2) {
  if (n1 < 1 || n2 < 1) Fail(routine, "sample sizes must be positive");
}

bool IsExact(int n1, int n2) {
  return static_cast<long>(n1) * n2 <= UDistriExactLimit;
}

// P(U = u), u = 0 .. m n, for samples of m and n values. With P_j,k the distribution for j and k
// values: the largest of all j + k values belongs to the first sample with probability
// j / (j + k) and then exceeds all k values of the second, so
//   P_j,k(u) = j / (j + k) P_j-1,k(u - k) + k / (j + k) P_j,k-1(u),
// a recurrence of positive terms only (no cancellation, no overflowing counts). The last
// distribution is kept per thread, since a test usually asks for several values of it.
const std::vector<double>& ExactUDistribution(int m, int n) {
  thread_local int cachedM = 0, cachedN = 0;
  thread_local std::vector<double> cached;
  if (m > n) std::swap(m, n);
  if (m == cachedM && n == cachedN) return cached;
  // layers[j] holds P_j,k for the current k; k grows from 0 (where U = 0 surely) to n.
  std::vector<std::vector<double>> layers(m + 1, std::vector<double>{1.0});
  for (int k = 1; k <= n; ++k) {
    for (int j = 1; j <= m; ++j) {
      std::vector<double>& current = layers[j];
      const std::vector<double>& fewer = layers[j - 1];  // P_j-1,k, already advanced to k
      current.resize(static_cast<size_t>(j) * k + 1, 0.0);
      const double takeFirst = static_cast<double>(j) / (j + k);
      const double takeSecond = static_cast<double>(k) / (j + k);
      for (size_t u = 0; u < current.size(); ++u) {
        const double shifted =
            u >= static_cast<size_t>(k) && u - k < fewer.size() ? fewer[u - k] : 0;
        current[u] = takeFirst * shifted + takeSecond * current[u];
      }
    }
  }
  cached = std::move(layers[m]);
  cachedM = m;
  cachedN = n;
  return cached;
}

// Mean and standard deviation of U, the variance corrected for ties.
std::pair<double, double> UMoments(int n1, int n2, double tieSum) {
  const double product = static_cast<double>(n1) * n2;
  const double total = static_cast<double>(n1) + n2;
  const double variance = product / 12 * ((total + 1) - tieSum / (total * (total - 1)));
  return {product / 2, std::sqrt(std::fmax(variance, 0))};
}

// Normal approximation of P(U <= u) and P(U > u) with continuity correction.
TTails UApproxTails(int n1, int n2, double u, double tieSum) {
  const auto [mean, deviation] = UMoments(n1, n2, tieSum);
  const double shifted = u + 0.5 - mean;
  if (deviation == 0) return shifted >= 0 ? TTails{1, 0} : TTails{0, 1};
  return NormalTails(shifted / deviation);
}

TTails UTails(int n1, int n2, int u) {
  if (!IsExact(n1, n2)) return UApproxTails(n1, n2, u, 0);
  const std::vector<double>& density = ExactUDistribution(n1, n2);
  const long last = static_cast<long>(density.size()) - 1;
  if (u < 0) return {0, 1};
  if (u >= last) return {1, 0};
  // Sum the smaller side directly (from its end, the small terms first).
  double lower = 0, upper = 0;
  if (u < last / 2) {
    for (long i = u; i >= 0; --i) lower += density[i];
    return {lower, 1 - lower};
  }
  for (long i = u + 1; i <= last; ++i) upper += density[i];
  return {1 - upper, upper};
}

// ---------------------------------------------------------------------------------------------
// Shapiro-Wilk W (Royston 1995): for n = 3 the exact distribution, for larger n a normalising
// transformation of W whose mean and standard deviation are polynomials in n or ln n.

double Polynomial(std::initializer_list<double> coefficients, double x) {
  double sum = 0;
  for (auto c = std::rbegin(coefficients); c != std::rend(coefficients); ++c) sum = sum * x + *c;
  return sum;
}

TTails ShapiroWilkTails(const char* routine, double w, int n, int n1) {
  if (n < 3 || n > 5000) Fail(routine, "sample size must lie between 3 and 5000");
  if (n1 != n) Fail(routine, "censored samples (n1 < n) are not supported");
  if (std::isnan(w)) return {w, w};
  if (w <= 0) return {0, 1};
  if (w >= 1) return {1, 0};
  if (n == 3) {
    // W is distributed as sin^2 of an angle uniform on [pi/3, pi/2].
    constexpr double scale = 6 / std::numbers::pi;
    if (w <= 0.75) return {0, 1};
    const double root = std::sqrt(w);
    return {scale * (std::asin(root) - std::numbers::pi / 3), scale * std::acos(root)};
  }
  const double logComplement = std::log1p(-w);
  double z;
  if (n <= 11) {
    const double gamma = Polynomial({-2.273, 0.459}, n);
    if (logComplement >= gamma) return {0, 1};  // beyond the smallest W the fit covers
    const double mean = Polynomial({0.544, -0.39978, 0.025054, -6.714e-4}, n);
    const double deviation = std::exp(Polynomial({1.3822, -0.77857, 0.062767, -0.0020322}, n));
    z = (-std::log(gamma - logComplement) - mean) / deviation;
  } else {
    const double logN = std::log(n);
    const double mean = Polynomial({-1.5861, -0.31082, -0.083751, 0.0038915}, logN);
    const double deviation = std::exp(Polynomial({-0.4803, -0.082676, 0.0030302}, logN));
    z = (logComplement - mean) / deviation;
  }
  // Small W (a large transformed value z) is the rare event.
  return NormalTails(z).Swapped();
}

}  // namespace

double UDistriDensity(int n1, int n2, int u) {
  RequireSampleSizes("UDistriDensity", n1, n2);
  if (u < 0 || static_cast<long>(u) > static_cast<long>(n1) * n2) return 0;
  if (IsExact(n1, n2)) return ExactUDistribution(n1, n2)[u];
  // Probability of the unit interval around u under the approximation, from the smaller tails.
  const TTails below = UApproxTails(n1, n2, u - 1, 0);
  const TTails upTo = UApproxTails(n1, n2, u, 0);
  return u < static_cast<double>(n1) * n2 / 2 ? upTo.Lower - below.Lower : below.Upper - upTo.Upper;
}

double UDistriIntegral(int n1, int n2, int u) {
  RequireSampleSizes("UDistriIntegral", n1, n2);
  return UTails(n1, n2, u).Lower;
}

double UDistriIntegralUpper(int n1, int n2, int u) {
  RequireSampleSizes("UDistriIntegralUpper", n1, n2);
  return UTails(n1, n2, u).Upper;
}

int UDistriQuantile(int n1, int n2, double p) {
  const char* routine = "UDistriQuantile";
  RequireSampleSizes(routine, n1, n2);
  if (!(p >= 0 && p <= 1)) Fail(routine, "probability must be between 0.0 and 1.0");
  if (!IsExact(n1, n2)) {
    // Smallest u with Phi((u + 0.5 - mean) / deviation) >= p, p = 1 giving the end of the
    // support; the closed form is adjusted by single steps to agree with UDistriIntegral.
    const long end = static_cast<long>(n1) * n2;
    if (p == 0) return 0;
    if (p == 1) return static_cast<int>(std::min<long>(end, INT32_MAX));
    const auto [mean, deviation] = UMoments(n1, n2, 0);
    long u = std::lround(std::clamp(std::ceil(mean - 0.5 + deviation * nDistriQuantile(p)), 0.0,
                                    static_cast<double>(end)));
    while (u > 0 && UApproxTails(n1, n2, u - 1, 0).Lower >= p) --u;
    while (u < end && UApproxTails(n1, n2, u, 0).Lower < p) ++u;
    return static_cast<int>(std::min<long>(u, INT32_MAX));
  }
  const std::vector<double>& density = ExactUDistribution(n1, n2);
  const int last = n1 * n2;  // small, since the exact table is used
  double cumulative = 0;
  for (int u = 0; u < last; ++u) {
    cumulative += density[u];
    if (cumulative >= p) return u;
  }
  return last;
}

double UDistriApproxIntegral(int n1, int n2, double u, double TieSum) {
  RequireSampleSizes("UDistriApproxIntegral", n1, n2);
  return UApproxTails(n1, n2, u, TieSum).Lower;
}

double UDistriApproxIntegralUpper(int n1, int n2, double u, double TieSum) {
  RequireSampleSizes("UDistriApproxIntegralUpper", n1, n2);
  return UApproxTails(n1, n2, u, TieSum).Upper;
}

double ShapiroWilkIntegral(double w, int n, int n1) {
  return ShapiroWilkTails("ShapiroWilkIntegral", w, n, n1).Lower;
}

double ShapiroWilkIntegralUpper(double w, int n, int n1) {
  return ShapiroWilkTails("ShapiroWilkIntegralUpper", w, n, n1).Upper;
}

}  // namespace zeb
