// Internal building blocks of the distribution functions of numerics/statis.h, shared by the
// statis_*.cpp files and not part of the public interface.
#pragma once

#include <array>
#include <cmath>
#include <limits>
#include <string_view>

namespace zeb::statis_detail {

// A pair of complementary probabilities, each computed to full relative precision (the smaller
// one directly, the larger one may be 1 - the smaller).
struct TTails {
  double Lower;
  double Upper;
  TTails Swapped() const { return {Upper, Lower}; }
};

// Raises EZEBStatisError with "<routine>: <problem>".
[[noreturn]] void Fail(std::string_view Routine, std::string_view Problem);

// 1 / (n + 1/2) for the terms of series in half-integer steps (multiplications instead of
// divisions).
inline constexpr auto kHalfIntegerReciprocals = [] {
  std::array<double, 64> table{};
  for (size_t n = 0; n < table.size(); ++n) table[n] = 2.0 / (2 * n + 1);
  return table;
}();

// ln(1 + y) - y, accurate also for small |y|; y > -1.
double Log1pmx(double y);
// ln Gamma(x) for x > 0 (thread-safe, no global sign variable).
double LogGamma(double x);
// ln Gamma(1 + a), accurate also for small |a| (a > -1).
double LogGamma1p(double a);
// ln Gamma(b + a) - ln Gamma(b) with an absolute error of a few ulp of the result even when a is
// small against b (b > 0, b + a > 0).
double LogGammaIncrement(double b, double a);
// ln(Gamma(a + 1/2) / (Gamma(a) sqrt a)) for a >= 20 (the t distribution's normaliser), to a few
// ulp.
double LogHalfGammaRatio(double a);

// x^a e^-x / Gamma(a), evaluated without cancellation for large a (a > 0, x >= 0).
double GammaPrefactor(double a, double x);
// x^a y^b / B(a, b) with y = 1 - x given separately (a, b > 0, 0 < x < 1).
double BetaPrefactor(double a, double b, double x, double y);

// P(a, x) and Q(a, x) of the incomplete gamma function (a > 0, x >= 0, no checks).
TTails IncompleteGammaTails(double a, double x);
// I_x(a, b) and I_y(b, a) with y = 1 - x given separately (a, b > 0, 0 <= x <= 1, no checks).
TTails IncompleteBetaTails(double a, double b, double x, double y);

// Both tails together with the prefactor that the evaluation forms anyway: x^a e^-x / Gamma(a)
// for the gamma, x^a y^b / B(a, b) for the beta function. The prefactor is x times the density
// of the underlying distribution, which the quantiles need beside the tail.
struct TTailsAndPrefactor {
  TTails Tails;
  double Prefactor;
};
TTailsAndPrefactor IncompleteGammaWithPrefactor(double a, double x);
TTailsAndPrefactor IncompleteBetaWithPrefactor(double a, double b, double x, double y);

// Lower and upper tail of the standard normal distribution at x.
TTails NormalTails(double x);

// A tail probability at x, x times the density there (formed so that it does not underflow
// before the tail does), the elasticity E = x f'(x) / f(x) of the density and its slope x E'(x).
struct TTailPoint {
  double Tail;
  double ScaledDensity;
  double Elasticity;
  double ElasticitySlope;
};

// The correction to subtract from s = ln x when solving h(s) = ln Tail(e^s) - ln Target = 0,
// given h and the tail point at s: the inverse Taylor series of h to third order, so that the
// error after the step falls with the fourth power of the Newton step h / h', which is returned
// as well.
struct TLogStep {
  double Correction;
  double Newton;
};
inline TLogStep FourthOrderLogStep(double h, const TTailPoint& point, bool Increasing) {
  // h' = g = +-x f / Tail, h'' = g A with A = 1 + E - g, h''' = g (A^2 + x E' - g A).
  // g and the Newton step h / g as two independent divisions, not one after the other.
  const double signedDensity = Increasing ? point.ScaledDensity : -point.ScaledDensity;
  const double g = signedDensity / point.Tail;
  const double newton = h * point.Tail / signedDensity;
  const double a = 1 + point.Elasticity - g;
  const double b = a * a + point.ElasticitySlope - g * a;
  const double series = 1 + 0.5 * a * newton + (0.5 * a * a - b * (1.0 / 6)) * newton * newton;
  // Far from the root the series is no guide; Halley's rational form is the safer step there.
  const double correction =
      series > 0.5 && series < 2 ? newton * series : newton / (1 - 0.5 * newton * a);
  return {correction, newton};
}

// e^c, by its Taylor polynomial (error about one ulp) where |c| <= 2e-3.
inline double ExpNearZero(double c) {
  if (std::fabs(c) > 2e-3) return std::exp(c);
  return 1 + c * (1 + c * (1.0 / 2 + c * (1.0 / 6 + c * (1.0 / 24))));
}

// ln(Tail / Target): where the two lie within 2^-10 of each other by the series of ln(1 + u),
// u = (Tail - Target) / Target (the difference exact, the division a multiplication by the
// reciprocal, which a solver forms once), else by logarithms.
inline double LogOfRatio(double Tail, double Target, double InverseTarget) {
  const double u = (Tail - Target) * InverseTarget;
  if (std::fabs(u) <= 0x1p-10) {  // the series to u^6: the next term is below 2^-62 u
    const double u2 = u * u;
    return u * ((1 - u * (1.0 / 2)) +
                u2 * ((1.0 / 3 - u * (1.0 / 4)) + u2 * (1.0 / 5 - u * (1.0 / 6))));
  }
  const double ratio = Tail / Target;
  return std::isnormal(ratio) ? std::log(ratio) : std::log(Tail) - std::log(Target);
}

// Solves Tail(x).Tail = Target for x > 0 by fourth-order steps on ln(Tail) in ln x, safeguarded
// by a bracket that is widened or halved geometrically. The tail grows with x when Increasing (a
// lower tail), else it shrinks. Start is the initial guess (> 0). A solution beyond the double
// range gives 0 or infinity.
template <class TailFunction>
double SolveTailInLogScale(TailFunction Tail, double Target, double Start, bool Increasing,
                           std::string_view Routine) {
  constexpr double kLogSmallest = -745.2;  // ln of the smallest denormal
  constexpr double kLogLargest = 709.8;    // ln of the largest double
  // ln Tail is smooth in ln x with derivative ratios of order one, so a step whose Newton part
  // is below 1e-3 leaves an error of order 1e-12 in ln x: that step is the last one.
  constexpr double kFinalNewtonStep = 1e-3;
  constexpr int maxSteps = 200;
  const double inverseTarget = 1 / Target;
  double x = Start;
  double s = 0;  // ln x, formed after the first step: a good start needs none
  double below = -std::numeric_limits<double>::infinity();  // ln x lies above this ...
  double above = std::numeric_limits<double>::infinity();   // ... and below this
  for (int step = 0; step < maxSteps; ++step) {
    const TTailPoint point = Tail(x);
    const double h = LogOfRatio(point.Tail, Target, inverseTarget);
    if (h == 0) return x;
    const bool solutionBelow = (h > 0) == Increasing;
    const TLogStep logStep = FourthOrderLogStep(h, point, Increasing);
    if (step == 0) {
      // The bracket is open on the far side and a finite x passes the range checks, so a short
      // step towards the solution is the last one, as in the loop below.
      if (std::isfinite(x) && std::fabs(logStep.Newton) <= kFinalNewtonStep &&
          (solutionBelow ? logStep.Correction >= 0 : logStep.Correction <= 0))
        return x * ExpNearZero(-logStep.Correction);
      s = std::log(x);
    }
    if (solutionBelow)
      above = s;
    else
      below = s;
    if (s < kLogSmallest) return 0;  // the solution underflows
    if (s > kLogLargest) return std::numeric_limits<double>::infinity();
    const double next = s - logStep.Correction;
    if (std::isfinite(next) && next >= below && next <= above) {
      if (std::fabs(logStep.Newton) <= kFinalNewtonStep)
        return x * ExpNearZero(-logStep.Correction);
      s = next;
    } else if (std::isinf(below)) {  // the step left the bracket (or failed): widen or halve it
      s = above - 2;
    } else if (std::isinf(above)) {
      s = below + 2;
    } else {
      s = 0.5 * (below + above);
    }
    const double previous = x;
    x = std::exp(s);
    // Done when the bracket closes or the iterate no longer moves in double precision (near the
    // subnormal range the tail in x is too coarse for the steps to settle).
    if (above - below <= 1e-15 || x == previous) return x;
  }
  Fail(Routine, "no convergence");
}

}  // namespace zeb::statis_detail
