// Angles, distances and small geometric predicates of numerics/math1.h.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "numerics/math1.h"

namespace zeb {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr long double kTwoPiL = 2 * std::numbers::pi_v<long double>;

TPointDouble operator-(TPointDouble a, TPointDouble b) {
  return {a.X - b.X, a.Y - b.Y};
}
double Dot(TPointDouble a, TPointDouble b) {
  return a.X * b.X + a.Y * b.Y;
}
double Cross(TPointDouble a, TPointDouble b) {
  return a.X * b.Y - a.Y * b.X;
}

}  // namespace

double AngleToXAxis(double dx, double dy) {
  if (dx == 0) return dy > 0 ? kPi / 2 : 1.5 * kPi;
  const double angle = std::atan2(dy, dx);
  // atan2 yields (-π, π]; adding 0.0 turns a -0 of a vector on the positive x axis into +0.
  return angle < 0 ? angle + 2 * kPi : angle + 0.0;
}

// The remainder is taken in extended precision so that 2π is not cut to a double first.
double CanonicalAngleRadians(double x) {
  return static_cast<double>(std::remainder(static_cast<long double>(x), kTwoPiL));
}

double CanonicalAngleDegrees(double x) {
  return std::remainder(x, 360.0);
}

double EuclideanDistance(TPointDouble P1, TPointDouble P2) {
  return EuclideanDistance(P1.X, P1.Y, P2.X, P2.Y);
}

// hypot avoids the overflow and underflow of squaring very large or very small differences.
double EuclideanDistance(double x1, double y1, double x2, double y2) {
  return std::hypot(x1 - x2, y1 - y2);
}

int32_t CcwTriangle(TPointDouble P0, TPointDouble P1, TPointDouble P2) {
  const double cross = Cross(P1 - P0, P2 - P0);
  return (cross > 0) - (cross < 0);
}

bool SegmentsIntersect(TPointDouble A1, TPointDouble A2, TPointDouble B1, TPointDouble B2) {
  if (CcwTriangle(A1, A2, B1) * CcwTriangle(A1, A2, B2) > 0) return false;
  return CcwTriangle(B1, B2, A1) * CcwTriangle(B1, B2, A2) <= 0;
}

double DistanceToSegment(TPointDouble P, TPointDouble A, TPointDouble B) {
  const TPointDouble ab = B - A;
  const double lengthSqr = Dot(ab, ab);
  const double t = lengthSqr == 0 ? -1 : Dot(P - A, ab) / lengthSqr;
  if (t < 0) return EuclideanDistance(P, A);
  if (t > 1) return EuclideanDistance(P, B);
  return EuclideanDistance(P, {A.X + t * ab.X, A.Y + t * ab.Y});
}

// Differences are taken in 64 bits, so that pixels far outside the Integer range of the
// rectangle cannot overflow; a distance beyond the Integer range is reported as MaxInt.
int32_t DistFromRect(TPoint P, TRect R) {
  const auto nearer = [](int64_t v, int64_t edge1, int64_t edge2) {
    return std::min(std::llabs(v - edge1), std::llabs(v - edge2));
  };
  const auto saturate = [](int64_t d) {
    return static_cast<int32_t>(std::min<int64_t>(d, std::numeric_limits<int32_t>::max()));
  };
  if (R.Left < P.X && P.X < R.Right) {
    if (R.Top <= P.Y && P.Y <= R.Bottom) return 0;
    return saturate(nearer(P.Y, R.Top, R.Bottom));
  }
  if (R.Top < P.Y && P.Y < R.Bottom) return saturate(nearer(P.X, R.Left, R.Right));
  double nearest = std::numeric_limits<double>::infinity();
  for (const TPoint corner : {TPoint{R.Left, R.Top}, TPoint{R.Right, R.Top},
                              TPoint{R.Left, R.Bottom}, TPoint{R.Right, R.Bottom}}) {
    nearest = std::min(nearest, EuclideanDistance(P.X, P.Y, corner.X, corner.Y));
  }
  return saturate(std::llrint(nearest));
}

