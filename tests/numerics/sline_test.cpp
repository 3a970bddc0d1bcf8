/*
 * Tests TSLine, a line kept as coefficients A, B and C whose expected values fit A·x + B·y + C =
 * 0. The tests cover construction from points, slope, angle, parallels and normals, then
 * intersection, direction, clipping to a box and the errors the line raises. The fixture gives
 * each test two heap lines with no owner. The first is named so that its error messages can be
 * matched in full. Several tests reset B to 1 before setting A and B, because a state where both
 * are zero is refused.
 */
#include "numerics/sline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "core/zebbase.h"

namespace zeb {
namespace {

constexpr double kPi = std::numbers::pi;

class SLineTest : public testing::Test {
 protected:
  // The name set here is what Framed expects in every error message from line.
  SLineTest() { line->SetName("Line1"); }

  // Runs f and returns the message of the EZEBSLineError it raises ("" when none).
  template <class F>
  static std::string ErrorOf(F f) {
    // Only EZEBSLineError is caught, so any other exception escapes and fails the test rather than
    // being read as a message.
    try {
      f();
    } catch (const EZEBSLineError& e) {
      return e.what();
    }
    return "";
  }
  // Builds the text line's errors must carry, e.g. Framed("slope is infinite") gives Component
  // "Line1": slope is infinite.
  static std::string Framed(const std::string& problem) {
    return "Component \"Line1\": " + problem;
  }

