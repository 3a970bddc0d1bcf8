// Open arrays: conversion, copying, filling, arithmetic, shape, reductions, search and order.
// Numeric references (products, sample statistics) were computed with numpy 1.24.
#include "numerics/openarrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "core/univconst.h"
#include "numerics/detail/gemm.h"
#include "platform/random.h"
#include "tests/support/kernel_paths.h"

namespace zeb {
namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
// The Double extremes reported for empty arrays are derived from uc_MaxDouble, not infinity.
constexpr double kMaxDouble = static_cast<double>(uc_MaxDouble);
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Columns of 3 and 2 cells; every routine that checks shape must refuse these arrays.
const TInt2DArray kRagged = {{1, 2, 3}, {4, 5}};
const TDouble2DArray kRaggedD = {{1, 2, 3}, {4, 5}};

// The constraints admit exactly the overload sets below and no others.
template <class S, class D>
concept CanClone = requires(const S& s, D& d) {
  CloneArray(s, d);
};
// Cloning converts the element type and keeps the rank: Single to Double is allowed, but Single to
// Single and any change of rank are not.
static_assert(CanClone<TSingleArray, TDoubleArray> && !CanClone<TSingleArray, TSingleArray>);
static_assert(CanClone<TInt4DArray, TDouble4DArray> && !CanClone<TInt2DArray, TDoubleArray>);
template <class A>
concept CanFillRix = requires(A& a) {
  FillArrayRix(a);
};
// The running-index fill exists for numeric arrays up to rank 3 only.
static_assert(CanFillRix<TInt3DArray> && !CanFillRix<TInt4DArray> && !CanFillRix<TBoolArray>);
template <class A>
concept CanMaxWithPosition = requires(const A& a, int& p) {
  MaxArray(a, p);
};
// The position-reporting MaxArray exists for the 1-D Integer array but not the Double one.
static_assert(CanMaxWithPosition<TIntArray> && !CanMaxWithPosition<TDoubleArray>);

// --- Conversion and copying ------------------------------------------------------------------

TEST(OpenArraysConvert, DoubleToIntegerClampsThenRoundsHalvesToEven) {
  // Values are clamped to the 32-bit range and then rounded half to even: 2.5 becomes 2, 3.5
  // becomes 4, -0.5 becomes 0, and 1e12 and infinity become kIntMax.
  const TDoubleArray source = {2.5, 3.5, -2.5, -0.5, 1e12, -1e12, kInf, -kInf, 2147483647.4};
  TIntArray dest;
  ASSERT_EQ(CloneArray(source, dest), 0);
  EXPECT_EQ(dest, (TIntArray{2, 4, -2, 0, kIntMax, kIntMin, kIntMax, kIntMin, kIntMax}));
}

TEST(OpenArraysConvert, NaNIsRefusedAndLeavesTheDestination) {
  TInt2DArray dest = {{7}};
  // NaN gives -3, and the destination keeps its old content in the reversing form too.
  EXPECT_EQ(CloneArray(TDouble2DArray{{1.0, kNaN}}, dest), -3);
  EXPECT_EQ(dest, (TInt2DArray{{7}}));
  TIntArray reversed = {7};
  EXPECT_EQ(CloneAndReverseArray(TDoubleArray{kNaN, 1.0}, reversed), -3);
  EXPECT_EQ(reversed, TIntArray{7});
}

TEST(OpenArraysConvert, ShapesAndCodes) {
  TDouble3DArray d3;
  ASSERT_EQ(CloneArray(TInt3DArray{{{1, 2}}, {{3, 4}}}, d3), 0);
  EXPECT_EQ(d3, (TDouble3DArray{{{1, 2}}, {{3, 4}}}));
  TInt2DArray i2 = {{9}};
  // A ragged source gives -2, and a source whose columns are all empty gives -1; neither touches
  // the destination.
  EXPECT_EQ(CloneArray(kRagged, i2), -2);
  EXPECT_EQ(CloneArray(TInt2DArray{{}, {}}, i2), -1);
  EXPECT_EQ(i2, (TInt2DArray{{9}}));
  TBool2DArray b2;
  ASSERT_EQ(CloneArray(TBool2DArray{{true, false}}, b2), 0);
  EXPECT_EQ(b2, (TBool2DArray{{true, false}}));
  TSingleArray s;
  // Narrowing to Single overflows 1e300 to infinity without an error code.
  ASSERT_EQ(CloneArray(TDoubleArray{0.1, 1e300}, s), 0);
  EXPECT_EQ(s[0], 0.1f);
  EXPECT_TRUE(std::isinf(s[1]));
}

TEST(OpenArraysConvert, CloneAndReverse) {
  TDoubleArray d;
  ASSERT_EQ(CloneAndReverseArray(TSingleArray{1.5f, 2.5f, 3.0f}, d), 0);
  EXPECT_EQ(d, (TDoubleArray{3.0, 2.5, 1.5}));
  TIntArray i;
  ASSERT_EQ(CloneAndReverseArray(TDoubleArray{1.5, 2.5, 3.0}, i), 0);
  // Reversal happens before rounding: 2.5 and 1.5 both round to 2, giving {3, 2, 2}.
  EXPECT_EQ(i, (TIntArray{3, 2, 2}));
  TBoolArray b;
  EXPECT_EQ(CloneAndReverseArray(TBoolArray{}, b), -1);
}

TEST(OpenArraysConvert, BoolToNum) {
  TDouble2DArray d;
  // The third argument is the value for false and the fourth the value for true.
  ASSERT_EQ(BoolToNumArray(TBool2DArray{{true, false}, {false, false}}, -1.0, 2.5, d), 0);
  EXPECT_EQ(d, (TDouble2DArray{{2.5, -1.0}, {-1.0, -1.0}}));
  TIntArray i;
  EXPECT_EQ(BoolToNumArray(TBoolArray{}, 0, 1, i), -1);
}

TEST(OpenArraysCopy, WholeArrayFitsOrIsRefused) {
  const TDoubleArray three = {1, 2, 3};
  struct Case {
    int Pos;
    int Status;
  };
  // The whole source must fit from Pos on: 3 cells at position 2 end at index 4 of 5, while
  // position 3 or a negative position gives -2 and changes nothing.
  for (const Case c : {Case{2, 0}, Case{3, -2}, Case{0, 0}, Case{-1, -2}, Case{5, -2}}) {
    TDoubleArray dest(5, 0.0);
    EXPECT_EQ(CopyArray(three, c.Pos, dest), c.Status) << c.Pos;
    if (c.Status == 0) {
      EXPECT_EQ(dest[c.Pos + 2], 3.0);
    } else {
      EXPECT_EQ(dest, TDoubleArray(5, 0.0));
    }
  }
  TDoubleArray empty;
  EXPECT_EQ(CopyArray(three, 0, empty), -1);
  TInt2DArray ragged = kRagged;
  // A ragged destination gives -2.
  EXPECT_EQ(CopyArray(TInt2DArray{{1}}, 0, 0, ragged), -2);
}

TEST(OpenArraysCopy, RangedBlockAndOverlapWithinOneArray) {
  const TInt2DArray source = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  TInt2DArray dest(2, TIntArray(2, 0));
  // Ranges are inclusive first and last column and row: columns 1..2 and rows 1..2 give the 2 by 2
  // block {5, 6}, {8, 9}.
  ASSERT_EQ(CopyArray(source, 1, 1, 2, 2, 0, 0, dest), 0);
  EXPECT_EQ(dest, (TInt2DArray{{5, 6}, {8, 9}}));
  EXPECT_EQ(CopyArray(source, 1, 1, 2, 2, 1, 0, dest), -2);  // does not fit
  EXPECT_EQ(CopyArray(source, 2, 1, 1, 2, 0, 0, dest), -2);  // reversed range

  TIntArray line = {1, 2, 3, 4, 5};
  // Source and destination overlap: elements 0..3 copied to position 1 give 1 1 2 3 4 rather than
  // repeating the first value.
  ASSERT_EQ(CopyArray(line, 0, 3, 1, line), 0);  // copies as if through a buffer
  EXPECT_EQ(line, (TIntArray{1, 1, 2, 3, 4}));
}

TEST(OpenArraysCopy, ColumnAndRowCodes) {
  const TInt2DArray a = {{1, 2, 3}, {4, 5, 6}};  // 2 columns, 3 rows
  TIntArray v;
  // Column 1, rows 1..2; the row form takes a row and then a first and last column.
  ASSERT_EQ(CopyArrayColumn(a, 1, 1, 2, v), 0);
  EXPECT_EQ(v, (TIntArray{5, 6}));
  ASSERT_EQ(CopyArrayRow(a, 2, 0, 1, v), 0);
  EXPECT_EQ(v, (TIntArray{3, 6}));
  // A column or row outside the array gives -3; a reversed or overlong range gives -2.
  EXPECT_EQ(CopyArrayColumn(a, 2, 0, 1, v), -3);
  EXPECT_EQ(CopyArrayColumn(a, 0, 2, 1, v), -2);
  EXPECT_EQ(CopyArrayColumn(a, 0, 0, 3, v), -2);
  EXPECT_EQ(CopyArrayRow(a, 3, 0, 1, v), -3);
  EXPECT_EQ(CopyArrayRow(a, 0, 0, 2, v), -2);
  EXPECT_EQ(CopyArrayColumn(TInt2DArray{}, 0, 0, 0, v), -1);
  EXPECT_EQ(CopyArrayColumn(kRagged, 0, 0, 0, v), -2);
}

TEST(OpenArraysCopy, VectorIntoColumnAndRow) {
  TDouble2DArray a(2, TDoubleArray(3, 0.0));
  ASSERT_EQ(CopyVectorToArrayColumn(TDoubleArray{1, 2, 3, 4}, 0, 0, 1, 1, a), 0);
  // The copy into column 1 starts at row 1 and ends at the last row, so only two of the four
  // values are written.
  EXPECT_EQ(a[1], (TDoubleArray{0, 1, 2}));  // stops at the last row
  ASSERT_EQ(CopyVectorToArrayRow(TDoubleArray{7, 8, 9}, 1, 2, 0, 0, a), 0);
  EXPECT_EQ(a[0][0], 8);
  EXPECT_EQ(a[1][0], 9);

  const TDouble2DArray before = a;
  EXPECT_EQ(CopyVectorToArrayColumn(TDoubleArray{1, 2}, 0, 5, 0, 0, a), -1);
  EXPECT_EQ(CopyVectorToArrayColumn(TDoubleArray{1, 2}, 1, 0, 0, 0, a), -1);
  // A target column outside the array gives -2 even when the vector range would also be refused
  // with -1.
  EXPECT_EQ(CopyVectorToArrayColumn(TDoubleArray{1, 2}, 0, 5, 2, 0, a), -2);  // -2 wins
  EXPECT_EQ(CopyVectorToArrayRow(TDoubleArray{1, 2}, 0, 1, 3, 0, a), -2);
  EXPECT_EQ(a, before);

  TBool2DArray b(2, TBoolArray(2, false));
  ASSERT_EQ(CopyVectorToArrayRow(TBoolArray{true, true}, 0, 0, 1, 0, b), 0);
  // The Boolean form writes row 1 in both columns.
  EXPECT_EQ(b, (TBool2DArray{{false, true}, {false, true}}));
}

// --- Filling ---------------------------------------------------------------------------------

TEST(OpenArraysFill, WholeRangedAndCodes) {
  TInt3DArray a(2, TInt2DArray(2, TIntArray(2, 0)));
  // Inclusive ranges per index: column 1, row 0, layers 0..1 are filled with 5.
  ASSERT_EQ(FillArray(a, 5, 1, 0, 0, 1, 0, 1), 0);
  EXPECT_EQ(a, (TInt3DArray{{{0, 0}, {0, 0}}, {{5, 5}, {0, 0}}}));
  // A column outside the array or a reversed range gives -2.
  EXPECT_EQ(FillArray(a, 5, 0, 0, 0, 2, 0, 0), -2);
  EXPECT_EQ(FillArray(a, 5, 1, 0, 0, 0, 0, 0), -2);
  TDoubleArray empty;
  EXPECT_EQ(FillArray(empty, 1.0), -1);
  TBoolArray b(3, false);
  ASSERT_EQ(FillArray(b, true), 0);
  EXPECT_EQ(b, TBoolArray(3, true));
  TInt2DArray ragged = kRagged;
  // A ragged array gives -2 and keeps its cells.
  EXPECT_EQ(FillArray(ragged, 1), -2);
  EXPECT_EQ(ragged, kRagged);
}

TEST(OpenArraysFill, Masked) {
  const TBool2DArray mask = {{true, false}, {false, true}};
  TDouble2DArray d(2, TDoubleArray(2, 0.0));
  // Cells are filled where the mask is false.
  ASSERT_EQ(FillArrayMasked(d, 1.0, mask), 0);
  EXPECT_EQ(d, (TDouble2DArray{{0, 1}, {1, 0}}));
  ASSERT_EQ(FillArrayMasked(d, 2.0, TBool2DArray{}), 0);  // unassigned mask: every cell
  EXPECT_EQ(d, TDouble2DArray(2, TDoubleArray(2, 2.0)));
  TInt2DArray i(2, TIntArray(2, 0));
  EXPECT_EQ(FillArrayMasked(i, 1, TBool2DArray{}), -2);
  // A mask of another shape gives -1.
  EXPECT_EQ(FillArrayMasked(i, 1, TBool2DArray{{true}}), -1);
  TInt2DArray empty;
  EXPECT_EQ(FillArrayMasked(empty, 1, mask), -2);
}

TEST(OpenArraysFill, RunningIndexAndDiagonal) {
  TInt2DArray a(2, TIntArray(3));
  ASSERT_EQ(FillArrayRix(a), 0);
  // In the 2-D array each column holds consecutive numbers: a[c][r] = 3 c + r.
  EXPECT_EQ(a, (TInt2DArray{{0, 1, 2}, {3, 4, 5}}));
  TDouble3DArray b(2, TDouble2DArray(3, TDoubleArray(2)));  // e1 = 2, e2 = 3
  ASSERT_EQ(FillArrayRix(b), 0);
  // In the 3-D array the first index runs fastest: b[x][y][k] = x + 2 (y + 3 k), so b[1][2][1] =
  // 11.
  EXPECT_EQ(b[1][2][1], 1 + (2 + 1 * 3) * 2);
  EXPECT_EQ(b[0][1][1], 0 + (1 + 1 * 3) * 2);

  TInt3DArray c(2, TInt2DArray(2, TIntArray(2, 9)));
  ASSERT_EQ(FillDiagArray(c, 4), 0);
  // Only the cells with all indices equal get the value; every other cell becomes 0.
  EXPECT_EQ(c, (TInt3DArray{{{4, 0}, {0, 0}}, {{0, 0}, {0, 4}}}));
  TInt2DArray notSquare(2, TIntArray(3));
  EXPECT_EQ(FillDiagArray(notSquare, 1), -2);
}

TEST(OpenArraysFill, RandomFillsContinueThePlatformSequence) {
  TDoubleArray a(20), b(20), c(20);
  SetRandSeed(4711);
  ASSERT_EQ(FillRandomUniform(a, -1.0, 1.0), 0);
  ASSERT_EQ(FillRandomUniform(c, -1.0, 1.0), 0);
  SetRandSeed(4711);
  ASSERT_EQ(FillRandomUniform(b, -1.0, 1.0), 0);
  // The fills draw from the platform generator seeded by SetRandSeed, so the same seed repeats the
  // values.
  EXPECT_EQ(a, b);  // no reseeding from the clock
  EXPECT_NE(a, c);  // the second fill continues the sequence
  // A reversed range, a negative standard deviation and a NaN one give -2.
  EXPECT_EQ(FillRandomUniform(a, 1.0, 0.0), -2);
  EXPECT_EQ(FillRandomNormal(a, 0.0, -1.0), -2);
  EXPECT_EQ(FillRandomNormal(a, 0.0, kNaN), -2);
}

TEST(OpenArraysFill, IntegerUniformStaysBelowHigh) {
  SetRandSeed(99);
  TInt2DArray a(100, TIntArray(100));
  // Integer draws lie in [low, high): the bounds 2 and 5 give only 2, 3 and 4, each near a third
  // of the 10000 cells.
  ASSERT_EQ(FillRandomUniform(a, 2, 5), 0);
  std::map<int, int> counts;
  for (const auto& column : a) {
    for (int x : column) ++counts[x];
  }
  ASSERT_EQ(counts.size(), 3u);
  for (const auto& [value, count] : counts) {
    EXPECT_GE(value, 2);
    EXPECT_LE(value, 4);
    EXPECT_NEAR(count, 10000 / 3.0, 300);
  }
  // Equal bounds are allowed and give that value in every cell.
  ASSERT_EQ(FillRandomUniform(a, 7, 7), 0);
  EXPECT_EQ(MinArray(a), 7);
  EXPECT_EQ(MaxArray(a), 7);
  EXPECT_EQ(FillRandomUniform(a, 5, 2), -2);
  TIntArray wide(1000);
  // The full Integer range is drawn without overflow in the width computation.
  ASSERT_EQ(FillRandomUniform(wide, kIntMin, kIntMax), 0);  // range 2^32 - 1, no overflow
}

TEST(OpenArraysFill, NormalMoments) {
  SetRandSeed(2024);
  TDouble2DArray a(200, TDoubleArray(100));
  ASSERT_EQ(FillRandomNormal(a, 3.0, 2.0), 0);
  double mean = 0, sd = 0;
  // The block runs over columns 0..199 and rows 0..99, so all 20000 cells enter.
  ASSERT_EQ(MeanArray(a, 0, 0, 199, 99, mean), 0);
  ASSERT_EQ(StdDevArray(a, 0, 0, 199, 99, sd), 0);
  EXPECT_NEAR(mean, 3.0, 0.05);  // 4 standard errors
  // The standard error of a sample deviation is about 2 / sqrt(2 * 20000) = 0.01, so 0.04 is four
  // of them.
  EXPECT_NEAR(sd, 2.0, 0.04);
}

// --- Element-wise arithmetic -----------------------------------------------------------------

TEST(OpenArraysArith, ScalarOperationsAndCodes) {
  TDouble2DArray a = {{1, -2}, {3, -4}};
  ASSERT_EQ(AbsValArray(a), 0);
  // After the absolute values, adding 0.5 gives the values checked below.
  ASSERT_EQ(IncArray(a, 0.5), 0);
  EXPECT_EQ(a, (TDouble2DArray{{1.5, 2.5}, {3.5, 4.5}}));
  TDouble2DArray r;
  ASSERT_EQ(AddScalarToArray(a, 1.0, r), 0);
  EXPECT_EQ(r, (TDouble2DArray{{2.5, 3.5}, {4.5, 5.5}}));
  ASSERT_EQ(MultiplyArrayByScalar(a, 2.0, r), 0);
  EXPECT_EQ(r, (TDouble2DArray{{3, 5}, {7, 9}}));
  // Without a result argument the array is changed in place.
  ASSERT_EQ(MultiplyArrayByScalar(a, -1.0), 0);
  EXPECT_EQ(a[1][1], -4.5);
  TIntArray empty;
  EXPECT_EQ(IncArray(empty, 1), -1);
  TInt2DArray ragged = kRagged;
  EXPECT_EQ(AbsValArray(ragged), -2);
}

TEST(OpenArraysArith, IntegerOverflowSaturatesAndReports) {
  TIntArray a = {kIntMax, kIntMin, 5};
  TIntArray r;
  // Integer overflow saturates at the bound and returns -3, but every cell is still written:
  // kIntMax + 1 stays kIntMax.
  EXPECT_EQ(AddScalarToArray(a, 1, r), -3);
  EXPECT_EQ(r, (TIntArray{kIntMax, kIntMin + 1, 6}));
  // The absolute value of kIntMin saturates to kIntMax.
  EXPECT_EQ(AbsValArray(a), -3);
  EXPECT_EQ(a, (TIntArray{kIntMax, kIntMax, 5}));
  // Multiplying by -2 saturates both extremes to kIntMin and gives -10 for 5.
  EXPECT_EQ(MultiplyArrayByScalar(a, -2), -3);
  EXPECT_EQ(a, (TIntArray{kIntMin, kIntMin, -10}));
  TIntArray sum;
  EXPECT_EQ(SubtractArrays(TIntArray{kIntMin}, TIntArray{1}, sum), -3);
  EXPECT_EQ(sum, TIntArray{kIntMin});
  EXPECT_EQ(AddArrays(TIntArray{1, 2}, TIntArray{3, 4}, sum), 0);
  EXPECT_EQ(sum, (TIntArray{4, 6}));
}

TEST(OpenArraysArith, BinaryOperationsNeedOneShape) {
  const TInt2DArray a = {{1, 2}, {3, 4}};
  TInt2DArray r = {{0}};
  EXPECT_EQ(AddArrays(a, TInt2DArray{{1, 2}}, r), -2);
  EXPECT_EQ(SubtractArrays(a, TInt2DArray{}, r), -1);
  EXPECT_EQ(MultiplyArraysElemw(a, kRagged, r), -2);
  // A failed binary operation leaves the result untouched.
  EXPECT_EQ(r, TInt2DArray{{0}});
  ASSERT_EQ(MultiplyArraysElemw(a, a, r), 0);
  EXPECT_EQ(r, (TInt2DArray{{1, 4}, {9, 16}}));
}

TEST(OpenArraysArith, AccumulateAddsScaledArray) {
  TDouble3DArray acc = {{{1, 2}}, {{3, 4}}};
  // The accumulator gains factor times the other array: 1 - 0.5 = 0.5 and 3 - 0.5 * 2 = 2.
  ASSERT_EQ(AccumulateArray(acc, TDouble3DArray{{{1, 1}}, {{2, 2}}}, -0.5), 0);
  EXPECT_EQ(acc, (TDouble3DArray{{{0.5, 1.5}}, {{2, 3}}}));
  EXPECT_EQ(AccumulateArray(acc, TDouble3DArray{{{1, 1}}}, 1.0), -2);
  TIntArray iacc = {kIntMax - 1};
  // Integer accumulation saturates: kIntMax - 1 + 3 becomes kIntMax, with -3.
  EXPECT_EQ(AccumulateArray(iacc, TIntArray{1}, 3), -3);
  EXPECT_EQ(iacc, TIntArray{kIntMax});
}

// The Double product runs on the product kernel: checked on each of its paths, within the bound
// it states (twice, for the rounding of the reference).
class OpenArraysProductPath : public test_support::TKernelPathTest<gemm::KernelPaths> {};

TEST_P(OpenArraysProductPath, MatrixProductInStorageConvention) {
  // Left: 2 columns x 3 rows, Right: 4 columns x 2 rows; reference numpy (L.T @ R.T).T.
  const TDouble2DArray left = {{1.5, -2.0, 0.25}, {3.0, 4.5, -1.0}};
  const TDouble2DArray right = {{2.0, -1.0}, {0.5, 7.0}, {-3.25, 1.0}, {1e-3, 2.5}};
  const TDouble2DArray expected = {
      {0.0, -8.5, 1.5}, {21.75, 30.5, -6.875}, {-1.875, 11.0, -1.8125}, {7.5015, 11.248, -2.49975}};
  TDouble2DArray product;
  ASSERT_EQ(MultiplyArrays(left, right, product), 0);
  ASSERT_EQ(product.size(), 4u);
  for (size_t c = 0; c < 4; ++c) {
    ASSERT_EQ(product[c].size(), 3u);
    for (size_t r = 0; r < 3; ++r) {
      // The sum of the absolute terms scales the allowed rounding error for each cell.
      const double magnitude =
          std::abs(left[0][r] * right[c][0]) + std::abs(left[1][r] * right[c][1]);
      EXPECT_NEAR(product[c][r], expected[c][r], 2 * test_support::Gamma(2 + 2) * magnitude);
    }
  }
  // The left's column count must equal the right's row count: right has 4 columns but 2 rows.
  EXPECT_EQ(MultiplyArrays(right, right, product), -2);  // 4 columns vs 2 rows
  EXPECT_EQ(MultiplyArrays(left, TDouble2DArray{}, product), -1);
  EXPECT_EQ(MultiplyArrays(kRaggedD, right, product), -2);
}

// Instantiates the suite once for each kernel path the product can take.
ZEB_INSTANTIATE_FOR_EVERY_PATH(OpenArraysProductPath, gemm::KernelPaths);

TEST(OpenArraysArith, IntegerProductsAndOuterProduct) {
  const TInt2DArray a = {{1, 2}, {3, 4}};  // matrix [[1, 3], [2, 4]]
  TInt2DArray p;
  ASSERT_EQ(MultiplyArrays(a, a, p), 0);
  // With a[c][r], p[0][0] = 1 * 1 + 3 * 2 = 7.
  EXPECT_EQ(p, (TInt2DArray{{7, 10}, {15, 22}}));
  const TInt2DArray big = {{kIntMax, kIntMax}};  // 1 column, 2 rows
  // kIntMax squared overflows; the cells saturate to kIntMax and the call returns -3.
  EXPECT_EQ(MultiplyArrays(big, TInt2DArray{{kIntMax}}, p), -3);
  EXPECT_EQ(p, (TInt2DArray{{kIntMax, kIntMax}}));
  const TInt2DArray row = {{kIntMax}, {kIntMax}};                       // 2 columns, 1 row
  EXPECT_EQ(MultiplyArrays(row, TInt2DArray{{1, -1}, {-1, 1}}, p), 0);  // 0 exactly, no overflow
  EXPECT_EQ(p, (TInt2DArray{{0}, {0}}));

  TDouble2DArray outer;
  ASSERT_EQ(MultiplyArrays(TDoubleArray{1, 2, 3}, TDoubleArray{10, 20}, outer), 0);
  // The outer product of two vectors is outer[c][r] = u[r] * v[c], so outer[1][2] = 3 * 20 = 60.
  EXPECT_EQ(outer, (TDouble2DArray{{10, 20, 30}, {20, 40, 60}}));
  EXPECT_EQ(MultiplyArrays(TDoubleArray{}, TDoubleArray{1}, outer), -1);
}

TEST(OpenArraysArith, InvertBoolean) {
  TBool2DArray b = {{true, false}, {false, false}};
  ASSERT_EQ(InvertArray(b), 0);
  EXPECT_EQ(b, (TBool2DArray{{false, true}, {true, true}}));
  TBoolArray empty;
  EXPECT_EQ(InvertArray(empty), -1);
}

// --- Shape -----------------------------------------------------------------------------------

TEST(OpenArraysShape, TransposeFlipRemove) {
  TInt2DArray a = {{1, 2, 3}, {4, 5, 6}};
  ASSERT_EQ(TransposeArray(a), 0);
  // Transposing turns 2 columns of 3 rows into 3 columns of 2 rows.
  EXPECT_EQ(a, (TInt2DArray{{1, 4}, {2, 5}, {3, 6}}));
  TBool2DArray b;
  EXPECT_EQ(TransposeArray(b), -1);

  const TInt3DArray cube = {{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}};
  struct Case {
    int Dim;
    TInt3DArray Expected;
  };
  // Dimension 1 reverses the columns, 2 the rows and 3 the innermost index; 0 and 4 are refused
  // with -2.
  const Case cases[] = {{1, {{{5, 6}, {7, 8}}, {{1, 2}, {3, 4}}}},
                        {2, {{{3, 4}, {1, 2}}, {{7, 8}, {5, 6}}}},
                        {3, {{{2, 1}, {4, 3}}, {{6, 5}, {8, 7}}}}};
  for (const Case& c : cases) {
    TInt3DArray x = cube;
    ASSERT_EQ(FlipDimArray(x, c.Dim), 0);
    EXPECT_EQ(x, c.Expected) << c.Dim;
  }
  TInt3DArray x = cube;
  EXPECT_EQ(FlipDimArray(x, 4), -2);
  EXPECT_EQ(FlipDimArray(x, 0), -2);

  TDouble2DArray m = {{1, 2, 3}, {4, 5, 6}};
  // RemoveRow takes that row out of every column and reports success as a bool.
  EXPECT_TRUE(RemoveRow(m, 1));
  EXPECT_EQ(m, (TDouble2DArray{{1, 3}, {4, 6}}));
  // After the removal only rows 0 and 1 are left, so row 2 is refused.
  EXPECT_FALSE(RemoveRow(m, 2));
  EXPECT_TRUE(RemoveColumn(m, 0));
  EXPECT_EQ(m, (TDouble2DArray{{4, 6}}));
  EXPECT_FALSE(RemoveColumn(m, -1));
  TDouble2DArray ragged = kRaggedD;
  // A ragged array is refused and left as it was.
  EXPECT_FALSE(RemoveRow(ragged, 0));
  EXPECT_EQ(ragged, kRaggedD);
}

// --- Reductions ------------------------------------------------------------------------------

TEST(OpenArraysReduce, ExtremesAndPositions) {
  const TInt2DArray a = {{9, 1, 9}, {3, 9, 0}};
  int col = -1, row = -1;
  // The first occurrence in storage order wins, column by column: the 9 at column 0, row 0 comes
  // before the others.
  EXPECT_EQ(MaxArray(a, col, row), 9);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(MinArray(a, col, row), 0);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 2);
  int pos = -1;
  // An empty Integer array gives kIntMin for the maximum, kIntMax for the minimum, and position 0.
  EXPECT_EQ(MaxArray(TIntArray{}, pos), kIntMin);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(MinArray(TIntArray{}), kIntMax);
  // Empty Double arrays give minus and plus kMaxDouble, not infinities.
  EXPECT_EQ(MaxArray(TDouble3DArray{}), -kMaxDouble);
  EXPECT_EQ(MinArray(TDouble4DArray{}), kMaxDouble);
  EXPECT_EQ(MaxArray(TDoubleArray{-kInf, -kInf}), -kInf);
  // NaNs are skipped when another value is present; an array of only NaN gives NaN.
  EXPECT_EQ(MaxArray(TDoubleArray{kNaN, 2.0, kNaN}), 2.0);
  EXPECT_TRUE(std::isnan(MinArray(TDoubleArray{kNaN})));
  // A ragged array raises EZEBError with a message naming the routine.
  try {
    MaxArray(kRagged);
    FAIL() << "a ragged array must raise";
  } catch (const EZEBError& e) {
    EXPECT_STREQ(e.what(), "MaxArray: ragged array");
  }
}

