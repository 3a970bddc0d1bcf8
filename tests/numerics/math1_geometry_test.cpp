// Angles, distances and geometric predicates of numerics/math1.h. The distance from an ellipse
// is checked against a dense sampling of the ellipse done here.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "numerics/math1.h"

namespace zeb {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(Math1Angles, AngleToXAxisCoversTheFullCircle) {
  struct Case {
    double dx, dy, angle;
  };
  // (-2, 2√3) lies in the second quadrant with dy/dx = -√3, which gives 2π/3.
  const Case cases[] = {
      {1, 0, 0},
      {1, 1, kPi / 4},
      {0, 2, kPi / 2},
      {-1, 0, kPi},
      {-1, -1, 1.25 * kPi},
      {0, -3, 1.5 * kPi},
      {0, 0, 1.5 * kPi},
      {1, -1, 1.75 * kPi},
      {1, -0.0, 0},
      {-1, -0.0, kPi},
      {-2, 2 * std::sqrt(3.0), 2 * kPi / 3},
  };
  for (const Case& c : cases) {
    const double angle = AngleToXAxis(c.dx, c.dy);
    EXPECT_NEAR(angle, c.angle, 1e-15) << c.dx << ", " << c.dy;
    // EXPECT_NEAR treats -0.0 as equal to 0, so std::signbit is what rejects a negative-zero
    // result for the dy = -0.0 cases.
    EXPECT_FALSE(std::signbit(angle)) << c.dx << ", " << c.dy;
  }
}

// The expected radian results stay within [-π, π], for example 1.5π maps to -0.5π. The degree
// results keep -180 as it is and give 180 in magnitude for 540, so the test fixes the range but
// not the sign at that end.
TEST(Math1Angles, CanonicalAngles) {
  // mpmath: 7 - 2π and 100 - 32π.
  EXPECT_DOUBLE_EQ(CanonicalAngleRadians(7), 0.7168146928204135);
  EXPECT_DOUBLE_EQ(CanonicalAngleRadians(-7), -0.7168146928204135);
  // 100 - 32π = 100 - 100.5309649… = -0.5309649…, the nearest equivalent angle to zero.
  EXPECT_DOUBLE_EQ(CanonicalAngleRadians(100), -0.5309649148733836);
  EXPECT_DOUBLE_EQ(CanonicalAngleRadians(1.5 * kPi), -0.5 * kPi);
  EXPECT_EQ(CanonicalAngleRadians(1), 1);
  EXPECT_EQ(CanonicalAngleDegrees(190), -170);
  EXPECT_EQ(CanonicalAngleDegrees(-190), 170);
  EXPECT_EQ(CanonicalAngleDegrees(725.5), 5.5);
  EXPECT_EQ(CanonicalAngleDegrees(-180), -180);
  // Only the magnitude is checked here, because the test leaves open whether 540 becomes 180 or
  // -180.
  EXPECT_EQ(std::fabs(CanonicalAngleDegrees(540)), 180);
}

TEST(Math1Geometry, DistancesAndOrientation) {
  EXPECT_EQ(EuclideanDistance(TPointDouble{1, 2}, TPointDouble{4, 6}), 5);
  // Squaring 3e200 would give about 9e400, which is beyond the largest double, so this finite
  // result requires the distance to be formed without plain squaring.
  EXPECT_DOUBLE_EQ(EuclideanDistance(0, 0, 3e200, 4e200), 5e200);  // no overflow on squaring

  const TPointDouble o{0, 0};
  // The sign of the result gives the turn: 1 for counterclockwise, -1 for clockwise, and 0 for
  // collinear or repeated points.
  EXPECT_EQ(CcwTriangle(o, {1, 0}, {0, 1}), 1);
  EXPECT_EQ(CcwTriangle(o, {0, 1}, {1, 0}), -1);
  EXPECT_EQ(CcwTriangle(o, {1, 1}, {3, 3}), 0);
  EXPECT_EQ(CcwTriangle(o, o, {3, 3}), 0);

  struct Case {
    TPointDouble p, a, b;
    double distance;
  };
  // In the slanted case the segment lies on y = x + 2. Projecting (1, 1) onto it gives t = (2,
  // 0)·(2, 2)/8 = 0.5, so the foot is (0, 2) and the distance is √2.
  const Case cases[] = {
      {{1, 1}, {0, 0}, {2, 0}, 1},                // foot inside the segment
      {{-3, 4}, {0, 0}, {2, 0}, 5},               // before A
      {{5, -4}, {0, 0}, {2, 0}, 5},               // beyond B
      {{3, 4}, {0, 0}, {0, 0}, 5},                // A = B
      {{1, 0}, {0, 0}, {2, 0}, 0},                // on the segment
      {{1, 1}, {-1, 1}, {1, 3}, std::sqrt(2.0)},  // slanted
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(DistanceToSegment(c.p, c.a, c.b), c.distance) << c.p.X << ", " << c.p.Y;
  }
}

TEST(Math1Geometry, SegmentsIntersect) {
  struct Case {
    TPointDouble a1, a2, b1, b2;
    bool intersect;
  };
  const Case cases[] = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true},    // crossing
      {{0, 0}, {1, 1}, {2, 0}, {3, -1}, false},  // apart
      {{0, 0}, {2, 0}, {2, 0}, {3, 5}, true},    // touching at an end point
      {{0, 0}, {2, 0}, {1, 0}, {1, 3}, true},    // T junction
      {{0, 0}, {2, 0}, {1, 1}, {1, 3}, false},   // the line of B crosses A, B itself does not
      {{0, 0}, {2, 0}, {1, 0}, {3, 0}, true},    // collinear, overlapping
      {{0, 0}, {1, 0}, {2, 0}, {3, 0}, true},    // collinear and apart: counts as intersecting
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SegmentsIntersect(c.a1, c.a2, c.b1, c.b2), c.intersect)
        << c.b1.X << "," << c.b1.Y << " " << c.b2.X << "," << c.b2.Y;
    // The arguments are swapped on this line so that every case also checks that the answer does
    // not depend on which segment comes first.
    EXPECT_EQ(SegmentsIntersect(c.b1, c.b2, c.a1, c.a2), c.intersect);
  }
}

