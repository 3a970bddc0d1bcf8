// TSLine: a straight line in the plane in implicit form A*x + B*y + C = 0, with the usual
// constructions (through two points, through a point at an angle, from slope and intercept,
// parallel and normal lines) and queries (intersection, angle between lines, signed distance,
// x for y and y for x, slope, intercept, direction, clipping against a rectangle). Angles are in
// radians. A and B are never both zero.
#pragma once

#include "platform/component.h"
#include "platform/exceptions.h"

namespace zeb {

// Deliberately outside the EZEBError tree: a handler for EZEBError does not catch it.
class EZEBSLineError : public Exception {
 public:
  using Exception::Exception;
};

class TSLine : public TComponent {
 public:
  static constexpr double DefaultParA = 0;
  static constexpr double DefaultParB = 1;
  static constexpr double DefaultParC = 0;
  static constexpr bool DefaultSubstituteInf = false;
  // The divisor that CalcX and CalcY use in place of zero when SubstituteInf is true.
  static constexpr double SubstituteDivisor = 1e-100;

  // A new line is the x axis.
  explicit TSLine(TComponent* AOwner);

  double ParA() const { return FParA; }
  double ParB() const { return FParB; }
  double ParC() const { return FParC; }
  bool SubstituteInf() const { return FSubstInf; }
  // SetParA and SetParB refuse to make A and B both zero: they raise EZEBSLineError
  // "parameter A and B must not both be zero" and keep the line.
  void SetParA(double Value);
  void SetParB(double Value);
  void SetParC(double Value);
  void SetSubstituteInf(bool Value);

  // The line through (P1X, P1Y) and (P2X, P2Y); false and no change when the points are equal.
  bool LineFrom2Points(double P1X, double P1Y, double P2X, double P2Y);
  void LineThroughPoint(double px, double py, double angle);
  // The line y = k*x + d.
  void LineFromSlopeIcpt(double k, double d);
  void ParallelLine(double px, double py, const TSLine& OtherLine);
  // The perpendicular to OtherLine through (px, py).
  void NormalLine(double px, double py, const TSLine& OtherLine);

  // The crossing point with OtherLine; false (x, y untouched) for parallel lines.
  bool InterSection(const TSLine& OtherLine, double& x, double& y) const;
  // The angle between the two lines, in [0, pi/2].
  double AngleBetweenLines(const TSLine& OtherLine) const;
  // The signed distance of the point; positive on the side the normal (A, B) points to.
  double Distance(double px, double py) const;
  // x on the line at height y, and y at abscissa x. A zero divisor raises EZEBSLineError
  // ("cannot calculate x" / "cannot calculate y") unless SubstituteInf is set.
  double CalcX(double y) const;
  double CalcY(double x) const;
  // The form y = k*x + d; raises for a vertical line.
  void CalcKDForm(double& k, double& d) const;
  double Slope() const;
  double Intercept() const;
  // The angle of the direction vector (B, -A), in [0, 2*pi).
  double Direction() const;

  // The segment of the line inside the closed rectangle with lower left corner (bllx, blly) and
  // upper right corner (burx, bury). The boundary is crossed at the left, right, bottom and top
  // edge (tested in this order; an edge parallel to the line is skipped), and the two crossings
  // farthest apart are returned, in that order, so a line through a corner or along an edge
  // still yields the two distinct end points of its segment. The result is false, and the
  // outputs are left unchanged, when the line misses the rectangle or only touches a corner.
  bool ClipBox(double bllx, double blly, double burx, double bury, double& x1, double& y1,
               double& x2, double& y2) const;

  TNotifyEvent OnChange;

 protected:
  void Changed();

 private:
  [[noreturn]] void RaiseError(const char* problem) const;
  // Stores the three coefficients (A and B not both zero) and fires OnChange once if any changed.
  void SetLine(double A, double B, double C);
  // The divisor itself, or the substitute for zero when substitution is on; raises otherwise.
  double Divisor(double value, const char* problem) const;

  double FParA = DefaultParA;
  double FParB = DefaultParB;
  double FParC = DefaultParC;
  bool FSubstInf = DefaultSubstituteInf;
};

}  // namespace zeb