TEST(OpenArraysReduce, MinMaxWholeAndRanged) {
  double lo = 0, hi = 0;
  EXPECT_EQ(MinMaxArray(TSingleArray{}, lo, hi), -1);
  // The empty Single array gives -1 and sets the bounds to plus and minus uc_MaxSingle.
  EXPECT_EQ(lo, static_cast<double>(uc_MaxSingle));
  EXPECT_EQ(hi, -static_cast<double>(uc_MaxSingle));
  ASSERT_EQ(MinMaxArray(TDouble2DArray{{3, -1}, {7, 2}}, lo, hi), 0);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 7);
  const TDoubleArray values = {4, 8, 1};
  ASSERT_EQ(MinMaxArray(std::span<const double>(values), lo, hi), 0);
  EXPECT_EQ(hi, 8);
  int ilo = 0, ihi = 0;
  EXPECT_EQ(MinMaxArray(kRagged, ilo, ihi), -2);

  const TInt2DArray a = {{5, 1}, {1, 7}, {7, 0}};
  int cMin, rMin, cMax, rMax;
  // The range is first column, first row, last column, last row; the maximum 7 occurs at (1, 1)
  // and (2, 0), and column order picks (1, 1).
  ASSERT_EQ(MinMaxArray(a, 0, 0, 2, 1, ilo, ihi, cMin, rMin, cMax, rMax), 0);
  EXPECT_EQ(ilo, 0);
  EXPECT_EQ(ihi, 7);
  EXPECT_EQ(cMin, 2);
  EXPECT_EQ(rMin, 1);
  EXPECT_EQ(cMax, 1);  // first occurrence
  EXPECT_EQ(rMax, 1);
  EXPECT_EQ(MinMaxArray(a, 0, 0, 3, 1, ilo, ihi, cMin, rMin, cMax, rMax), -2);

  int pMin = 9, pMax = 9;
  // A first index above the last scans nothing yet returns 0, with the empty-array bounds and
  // positions 0.
  ASSERT_EQ(MinMaxArray(values, 2, 1, lo, hi, pMin, pMax), 0);  // nothing scanned
  EXPECT_EQ(lo, kMaxDouble);
  EXPECT_EQ(hi, -kMaxDouble);
  EXPECT_EQ(pMin, 0);
  EXPECT_EQ(pMax, 0);
  EXPECT_EQ(MinMaxArray(values, -1, 1, lo, hi, pMin, pMax), -2);
}

