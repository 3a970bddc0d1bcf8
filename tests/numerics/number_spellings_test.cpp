// The text forms spell NaN and the infinities in two ways: the matrix and vector forms write
// NAN, INF and -INF, the array files nan, -nan and inf, -inf. Each reader takes both spellings,
// so a value written by one form reads back when the file is read by another.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "numerics/matrix.h"
#include "numerics/openarrays.h"
#include "tests/support/scratch.h"

namespace zeb {
namespace {

using test_support::TScratchFile;

constexpr double kInf = std::numeric_limits<double>::infinity();

// The values nan, -nan, inf, -inf in this order, in either spelling.
void ExpectSpecialValues(double nan, double minusNan, double inf, double minusInf) {
  EXPECT_TRUE(std::isnan(nan) && !std::signbit(nan));
  EXPECT_TRUE(std::isnan(minusNan) && std::signbit(minusNan));
  EXPECT_EQ(inf, kInf);
  EXPECT_EQ(minusInf, -kInf);
}

TEST(NumberSpellings, MatrixBlockFileReadsBothSpellings) {
  for (const std::string cells :
       {"nan\r\n-nan\r\ninf\r\n-inf\r\n", "NAN\r\n-NAN\r\nINF\r\n-INF\r\n"}) {
    TScratchFile file("1 1 1 4\r\n" + cells);
    TMatrix m(nullptr);
    ASSERT_TRUE(m.LoadFromFile(file.Path, true)) << cells;
    ExpectSpecialValues(m.GetVal(1, 1), m.GetVal(1, 2), m.GetVal(1, 3), m.GetVal(1, 4));
  }
}

TEST(NumberSpellings, ArrayTextFileReadsBothSpellings) {
  for (const std::string cells : {"nan\n-nan\ninf\n-inf\n", "NAN\n-NAN\nINF\n-INF\n"}) {
    TScratchFile file("ZEB-ARRAY 1\ncells double\nextents 4\ncomment\n" + cells + "end\n");
    TDoubleArray a;
    std::string comment;
    ASSERT_EQ(LoadArray(file.Path, a, comment), 0) << cells;
    ASSERT_EQ(a.size(), 4u);
    ExpectSpecialValues(a[0], a[1], a[2], a[3]);
  }
}

}  // namespace
}  // namespace zeb