namespace {

// Root t of F(t) = (r·z0/(t + r))² + (z1/(t + 1))² - 1 by bisection. F falls monotonically on
// the bracket [z1 - 1, hypot(r·z0, z1) - 1] (upper end 0 for a point inside, G < 0), so the
// bisection cannot fail; it stops when the midpoint no longer differs from an end point, which
// happens after at most about 1075 halvings of a double interval.
double EllipseRoot(double r, double z0, double z1, double G) {
  const double n0 = r * z0;
  double lo = z1 - 1;
  double hi = G < 0 ? 0 : std::hypot(n0, z1) - 1;
  double mid = lo;
  for (int i = 0; i < 1075; ++i) {
    mid = 0.5 * (lo + hi);
    if (mid == lo || mid == hi) break;
    const double ratio0 = n0 / (mid + r);
    const double ratio1 = z1 / (mid + 1);
    const double F = ratio0 * ratio0 + ratio1 * ratio1 - 1;
    if (F > 0) {
      lo = mid;
    } else if (F < 0) {
      hi = mid;
    } else {
      break;
    }
  }
  return mid;
}

// Nearest point of the ellipse with semi-axes a >= b >= 0 to the point (y0, y1) of the first
// quadrant (y0, y1 >= 0). The nearest point lies in the first quadrant as well.
TPointDouble NearestOnEllipseQuadrant(double a, double b, double y0, double y1) {
  if (b == 0) return {std::min(y0, a), 0};  // the ellipse has collapsed to a segment
  if (y1 > 0) {
    if (y0 == 0) return {0, b};
    const double z0 = y0 / a;
    const double z1 = y1 / b;
    const double G = z0 * z0 + z1 * z1 - 1;
    if (G == 0) return {y0, y1};
    const double r = (a / b) * (a / b);
    const double t = EllipseRoot(r, z0, z1, G);
    return {r * y0 / (t + r), y1 / (t + 1)};
  }
  const double numerator = a * y0;
  const double denominator = a * a - b * b;
  if (numerator < denominator) {
    const double ratio = numerator / denominator;
    return {a * ratio, b * std::sqrt(1 - ratio * ratio)};
  }
  return {a, 0};
}

}  // namespace

// The problem is moved to the centre, mirrored into the first quadrant and, if needed,
// transposed so that the first semi-axis is the larger; the nearest point found there is
// carried back through the same steps.
double DistFromEllipse(TPointDouble P, double Cx, double Cy, double HalfAxisX, double HalfAxisY,
                       TPointDouble& Nearest) {
  double a = std::fabs(HalfAxisX);
  double b = std::fabs(HalfAxisY);
  double u = P.X - Cx;
  double v = P.Y - Cy;
  const bool transposed = a < b;
  if (transposed) {
    std::swap(a, b);
    std::swap(u, v);
  }
  TPointDouble q = NearestOnEllipseQuadrant(a, b, std::fabs(u), std::fabs(v));
  q.X = std::copysign(q.X, u);
  q.Y = std::copysign(q.Y, v);
  if (transposed) std::swap(q.X, q.Y);
  Nearest = {q.X + Cx, q.Y + Cy};
  return EuclideanDistance(P, Nearest);
}

bool WithinBounds(double x, double b1, double b2) {
  return WithinBounds(x, b1, b2, 0);
}

bool WithinBounds(double x, double b1, double b2, double Tol) {
  return std::min(b1, b2) - Tol <= x && x <= std::max(b1, b2) + Tol;
}

namespace {

template <class T>
T Confine(T x, T b1, T b2) {
  return std::clamp(x, std::min(b1, b2), std::max(b1, b2));
}

}  // namespace

double ConfineValue(double x, double b1, double b2) {
  return Confine(x, b1, b2);
}
float ConfineValue(float x, float b1, float b2) {
  return Confine(x, b1, b2);
}
int32_t ConfineValue(int32_t x, int32_t b1, int32_t b2) {
  return Confine(x, b1, b2);
}

bool WithinRect(TPointDouble P, const TRectDouble& R) {
  return WithinBounds(P.X, R.Left, R.Right) && WithinBounds(P.Y, R.Top, R.Bottom);
}

bool ConfinePointToRect(TPointDouble& P, const TRectDouble& R) {
  const TPointDouble confined = {ConfineValue(P.X, R.Left, R.Right),
                                 ConfineValue(P.Y, R.Top, R.Bottom)};
  const bool changed = confined != P;
  P = confined;
  return changed;
}

double InterpolZofXYRect(double Z1, double Z2, double Z3, double Z4, double Ry, double Rx) {
  const double a = Z1 + (Z3 - Z1) * Ry;
  const double b = Z2 + (Z4 - Z2) * Ry;
  return a + (b - a) * Rx;
}

}  // namespace zeb