TEST(OpenArraysReduce, MeanStdDevVarianceAgainstNumpy) {
  // 3 columns x 4 rows; block columns 0..1, rows 1..3: numpy mean, std(ddof=1), var(ddof=1).
  const TDouble2DArray x = {{1.0, 2.5, -3.0, 4.0}, {0.5, 9.0, 2.0, -1.5}, {7.25, -2.0, 3.5, 0.0}};
  double mean = 1, sd = 1, var = 1;
  // Columns 0..1, rows 1..3 hold 2.5, -3, 4, 9, 2 and -1.5, whose sum 13 over 6 cells is 2.1667.
  ASSERT_EQ(MeanArray(x, 0, 1, 1, 3, mean), 0);
  EXPECT_NEAR(mean, 2.1666666666666665, 1e-15);
  // Deviation and variance use n - 1, the sample convention.
  ASSERT_EQ(StdDevArray(x, 0, 1, 1, 3, sd), 0);
  EXPECT_NEAR(sd, 4.250490167812021, 1e-14);
  ASSERT_EQ(MeanVarArray(x, 0, 1, 1, 3, mean, var), 0);
  EXPECT_NEAR(var, 18.066666666666666, 1e-13);

  // A single cell gives deviation 0 instead of dividing by zero.
  ASSERT_EQ(StdDevArray(TIntArray{5, 6}, 1, 1, sd), 0);  // one cell
  EXPECT_EQ(sd, 0);
  ASSERT_EQ(MeanArray(TInt3DArray{{{1, 2}}, {{3, 4}}}, 0, 0, 0, 1, 0, 1, mean), 0);
  EXPECT_EQ(mean, 2.5);
  // Column 3 lies outside the array; the mean is set to 0 along with the -2.
  EXPECT_EQ(MeanArray(x, 0, 0, 3, 0, mean), -2);
  EXPECT_EQ(mean, 0);
  EXPECT_EQ(MeanArray(x, 1, 0, 0, 0, mean), -2);
  EXPECT_EQ(MeanArray(TDoubleArray{}, 0, 0, mean), -1);
  EXPECT_EQ(MeanVarArray(kRagged, 0, 0, 0, 0, mean, var), -2);
}