// The rectangle spans x 10…30 and y 20…40. The result is the Euclidean distance to it, rounded to
// the nearest integer: (7, 16) is 3 and 4 away from the corner, giving 5, while √8 ≈ 2.83 rounds
// to 3.
TEST(Math1Geometry, DistFromRect) {
  const TRect r{10, 20, 30, 40};
  struct Case {
    TPoint p;
    int32_t distance;
  };
  const Case cases[] = {
      {{15, 25}, 0}, {{15, 20}, 0}, {{15, 40}, 0},  // inside and on top/bottom edges
      {{15, 12}, 8}, {{15, 47}, 7},                 // above, below
      {{4, 25}, 6},  {{33, 39}, 3}, {{10, 30}, 0},  // left, right, on the left edge
      {{7, 16}, 5},  {{31, 41}, 1}, {{32, 42}, 3},  // corners: 5, sqrt 2 -> 1, sqrt 8 -> 3
      {{10, 20}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DistFromRect(c.p, r), c.distance) << c.p.X << ", " << c.p.Y;
  }
  // From (INT_MIN, INT_MIN) both gaps to the corner (0, 0) are 2^31, so the true distance is about
  // 3.04e9. This is beyond int32_t, and the result is expected to saturate at INT_MAX instead of
  // wrapping.
  const int32_t far = std::numeric_limits<int32_t>::min();
  EXPECT_EQ(DistFromRect({far, far}, {0, 0, std::numeric_limits<int32_t>::max(), 1}),
            std::numeric_limits<int32_t>::max());
}

