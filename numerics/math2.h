// Mathematics beyond the elementary layer of numerics/math1.h.
#pragma once

#include <cstdint>

#include "core/zebbase.h"

namespace zeb {

// ---------------------------------------------------------------------------------------------
// Polygon geometry and great-circle distance
// ---------------------------------------------------------------------------------------------
// A polygon of n points has the edges P[i] -> P[i+1] and, where it is treated as closed, the
// closing edge P[n-1] -> P[0]. Nothing here raises; empty polygons give the results stated.
// Orientation decisions (which side of an edge a point lies on, collinearity) are exact for
// every finite double input whose coordinate products neither overflow nor underflow.

// Removes every point equal to its predecessor (the first point stays), then every inner point
// that is collinear with its two neighbours by a slope test with tolerance 1e-10 (all decided
// before any is removed; a point where the path turns back along the same line goes as well).
// Returns the new point count.
int32_t ReducePolygon(TPIntArray& Polygon);
int32_t ReducePolygon(TPDblArray& Polygon);

// True when (X, Y) lies strictly inside the closed polygon; points on the boundary are outside.
bool PointIsInsidePolygon(double X, double Y, const TPDblArray& Polygon);

// Signed area of the closed polygon, positive for counter-clockwise points (y upwards); 0 for
// fewer than three points.
double PolygonArea(const TPDblArray& Polygon);
// The same area, and in NumIntersect the number of pairs of non-adjacent edges that cross or
// touch (0 for a simple polygon, positive for a self-intersecting one). Repeated consecutive
// points (also a last point repeating the first) are passed over as zero-length edges, and
// collinear edges count only when they share a point.
double PolygonArea(const TPDblArray& Polygon, int32_t& NumIntersect);

// Sum of the edge lengths, with the closing edge when Closed.
double PolygonLength(const TPDblArray& Polygon, bool Closed);

// Bounding rectangle of the points; all four outputs are NaN for an empty polygon.
void OuterRectOfPolygon(const TPDblArray& Polygon, double& MinX, double& MinY, double& MaxX,
                        double& MaxY);

// DiffPoly := the steps P[i+1] - P[i]; returns their count. Mode <= 0 keeps every step; Mode 1
// drops zero steps; Mode 2 (and higher) also merges consecutive steps whose slope dy/dx
// (2147483647 for dx = 0) equals that of the step that began the merged run, so a step and its
// reverse merge into their sum.
int32_t ConvertToDiffPolygon(const TPDblArray& Polygon, TPDblArray& DiffPoly, int32_t Mode);
// Polygon := Start followed by the running sums of the steps; returns the point count.
int32_t ConvertFromDiffPolygon(const TPointDouble& Start, const TPDblArray& DiffPoly,
                               TPDblArray& Polygon);

// Smallest distance from P to an edge (with the closing edge when Closed); uc_MaxDouble when
// the polygon has no edge.
double DistanceToPolygon(const TPointDouble& P, const TPDblArray& Polygon, bool Closed);

// True when (X, Y) lies strictly to the left of every edge of Hull, the closing edge first
// (a counter-clockwise hull contains its inner points); false for an empty hull.
bool PointIsInsideConvexHull(double X, double Y, const TPDblArray& Hull);

// Convex hull of the points, counter-clockwise (y upwards). Up to three points are copied
// unchanged. Otherwise the hull holds each corner once and no point that lies on a hull edge
// between two corners; it starts with the corner that follows the direction straight down from
// the centroid of the points when turning counter-clockwise. Coincident or collinear input
// gives one or two points; points with a NaN or infinite coordinate are ignored.
void Convex2DHull(const TPDblArray& Points, TPDblArray& Hull);

// Distance along the great circle of a sphere between two points given by latitude and
// longitude in degrees; accurate for short and nearly antipodal distances alike.
double SphereGreatCircleDist(double Radius, double Lat1, double Long1, double Lat2, double Long2);

}  // namespace zeb