TEST(OpenArraysReduce, TraceCountsAndSquaredDiffs) {
  int trace = 1;
  ASSERT_EQ(TraceOfArray(TInt2DArray{{1, 2}, {3, 4}}, trace), 0);
  EXPECT_EQ(trace, 5);
  // Trace overflow saturates to kIntMax and returns -3.
  EXPECT_EQ(TraceOfArray(TInt2DArray{{kIntMax, 0}, {0, 1}}, trace), -3);
  EXPECT_EQ(trace, kIntMax);
  double dtrace = 1;
  // A non-square array gives -2 and sets the trace to 0.
  EXPECT_EQ(TraceOfArray(TDouble2DArray{{1, 2}}, dtrace), -2);
  EXPECT_EQ(dtrace, 0);

  const TInt2DArray a = {{1, 5, 9}, {2, 6, 10}, {3, 7, 11}};
  // First column 1, last column 2, first row 0, last row 1: cells 2, 6, 3, 7.
  EXPECT_EQ(CountValues(a, 1, 2, 0, 1, 3, 7), 3);
  // The value bounds are inclusive and must be in order; reversed bounds or a reversed column
  // range give -2.
  EXPECT_EQ(CountValues(a, 1, 2, 0, 1, 7, 3), -2);
  EXPECT_EQ(CountValues(a, 2, 1, 0, 1, 0, 9), -2);
  // NaN is not counted, so only 1 and 2 fall within [0, 5].
  EXPECT_EQ(CountValues(TDoubleArray{1, kNaN, 2}, 0, 2, 0.0, 5.0), 2);
  EXPECT_EQ(CountTrueCellsOfArray(TBool2DArray{{true, false}, {true, true}}), 3);
  EXPECT_EQ(CountTrueCellsOfArray(TBoolArray{}), -1);

  // (1 - 3)^2 + (2 - 5)^2 = 13; error codes come back as the Double result.
  EXPECT_EQ(SumOfSquaredDiffs(TDoubleArray{1, 2}, TDoubleArray{3, 5}), 13.0);
  EXPECT_EQ(SumOfSquaredDiffs(TDoubleArray{1, 2}, TDoubleArray{3}), -2.0);
  EXPECT_EQ(SumOfSquaredDiffs(TDoubleArray{}, TDoubleArray{3}), -1.0);
  const TDouble2DArray m = {{0, 0}, {3, 5}};
  // The third argument chooses the column of the matrix, here {3, 5}; column 2 does not exist and
  // gives -3.
  EXPECT_EQ(SumOfSquaredDiffs(TDoubleArray{1, 2}, m, 1), 13.0);
  EXPECT_EQ(SumOfSquaredDiffs(TDoubleArray{1, 2}, m, 2), -3.0);
  EXPECT_EQ(SumOfSquaredDiffs(TDoubleArray{1, 2, 3}, m, 0), -2.0);
  EXPECT_EQ(SumOfSquaredDiffs(TDoubleArray{1}, kRaggedD, 0), -2.0);
}

