/*
 * Implements a line in the plane stored as the coefficients A, B, C of A*x + B*y + C = 0. Every
 * construction passes its coefficients to SetLine, which stores them and fires OnChange only when
 * one of them changed. Queries read the coefficients directly and report degenerate cases through
 * RaiseError as EZEBSLineError. CalcX and CalcY divide through Divisor, which either raises or
 * substitutes a tiny divisor depending on SubstituteInf, and ClipBox builds on them.
 */
#include "numerics/sline.h"

#include <cmath>
#include <numbers>

#include "core/zebbase.h"

namespace zeb {

TSLine::TSLine(TComponent* AOwner) : TComponent(AOwner) {}

void TSLine::Changed() {
  if (OnChange) OnChange(this);
}

void TSLine::RaiseError(const char* problem) const {
  throw EZEBSLineError(ComponentErrorMessage(Name(), problem));
}

void TSLine::SetLine(double A, double B, double C) {
  // Exact comparison: setting identical values fires no OnChange. SetLine does not check that A
  // and B are nonzero, so callers must guarantee it.
  if (A == FParA && B == FParB && C == FParC) return;
  FParA = A;
  FParB = B;
  FParC = C;
  Changed();
}

void TSLine::SetParA(double Value) {
  if (Value == 0 && FParB == 0) RaiseError("parameter A and B must not both be zero");
  SetLine(Value, FParB, FParC);
}

void TSLine::SetParB(double Value) {
  if (Value == 0 && FParA == 0) RaiseError("parameter A and B must not both be zero");
  SetLine(FParA, Value, FParC);
}

void TSLine::SetParC(double Value) {
  SetLine(FParA, FParB, Value);
}

void TSLine::SetSubstituteInf(bool Value) {
  if (Value == FSubstInf) return;
  FSubstInf = Value;
  Changed();
}

bool TSLine::LineFrom2Points(double P1X, double P1Y, double P2X, double P2Y) {
  if (P1X == P2X && P1Y == P2Y) return false;
  // For example, (0,0) and (1,1) give A = -1, B = 1, C = 0, which is y = x. Distinct points never
  // give A and B both zero.
  SetLine(P1Y - P2Y, P2X - P1X, P1X * P2Y - P2X * P1Y);
  return true;
}

void TSLine::LineThroughPoint(double px, double py, double angle) {
  // (-sin, cos) is a unit normal to the direction (cos, sin), and C is chosen so that (px, py)
  // satisfies the equation.
  const double A = -std::sin(angle);
  const double B = std::cos(angle);
  SetLine(A, B, -A * px - B * py);
}

void TSLine::LineFromSlopeIcpt(double k, double d) {
  // k*x - y + d = 0. B = -1 keeps A and B from both being zero.
  SetLine(k, -1, d);
}

void TSLine::ParallelLine(double px, double py, const TSLine& OtherLine) {
  const double A = OtherLine.FParA;
  const double B = OtherLine.FParB;
  SetLine(A, B, -A * px - B * py);
}

void TSLine::NormalLine(double px, double py, const TSLine& OtherLine) {
  // Turning the normal (A, B) by a quarter turn to (-B, A) makes the new line perpendicular.
  const double A = -OtherLine.FParB;
  const double B = OtherLine.FParA;
  SetLine(A, B, -A * px - B * py);
}

bool TSLine::InterSection(const TSLine& OtherLine, double& x, double& y) const {
  // Cramer's rule. D is zero for parallel normals, coincident lines included. Example: y = x (-1,
  // 1, 0) against the x axis (0, 1, 0) gives D = -1 and the point (0, 0).
  const double D = FParA * OtherLine.FParB - OtherLine.FParA * FParB;
  if (D == 0) return false;
  x = (FParB * OtherLine.FParC - OtherLine.FParB * FParC) / D;
  y = (OtherLine.FParA * FParC - FParA * OtherLine.FParC) / D;
  return true;
}

double TSLine::AngleBetweenLines(const TSLine& OtherLine) const {
  const double N = FParA * OtherLine.FParA + FParB * OtherLine.FParB;
  // The dot product of the normals is zero for perpendicular lines, where the quotient below would
  // divide by zero.
  if (N == 0) return std::numbers::pi / 2;
  // The cross product over the dot product is the tangent of the angle between the normals. fabs
  // folds it into [0, pi/2).
  return std::fabs(std::atan((FParA * OtherLine.FParB - OtherLine.FParA * FParB) / N));
}

double TSLine::Distance(double px, double py) const {
  // The norm of (A, B) is nonzero as long as A and B are not both zero.
  return (FParA * px + FParB * py + FParC) / std::sqrt(FParA * FParA + FParB * FParB);
}

double TSLine::Divisor(double value, const char* problem) const {
  if (value != 0) return value;
  if (!FSubstInf) RaiseError(problem);
  return SubstituteDivisor;
}

double TSLine::CalcX(double y) const {
  return (-y * FParB - FParC) / Divisor(FParA, "cannot calculate x");
}

double TSLine::CalcY(double x) const {
  return (-x * FParA - FParC) / Divisor(FParB, "cannot calculate y");
}

void TSLine::CalcKDForm(double& k, double& d) const {
  if (FParB == 0) RaiseError("cannot convert to k-d-form if ParB is zero");
  k = -FParA / FParB;
  d = -FParC / FParB;
}

double TSLine::Slope() const {
  if (FParB == 0) RaiseError("slope is infinite");
  return -FParA / FParB;
}

double TSLine::Intercept() const {
  if (FParB == 0) RaiseError("cannot calculate intercept (line is parallel to y axis)");
  return -FParC / FParB;
}

double TSLine::Direction() const {
  constexpr double pi = std::numbers::pi;
  double a = 0;
  if (FParB != 0) {
    a = std::atan(-FParA / FParB);
  } else {
    a = FParA <= 0 ? -pi / 2 : pi / 2;
  }
  // Trace: A = 1, B = 1 gives a = -pi/4. Since B > 0 and A > 0, the result is 7*pi/4, the angle of
  // (1, -1). B <= 0 adds pi instead, so that the angle follows (B, -A).
  if (FParB <= 0) return a + pi;
  return FParA <= 0 ? a : a + 2 * pi;
}

bool TSLine::ClipBox(double bllx, double blly, double burx, double bury, double& x1, double& y1,
                     double& x2, double& y2) const {
  struct Crossing {
    double x, y;
  };
  // Each of the four edge tests adds at most one crossing.
  Crossing crossings[4];
  int count = 0;
  // Only edges that the line is not parallel to are tested, so no division by zero arises.
  if (FParB != 0) {
    for (const double x : {bllx, burx}) {
      const double y = CalcY(x);
      if (blly <= y && y <= bury) crossings[count++] = {x, y};
    }
  }
  if (FParA != 0) {
    for (const double y : {blly, bury}) {
      const double x = CalcX(y);
      if (bllx <= x && x <= burx) crossings[count++] = {x, y};
    }
  }
  // A corner qualifies for two edges; the segment runs between the crossings farthest apart.
  int first = -1;
  int second = -1;
  // Starting below zero lets the first distinct pair be accepted.
  double widest = -1;
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      const double dx = crossings[j].x - crossings[i].x;
      const double dy = crossings[j].y - crossings[i].y;
      if (dx == 0 && dy == 0) continue;
      if (dx * dx + dy * dy > widest) {
        widest = dx * dx + dy * dy;
        first = i;
        second = j;
      }
    }
  }
  // No distinct pair means fewer than two separate crossings.
  if (first < 0) return false;
  x1 = crossings[first].x;
  y1 = crossings[first].y;
  x2 = crossings[second].x;
  y2 = crossings[second].y;
  return true;
}

}  // namespace zeb