// Smallest distance of P from 400000 points spread over the ellipse by angle.
double SampledEllipseDistance(TPointDouble P, double cx, double cy, double a, double b) {
  // The unit circle is built once, on the first call, and reused for every ellipse by scaling it
  // with the two semi-axes. The step between samples is 2π/400000 ≈ 1.6e-5 rad.
  static const std::vector<TPointDouble> unitCircle = [] {
    constexpr int kSamples = 400000;
    std::vector<TPointDouble> points(kSamples);
    for (int i = 0; i < kSamples; ++i) {
      const double phi = 2 * kPi * i / kSamples;
      points[i] = {std::cos(phi), std::sin(phi)};
    }
    return points;
  }();
  double nearest = std::numeric_limits<double>::infinity();
  for (const TPointDouble& c : unitCircle) {
    // Each sample (cx + a·cos φ, cy + b·sin φ) lies on the ellipse, so the minimum found here can
    // never be below the true distance.
    nearest = std::min(nearest, std::hypot(P.X - cx - a * c.X, P.Y - cy - b * c.Y));
  }
  return nearest;
}

TEST(Math1Geometry, DistFromEllipseMatchesDenseSampling) {
  struct Ellipse {
    double cx, cy, a, b;
  };
  // The set holds a wide ellipse, a tall one (b > a), a circle and a very flat one (5 by 0.2).
  const Ellipse ellipses[] = {{1, -2, 3, 1}, {0, 0, 1, 4}, {-5, 5, 2, 2}, {0, 0, 5, 0.2}};
  const TPointDouble offsets[] = {{0, 0},  {0.5, 0.1}, {-2, 3},      {4, -0.5}, {0, 3},
                                  {-6, 0}, {2.9, 0},   {0.01, 0.01}, {-1, -1},  {10, 10}};
  for (const Ellipse& e : ellipses) {
    for (const TPointDouble& offset : offsets) {
      // The offsets are taken from the centre. They include the centre itself, a point just inside
      // the vertex of the 3 by 1 ellipse ({2.9, 0}), and points well outside.
      const TPointDouble p{e.cx + offset.X, e.cy + offset.Y};
      TPointDouble nearest;
      const double distance = DistFromEllipse(p, e.cx, e.cy, e.a, e.b, nearest);
      const double sampled = SampledEllipseDistance(p, e.cx, e.cy, e.a, e.b);
      EXPECT_NEAR(distance, sampled, 1e-6) << e.a << "x" << e.b << " at " << p.X << ", " << p.Y;
      // Because the sampled value is an upper bound of the true distance, the computed distance
      // may exceed it only by rounding.
      EXPECT_LE(distance, sampled + 1e-12);
      // Mapping the nearest point back to unit-circle coordinates and checking u² + v² = 1 shows
      // that it lies on the ellipse. None of these semi-axes is 0, so the divisions are defined.
      const double u = (nearest.X - e.cx) / e.a;
      const double v = (nearest.Y - e.cy) / e.b;
      EXPECT_NEAR(u * u + v * v, 1, 1e-12);
      EXPECT_NEAR(EuclideanDistance(p, nearest), distance, 1e-12);
    }
  }
}