TEST(OpenArraysReduce, EqualArrays) {
  // Two empty arrays count as equal, whatever their column count.
  EXPECT_TRUE(EqualArrays(TInt2DArray{}, TInt2DArray{{}, {}}));
  EXPECT_TRUE(EqualArrays(TInt3DArray{{{1}}}, TInt3DArray{{{1}}}));
  EXPECT_FALSE(EqualArrays(TIntArray{1, 2}, TIntArray{1, 3}));
  EXPECT_FALSE(EqualArrays(TInt2DArray{{1, 2}}, TInt2DArray{{1}, {2}}));
  // Comparing ragged arrays raises EZEBError.
  EXPECT_THROW(EqualArrays(kRagged, kRagged), EZEBError);
}

TEST(OpenArraysReduce, EdgeVectorMeanIsAMeanInBothOrientations) {
  const TInt2DArray a = {{1, 2, 3, 4}, {10, 20, 30, 40}};  // 2 columns x 4 rows
  struct Case {
    TOrientation Orientation;
    TEdgeOp Operation;
    TDoubleArray Expected;
  };
  // orHoriz gives one value per column over its rows, orVert one per row across the columns: (1 +
  // 10) / 2 = 5.5.
  const Case cases[] = {
      {orHoriz, eopMean, {2.5, 25}},  // column sums divided by the 4 rows
      {orVert, eopMean, {5.5, 11, 16.5, 22}}, {orHoriz, eopSum, {10, 100}},
      {orVert, eopMin, {1, 2, 3, 4}},         {orVert, eopMax, {10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    TDoubleArray v;
    ASSERT_EQ(EdgeVector(a, c.Orientation, c.Operation, v), 0);
    EXPECT_EQ(v, c.Expected) << int(c.Orientation) << int(c.Operation);
  }
  TDoubleArray v;
  EXPECT_EQ(EdgeVector(TDouble2DArray{}, orVert, eopSum, v), -1);
}

TEST(OpenArraysReduce, Dichotomous) {
  struct Case {
    TIntArray Values;
    bool Result;
    int First, Second;
  };
  // True only for exactly two distinct values, reported smaller first: {7, 3, 7} gives 3 and 7.
  // Otherwise both outputs are set to 0.
  const Case cases[] = {{{5, 5, 5}, false, 0, 0},
                        {{7, 3, 7}, true, 3, 7},
                        {{1, 2, 3}, false, 0, 0},
                        {{4}, false, 0, 0},
                        {{2, 9}, true, 2, 9}};
  for (const Case& c : cases) {
    int first = -1, second = -1;
    EXPECT_EQ(IsDichotomous(c.Values, first, second), c.Result);
    EXPECT_EQ(first, c.First);
    EXPECT_EQ(second, c.Second);
  }
  double a = 0, b = 0;
  // A NaN makes the Double array not dichotomous.
  EXPECT_FALSE(IsDichotomous(TDoubleArray{1, kNaN, 1}, a, b));
}

TEST(OpenArraysReduce, DotAndCrossProducts) {
  double dot = 1;
  ASSERT_EQ(VectorDotProduct(TDoubleArray{1.5, -2.0, 3.25}, TDoubleArray{0.5, 4.0, -1.0}, dot), 0);
  // 0.75 - 8 - 3.25 = -10.5.
  EXPECT_DOUBLE_EQ(dot, -10.5);  // numpy
  TDoubleArray cross;
  ASSERT_EQ(VectorCrossProduct(TDoubleArray{1.5, -2.0, 3.25}, TDoubleArray{0.5, 4.0, -1.0}, cross),
            0);
  // The first component is (-2)(-1) - 3.25 * 4 = -11.
  EXPECT_EQ(cross, (TDoubleArray{-11.0, 3.125, 7.0}));  // numpy
  EXPECT_EQ(VectorDotProduct(TDoubleArray{1}, TDoubleArray{1, 2}, dot), -2);
  // A length mismatch gives -2 and sets the dot product to 0.
  EXPECT_EQ(dot, 0);
  EXPECT_EQ(VectorCrossProduct(TDoubleArray{1, 2}, TDoubleArray{1, 2}, cross), -2);
  EXPECT_EQ(VectorCrossProduct(TDoubleArray{}, TDoubleArray{1, 2, 3}, cross), -1);

  int idot = 0;
  // kIntMax - kIntMax is exact, so the dot product gives 0 with no overflow code.
  EXPECT_EQ(VectorDotProduct(TIntArray{kIntMax, kIntMax}, TIntArray{1, -1}, idot), 0);
  EXPECT_EQ(idot, 0);
  EXPECT_EQ(VectorDotProduct(TIntArray{kIntMax, 1}, TIntArray{1, 1}, idot), -3);
  EXPECT_EQ(idot, kIntMax);
  TIntArray icross;
  // The first component kIntMax * kIntMax saturates and the call returns -3; the other components
  // stay 0.
  EXPECT_EQ(VectorCrossProduct(TIntArray{0, kIntMax, 0}, TIntArray{0, 0, kIntMax}, icross), -3);
  EXPECT_EQ(icross, (TIntArray{kIntMax, 0, 0}));
}

// --- Search and order ------------------------------------------------------------------------

TEST(OpenArraysSearch, FindInArrays) {
  // The first match is returned, so 3 is found at index 1; a missing value gives -2 and an empty
  // array -1.
  EXPECT_EQ(FindInArray(3, TIntArray{1, 3, 3}), 1);
  EXPECT_EQ(FindInArray(4, TIntArray{1, 3}), -2);
  EXPECT_EQ(FindInArray(4, TIntArray{}), -1);
  const TStrArray names = {"Alpha", "beta", "Gamma Ray"};
  struct Case {
    std::string Search;
    bool IgnoreCase, Partial;
    int Index;
  };
  // Partial matching looks for the search text inside each entry: "ray" matches "Gamma Ray" only
  // when case is ignored, and "Gamma" needs partial matching.
  const Case cases[] = {{"beta", false, false, 1}, {"BETA", false, false, -2},
                        {"BETA", true, false, 1},  {"ray", true, true, 2},
                        {"ray", false, true, -2},  {"Gamma", false, false, -2},
                        {"Gamma", false, true, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(FindInArray(c.Search, names, c.IgnoreCase, c.Partial), c.Index) << c.Search;
  }
  EXPECT_EQ(FindInArray("x", TStrArray{}, false, false), -1);
}

TEST(OpenArraysSearch, FindInSortedArrayNearest) {
  const TDoubleArray up = {1, 2, 4, 8, 16};
  const TDoubleArray down = {16, 8, 4, 2, 1};
  struct Case {
    double Value;
    int Ascending, Descending;
  };
  // The nearest entry is returned, and ties go to the higher index in both orders: 3 lies between
  // 2 and 4 and gives index 2 ascending and index 3 descending. Values outside the first and last
  // entries give -2.
  const Case cases[] = {{1, 0, 4}, {16, 4, 0},  {3, 2, 3},     {2.9, 1, 3},
                        {6, 3, 2}, {5.9, 2, 2}, {0.5, -2, -2}, {17, -2, -2}};
  for (const Case& c : cases) {
    EXPECT_EQ(FindInSortedArray(c.Value, up, true), c.Ascending) << c.Value;
    EXPECT_EQ(FindInSortedArray(c.Value, down, false), c.Descending) << c.Value;
  }
  // NaN gives -2 and an empty array -1.
  EXPECT_EQ(FindInSortedArray(kNaN, up, true), -2);
  EXPECT_EQ(FindInSortedArray(1, TDoubleArray{}, true), -1);
}

TEST(OpenArraysOrder, SortArrayWithIndex) {
  TIntArray a = {3, 1, 2};
  TIntArray index;
  SortArray(true, a, index);
  EXPECT_EQ(a, (TIntArray{1, 2, 3}));
  // The index lists 1-based original positions: 1 came from position 2.
  EXPECT_EQ(index, (TIntArray{2, 3, 1}));

  SetRandSeed(7);
  TDoubleArray original(57);
  ASSERT_EQ(FillRandomUniform(original, -5.0, 5.0), 0);
  original[10] = original[20];  // a repeated value
  TDoubleArray sorted = original;
  SortArray(false, sorted, index);
  EXPECT_TRUE(std::is_sorted(sorted.rbegin(), sorted.rend()));
  // Each sorted value must equal the original at its 1-based index, with the repeated value
  // included.
  for (size_t k = 0; k < sorted.size(); ++k) EXPECT_EQ(sorted[k], original[index[k] - 1]);

  TDoubleArray one = {4};
  SortArray(true, one, index);
  EXPECT_EQ(index, TIntArray{1});
}

TEST(OpenArraysOrder, SortAndRemoveDuplicates) {
  TIntArray a = {3, 1, 3, 2, 1, 3};
  // Returns the number of distinct values, here in descending order.
  EXPECT_EQ(SortAndRemoveDuplicates(a, false), 3);
  EXPECT_EQ(a, (TIntArray{3, 2, 1}));
  TIntArray one = {5};
  // A single element gives -1 and leaves the array as it was.
  EXPECT_EQ(SortAndRemoveDuplicates(one, true), -1);
  EXPECT_EQ(one, TIntArray{5});
}

// Every order of three elements must be equally likely: chi² over the 6 permutations of 6000
// shuffles with 5 degrees of freedom stays below 20.5 (p = 0.001). A shuffle that draws j below
// i only produces the 2 cyclic orders and fails by far.
TEST(OpenArraysOrder, ShuffleIsUniform) {
  SetRandSeed(20261212);
  std::map<TIntArray, int> counts;
  constexpr int kTrials = 6000;
  for (int t = 0; t < kTrials; ++t) {
    TIntArray a = {0, 1, 2};
    // Each trial shuffles a fresh array, so the counts cover independent orders.
    ASSERT_EQ(ShuffleArray(a), 0);
    ++counts[a];
  }
  ASSERT_EQ(counts.size(), 6u);
  double chi2 = 0;
  for (const auto& [order, count] : counts) {
    const double expected = kTrials / 6.0;
    chi2 += (count - expected) * (count - expected) / expected;
  }
  EXPECT_LT(chi2, 20.5);

  bool kept = false, swapped = false;
  // Fifty two-element shuffles must keep and swap the pair at least once each.
  for (int t = 0; t < 50; ++t) {
    TDoubleArray pair = {1, 2};
    ASSERT_EQ(ShuffleArray(pair), 0);
    (pair[0] == 1 ? kept : swapped) = true;
  }
  EXPECT_TRUE(kept && swapped);
  TIntArray single = {1};
  // A single element gives -1.
  EXPECT_EQ(ShuffleArray(single), -1);
}

}  // namespace
}  // namespace zeb
