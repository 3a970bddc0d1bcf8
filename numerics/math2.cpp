#include "numerics/math2.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/univconst.h"
#include "numerics/math1.h"

namespace zeb {

// ---------------------------------------------------------------------------------------------
// Polygon geometry and great-circle distance

namespace {

// An exact sum of doubles held as a non-overlapping expansion: components in increasing
// magnitude whose sum is the value, so the largest non-zero component carries its sign. It has
// room for the sixteen terms of the orientation determinant below (each Add adds at most one).
class Expansion {
 public:
  void Add(double b) {
    for (int i = 0; i < FCount; ++i) {
      const double sum = b + FTerms[i];
      const double bVirtual = sum - b;
      FTerms[i] = (b - (sum - bVirtual)) + (FTerms[i] - bVirtual);
      b = sum;
    }
    FTerms[FCount++] = b;
  }
  // Adds the exact product a*b (two terms, the rounding error from a fused multiply-add).
  void AddProduct(double a, double b) {
    const double product = a * b;
    Add(std::fma(a, b, -product));
    Add(product);
  }
  int Sign() const {
    for (int i = FCount - 1; i >= 0; --i) {
      if (FTerms[i] != 0) return FTerms[i] > 0 ? 1 : -1;
    }
    return 0;
  }

 private:
  std::array<double, 16> FTerms{};
  int FCount = 0;
};

// a - b exactly, as a rounded difference and its rounding error.
std::array<double, 2> ExactDifference(double a, double b) {
  const double difference = a - b;
  const double bVirtual = a - difference;
  const double aVirtual = difference + bVirtual;
  return {difference, (a - aVirtual) + (bVirtual - b)};
}

// The sign of (B - A) x (C - A): 1 when C lies left of the directed line A -> B, -1 right of
// it, 0 on it. A floating-point evaluation decides whenever it clearly exceeds its error bound;
// otherwise the determinant is summed exactly from the exact differences and products.
int Orientation(const TPointDouble& A, const TPointDouble& B, const TPointDouble& C) {
  const double left = (B.X - A.X) * (C.Y - A.Y);
  const double right = (B.Y - A.Y) * (C.X - A.X);
  const double det = left - right;
  // Bound of the rounding error of det (three roundings of the differences and products).
  constexpr double kErrorBound = (3 + 16 * std::numeric_limits<double>::epsilon() / 2) *
                                 std::numeric_limits<double>::epsilon() / 2;
  if (std::fabs(det) > kErrorBound * (std::fabs(left) + std::fabs(right))) {
    return det > 0 ? 1 : -1;
  }
  const auto ux = ExactDifference(B.X, A.X);
  const auto uy = ExactDifference(B.Y, A.Y);
  const auto vx = ExactDifference(C.X, A.X);
  const auto vy = ExactDifference(C.Y, A.Y);
  Expansion sum;
  for (const double p : ux) {
    for (const double q : vy) sum.AddProduct(p, q);
  }
  for (const double p : uy) {
    for (const double q : vx) sum.AddProduct(-p, q);
  }
  return sum.Sign();
}

// Segments that cross or touch; collinear segments only when they share a point.
bool SegmentsMeet(const TPointDouble& A1, const TPointDouble& A2, const TPointDouble& B1,
                  const TPointDouble& B2) {
  const int b1Side = Orientation(A1, A2, B1);
  const int b2Side = Orientation(A1, A2, B2);
  if (b1Side * b2Side > 0) return false;
  if (Orientation(B1, B2, A1) * Orientation(B1, B2, A2) > 0) return false;
  if (b1Side != 0 || b2Side != 0) return true;
  const auto overlap = [](double a1, double a2, double b1, double b2) {
    return std::max(std::min(a1, a2), std::min(b1, b2)) <=
           std::min(std::max(a1, a2), std::max(b1, b2));
  };
  return overlap(A1.X, A2.X, B1.X, B2.X) && overlap(A1.Y, A2.Y, B1.Y, B2.Y);
}

// The polygon without repeated consecutive points, read cyclically (a last point equal to the
// first goes too), so that every edge has a length.
TPDblArray DistinctCorners(const TPDblArray& Polygon) {
  TPDblArray corners;
  for (const TPointDouble& p : Polygon) {
    if (corners.empty() || !(p == corners.back())) corners.push_back(p);
  }
  while (corners.size() > 1 && corners.back() == corners.front()) corners.pop_back();
  return corners;
}

int32_t CountSelfIntersections(const TPDblArray& Polygon) {
  const TPDblArray corners = DistinctCorners(Polygon);
  const size_t n = corners.size();
  const auto edgeEnd = [&](size_t i) { return corners[(i + 1) % n]; };
  int32_t count = 0;
  // Edge i meets its neighbours i - 1 and i + 1 at their common corners; only the others count.
  for (size_t i = 0; i + 2 < n; ++i) {
    const size_t last = i == 0 ? n - 2 : n - 1;
    for (size_t j = i + 2; j <= last; ++j) {
      if (SegmentsMeet(corners[i], edgeEnd(i), corners[j], edgeEnd(j))) ++count;
    }
  }
  return count;
}

template <class Point>
int32_t ReducePolygonPoints(std::vector<Point>& Polygon) {
  Polygon.erase(std::unique(Polygon.begin(), Polygon.end()), Polygon.end());
  const auto x = [&](size_t k) { return static_cast<double>(Polygon[k].X); };
  const auto y = [&](size_t k) { return static_cast<double>(Polygon[k].Y); };
  const auto collinearWithNeighbours = [&](size_t k) {
    if (x(k - 1) == x(k)) return x(k) == x(k + 1);
    if (x(k) == x(k + 1)) return y(k) == y(k + 1);
    const double slopeBefore = (y(k - 1) - y(k)) / (x(k - 1) - x(k));
    const double slopeAfter = (y(k) - y(k + 1)) / (x(k) - x(k + 1));
    return std::fabs(slopeBefore - slopeAfter) < 1e-10;
  };
  std::vector<bool> remove(Polygon.size(), false);
  for (size_t k = 1; k + 1 < Polygon.size(); ++k) remove[k] = collinearWithNeighbours(k);
  size_t kept = 0;
  for (size_t k = 0; k < Polygon.size(); ++k) {
    if (!remove[k]) Polygon[kept++] = Polygon[k];
  }
  Polygon.resize(kept);
  return static_cast<int32_t>(kept);
}

// The sign of the crossing test of PointIsInsidePolygon for the point A and the edge B -> C:
// -1 when a ray from A to the right crosses the edge, 0 when A lies on it, else +1.
int CrossingSign(const TPointDouble& A, TPointDouble B, TPointDouble C) {
  if (A.Y == B.Y && B.Y == C.Y) {
    return std::min(B.X, C.X) <= A.X && A.X <= std::max(B.X, C.X) ? 0 : 1;
  }
  if (B.Y > C.Y) std::swap(B, C);
  if (A == B) return 0;
  if (A.Y <= B.Y || A.Y > C.Y) return 1;
  return -Orientation(A, B, C);
}

// The angular position of a hull corner around the centroid: the angle from the x axis turned
// by a quarter, so that counting starts just counter-clockwise of straight down.
double AngularKey(const TPointDouble& p, const TPointDouble& centroid) {
  constexpr double pi = std::numbers::pi;
  const double key = AngleToXAxis(p.X - centroid.X, p.Y - centroid.Y) + pi / 2;
  return key > 2 * pi ? key - 2 * pi : key;
}

// Andrew's monotone chain over distinct, lexicographically sorted points. Corners turn strictly
// left, so points on a hull edge are left out.
TPDblArray MonotoneChainHull(const TPDblArray& sorted) {
  if (sorted.size() < 3) return sorted;
  TPDblArray hull(2 * sorted.size());
  size_t k = 0;
  const auto addCorner = [&](const TPointDouble& p, size_t chainStart) {
    while (k >= chainStart + 2 && Orientation(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  };
  for (const TPointDouble& p : sorted) addCorner(p, 0);
  const size_t upperStart = k - 1;
  for (size_t i = sorted.size() - 1; i-- > 0;) addCorner(sorted[i], upperStart);
  hull.resize(k - 1);  // the last corner repeats the first
  return hull;
}

}  // namespace

int32_t ReducePolygon(TPIntArray& Polygon) {
  return ReducePolygonPoints(Polygon);
}

int32_t ReducePolygon(TPDblArray& Polygon) {
  return ReducePolygonPoints(Polygon);
}

bool PointIsInsidePolygon(double X, double Y, const TPDblArray& Polygon) {
  if (Polygon.empty()) return false;
  const TPointDouble A{X, Y};
  int t = -CrossingSign(A, Polygon.back(), Polygon.front());
  for (size_t i = 0; t != 0 && i + 1 < Polygon.size(); ++i) {
    t *= CrossingSign(A, Polygon[i], Polygon[i + 1]);
  }
  return t == 1;
}

double PolygonArea(const TPDblArray& Polygon) {
  if (Polygon.empty()) return 0;
  const TPointDouble& first = Polygon.front();
  const TPointDouble& last = Polygon.back();
  long double twiceArea = static_cast<long double>(last.X - first.X) * (last.Y + first.Y);
  for (size_t i = 0; i + 1 < Polygon.size(); ++i) {
    twiceArea += static_cast<long double>(Polygon[i].X - Polygon[i + 1].X) *
                 (Polygon[i].Y + Polygon[i + 1].Y);
  }
  return static_cast<double>(twiceArea / 2);
}

double PolygonArea(const TPDblArray& Polygon, int32_t& NumIntersect) {
  NumIntersect = CountSelfIntersections(Polygon);
  return PolygonArea(Polygon);
}

double PolygonLength(const TPDblArray& Polygon, bool Closed) {
  if (Polygon.empty()) return 0;
  double length = Closed ? EuclideanDistance(Polygon.back(), Polygon.front()) : 0;
  for (size_t i = 0; i + 1 < Polygon.size(); ++i) {
    length += EuclideanDistance(Polygon[i], Polygon[i + 1]);
  }
  return length;
}

void OuterRectOfPolygon(const TPDblArray& Polygon, double& MinX, double& MinY, double& MaxX,
                        double& MaxY) {
  MinX = MinY = MaxX = MaxY = std::numeric_limits<double>::quiet_NaN();
  if (Polygon.empty()) return;
  MinX = MaxX = Polygon.front().X;
  MinY = MaxY = Polygon.front().Y;
  for (const TPointDouble& p : Polygon) {
    MinX = std::min(MinX, p.X);
    MaxX = std::max(MaxX, p.X);
    MinY = std::min(MinY, p.Y);
    MaxY = std::max(MaxY, p.Y);
  }
}

int32_t ConvertToDiffPolygon(const TPDblArray& Polygon, TPDblArray& DiffPoly, int32_t Mode) {
  const auto slope = [](const TPointDouble& step) {
    return step.X == 0 ? 2147483647.0 : step.Y / step.X;
  };
  TPDblArray steps;
  double runSlope = 0;
  for (size_t i = 0; i + 1 < Polygon.size(); ++i) {
    const TPointDouble step{Polygon[i + 1].X - Polygon[i].X, Polygon[i + 1].Y - Polygon[i].Y};
    if (Mode >= 1 && step.X == 0 && step.Y == 0) continue;
    if (Mode >= 2 && !steps.empty() && slope(step) == runSlope) {
      steps.back().X += step.X;
      steps.back().Y += step.Y;
      continue;
    }
    steps.push_back(step);
    runSlope = slope(step);
  }
  DiffPoly = std::move(steps);
  return static_cast<int32_t>(DiffPoly.size());
}

int32_t ConvertFromDiffPolygon(const TPointDouble& Start, const TPDblArray& DiffPoly,
                               TPDblArray& Polygon) {
  TPDblArray points{Start};
  for (const TPointDouble& step : DiffPoly) {
    points.push_back({points.back().X + step.X, points.back().Y + step.Y});
  }
  Polygon = std::move(points);
  return static_cast<int32_t>(Polygon.size());
}

double DistanceToPolygon(const TPointDouble& P, const TPDblArray& Polygon, bool Closed) {
  double nearest = static_cast<double>(uc_MaxDouble);
  if (Polygon.empty()) return nearest;
  if (Closed) nearest = DistanceToSegment(P, Polygon.back(), Polygon.front());
  for (size_t i = 0; i + 1 < Polygon.size(); ++i) {
    nearest = std::min(nearest, DistanceToSegment(P, Polygon[i], Polygon[i + 1]));
  }
  return nearest;
}

bool PointIsInsideConvexHull(double X, double Y, const TPDblArray& Hull) {
  if (Hull.empty()) return false;
  const TPointDouble p{X, Y};
  if (Orientation(Hull.back(), Hull.front(), p) <= 0) return false;
  for (size_t i = 0; i + 1 < Hull.size(); ++i) {
    if (Orientation(Hull[i], Hull[i + 1], p) <= 0) return false;
  }
  return true;
}

void Convex2DHull(const TPDblArray& Points, TPDblArray& Hull) {
  if (Points.size() <= 3) {
    Hull = Points;
    return;
  }
  TPDblArray sorted;
  TPointDouble centroid;
  for (const TPointDouble& p : Points) {
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
    sorted.push_back(p);
    centroid.X += p.X;
    centroid.Y += p.Y;
  }
  if (sorted.empty()) {
    Hull.clear();
    return;
  }
  centroid.X /= static_cast<double>(sorted.size());
  centroid.Y /= static_cast<double>(sorted.size());
  std::sort(sorted.begin(), sorted.end(), [](const TPointDouble& a, const TPointDouble& b) {
    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
  });
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  TPDblArray hull = MonotoneChainHull(sorted);
  const auto start = std::min_element(hull.begin(), hull.end(), [&](const auto& a, const auto& b) {
    return AngularKey(a, centroid) < AngularKey(b, centroid);
  });
  std::rotate(hull.begin(), start, hull.end());
  Hull = std::move(hull);
}

double SphereGreatCircleDist(double Radius, double Lat1, double Long1, double Lat2, double Long2) {
  constexpr double toRadians = std::numbers::pi / 180;
  const double phi1 = Lat1 * toRadians;
  const double phi2 = Lat2 * toRadians;
  // Differences are taken in degrees, where they are exact for nearby points.
  const double dPhi = (Lat2 - Lat1) * toRadians;
  const double dLambda = (Long2 - Long1) * toRadians;
  // The central angle from its sine and cosine (Vincenty's formula for the sphere), with
  // 1 - cos(dLambda) written as 2 sin^2(dLambda/2) so that no difference of nearly equal terms
  // remains: accurate for nearby and for nearly antipodal points, where the arc cosine of the
  // textbook formula loses most digits.
  const double halfChord = std::sin(dLambda / 2);
  const double versine = 2 * halfChord * halfChord;
  const double sine = std::hypot(std::cos(phi2) * std::sin(dLambda),
                                 std::sin(dPhi) + std::sin(phi1) * std::cos(phi2) * versine);
  const double cosine = std::cos(dPhi) - std::cos(phi1) * std::cos(phi2) * versine;
  return Radius * std::atan2(sine, cosine);
}

}  // namespace zeb