// For the 3 by 1 ellipse centred at the origin, the point (0, 5) is nearest to (0, 1), a distance
// of 4. With a = 0 the ellipse collapses to x = 0, |y| ≤ 2, so (5, 4) is nearest to (0, 2), a
// distance of √29.
TEST(Math1Geometry, DistFromEllipseSpecialPositions) {
  TPointDouble nearest;
  // On the ellipse.
  EXPECT_EQ(DistFromEllipse({3, 0}, 0, 0, 3, 1, nearest), 0);
  EXPECT_EQ(nearest, (TPointDouble{3, 0}));
  // The centre is nearest to the ends of the minor axis.
  EXPECT_EQ(DistFromEllipse({0, 0}, 0, 0, 3, 1, nearest), 1);
  // Both ends of the minor axis are equally near, so only |Y| is fixed.
  EXPECT_EQ(std::fabs(nearest.Y), 1);
  // A negative semi-axis describes the same ellipse.
  EXPECT_DOUBLE_EQ(DistFromEllipse({0, 5}, 0, 0, -3, 1, nearest), 4);
  // A zero semi-axis leaves the segment along the other axis.
  EXPECT_DOUBLE_EQ(DistFromEllipse({5, 4}, 0, 0, 0, 2, nearest), std::sqrt(29.0));
  EXPECT_EQ(nearest, (TPointDouble{0, 2}));
  EXPECT_DOUBLE_EQ(DistFromEllipse({1, -4}, 0, 0, 2, 0, nearest), 4);
  EXPECT_EQ(nearest, (TPointDouble{1, 0}));
}

TEST(Math1Geometry, BoundsAndRectangles) {
  // The two bounds may come in either order. The optional fourth argument widens the range on both
  // sides, so with it [1, 3] becomes [0.5, 3.5], which keeps 3.5 inside and leaves 0.4 outside.
  EXPECT_TRUE(WithinBounds(2, 3, 1));
  EXPECT_TRUE(WithinBounds(1, 1, 3));
  EXPECT_FALSE(WithinBounds(3.5, 1, 3));
  EXPECT_TRUE(WithinBounds(3.5, 3, 1, 0.5));
  EXPECT_FALSE(WithinBounds(0.4, 3, 1, 0.5));

  EXPECT_EQ(ConfineValue(5.0, 3.0, 1.0), 3.0);
  EXPECT_EQ(ConfineValue(-5.0f, 3.0f, 1.0f), 1.0f);
  EXPECT_EQ(ConfineValue(2, 1, 3), 2);
  // Here the bounds are given high first; INT_MIN is clamped to the lower bound -7.
  EXPECT_EQ(ConfineValue(std::numeric_limits<int32_t>::min(), 7, -7), -7);

  // This rectangle is given with Left > Right and Top > Bottom. The tests expect it to behave as
  // the span x 1…4, y 0…3 with the edges included, so the corner (1, 0) counts as inside.
  const TRectDouble r{4, 3, 1, 0};  // Left > Right, Top > Bottom
  EXPECT_TRUE(WithinRect({1, 0}, r));
  EXPECT_TRUE(WithinRect({2.5, 1.5}, r));
  EXPECT_FALSE(WithinRect({0.9, 1}, r));

  TPointDouble p{2, 2};
  EXPECT_FALSE(ConfinePointToRect(p, r));
  EXPECT_EQ(p, (TPointDouble{2, 2}));
  p = {7, -1};
  // The return value reports whether the point had to be moved. Here (7, -1) is clamped on both
  // axes to (4, 0).
  EXPECT_TRUE(ConfinePointToRect(p, r));
  EXPECT_EQ(p, (TPointDouble{4, 0}));

  // Corners Z1 (0,0) = 1, Z2 (1,0) = 2, Z3 (0,1) = 3, Z4 (1,1) = 5.
  EXPECT_EQ(InterpolZofXYRect(1, 2, 3, 5, 0, 0), 1);
  EXPECT_EQ(InterpolZofXYRect(1, 2, 3, 5, 1, 1), 5);
  // At the centre, bilinear interpolation gives the mean of the four corners: (1 + 2 + 3 + 5) / 4
  // = 2.75.
  EXPECT_EQ(InterpolZofXYRect(1, 2, 3, 5, 0.5, 0.5), 2.75);
  // With the fifth argument 1 and the sixth 0, the expected result is the third corner value, 3.
  // By the code, then, the fifth argument moves from the first corner value toward the third.
  EXPECT_EQ(InterpolZofXYRect(1, 2, 3, 5, 1, 0), 3);
}

}  // namespace
}  // namespace zeb
