/*
 * Exercises the polygon, convex hull and great-circle routines of numerics/math2.h. Two fixed
 * squares with the same corners in opposite orientations are shared, to show which results depend
 * on orientation (signed area, hull inclusion) and which don't (point in polygon). Point in
 * polygon is also compared with an even-odd ray cast written here, over random polygons from a
 * fixed seed. Hulls are compared with stored corner orders, so a change to the order or the start
 * corner of Convex2DHull fails these tests.
 */
#include "numerics/math2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "core/univconst.h"

namespace zeb {
namespace {

// kUnitSquare runs counter-clockwise and has area 1; kClockwiseSquare has the same corners the
// other way round and area -1.
const TPDblArray kUnitSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const TPDblArray kClockwiseSquare{{0, 0}, {0, 1}, {1, 1}, {1, 0}};

TEST(Math2Polygon, ReduceRemovesRepeatedAndCollinearPoints) {
  // The repeated (0,0) is dropped, and so is (1,1), which lies on the line from (0,0) to (2,2).
  // The new count is returned.
  TPDblArray polygon{{0, 0}, {0, 0}, {1, 1}, {2, 2}, {2, 0}};
  EXPECT_EQ(ReducePolygon(polygon), 3);
  EXPECT_EQ(polygon, (TPDblArray{{0, 0}, {2, 2}, {2, 0}}));

  // Vertical runs, a turn back along the same line, and a corner that must stay.
  TPIntArray path{{0, 0}, {0, 5}, {0, 9}, {0, 2}, {4, 2}, {4, 2}, {9, 2}, {9, 7}};
  // (0,5) and (0,9) lie on the vertical through (0,0) and (0,2), even though the path runs up to 9
  // and back. The repeated and collinear (4,2) points go too, and (9,2) stays as a corner.
  EXPECT_EQ(ReducePolygon(path), 4);
  EXPECT_EQ(path, (TPIntArray{{0, 0}, {0, 2}, {9, 2}, {9, 7}}));

  TPDblArray empty;
  EXPECT_EQ(ReducePolygon(empty), 0);
}

TEST(Math2Polygon, PointInsideSquare) {
  const struct {
    double x, y;
    bool inside;
  } cases[] = {{0.5, 0.5, true}, {1, 0.5, false}, {2, 0.5, false},    {0, 0, false},
               {0.5, 1, false},  {0.5, 0, false}, {0.5, -0.1, false}, {1e-300, 1e-300, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(PointIsInsidePolygon(c.x, c.y, kUnitSquare), c.inside);
    EXPECT_EQ(PointIsInsidePolygon(c.x, c.y, kClockwiseSquare), c.inside);
  }
  // Empty and single-point polygons contain no point.
  EXPECT_FALSE(PointIsInsidePolygon(0, 0, TPDblArray{}));
  EXPECT_FALSE(PointIsInsidePolygon(0, 0, TPDblArray{{0, 0}}));
}

// Even-odd ray casting and a boundary test written independently of the library. Corners are
// integers and points half-integers, so every product below is exact.
bool RayCastInside(double x, double y, const TPDblArray& polygon) {
  bool inside = false;
  // j trails i, so the closing edge from the last corner back to the first is included.
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const TPointDouble a = polygon[i], b = polygon[j];
    // The half-open test counts a vertex on the ray only once and skips horizontal edges, so the
    // division never sees b.Y == a.Y.
    if ((a.Y > y) != (b.Y > y) && x < (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X) {
      inside = !inside;
    }
  }
  return inside;
}

bool OnBoundary(double x, double y, const TPDblArray& polygon) {
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const TPointDouble a = polygon[i], b = polygon[j];
    // A point is on an edge when the cross product is zero and it lies inside the edge's bounding
    // box.
    if ((b.X - a.X) * (y - a.Y) == (b.Y - a.Y) * (x - a.X) && std::min(a.X, b.X) <= x &&
        x <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= y && y <= std::max(a.Y, b.Y)) {
      return true;
    }
  }
  return false;
}

TEST(Math2Polygon, PointInsideRandomPolygonsMatchesRayCasting) {
  std::mt19937 rng(4711);
  std::uniform_int_distribution<int> corner(-20, 20);
  int boundaryPoints = 0;
  // Twenty polygons with 3 to 11 corners (3 + n % 9), which may intersect themselves; the probe
  // points sit on half-integers.
  for (int polygonNr = 0; polygonNr < 20; ++polygonNr) {
    TPDblArray polygon(3 + polygonNr % 9);
    for (auto& p : polygon) p = {double(corner(rng)), double(corner(rng))};
    for (int k = 0; k < 200; ++k) {
      const double x = corner(rng) + 0.5, y = corner(rng) + 0.5;
      // Boundary points are expected outside, matching the edge cases of PointInsideSquare.
      const bool expected = !OnBoundary(x, y, polygon) && RayCastInside(x, y, polygon);
      boundaryPoints += OnBoundary(x, y, polygon);
      ASSERT_EQ(PointIsInsidePolygon(x, y, polygon), expected)
          << "polygon " << polygonNr << " point " << x << "," << y;
    }
  }
  // With the fixed seed 4711, this makes sure the boundary branch was actually exercised.
  EXPECT_GT(boundaryPoints, 0);
}

TEST(Math2Polygon, AreaAndSelfIntersections) {
  const struct {
    const char* name;
    TPDblArray polygon;
    double area;
    int intersections;
  } cases[] = {
      {"unit square", kUnitSquare, 1, 0},
      {"clockwise square", kClockwiseSquare, -1, 0},
      {"crossed quadrilateral", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, 0, 1},
      {"collinear neighbours on one side", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {0, 1}}, 3, 0},
      {"repeated corner", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, 0},
      {"first point repeated at the end", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, 4, 0},
      // The two edges in and the two edges out of the pinch touch each other: four pairs.
      {"pinched at a corner", {{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}}, 2, 4},
      // The bottom edge overlaps the inner bottom edge and touches the two inner walls.
      {"overlapping collinear edges",
       {{0, 0}, {4, 0}, {4, 1}, {3, 1}, {3, 0}, {1, 0}, {1, 1}, {0, 1}},
       2,
       3},
      {"pentagram", {{0, 10}, {6, -8}, {-9, 3}, {9, 3}, {-6, -8}}, -141, 5},
      {"triangle", {{0, 0}, {4, 0}, {0, 3}}, 6, 0},
      {"two points", {{0, 0}, {4, 0}}, 0, 0},
      {"one point", {{7, 7}}, 0, 0},
      {"empty", {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The count is preset to -99, so an unwritten value fails. The count covers pairs of edges
    // that cross or touch, and the area is signed, positive for counter-clockwise.
    int intersections = -99;
    const double area = PolygonArea(c.polygon, intersections);
    EXPECT_EQ(intersections, c.intersections);
    EXPECT_DOUBLE_EQ(area, c.area);
    // The overload without the count must return the same area.
    EXPECT_EQ(PolygonArea(c.polygon), area);
  }
}

TEST(Math2Polygon, LengthAndBoundingRectangle) {
  // Open, the length covers three edges, 3; closed, it adds the closing edge for 4.
  EXPECT_EQ(PolygonLength(kUnitSquare, false), 3);
  EXPECT_EQ(PolygonLength(kUnitSquare, true), 4);
  EXPECT_EQ(PolygonLength({}, true), 0);
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  OuterRectOfPolygon({{3, -1}, {-2, 4}, {5, 2}}, minX, minY, maxX, maxY);
  EXPECT_EQ(minX, -2);
  EXPECT_EQ(minY, -1);
  EXPECT_EQ(maxX, 5);
  EXPECT_EQ(maxY, 4);
  // An empty polygon sets all four bounds to NaN.
  OuterRectOfPolygon({}, minX, minY, maxX, maxY);
  EXPECT_TRUE(std::isnan(minX) && std::isnan(minY) && std::isnan(maxX) && std::isnan(maxY));
}

TEST(Math2Polygon, DiffPolygonModes) {
  const TPDblArray path{{0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 1}};
  TPDblArray steps;
  // Modes 0 and -3 keep the zero step, giving 4 steps. Mode 1 drops it, giving 3. Mode 2 also
  // merges consecutive steps along one direction into a single step, giving 2.
  EXPECT_EQ(ConvertToDiffPolygon(path, steps, 0), 4);
  EXPECT_EQ(ConvertToDiffPolygon(path, steps, -3), 4);
  EXPECT_EQ(ConvertToDiffPolygon(path, steps, 1), 3);
  EXPECT_EQ(steps, (TPDblArray{{1, 0}, {1, 0}, {0, 1}}));
  EXPECT_EQ(ConvertToDiffPolygon(path, steps, 2), 2);
  EXPECT_EQ(steps, (TPDblArray{{2, 0}, {0, 1}}));
  TPDblArray rebuilt;
  // Rebuilding adds the steps one by one to the start point and returns the number of points.
  EXPECT_EQ(ConvertFromDiffPolygon({0, 0}, steps, rebuilt), 3);
  EXPECT_EQ(rebuilt, (TPDblArray{{0, 0}, {2, 0}, {2, 1}}));

  // Vertical steps merge, also with their reverse; a change of slope starts a new run.
  EXPECT_EQ(ConvertToDiffPolygon({{0, 0}, {0, 2}, {0, 1}, {1, 2}, {3, 4}}, steps, 2), 2);
  // (0,2) and (0,-1) merge into (0,1), and (1,1) with (2,2) merge into (3,3).
  EXPECT_EQ(steps, (TPDblArray{{0, 1}, {3, 3}}));
  // A single point gives no steps, and rebuilding from no steps yields only the start point.
  EXPECT_EQ(ConvertToDiffPolygon({{5, 5}}, steps, 0), 0);
  EXPECT_EQ(ConvertFromDiffPolygon({5, 5}, {}, rebuilt), 1);
}

TEST(Math2Polygon, DistanceToPolygon) {
  EXPECT_EQ(DistanceToPolygon({0.5, 2}, kUnitSquare, false), 1);
  // The open square lacks its left edge, so the nearest point is the corner (0,0) or (0,1), at
  // √(3² + 0.5²) = √9.25. Closed, the left edge gives 3.
  EXPECT_DOUBLE_EQ(DistanceToPolygon({-3, 0.5}, kUnitSquare, false), std::sqrt(9.25));
  EXPECT_EQ(DistanceToPolygon({-3, 0.5}, kUnitSquare, true), 3);
  EXPECT_EQ(DistanceToPolygon({-3, 0.5}, {{0, 1}, {0, 0}, {1, 0}}, false), 3);
  EXPECT_DOUBLE_EQ(DistanceToPolygon({-3, 0.5}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, true), 3);
  // For a single point, the closed form measures the 3-4-5 distance to it. The open form, like an
  // empty polygon, returns uc_MaxDouble.
  EXPECT_EQ(DistanceToPolygon({3, 4}, {{0, 0}}, true), 5);
  EXPECT_EQ(DistanceToPolygon({3, 4}, {{0, 0}}, false), static_cast<double>(uc_MaxDouble));
  EXPECT_EQ(DistanceToPolygon({3, 4}, {}, true), static_cast<double>(uc_MaxDouble));
}

TEST(Math2Hull, PointInsideConvexHull) {
  EXPECT_TRUE(PointIsInsideConvexHull(0.5, 0.5, kUnitSquare));
  // Inclusion needs counter-clockwise order, so the clockwise square reports false. A point on an
  // edge is outside.
  EXPECT_FALSE(PointIsInsideConvexHull(0.5, 0.5, kClockwiseSquare));
  EXPECT_FALSE(PointIsInsideConvexHull(1, 0.5, kUnitSquare));
  EXPECT_FALSE(PointIsInsideConvexHull(0.5, 0.5, {}));
  // A point one unit in the last place left of a long edge, where the rounding error of the
  // cross product exceeds its value: the exact orientation still sees it inside.
  const TPDblArray sliver{{0, 0}, {1e6, 1}, {0, 1}};
  EXPECT_TRUE(PointIsInsideConvexHull(5e5, std::nextafter(0.5, 1.0), sliver));
  // At exactly 0.5 the point lies on the edge from (0,0) to (1e6,1), so it is outside.
  EXPECT_FALSE(PointIsInsideConvexHull(5e5, 0.5, sliver));
}

TEST(Math2Hull, SmallAndDegenerateSets) {
  // The hull is prefilled, so the empty case checks that the output is cleared.
  TPDblArray hull{{9, 9}};
  Convex2DHull({}, hull);
  EXPECT_TRUE(hull.empty());
  const TPDblArray three{{2, 2}, {0, 0}, {1, 1}};
  Convex2DHull(three, hull);
  // Three points come back as given, even when they are collinear.
  EXPECT_EQ(hull, three);
  Convex2DHull({{1, 1}, {1, 1}, {1, 1}, {1, 1}}, hull);
  EXPECT_EQ(hull, (TPDblArray{{1, 1}}));
  Convex2DHull({{0, 0}, {3, 3}, {1, 1}, {2, 2}, {-1, -1}}, hull);
  // Five collinear points reduce to the two ends, starting at (3,3).
  EXPECT_EQ(hull, (TPDblArray{{3, 3}, {-1, -1}}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Convex2DHull({{0, 0}, {nan, 1}, {1, 0}, {1, INFINITY}, {0, 1}, {1, 1}}, hull);
  // Points with NaN or infinite coordinates are dropped, and the unit square remains,
  // counter-clockwise from (1,0).
  EXPECT_EQ(hull, (TPDblArray{{1, 0}, {1, 1}, {0, 1}, {0, 0}}));
}

TEST(Math2Hull, KeepsEveryTrueCornerAndNoEdgePoint) {
  const struct {
    const char* name;
    TPDblArray points, hull;
  } cases[] = {
      {"square and centre",
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}},
       {{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
      {"flat kite", {{0, 1}, {0, -1}, {1e6, 0}, {5e5, 5}}, {{1e6, 0}, {5e5, 5}, {0, 1}, {0, -1}}},
      {"points on the edges",
       {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {2, 4}, {0, 4}, {0, 2}, {2, 2}},
       {{4, 0}, {4, 4}, {0, 4}, {0, 0}}},
      {"repeated corners",
       {{0, 0}, {3, 0}, {0, 3}, {3, 0}, {0, 0}, {1, 1}},
       {{3, 0}, {0, 3}, {0, 0}}},
      // (12,12) lies half a unit in the last place above the line from the first point to
      // (24,24): a corner that the cross product in doubles takes for collinear.
      {"corner a rounding error off the line",
       {{0.5, 0.4999999999999999}, {12, 12}, {24, 24}, {24, 0}},
       {{24, 0}, {24, 24}, {12, 12}, {0.5, 0.4999999999999999}}},
      {"nearly collinear",
       {{0, 0}, {0.5, 0.5 + 1e-16}, {1, 1}, {0.3, 0.3}},
       {{1, 1}, {0.5, 0.5 + 1e-16}, {0, 0}}},
  };
  // Interior points and points on edges must vanish, while every true corner stays, even one that
  // lies only a rounding error off a line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPDblArray hull;
    Convex2DHull(c.points, hull);
    EXPECT_EQ(hull, c.hull);
  }
}

// Hull corners of random point sets from scipy.spatial.ConvexHull (counter-clockwise), started
// at the corner that follows the direction straight down from the centroid.
TEST(Math2Hull, RandomSetsMatchReference) {
  const struct {
    TPDblArray points;
    std::vector<int> corners;
  } cases[] = {
      {{{-6.2072, 9.9974},
        {1.7332, 6.702},
        {-4.6858, -7.7504},
        {5.7205, 0.3988},
        {8.7253, 2.8897},
        {-6.0856, 0.1663},
        {3.5468, 5.6442},
        {-4.2732, 5.8311},
        {-1.5711, 6.9398},
        {1.8883, -6.8625},
        {8.676, 2.9266},
        {-7.4379, 8.4438}},
       {9, 4, 10, 1, 0, 11, 5, 2}},
      {{{100.5873, -52.4471}, {100.7189, -50.6078}, {102.5681, -49.3926}, {104.1065, -51.2246},
        {102.2678, -49.3245}, {105.0897, -55.8862}, {102.6228, -53.071},  {97.3941, -50.0551},
        {95.4683, -53.5837},  {98.4834, -50.9675},  {94.289, -52.6209},   {99.5623, -50.3958},
        {98.0131, -50.0123},  {98.4599, -46.4795},  {97.5726, -49.8227},  {98.5312, -47.4363},
        {97.0854, -47.3702},  {96.4141, -54.101},   {98.3546, -49.7236},  {95.4369, -51.5126},
        {99.9881, -50.1067},  {102.6267, -47.6472}, {100.9985, -47.2597}, {102.8192, -53.3275},
        {106.5558, -50.1468}},
       {5, 24, 21, 13, 16, 10, 8, 17}},
      {{{137.8028, 551.0366},   {626.1051, -217.1919},  {-318.6269, 820.8577},
        {295.3753, -582.2712},  {513.1048, -848.187},   {401.6727, 152.4454},
        {-479.4001, -348.2555}, {-290.7084, -129.5743}, {-10.507, 121.5154},
        {-705.1953, -218.2987}, {-725.0798, 45.6074},   {-247.4823, -615.2112},
        {-220.8313, -499.5249}, {-101.0659, -118.4982}, {-61.074, 346.9526},
        {682.6921, 309.4884},   {-170.689, -443.31},    {-272.0897, 413.6109},
        {-808.2374, -397.9617}, {-189.0778, 780.5319},  {-571.1477, 290.2997},
        {-834.2314, -31.277},   {249.0704, 707.7097},   {-92.0904, 317.6505},
        {848.6731, 384.3796},   {-715.111, -64.0025},   {-89.3457, 579.1359},
        {254.433, -652.8407},   {-496.327, -385.1988},  {433.7489, -612.1226},
        {317.7318, -61.4236},   {-550.9971, -311.7767}, {655.7419, -416.6898},
        {-65.2203, 820.5483},   {287.6372, -235.2275},  {-805.0739, 193.4448},
        {-871.2517, 82.5257},   {635.264, 670.4673},    {385.6721, 360.6452},
        {-258.9758, 558.0544}},
       {4, 32, 24, 37, 33, 2, 35, 36, 18, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points.size() << " points");
    TPDblArray expected;
    // The expected hull is built from the reference corner indices in order.
    for (const int i : c.corners) expected.push_back(c.points[i]);
    TPDblArray hull;
    Convex2DHull(c.points, hull);
    EXPECT_EQ(hull, expected);
    // A positive area confirms that the hull runs counter-clockwise.
    EXPECT_GT(PolygonArea(hull), 0);
  }
}

TEST(Math2GreatCircle, DistancesMatchHaversineReference) {
  // Haversine distances on a sphere of radius 6371 km, computed with Python's math module
  // (differences of the angles taken in degrees, where they are exact).
  const struct {
    const char* name;
    double lat1, long1, lat2, long2, distance;
  } cases[] = {
      {"Vienna-London", 48.2082, 16.3738, 51.5074, -0.1278, 1235.4080273418288},
      {"New York-Los Angeles", 40.7128, -74.006, 34.0522, -118.2437, 3935.746254609723},
      {"Sydney-Santiago", -33.8688, 151.2093, -33.4489, -70.6693, 11346.715121335079},
      {"Quito-Singapore", -0.1807, -78.4678, 1.3521, 103.8198, 19729.331562903706},
      {"short 1e-6 deg", 47.0, 15.0, 47.000001, 15.000001, 0.00013459280068384784},
      {"short 1e-9 deg", -12.5, 100.0, -12.5, 100.000000001, 1.0855955755692498e-07},
      {"1 m north", 60.0, 25.0, 60.000009, 25.0, 0.0010007543396446292},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The tolerance is 1e-12 relative, and swapping the two endpoints must give the same distance.
    EXPECT_NEAR(SphereGreatCircleDist(6371, c.lat1, c.long1, c.lat2, c.long2), c.distance,
                1e-12 * c.distance);
    EXPECT_NEAR(SphereGreatCircleDist(6371, c.lat2, c.long2, c.lat1, c.long1), c.distance,
                1e-12 * c.distance);
  }
  // A quarter of the equator is R·π/2, identical points must give exactly 0, and (10,20) to
  // (-10,-160) are antipodal, so the distance on the unit sphere is π.
  EXPECT_DOUBLE_EQ(SphereGreatCircleDist(6371, 0, 0, 0, 90), 6371 * std::numbers::pi / 2);
  EXPECT_EQ(SphereGreatCircleDist(6371, 33.3, -12.1, 33.3, -12.1), 0);
  EXPECT_DOUBLE_EQ(SphereGreatCircleDist(1, 10, 20, -10, -160), std::numbers::pi);
}

}  // namespace
}  // namespace zeb