  std::unique_ptr<TSLine> line = std::make_unique<TSLine>(nullptr);
  std::unique_ptr<TSLine> other = std::make_unique<TSLine>(nullptr);
};

TEST_F(SLineTest, NewLineIsTheXAxis) {
  EXPECT_EQ(line->ParA(), 0);
  EXPECT_EQ(line->ParB(), 1);
  EXPECT_EQ(line->ParC(), 0);
  EXPECT_FALSE(line->SubstituteInf());
  // Distance is signed: for the x axis the point (0, 1) lies at +1 and (0, -1) at -1.
  EXPECT_EQ(line->Distance(0, 1), 1);
  EXPECT_EQ(line->Distance(0, -1), -1);
  EXPECT_EQ(line->Direction(), 0);
}

TEST_F(SLineTest, LineThroughTwoPoints) {
  // Through (0,0) and (1,1) the coefficients are A = -1, B = 1, C = 0, i.e. -x + y = 0, which
  // matches slope 1 and intercept 0.
  ASSERT_TRUE(line->LineFrom2Points(0, 0, 1, 1));
  EXPECT_EQ(line->ParA(), -1);
  EXPECT_EQ(line->ParB(), 1);
  EXPECT_EQ(line->ParC(), 0);
  EXPECT_EQ(line->Slope(), 1);
  EXPECT_EQ(line->Intercept(), 0);
  EXPECT_DOUBLE_EQ(line->Direction(), kPi / 4);

  int changes = 0;
  line->OnChange = [&](TObject*) { ++changes; };
  // Two equal points define no line: the call returns false, keeps the coefficients and fires no
  // OnChange.
  EXPECT_FALSE(line->LineFrom2Points(2, 3, 2, 3));
  EXPECT_EQ(line->ParA(), -1);
  EXPECT_EQ(line->ParB(), 1);
  EXPECT_EQ(changes, 0);
  // A successful construction fires OnChange exactly once.
  ASSERT_TRUE(line->LineFrom2Points(0, 1, 4, 3));  // y = x/2 + 1
  EXPECT_EQ(changes, 1);
  double k = 0, d = 0;
  line->CalcKDForm(k, d);
  EXPECT_DOUBLE_EQ(k, 0.5);
  EXPECT_DOUBLE_EQ(d, 1);
  EXPECT_DOUBLE_EQ(line->CalcY(2), 2);
  EXPECT_DOUBLE_EQ(line->CalcX(3), 4);
}

TEST_F(SLineTest, ConstructionsFromOtherLines) {
  // The point (3, -7) lies 2 units from x = 1, on the negative side.
  line->LineThroughPoint(1, 2, kPi / 2);  // the vertical x = 1
  EXPECT_NEAR(line->Distance(3, -7), -2, 1e-15);
  other->LineFromSlopeIcpt(2, -1);  // y = 2x - 1
  // The parallel to y = 2x - 1 through (0, 3) keeps slope 2 and gets intercept 3. The normal
  // through (1, 1) then has slope -1/2 and passes through that point.
  line->ParallelLine(0, 3, *other);
  EXPECT_DOUBLE_EQ(line->Slope(), 2);
  EXPECT_DOUBLE_EQ(line->Intercept(), 3);
  line->NormalLine(1, 1, *other);
  EXPECT_DOUBLE_EQ(line->Slope(), -0.5);
  EXPECT_DOUBLE_EQ(line->CalcY(1), 1);
  EXPECT_DOUBLE_EQ(line->AngleBetweenLines(*other), kPi / 2);
}

TEST_F(SLineTest, IntersectionAndAngle) {
  line->LineFromSlopeIcpt(1, 0);
  other->LineFromSlopeIcpt(-1, 2);
  double x = -5, y = -5;
  ASSERT_TRUE(line->InterSection(*other, x, y));
  EXPECT_DOUBLE_EQ(x, 1);
  EXPECT_DOUBLE_EQ(y, 1);
  other->LineFromSlopeIcpt(1, 7);
  x = y = -5;
  // Parallel lines have no intersection: false is returned and x, y keep their earlier values.
  EXPECT_FALSE(line->InterSection(*other, x, y));
  EXPECT_EQ(x, -5);
  EXPECT_EQ(y, -5);

  TSLine xAxis(nullptr);
  TSLine yAxis(nullptr);
  yAxis.LineFrom2Points(0, 0, 0, 1);
  EXPECT_EQ(xAxis.AngleBetweenLines(yAxis), kPi / 2);
  EXPECT_DOUBLE_EQ(line->AngleBetweenLines(xAxis), kPi / 4);
}

TEST_F(SLineTest, DirectionCoversAllQuadrants) {
  const struct {
    double A, B, direction;
  } cases[] = {{0, 1, 0},           {-1, 0, kPi / 2},      {0, -1, kPi},
               {1, 0, 3 * kPi / 2}, {-1, -1, 3 * kPi / 4}, {1, 1, 7 * kPi / 4}};
  // Each row expects the angle of the vector (B, -A) taken in [0, 2π), e.g. A = -1, B = -1 gives
  // (-1, 1) and 3π/4.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "A=" << c.A << " B=" << c.B);
    // B is set to 1 first so that setting A never meets a zero B left by the previous row. That
    // would be refused when the new A is 0, e.g. row (0, -1) after row (-1, 0).
    line->SetParB(1);
    line->SetParA(c.A);
    line->SetParB(c.B);
    EXPECT_DOUBLE_EQ(line->Direction(), c.direction);
  }
}

TEST_F(SLineTest, ErrorsNameTheComponentAndKeepTheLine) {
  line->SetParA(0);  // allowed while B = 1
  // The refused setter throws before storing, so B stays 1.
  EXPECT_EQ(ErrorOf([&] { line->SetParB(0); }), Framed("parameter A and B must not both be zero"));
  EXPECT_EQ(line->ParB(), 1);

  // Points (3,0) and (3,1) give a vertical line, which has no slope, y, intercept or k-d form.
  // Each of these calls throws and leaves the outputs as they were.
  line->LineFrom2Points(3, 0, 3, 1);  // x = 3
  EXPECT_EQ(ErrorOf([&] { line->Slope(); }), Framed("slope is infinite"));
  EXPECT_EQ(ErrorOf([&] { line->CalcY(0); }), Framed("cannot calculate y"));
  EXPECT_EQ(ErrorOf([&] { line->Intercept(); }),
            Framed("cannot calculate intercept (line is parallel to y axis)"));
  double k = 9, d = 9;
  EXPECT_EQ(ErrorOf([&] { line->CalcKDForm(k, d); }),
            Framed("cannot convert to k-d-form if ParB is zero"));
  EXPECT_EQ(k, 9);
  EXPECT_EQ(ErrorOf([&] { line->SetParA(0); }), Framed("parameter A and B must not both be zero"));
  // CalcX returns 3 for any y, so the failed SetParA(0) left the line intact.
  EXPECT_EQ(line->CalcX(17), 3);

  // With SubstituteInf on, CalcY divides by 1e-100 in place of the zero B instead of throwing.
  line->SetSubstituteInf(true);
  EXPECT_EQ(line->CalcY(0), -line->ParC() / 1e-100);
  TSLine xAxis(nullptr);
  // An unnamed line gives an empty name in the frame. CalcX on a horizontal line has no answer.
  EXPECT_EQ(ErrorOf([&] { xAxis.CalcX(1); }), "Component \"\": cannot calculate x");
}

// EZEBSLineError derives from Exception but not from EZEBError, so the inner handler lets it pass
// to the outer one.
TEST_F(SLineTest, ErrorIsOutsideTheSuiteTree) {
  line->LineFrom2Points(0, 0, 0, 1);
  bool caughtAsSuiteError = false;
  try {
    try {
      line->Slope();
    } catch (const EZEBError&) {
      caughtAsSuiteError = true;
    }
  } catch (const Exception& e) {
    EXPECT_NE(dynamic_cast<const EZEBSLineError*>(&e), nullptr);
  }
  EXPECT_FALSE(caughtAsSuiteError);
}

// The segment of the line inside the closed box (0,0)-(10,10).
TEST_F(SLineTest, ClipBoxReturnsTheSegmentInsideTheBox) {
  const struct {
    const char* name;
    double A, B, C;
    bool inside;
    double x1, y1, x2, y2;
  } cases[] = {
      {"y = x/2 + 1", 0.5, -1, 1, true, 0, 1, 10, 6},
      {"y = 20", 0, 1, -20, false, 0, 0, 0, 0},
      {"diagonal through two corners", -1, 1, 0, true, 0, 0, 10, 10},
      {"other diagonal", 1, 1, -10, true, 0, 10, 10, 0},
      {"along the bottom edge", 0, 1, 0, true, 0, 0, 10, 0},
      {"along the left edge", 1, 0, 0, true, 0, 0, 0, 10},
      {"along the right edge", 1, 0, -10, true, 10, 0, 10, 10},
      {"vertical x = 4", 1, 0, -4, true, 4, 0, 4, 10},
      {"through one corner and an edge", -1, 2, -10, true, 0, 5, 10, 10},
      {"touching a corner only", -1, 1, -10, false, 0, 0, 0, 0},
      {"missing the box", -1, 1, -30, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset as in DirectionCoversAllQuadrants, so that every row's A and B are accepted.
    line->SetParB(1);
    line->SetParA(c.A);
    line->SetParB(c.B);
    line->SetParC(c.C);
    double x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    // Expected segments run with x1 ≤ x2, and upward for vertical lines. A line that only touches
    // a corner counts as outside, and on false the outputs are left untouched.
    ASSERT_EQ(line->ClipBox(0, 0, 10, 10, x1, y1, x2, y2), c.inside);
    if (c.inside) {
      EXPECT_DOUBLE_EQ(x1, c.x1);
      EXPECT_DOUBLE_EQ(y1, c.y1);
      EXPECT_DOUBLE_EQ(x2, c.x2);
      EXPECT_DOUBLE_EQ(y2, c.y2);
    } else {
      EXPECT_EQ(x1, -1);
      EXPECT_EQ(y2, -1);
    }
  }
  // Clipping vertical lines leaves SubstituteInf off.
  EXPECT_FALSE(line->SubstituteInf());
}

}  // namespace
}  // namespace zeb
