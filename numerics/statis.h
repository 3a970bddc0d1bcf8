// Statistics: probability distributions, the special functions beneath them and (in later
// sections) the statistical tests built on them.
//
// Conventions of the distribution functions:
// - Every "Integral" returns the lower tail P(X <= x); every "IntegralUpper" returns the upper
//   tail P(X > x). Whichever tail is the small one is computed directly, never as 1 minus the
//   other, so that p-values far out in a tail keep their full relative precision. Every
//   "Quantile" returns the x with P(X <= x) = p.
// - Degrees of freedom and counts must be positive; a non-positive one raises EZEBStatisError.
//   Quantile probabilities outside [0, 1] or NaN raise as well (nDistriQuantile keeps its
//   neutral 0 instead). A NaN argument of a density or cumulative function gives NaN.
// - The cumulative functions keep a relative error below 1e-12 in both tails, down to tails of
//   the smallest normal doubles, and the quantiles below 1e-10, for shape parameters (half the
//   degrees of freedom, counts) up to about 1e7. Beyond that, near the centre of the
//   distribution, the error grows slowly (about 1e-11 at 1e8), and where a series or continued
//   fraction would need more than 2e7 terms the function raises EZEBStatisError instead.
#pragma once

#include "core/zebbase.h"

namespace zeb {

class EZEBStatisError : public EZEBError {
 public:
  using EZEBError::EZEBError;
};

// =============================================================================================
// Distributions and special functions

// ---------------------------------------------------------------------------------------------
// Special functions

// ln Gamma(x); 0 for x <= 0.
double LnGamma(double x);
// ln Beta(a, b) = ln Gamma(a) + ln Gamma(b) - ln Gamma(a + b); 0 when a <= 0 or b <= 0.
double LnBeta(double a, double b);

// Regularised lower incomplete gamma function P(a, x) (note the argument order: x first) and
// its complement Q(a, x) = 1 - P(a, x). 0 (respectively 1) for x <= 0. Raise EZEBStatisError
// for a <= 0 or NaN arguments, and when the series or continued fraction does not converge.
double IncompleteGamma(double x, double a);
double IncompleteGammaUpper(double x, double a);

// Regularised incomplete beta function I_x(a, b) and its complement 1 - I_x(a, b) = I_(1-x)(b, a).
// I_x is 0 for x <= 0 and 1 for x >= 1. Raise EZEBStatisError for a <= 0, b <= 0 or NaN
// arguments, and when the continued fraction does not converge.
double IncompleteBeta(double x, double a, double b);
double IncompleteBetaUpper(double x, double a, double b);

// Error function and its complement erfc(x) = 1 - erf(x), both to full double precision.
double Erf(double x);
double Erfc(double x);
// erf(x) by a fixed Chebyshev-type approximation of erfc with a fractional error below 1.2e-7
// everywhere; cheap, for callers that need no more.
double ErfApprox(double x);

// Binomial coefficient C(n, k), exact; 0 when n < 0, k < 0 or n < k. Raises EZEBStatisError
// when the result exceeds the Integer range (use LnBinomCoeff there).
int BinomCoeff(int n, int k);
// ln C(n, k); -1 when n < 0, k < 0 or n < k.
double LnBinomCoeff(int n, int k);

// Fisher's z = atanh(r) for -1 < r < 1 (raises EZEBStatisError otherwise) and its inverse tanh(z).
double FisherTransform(double r);
double FisherTransformInv(double z);

// ---------------------------------------------------------------------------------------------
// Continuous distributions

// Standard normal density, distribution Phi(x), upper tail 1 - Phi(x) and quantile. The
// quantile returns 0 for p <= 0 or p >= 1.
double nDistriDensity(double x);
double nDistriIntegral(double x);
double nDistriIntegralUpper(double x);
double nDistriQuantile(double p);

// Weibull density (k / lambda^k) x^(k-1) exp(-(x/lambda)^k); 0 when x <= 0 or lambda <= 0.
// Raises EZEBStatisError for a shape k <= 0 or NaN.
double WeibullDensity(double x, double k, double lambda);

// Student's t distribution with df degrees of freedom. The quantile gives -inf for p = 0 and
// +inf for p = 1.
double tDistriDensity(double t, int df);
double tDistriIntegral(double t, int df);
double tDistriIntegralUpper(double t, int df);
double tDistriQuantile(double p, int df);

// Chi-squared distribution with df degrees of freedom (support x >= 0). The quantile gives 0
// for p = 0 and +inf for p = 1.
double Chi2DistriDensity(double x, int df);
double chi2DistriIntegral(double x, int df);
double chi2DistriIntegralUpper(double x, int df);
double chi2DistriQuantile(double p, int df);

// F distribution with df1 (numerator) and df2 (denominator) degrees of freedom (support
// x >= 0). The quantile gives 0 for p = 0 and +inf for p = 1.
double FDistriDensity(double x, int df1, int df2);
double FDistriIntegral(double x, int df1, int df2);
double FDistriIntegralUpper(double x, int df1, int df2);
double FDistriQuantile(double p, int df1, int df2);

// ---------------------------------------------------------------------------------------------
// Discrete distributions

// P(X = k) for X, the successes among n items drawn without replacement from a population of N
// holding K = round(p·N) successes (halves to even); 0 outside max(0, n + K - N) <= k <=
// min(n, K). The arguments are checked before anything is computed, p first, then N, then n
// against N and 1, each failure raising EZEBStatisError with its own message.
double HyperGeoDistriDensity(double p, int N, int n, int k);

// Binomial distribution of the number of successes k in n independent trials with success
// probability p: density P(X = k), lower tail P(X <= k) and upper tail P(X > k). For a p-value
// of "k or more successes" call BinomDistriIntegralUpper(n, p, k - 1). Raise EZEBStatisError
// for n < 0 and for p outside [0, 1] or NaN.
double BinomDistriDensity(int n, double p, int k);
double BinomDistriIntegral(int n, double p, int k);
double BinomDistriIntegralUpper(int n, double p, int k);
// The smallest k with P(X <= k) >= Prob for n trials with success probability p; Integral
// receives P(X <= k) of that k. Raises EZEBStatisError for Prob outside [0, 1] and the
// invalid n and p above.
int BinomDistriQuantile(int n, double p, double Prob, double& Integral);

// Null distribution of the Mann-Whitney U statistic for two samples of sizes n1 and n2 without
// ties, U = number of pairs (x from sample 1, y from sample 2) with x > y, 0 <= U <= n1 * n2,
// symmetric about n1 * n2 / 2. Density P(U = u), lower tail P(U <= u) and upper tail P(U > u)
// (the one-sided p-value of an observed u is UDistriIntegralUpper(n1, n2, u - 1)).
// The distribution is exact (counted by dynamic programming) while n1 * n2 <= UDistriExactLimit;
// larger samples use the normal approximation with continuity correction (UDistriApprox...
// below, without ties). Raise EZEBStatisError for n1 < 1 or n2 < 1.
inline constexpr int UDistriExactLimit = 2500;
double UDistriDensity(int n1, int n2, int u);
double UDistriIntegral(int n1, int n2, int u);
double UDistriIntegralUpper(int n1, int n2, int u);
// The smallest u with P(U <= u) >= p; raises EZEBStatisError for p outside [0, 1].
int UDistriQuantile(int n1, int n2, double p);
// Normal approximation of P(U <= u) and P(U > u) with continuity correction 0.5 and the
// variance corrected for ties: var = n1 n2 / 12 * ((N + 1) - TieSum / (N (N - 1))), N = n1 + n2,
// where TieSum = sum over the groups of tied values (given their mean rank) of t^3 - t. As in
// the exact functions, the p-value of an observed u is UDistriApproxIntegralUpper(n1, n2, u - 1);
// u may be a half integer (mean ranks). Use these for samples with ties or beyond
// UDistriExactLimit.
double UDistriApproxIntegral(int n1, int n2, double u, double TieSum);
double UDistriApproxIntegralUpper(int n1, int n2, double u, double TieSum);

// Shapiro-Wilk W statistic of a sample of size n (3 <= n <= 5000): lower tail P(W <= w) by
// Royston's (1995) approximation (exact for n = 3); this is the p-value of the normality test,
// small W speaking against normality. n1 is the number of observations the statistic was
// computed from; only complete samples (n1 = n) are supported, other values raise
// EZEBStatisError, as do n outside 3..5000. W <= 0 gives 0, W >= 1 gives 1.
double ShapiroWilkIntegral(double w, int n, int n1);
double ShapiroWilkIntegralUpper(double w, int n, int n1);

}  // namespace zeb
