// Internal building blocks of the distribution functions of numerics/statis.h, shared by the
// statis_*.cpp files and not part of the public interface.
#pragma once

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

// ln(1 + y) - y, accurate also for small |y|; y > -1.
double Log1pmx(double y);
// ln Gamma(x) for x > 0 (thread-safe, no global sign variable).
double LogGamma(double x);
// ln Gamma(1 + a), accurate also for small |a| (a > -1).
double LogGamma1p(double a);
// ln Gamma(b + a) - ln Gamma(b) with an absolute error of a few ulp of the result even when a is
// small against b (b > 0, b + a > 0).
double LogGammaIncrement(double b, double a);

// x^a e^-x / Gamma(a), evaluated without cancellation for large a (a > 0, x >= 0).
double GammaPrefactor(double a, double x);
// x^a y^b / B(a, b) with y = 1 - x given separately (a, b > 0, 0 < x < 1).
double BetaPrefactor(double a, double b, double x, double y);

// P(a, x) and Q(a, x) of the incomplete gamma function (a > 0, x >= 0, no checks).
TTails IncompleteGammaTails(double a, double x);
// I_x(a, b) and I_y(b, a) with y = 1 - x given separately (a, b > 0, 0 <= x <= 1, no checks).
TTails IncompleteBetaTails(double a, double b, double x, double y);

// Lower and upper tail of the standard normal distribution at x.
TTails NormalTails(double x);

// A tail probability at x, x times the density there (formed so that it does not underflow
// before the tail does) and the elasticity x f'(x) / f(x) of the density.
struct TTailPoint {
  double Tail;
  double ScaledDensity;
  double Elasticity;
};

// Solves Tail(x).Tail = Target for x > 0 by Halley steps on ln(Tail) in ln x, safeguarded by a
// bracket that is widened or halved geometrically. The tail grows with x when Increasing (a
// lower tail), else it shrinks. Start is the initial guess (> 0). A solution beyond the double
// range gives 0 or infinity.
template <class TailFunction>
double SolveTailInLogScale(TailFunction Tail, double Target, double Start, bool Increasing,
                           std::string_view Routine) {
  constexpr double kLogSmallest = -745.2;  // ln of the smallest denormal
  constexpr double kLogLargest = 709.8;    // ln of the largest double
  constexpr int maxSteps = 200;
  const double logTarget = std::log(Target);
  double s = std::log(Start);
  double below = -std::numeric_limits<double>::infinity();  // ln x lies above this ...
  double above = std::numeric_limits<double>::infinity();   // ... and below this
  for (int step = 0; step < maxSteps; ++step) {
    const double x = std::exp(s);
    const TTailPoint point = Tail(x);
    const double h = std::log(point.Tail) - logTarget;
    if (h == 0) return x;
    if ((h > 0) == Increasing)
      above = s;
    else
      below = s;
    if (s < kLogSmallest) return 0;  // the solution underflows
    if (s > kLogLargest) return std::numeric_limits<double>::infinity();
    // h(s) = ln Tail(e^s) - ln Target: h' = +-x f / Tail, h'' = h' (1 + x f'/f - h').
    const double slope = (Increasing ? point.ScaledDensity : -point.ScaledDensity) / point.Tail;
    const double curvature = slope * (1 + point.Elasticity - slope);
    const double newton = h / slope;
    double next = s - newton / (1 - 0.5 * newton * curvature / slope);
    if (!(std::isfinite(next) && next >= below && next <= above)) {
      // The step left the bracket (or failed): widen or halve it instead.
      if (std::isinf(below))
        next = above - 2;
      else if (std::isinf(above))
        next = below + 2;
      else
        next = 0.5 * (below + above);
    }
    // Halley converges cubically and ln Tail is smooth in ln x: after a step below 1e-6 the
    // remaining error lies below the double resolution.
    if (std::fabs(next - s) <= 1e-6 || above - below <= 1e-15) return std::exp(next);
    s = next;
  }
  Fail(Routine, "no convergence");
}

}  // namespace zeb::statis_detail
