/*
 * Exercises TIntMatrix, the 32-bit integer matrix, in dense and sparse storage and through its
 * binary, text, ASC, XML and stream forms. MakeIntMatrix fills cells from a column-major list and
 * CellsOf reads them back in the same order, so every expected vector below lists column 1 top to
 * bottom, then column 2, and so on. Arithmetic tests check that an overflowing operation raises
 * EZEBMatrixError and leaves its target and result as they were. File tests check round trips and
 * that damaged input is refused or skipped without changing the matrix.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/filesys.h"
#include "numerics/matrix.h"
#include "numerics/vector.h"
#include "platform/random.h"
#include "tests/support/memory_stream.h"
#include "tests/support/scratch.h"
#include "tests/support/zlib_crc.h"

namespace zeb {
namespace {

using test_support::TScratchFile;

// The 32-bit extremes that the overflow and round-trip cases push against.
constexpr int kIntMax = std::numeric_limits<int32_t>::max();
constexpr int kIntMin = std::numeric_limits<int32_t>::min();

// Cells given column by column.
std::unique_ptr<TIntMatrix> MakeIntMatrix(int nc, int nr, const std::vector<int>& colMajor) {
  // The matrix is sized before filling because SetVal ignores cells outside the current size, as
  // the first dense test shows.
  auto m = std::make_unique<TIntMatrix>(nullptr);
  m->Resize(nc, nr);
  // Index i goes to column i / nr + 1 and row i % nr + 1; with nr = 2, index 3 lands on column 2,
  // row 2. A list shorter than nc·nr leaves the remaining cells as Resize left them.
  for (size_t i = 0; i < colMajor.size(); ++i)
    m->SetVal(static_cast<int>(i) / nr + 1, static_cast<int>(i) % nr + 1, colMajor[i]);
  return m;
}

// Reads 1-based cells in the same column-major order MakeIntMatrix fills, so
// CellsOf(*MakeIntMatrix(nc, nr, v)) equals v for a full list.
std::vector<int> CellsOf(const TIntMatrix& m) {
  std::vector<int> cells;
  for (int c = 1; c <= m.NrOfColumns(); ++c)
    for (int r = 1; r <= m.NrOfRows(); ++r) cells.push_back(m.GetVal(c, r));
  return cells;
}

std::vector<int> ElementsOf(const TIntVector& v) {
  return {v.Elements().begin(), v.Elements().end()};
}

std::unique_ptr<TIntVector> MakeIntVector(const std::vector<int>& elements) {
  auto v = std::make_unique<TIntVector>(nullptr);
  v->Resize(static_cast<int>(elements.size()));
  v->CopyFromArray(elements, 1);
  return v;
}

// Lists the sparse entries in storage order as (column, row, value); the sparse tests use it to
// check that entries stay sorted by column, then row.
std::vector<std::tuple<int, int, int>> EntriesOf(const TIntMatrix& m) {
  std::vector<std::tuple<int, int, int>> entries;
  for (int i = 1; i <= m.SparseNumElem(); ++i) {
    const TSpMatElemInt e = m.SparseEntry(i);
    entries.emplace_back(e.colidx, e.rowidx, e.value);
  }
  return entries;
}

// ---- dense --------------------------------------------------------------------------------------

TEST(IntMatrix, AccessIsNeutralOutsideAndNotifiesOnlyInside) {
  TIntMatrix m(nullptr);
  EXPECT_EQ(m.NrOfColumns(), 1);
  EXPECT_EQ(m.GetVal(1, 1), 0);
  int events = 0;
  m.OnChange = [&](TObject*) { ++events; };
  EXPECT_TRUE(m.Resize(3, 2));
  EXPECT_FALSE(m.Resize(3, 2));  // unchanged size
  // Cleared here so the count below covers only the SetVal calls, whatever Resize fired.
  events = 0;
  // Column 4 lies past the 3 columns and column 0 below the 1-based range, so both writes are
  // dropped without an event.
  m.SetVal(4, 1, 9);
  m.SetVal(0, 1, 9);
  EXPECT_EQ(events, 0);
  // An in-range write stores the value and fires OnChange exactly once.
  m.SetVal(3, 2, 9);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(m.GetVal(3, 2), 9);
  // Row 3 is outside the 2 rows; the read returns 0 instead of failing.
  EXPECT_EQ(m.GetVal(3, 3), 0);
}

TEST(IntMatrix, ResizeKeepsCellsAndResizeAndClearClearsEvenAtTheSameSize) {
  auto m = MakeIntMatrix(2, 2, {1, 2, 3, 4});
  // Going from 2x2 to 3x1 keeps the cells whose indices survive, row 1 of columns 1 and 2 (1 and
  // 3); the new column 3 starts at 0.
  m->Resize(3, 1);
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{1, 3, 0}));
  m->Fill(5);
  // Returns false because 3x1 is already the size, yet still zeroes the 5s written by Fill.
  EXPECT_FALSE(m->ResizeAndClear(3, 1));
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{0, 0, 0}));
}

TEST(IntMatrix, SumAndTraceRaiseInsteadOfWrapping) {
  auto m = MakeIntMatrix(2, 2, {kIntMax, 1, -5, kIntMax});
  // Zero bounds select the whole matrix: kIntMax + 1 - 5 + kIntMax needs more than 32 bits, so Sum
  // raises, and Trace raises on the two diagonal kIntMax cells.
  EXPECT_THROW(m->Sum(0, 0, 0, 0), EZEBMatrixError);
  EXPECT_THROW(m->Trace(), EZEBMatrixError);
  // A single-cell range cannot overflow, so it returns the cell itself.
  EXPECT_EQ(m->Sum(1, 1, 1, 1), kIntMax);
  EXPECT_EQ(m->Sum(2, 1, 2, 1), -5);
  // Cells kIntMax, kIntMin, 1, -1 sum to -1, and the diagonal kIntMax + (-1) gives kIntMax - 1.
  auto n = MakeIntMatrix(2, 2, {kIntMax, kIntMin, 1, -1});
  EXPECT_EQ(n->Sum(0, 0, 0, 0), -1);  // intermediate sums beyond 32 bits are fine
  EXPECT_EQ(n->Trace(), kIntMax - 1);
}

TEST(IntMatrix, ArithmeticOverflowRaisesAndLeavesTheMatrixUnchanged) {
  auto m = MakeIntMatrix(2, 1, {1, kIntMax / 2 + 1});
  const std::vector<int> before = CellsOf(*m);
  // The second cell is 2^30, and doubling it gives 2^31, one past kIntMax.
  EXPECT_THROW(m->SMult(2), EZEBMatrixError);
  EXPECT_THROW(m->SAdd(kIntMax), EZEBMatrixError);
  auto b = MakeIntMatrix(2, 1, {0, kIntMax});
  // Row 1 of column 2 would hold 2^30 + kIntMax; EMult fails on the same cell as 2^30 · kIntMax.
  EXPECT_THROW(m->Add(b.get()), EZEBMatrixError);
  TIntMatrix res(nullptr);
  EXPECT_THROW(m->EMult(b.get(), &res), EZEBMatrixError);
  // Each failing call above left m exactly as it was.
  EXPECT_EQ(CellsOf(*m), before);

  auto x = MakeIntMatrix(2, 1, {3, -4});
  auto y = MakeIntMatrix(2, 1, {5, 6});
  // 3 + 5 = 8 and -4 + 6 = 2.
  EXPECT_TRUE(x->Add(y.get()));
  EXPECT_EQ(CellsOf(*x), (std::vector<int>{8, 2}));
  EXPECT_TRUE(x->Subtract(y.get()));
  // After Subtract restores 3, -4: times -3 gives -9, 12, and plus 1 gives -8, 13; EMult then
  // gives -8·5 = -40 and 13·6 = 78.
  x->SMult(-3);
  x->SAdd(1);
  EXPECT_EQ(CellsOf(*x), (std::vector<int>{-8, 13}));
  EXPECT_TRUE(x->EMult(y.get(), &res));
  EXPECT_EQ(CellsOf(res), (std::vector<int>{-40, 78}));
  auto other = MakeIntMatrix(1, 2, {0, 0});
  // A 1x2 operand against the 2x1 x is a shape mismatch, reported by returning false rather than
  // raising.
  EXPECT_FALSE(x->Add(other.get()));
}

TEST(IntMatrix, ProductsMatchNumpyAndRefuseOverflow) {
  // numpy: A = [[1,-2,3],[4,5,-6]], B = [[7,8],[9,-10],[11,12]]; A@B, A@A.T, A.T@A.
  auto a = MakeIntMatrix(3, 2, {1, 4, -2, 5, 3, -6});
  // a holds rows [1,-2,3] and [4,5,-6]; b holds rows [7,8], [9,-10], [11,12].
  auto b = MakeIntMatrix(2, 3, {7, 9, 11, 8, -10, 12});
  TIntMatrix res(nullptr);
  ASSERT_TRUE(a->Multiply(b.get(), &res));
  EXPECT_EQ(std::pair(res.NrOfColumns(), res.NrOfRows()), std::pair(2, 2));
  // First cell: 1·7 + (-2)·9 + 3·11 = 22.
  EXPECT_EQ(CellsOf(res), (std::vector<int>{22, 7, 64, -90}));
  // A·Aᵀ: row 1 with itself is 1 + 4 + 9 = 14, rows 1 and 2 give 4 - 10 - 18 = -24, row 2 with
  // itself 77.
  ASSERT_TRUE(a->MultiplyTransposed(a.get(), &res));
  EXPECT_EQ(CellsOf(res), (std::vector<int>{14, -24, -24, 77}));
  ASSERT_TRUE(a->TransposeAndMultiply(a.get(), &res));
  EXPECT_EQ(CellsOf(res), (std::vector<int>{17, 18, -21, 18, 29, -36, -21, -36, 45}));
  EXPECT_FALSE(a->Multiply(a.get(), &res));  // 3 columns against 2 rows
  // For the matrix product, passing an operand as the result raises.
  EXPECT_THROW(a->Multiply(b.get(), a.get()), EZEBMatrixError);

  // 3·(-2^31)² leaves even 64 bits; 2·(2^31-1)² only 32 bits. Both leave res as it was.
  auto row = MakeIntMatrix(3, 1, {kIntMin, kIntMin, kIntMin});
  auto col = MakeIntMatrix(1, 3, {kIntMin, kIntMin, kIntMin});
  EXPECT_THROW(row->Multiply(col.get(), &res), EZEBMatrixError);
  auto big = MakeIntMatrix(2, 1, {kIntMax, kIntMax});
  EXPECT_THROW(big->MultiplyTransposed(big.get(), &res), EZEBMatrixError);
  // res still has the 3 columns of the AᵀA result computed above.
  EXPECT_EQ(res.NrOfColumns(), 3);
}

TEST(IntMatrix, StatisticsMatchReferenceValues) {
  // Mean and sample variance from numpy (mean, var(ddof=1)).
  auto m = MakeIntMatrix(3, 4, {3, -1, 4, 1, -5, 9, 2, 6, 5, 3, 5, -8});
  // The 12 cells sum to 24, giving the mean 2.
  double mean = 0, variance = 0;
  m->MeanVar(0, 0, 0, 0, mean, variance);
  EXPECT_DOUBLE_EQ(mean, 2.0);
  EXPECT_NEAR(variance, 22.545454545454547, 1e-12);
  int lo = 0, hi = 0;
  m->MinMax(0, 0, 0, 0, lo, hi);
  EXPECT_EQ(lo, -8);
  EXPECT_EQ(hi, 9);
  m->MinMax(2, 1, 2, 2, lo, hi);  // column 2, rows 1..2: -5, 9
  EXPECT_EQ(lo, -5);
  EXPECT_EQ(hi, 9);
  // Counts cells from 3 to 5 inclusive: 3, 4, 5, 3 and 5.
  EXPECT_EQ(m->CountValues(0, 0, 0, 0, 3, 5), 5);
  EXPECT_EQ(m->CountMaskedZeros(0, 0, 0, 0, 1), 4);  // the even cells 4, 2, 6, -8
  // Sorted, the sixth and seventh of the 12 cells are both 3, so the median is 3 whatever the
  // interpolation.
  EXPECT_DOUBLE_EQ(m->Percentile(50, 0, 0, 0, 0), 3);
  int c = 0, r = 0;
  m->Find(0, 0, 0, 0, 8, c, r);
  EXPECT_EQ(std::pair(c, r), std::pair(2, 2));
  TBool2DArray above;
  // The array is 0-based, so above[1][1] is cell (2,2), which holds 9.
  EXPECT_EQ(m->Dichotomize(4, above), 4);  // 9, 6, 5, 5
  EXPECT_TRUE(above[1][1]);
  EXPECT_FALSE(above[1][0]);
  EXPECT_THROW(m->GeometricMean(0, 0, 0, 0), EZEBMatrixError);
}

TEST(IntMatrix, FingerprintIsTheCrcOfTheBytePlanes) {
  // 70000 reaches the third byte and -2 sets every byte, so all the byte planes carry data.
  const std::vector<int> columnsOuter = {1, -2, 300, 70000};
  EXPECT_EQ(MakeIntMatrix(2, 2, columnsOuter)->CRCofData(),
            test_support::BytePlaneCrcs(columnsOuter));
}

TEST(IntMatrix, SortRowsReportsEveryExchange) {
  auto m = MakeIntMatrix(2, 4, {3, 1, 4, 2, 30, 10, 40, 20});
  std::vector<int> order = {1, 2, 3, 4};  // follows the rows through the exchange events
  // what is 2 for each row exchange; i1 and i2 are the 1-based rows swapped, so replaying the
  // swaps on order shows where each original row ended up.
  m->OnSortExchange = [&](TObject*, uint8_t what, int i1, int i2, int, int) {
    EXPECT_EQ(what, 2);
    std::swap(order[i1 - 1], order[i2 - 1]);
  };
  m->SortRows(1, true, 0, 0, 0, 0);
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{1, 2, 3, 4, 10, 20, 30, 40}));
  // Row 1 of the sorted matrix is original row 2 (key 1), then rows 4, 1 and 3.
  EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3}));
  m->OnSortExchange = nullptr;
  // Without a handler the sort still runs: by row 1 descending, column 2 (10) moves ahead of
  // column 1 (1).
  m->SortCols(1, false, 0, 0, 0, 0);
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{10, 20, 30, 40, 1, 2, 3, 4}));
}

TEST(IntMatrix, ShapeOperations) {
  auto m = MakeIntMatrix(3, 2, {1, 2, 3, 4, 5, 6});
  // The 3x2 matrix with rows [1,3,5] and [2,4,6] becomes 2x3 with columns 1,3,5 and 2,4,6.
  EXPECT_TRUE(m->Transpose());
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{1, 3, 5, 2, 4, 6}));
  // Removing row 2 drops 3 and 4; removing column 1 then leaves 2 and 6.
  EXPECT_TRUE(m->RemoveRow(2));
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{1, 5, 2, 6}));
  EXPECT_TRUE(m->RemoveColumn(1));
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{2, 6}));
  m->MirrorRows();
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{6, 2}));
  TIntMatrix dest(nullptr);
  dest.Resize(3, 3);
  dest.CopyFrom(m.get(), 1, 1, 1, 2, 3, 2);  // the part beyond the matrix is dropped
  EXPECT_EQ(CellsOf(dest), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 6, 2}));
  TInt2DArray a;
  // Column 3, rows 2 to 3, come out as one inner list holding 6 and 2.
  dest.CopyToArray(a, 3, 3, 2, 3);
  EXPECT_EQ(a, (TInt2DArray{{6, 2}}));
  // Rows of length 2 and 1 form a ragged array, which raises.
  EXPECT_THROW(dest.CopyFromArray({{1, 2}, {3}}, 1, 1), EZEBMatrixError);
}

TEST(IntMatrix, VectorProductsMatchNumpyAndRefuseOverflow) {
  // numpy: A = [[1,-2,3],[4,5,-6]]; A @ [7,8,9] = [18, 14], A.T @ [7,8] = [39, 26, -27].
  auto a = MakeIntMatrix(3, 2, {1, 4, -2, 5, 3, -6});
  auto x = MakeIntVector({7, 8, 9});
  TIntVector res(nullptr);
  // 1·7 - 2·8 + 3·9 = 18 and 4·7 + 5·8 - 6·9 = 14.
  ASSERT_TRUE(a->Multiply(x.get(), &res));
  EXPECT_EQ(ElementsOf(res), (std::vector<int>{18, 14}));
  auto y = MakeIntVector({7, 8});
  ASSERT_TRUE(a->TransposeAndMultiply(y.get(), y.get()));  // the result may replace the operand
  EXPECT_EQ(ElementsOf(*y), (std::vector<int>{39, 26, -27}));
  // A null result is refused with false.
  EXPECT_FALSE(a->Multiply(y.get(), nullptr));
  EXPECT_FALSE(a->TransposeAndMultiply(x.get(), &res));  // 3 elements against 2 rows
  // The refused product left res as it was.
  EXPECT_EQ(ElementsOf(res), (std::vector<int>{18, 14}));

  auto big = MakeIntMatrix(2, 1, {kIntMax, kIntMax});
  auto ones = MakeIntVector({1, 1});
  // kIntMax + kIntMax overflows 32 bits; res again keeps its earlier elements.
  EXPECT_THROW(big->Multiply(ones.get(), &res), EZEBMatrixError);
  EXPECT_EQ(ElementsOf(res), (std::vector<int>{18, 14}));
}

TEST(IntMatrix, LineReductionsMatchNumpy) {
  // numpy, A = [[1,-2,3],[4,5,-6]]: A.min(0), A.max(0), A.sum(0), A.mean(0) per column (orHoriz)
  // and the same with axis 1 per row (orVert).
  auto m = MakeIntMatrix(3, 2, {1, 4, -2, 5, 3, -6});
  struct Case {
    TOrientation Orient;
    TEdgeOp Op;
    std::vector<double> Expected;
  };
  const std::vector<Case> cases = {
      {orHoriz, eopMin, {1, -2, -6}}, {orHoriz, eopMax, {4, 5, 3}},
      {orHoriz, eopSum, {5, 3, -3}},  {orHoriz, eopMean, {2.5, 1.5, -1.5}},
      {orVert, eopMin, {-2, -6}},     {orVert, eopMax, {3, 5}},
      {orVert, eopSum, {2, 3}},       {orVert, eopMean, {2.0 / 3, 1}},
  };
  // Each call sizes edge itself, to 3 values for orHoriz and 2 for orVert.
  TVector edge(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Orient) << " " << int(c.Op));
    m->EdgeVector(c.Orient, c.Op, &edge);
    EXPECT_EQ(std::vector<double>(edge.Elements().begin(), edge.Elements().end()), c.Expected);
  }
  TVector means(nullptr);
  // dimY gives one mean per row, the same values as orVert with eopMean.
  m->MeanVec(dimY, &means);
  EXPECT_EQ(std::vector<double>(means.Elements().begin(), means.Elements().end()),
            (std::vector<double>{2.0 / 3, 1}));
  // Sums in double: a line of 2^31-1 cells does not wrap.
  auto wide = MakeIntMatrix(1, 3, {kIntMax, kIntMax, kIntMax});
  wide->EdgeVector(orHoriz, eopSum, &edge);
  EXPECT_EQ(edge.GetVal(1), 3.0 * kIntMax);
}

TEST(IntMatrix, CopiesBetweenLinesAndVectors) {
  auto m = MakeIntMatrix(3, 2, {1, 4, -2, 5, 3, -6});
  TIntVector v(nullptr);
  v.Resize(4);
  v.Fill(9);
  m->CopyRowToVec(&v, 2, 0, 0);  // the whole row, rest of the vector cleared, size kept
  EXPECT_EQ(ElementsOf(v), (std::vector<int>{4, 5, -6, 0}));
  m->CopyColToVec(&v, 99, 2, 5);  // column limited to 3, rows normalised to 2..2
  EXPECT_EQ(ElementsOf(v), (std::vector<int>{-6, 0, 0, 0}));

  auto source = MakeIntVector({7, 8, 9});
  int events = 0;
  m->OnChange = [&](TObject*) { ++events; };
  // Row 1 from column 2 takes 7 and 8; the first copy stores two cells.
  m->CopyFromVec(dimX, source.get(), 0, 0, 2, 1);  // along row 1 from column 2: 9 falls outside
  // Only element 3 of source, the 9, goes down column 1 from row 2, giving column 1 as 1, 9.
  m->CopyFromVec(source.get(), 3, 3, 1, 2);        // down column 1 from row 2
  m->CopyFromVec(dimL, source.get(), 0, 0, 1, 1);  // not a matrix direction: nothing
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{1, 9, 7, 5, 8, -6}));
  EXPECT_EQ(events, 2 + 1 + 1 + 1);  // each stored cell, then each copy
}

TEST(IntMatrix, SampledPercentileDrawsFromTheRange) {
  TIntMatrix m(nullptr);
  m.Resize(10, 10);
  // Cell (c, r) holds 10·(c-1) + r, so every cell value is distinct and locates its cell.
  for (int c = 1; c <= 10; ++c)
    for (int r = 1; r <= 10; ++r) m.SetVal(c, r, 10 * (c - 1) + r);
  // A sample size of 0 gives the same result as the unsampled overload.
  EXPECT_EQ(m.Percentile(50, 0, 0, 0, 0, 0), m.Percentile(50, 0, 0, 0, 0));
  EXPECT_EQ(m.Percentile(50, 3, 3, 4, 4, 4), m.Percentile(50, 3, 3, 4, 4));  // sample >= cells
  SetRandSeed(12345);
  for (int i = 0; i < 50; ++i) {
    // Columns 9..10, rows 2..3: the cells 82, 83, 92, 93 only.
    const double p = m.Percentile(100.0 * (i % 3) / 2, 9, 2, 10, 3, 3);
    EXPECT_TRUE(p == 82 || p == 83 || p == 92 || p == 93) << p;
  }
  SetRandSeed(7);
  // Reseeding with the same value repeats the draws and the result.
  const double first = m.Percentile(30, 0, 0, 0, 0, 20);
  SetRandSeed(7);
  EXPECT_EQ(m.Percentile(30, 0, 0, 0, 0, 20), first);  // the platform generator as it stands
}

TEST(IntMatrix, RealMatrixCopiesFromAnIntegerMatrix) {
  auto dense = MakeIntMatrix(2, 2, {1, -2, kIntMax, kIntMin});
  auto sparse = TIntMatrix::CreateSparse(nullptr, 2);
  sparse->SetVal(3, 2, 5);
  TMatrix m(nullptr);
  m.Resize(3, 3);
  int events = 0;
  m.OnChange = [&](TObject*) { ++events; };
  // Column 2 of dense, rows 1 to 2, goes to column 3 from row 2: kIntMax at (3,2) and kIntMin at
  // (3,3).
  m.CopyFrom(dense.get(), 2, 1, 2, 2, 3, 2);   // column 2 into column 3 from row 2
  EXPECT_EQ(events, 3);                        // per stored cell and once at the end
  m.CopyFrom(sparse.get(), 2, 1, 3, 2, 1, 1);  // a sparse source reads its zeros too
  // A null source changes nothing.
  m.CopyFrom(static_cast<const TIntMatrix*>(nullptr), 1, 1, 1, 1, 1, 1);
  const std::vector<double> expected = {0, 0, 0, 0, 5, 0, 0, kIntMax, kIntMin};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m.GetVal(i / 3 + 1, i % 3 + 1), expected[i]) << i;
}

// ---- sparse -------------------------------------------------------------------------------------

TEST(IntMatrixSparse, SetValGrowsAndKeepsOrder) {
  // CreateSparse takes the growth step of the entry store, 10 here, as the capacity check below
  // shows.
  auto m = TIntMatrix::CreateSparse(nullptr, 10);
  // An empty sparse matrix has 0 columns, unlike the dense default of 1.
  EXPECT_EQ(m->NrOfColumns(), 0);
  // Setting a cell outside the size grows the dimensions to cover it.
  m->SetVal(5, 3, 7);
  EXPECT_EQ(std::pair(m->NrOfColumns(), m->NrOfRows()), std::pair(5, 3));
  EXPECT_EQ(m->GetVal(5, 3), 7);
  EXPECT_EQ(m->GetVal(1, 1), 0);
  // Fill(0) leaves no entries, so only the three set below are listed.
  m->Fill(0);
  for (auto [c, r] : {std::pair(2, 1), std::pair(1, 5), std::pair(1, 2)})
    m->SetVal(c, r, c * 10 + r);
  m->SetVal(1, 5, -1);  // existing entry: replaced, not added
  // Entries are sorted by column, then row, not by the order they were set.
  EXPECT_EQ(EntriesOf(*m),
            (std::vector<std::tuple<int, int, int>>{{1, 2, 12}, {1, 5, -1}, {2, 1, 21}}));
  // Eight more entries make 11, one past the first capacity of 10.
  for (int i = 1; i <= 8; ++i) m->SetVal(9, i, i);
  EXPECT_EQ(m->SparseCapacity(), 20);  // the eleventh entry grew it by the step
  // Fill sets the 11 existing entries to 3 and adds none, so a cell without an entry still reads
  // 0.
  m->Fill(3);
  EXPECT_EQ(m->SparseNumElem(), 11);
  EXPECT_EQ(m->GetVal(1, 5), 3);
  EXPECT_EQ(m->GetVal(2, 2), 0);
}

TEST(IntMatrixSparse, KeepsDeclaredDimensionsWhenCellsAreSet) {
  auto m = TIntMatrix::CreateSparse(nullptr, 4);
  // Resize fixes the size at 100x50, and a cell set inside it does not shrink it to 5x3.
  m->Resize(100, 50);
  m->SetVal(5, 3, 7);
  EXPECT_EQ(std::pair(m->NrOfColumns(), m->NrOfRows()), std::pair(100, 50));
  m->SparseToArray();
  EXPECT_EQ(std::pair(m->NrOfColumns(), m->NrOfRows()), std::pair(100, 50));
  EXPECT_EQ(m->GetVal(5, 3), 7);
}

TEST(IntMatrixSparse, ConversionsTransposeResizeAndStatistics) {
  TIntMatrix m(nullptr);
  m.Resize(3, 3);
  m.FillDiag(1);
  // Only the three nonzero diagonal cells become entries.
  m.ArrayToSparse(2);
  EXPECT_TRUE(m.IsSparse());
  EXPECT_EQ(m.SparseNumElem(), 3);
  EXPECT_EQ(m.Trace(), 3);
  m.SparseToArray();
  EXPECT_EQ(CellsOf(m), (std::vector<int>{1, 0, 0, 0, 1, 0, 0, 0, 1}));

  auto s = TIntMatrix::CreateSparse(nullptr, 1);
  s->SetVal(1, 2, 5);
  s->SetVal(3, 1, -4);
  // (1,2)=5 and (3,1)=-4 swap to (2,1) and (1,3), re-sorted by column, and the 3x2 size becomes
  // 2x3.
  EXPECT_TRUE(s->Transpose());
  EXPECT_EQ(EntriesOf(*s), (std::vector<std::tuple<int, int, int>>{{1, 3, -4}, {2, 1, 5}}));
  EXPECT_EQ(std::pair(s->NrOfColumns(), s->NrOfRows()), std::pair(2, 3));

  // The statistics count the cells without an entry as zeros, like the dense form.
  auto dense = MakeIntMatrix(2, 3, {0, 0, -4, 5, 0, 0});
  double m1 = 0, v1 = 0, m2 = 0, v2 = 0, sk1 = 0, ku1 = 0, sk2 = 0, ku2 = 0;
  s->MeanVar(0, 0, 0, 0, m1, v1);
  dense->MeanVar(0, 0, 0, 0, m2, v2);
  s->SkewKurt(0, 0, 0, 0, sk1, ku1);
  dense->SkewKurt(0, 0, 0, 0, sk2, ku2);
  // Exact equality, since both forms include the same zeros.
  EXPECT_EQ(std::tuple(m1, v1, sk1, ku1), std::tuple(m2, v2, sk2, ku2));
  int lo = 0, hi = 0;
  // Column 1, rows 1 to 3, holds 0, 0, -4.
  s->MinMax(1, 1, 1, 3, lo, hi);
  EXPECT_EQ(std::pair(lo, hi), std::pair(-4, 0));
  // -4 + 5 = 1.
  EXPECT_EQ(s->Sum(0, 0, 0, 0), 1);

  // A dense target takes a sparse operand: -4 - 4 = -8 and 5 + 5 = 10.
  EXPECT_TRUE(dense->Add(s.get()));
  EXPECT_EQ(CellsOf(*dense), (std::vector<int>{0, 0, -8, 10, 0, 0}));
  // The reverse, a sparse target with a dense operand, is refused with false.
  EXPECT_FALSE(s->Add(dense.get()));
  EXPECT_THROW(s->SortRows(1, true, 0, 0, 0, 0), EZEBMatrixError);

  EXPECT_FALSE(s->Resize(2, 2));  // drops the entry at row 3
  EXPECT_EQ(EntriesOf(*s), (std::vector<std::tuple<int, int, int>>{{2, 1, 5}}));
  EXPECT_EQ(s->GetVal(1, 3), 0);
  // ResizeAndClear removes every entry.
  s->ResizeAndClear(2, 2);
  EXPECT_EQ(s->SparseNumElem(), 0);
}

// ---- files --------------------------------------------------------------------------------------

TEST(IntMatrixFiles, BinaryFileLayoutAndRoundTrip) {
  auto m = MakeIntMatrix(2, 3, {1, -2, 3, 70000, kIntMin, kIntMax});
  m->SetDataID("ids");
  TScratchFile file;
  m->SaveBinary(file.Path);
  const std::string bytes = file.Read();
  // The header takes the first 4096 bytes and the 24 bytes of cells start at offset 4096, padded
  // to a second block.
  ASSERT_EQ(bytes.size(), 8192u);
  // Format code at offset 272, then row 1 of the cells (column index fastest): 1, 70000.
  EXPECT_EQ(bytes.substr(272, 4), std::string("\x02\0\0\0", 4));
  EXPECT_EQ(bytes.substr(4096, 8), std::string("\x01\0\0\0\x70\x11\x01\0", 8));
  TIntMatrix back(nullptr);
  int nc = 0, nr = 0, format = 0;
  std::string id;
  // ReadBinaryHeader reports the size, data id and format without loading cells.
  EXPECT_TRUE(back.ReadBinaryHeader(file.Path, nc, nr, id, format));
  EXPECT_EQ(std::tuple(nc, nr, id, format), std::tuple(2, 3, std::string("ids"), 2));
  // LoadBinary returns 0 on success.
  ASSERT_EQ(back.LoadBinary(file.Path), 0);
  EXPECT_EQ(CellsOf(back), CellsOf(*m));
  EXPECT_EQ(back.DataID(), "ids");
  // A sparse matrix of any declared size takes the file's cells without a dense detour.
  auto sparse = TIntMatrix::CreateSparse(nullptr, 1);
  // 2^30 by 2^30 is declared, far larger than any dense store.
  sparse->Resize(1 << 30, 1 << 30);
  ASSERT_EQ(sparse->LoadBinary(file.Path), 0);
  // After loading the matrix is dense with the file's 2x3 size.
  EXPECT_FALSE(sparse->IsSparse());
  EXPECT_EQ(CellsOf(*sparse), CellsOf(*m));
}

TEST(IntMatrixFiles, BinaryReaderRefusesForeignAndShortFiles) {
  TMatrix doubles(nullptr);
  TScratchFile file;
  doubles.SaveBinary(file.Path);
  TIntMatrix m(nullptr);
  // A file written by the real matrix is refused with -2, the short file below with -3 and a
  // missing file with -1.
  EXPECT_EQ(m.LoadBinary(file.Path), -2);  // format 1
  std::string header(4096, '\0');
  header[0] = '\xFF';  // 255 x 255 cells announced, none present
  header[4] = '\xFF';
  header[272] = 2;
  TScratchFile shortFile(header);
  EXPECT_EQ(m.LoadBinary(shortFile.Path), -3);
  EXPECT_EQ(m.LoadBinary(file.Path + ".missing"), -1);
  // After the three failures m still has its default 1x1 size.
  EXPECT_EQ(std::pair(m.NrOfColumns(), m.NrOfRows()), std::pair(1, 1));
}

TEST(IntMatrixFiles, ASCRoundTripAndRounding) {
  auto m = MakeIntMatrix(2, 2, {1, -2, kIntMax, kIntMin});
  TScratchFile file;
  // ExportAsASC returns 0 on success, as does ImportASC.
  ASSERT_EQ(m->ExportAsASC(file.Path, ""), 0);
  TIntMatrix back(nullptr);
  std::string comment;
  ASSERT_EQ(back.ImportASC(file.Path, comment), 0);
  EXPECT_EQ(CellsOf(back), CellsOf(*m));
  // The export writes a comment naming the component and the path, and the import returns it.
  EXPECT_EQ(comment, "Exported by ZEB TIntMatrix component: " + file.Path);

  // A comment line, then 3 and 1, which match the three values on the single data line.
  const std::string head = "c\r\n3\r\n1\r\nFALSE FALSE FALSE\r\n";
  TScratchFile reals(head + "2.5 -3.5 7.6\r\n");
  ASSERT_EQ(back.ImportASC(reals.Path, comment), 0);
  // 2.5 to 2, -3.5 to -4, 7.6 to 8.
  EXPECT_EQ(CellsOf(back), (std::vector<int>{2, -4, 8}));  // halves to even
  const std::vector<int> kept = CellsOf(back);
  TScratchFile huge(head + "1 2 3e10\r\n");
  // 3e10 lies outside 32 bits and is refused, like the text x.
  EXPECT_EQ(back.ImportASC(huge.Path, comment), ascBadValue);
  TScratchFile text(head + "1 x 3\r\n");
  EXPECT_EQ(back.ImportASC(text.Path, comment), ascBadValue);
  EXPECT_EQ(back.ImportASC(file.Path + ".missing", comment), ascFileNotFound);
  // None of the failed imports changed the cells.
  EXPECT_EQ(CellsOf(back), kept);
}

TEST(IntMatrixFiles, SparseFileRoundTripsAndRefusesDamage) {
  auto s = TIntMatrix::CreateSparse(nullptr, 3);
  s->Resize(10, 20);
  s->SetVal(4, 2, -9);
  s->SetVal(1, 7, 12);
  TScratchFile file;
  ASSERT_TRUE(s->StoreSparseMat(file.Path));
  auto back = TIntMatrix::CreateSparse(nullptr, 1);
  ASSERT_TRUE(back->LoadSparseMat(file.Path));
  EXPECT_EQ(EntriesOf(*back), EntriesOf(*s));
  EXPECT_EQ(std::pair(back->NrOfColumns(), back->NrOfRows()), std::pair(10, 20));
  // The growth step of 3 is stored in the file and restored.
  EXPECT_EQ(back->SparseAllocBy(), 3);

  std::string bytes = file.Read();
  std::string swapped = bytes;  // entries out of order
  // Entries start at offset 24 and take 12 bytes each; swapping the first two breaks the sort
  // order.
  std::swap_ranges(swapped.begin() + 24, swapped.begin() + 36, swapped.begin() + 36);
  std::string overcount = bytes;  // more entries than the file holds
  // Byte 20 holds the entry count, raised to 3 while only 2 entries are present.
  overcount[20] = 3;
  std::string outside = bytes;  // column beyond the dimensions
  // Column 11 lies past the 10 declared columns.
  outside[24] = 11;
  // The last case cuts the file after 20 bytes, before any entry.
  for (const std::string& damaged : {swapped, overcount, outside, bytes.substr(0, 20)}) {
    TScratchFile bad(damaged);
    EXPECT_FALSE(back->LoadSparseMat(bad.Path));
  }
  // Every refused load left back with the earlier entries.
  EXPECT_EQ(EntriesOf(*back), EntriesOf(*s));
}

// The round trips of the forms shared with TMatrix.
struct IntForm {
  const char* Name;
  // Writes src in one form and reads it into dst, using path when the form needs a file; true only
  // if every step succeeded.
  std::function<bool(const TIntMatrix& src, TIntMatrix& dst, const std::string& path)> RoundTrip;
};

const std::vector<IntForm>& IntForms() {
  static const std::vector<IntForm> forms = {
      {"XML stream",
       [](const TIntMatrix& src, TIntMatrix& dst, const std::string&) {
         TMemoryStream s;
         src.WriteToXMLStream(s, true, "m1");
         s.SetPosition(0);
         // The id is read as M1 after being written as m1, and the read must still succeed.
         return dst.ReadFromXMLStream(s, "M1");
       }},
      {"XML file",
       [](const TIntMatrix& src, TIntMatrix& dst, const std::string& path) {
         src.SaveAsXMLFile(path, "m1");
         return dst.LoadFromXMLFile(path, "m1");
       }},
      {"text block file",
       [](const TIntMatrix& src, TIntMatrix& dst, const std::string& path) {
         // Zero bounds store the whole matrix.
         return src.StoreOnFile(0, 0, 0, 0, path) && dst.LoadFromFile(path, true);
       }},
      {"binary block stream",
       [](const TIntMatrix& src, TIntMatrix& dst, const std::string&) {
         TMemoryStream s;
         src.SaveToStream(&s, 0, 0, 0, 0);
         s.SetPosition(0);
         return dst.LoadFromStream(&s, true);
       }},
      {"ASC with texts",
       [](const TIntMatrix& src, TIntMatrix& dst, const std::string& path) {
         std::string comment;
         TStr2DArray texts;
         // The text lists are ragged; read back, the shorter one is padded with an empty string.
         return src.ExportAsASC(path, "", {{"a"}, {"b", "c"}}) == 0 &&
                dst.ImportASC(path, comment, texts) == 0 &&
                texts == TStr2DArray{{"a", ""}, {"b", "c"}};
       }},
  };
  return forms;
}

TEST(IntMatrixFiles, EveryFormReadsBackEveryValue) {
  // Both 32-bit extremes, 0, -1 and a value beyond 16 bits.
  const auto src = MakeIntMatrix(3, 2, {kIntMin, kIntMax, 0, -1, 70000, 12});
  for (const IntForm& form : IntForms()) {
    SCOPED_TRACE(form.Name);
    TScratchFile file;
    // dst starts as 1x1 holding 7, so its size and every cell must come from the reader.
    auto dst = MakeIntMatrix(1, 1, {7});
    ASSERT_TRUE(form.RoundTrip(*src, *dst, file.Path));
    EXPECT_EQ(std::pair(dst->NrOfColumns(), dst->NrOfRows()), std::pair(3, 2));
    EXPECT_EQ(CellsOf(*dst), CellsOf(*src));
  }
}

TEST(IntMatrixFiles, TextAndStreamLayouts) {
  auto m = MakeIntMatrix(2, 2, {1, -2, 3, 4});
  TMemoryStream s;
  m->SaveToStream(&s, 2, 1, 2, 2);  // column 2: the indices, then the cells, all int32
  EXPECT_EQ(test_support::Content(s),
            std::string("\x02\0\0\0\x01\0\0\0\x02\0\0\0\x02\0\0\0\x03\0\0\0\x04\0\0\0", 24));
  TScratchFile file;
  // Columns 1 to 2 of row 2: the first line repeats the four bounds, then one cell per line.
  ASSERT_TRUE(m->StoreOnFile(1, 2, 2, 2, file.Path));
  EXPECT_EQ(file.Read(), "1 2 2 2\r\n-2\r\n4\r\n");
  TMemoryStream xml;
  m->WriteToXMLStream(xml, false, "id");
  const std::string text = test_support::Content(xml);
  EXPECT_NE(text.find("<!-- TIntMatrix / "), std::string::npos);
  // Each cell tag carries its 1-based column ix and row iy.
  EXPECT_NE(text.find("<cell ix=\"1\" iy=\"2\">-2</cell>\r\n"), std::string::npos);
}

TEST(IntMatrixFiles, ReadersKeepCellsTheyCannotRead) {
  // A value that is not a whole number in the 32-bit range leaves its cell as it was.
  TScratchFile block("1 1 1 4\r\n5\r\n2.5\r\n+7\r\n3000000000\r\n");
  // The block declares column 1, rows 1 to 4: 5 and +7 are read, 2.5 and 3000000000 leave their 9.
  auto m = MakeIntMatrix(1, 4, {9, 9, 9, 9});
  ASSERT_TRUE(m->LoadFromFile(block.Path, false));
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{5, 9, 7, 9}));
  // With a table, the line without digits is skipped and x and y give no value, so the matrix
  // becomes 3x2 with 0 in those cells.
  TScratchFile table("x 1 2\r\nno digits\r\n 3 -4 y\r\n");
  ASSERT_TRUE(m->LoadFromFile(table.Path, true, true));
  EXPECT_EQ(std::pair(m->NrOfColumns(), m->NrOfRows()), std::pair(3, 2));
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{0, 3, 1, -4, 2, 0}));

  // ProcessXmlTag reads the content with the integer scanner: 1.5E2 is 1.
  TIntMatrix x(nullptr);
  x.BeginXmlRead(-1);
  EXPECT_EQ(x.ProcessXmlTag(xmlMatNumCols, "", "2"), 0);
  EXPECT_EQ(x.ProcessXmlTag(xmlMatNumRows, "", "3"), 0);
  // Row 3 of column 2 receives 1, the integer scanned from 1.5E2.
  EXPECT_EQ(x.ProcessXmlTag(xmlMatCell, "ix=\"2\" iy=\"3\"", "1.5E2"), 0);
  EXPECT_EQ(x.ProcessXmlTag(xmlMatCell, "ix=\"1\" iy=\"1\"", " -42 "), 0);
  // Content beyond 32 bits is stored as kIntMax here, unlike the block reader above.
  EXPECT_EQ(x.ProcessXmlTag(xmlMatCell, "ix=\"1\" iy=\"2\"", "99999999999"), 0);
  // The closing tag returns 1 to end the read.
  EXPECT_EQ(x.ProcessXmlTag(xmlMatEnd, "", ""), 1);
  EXPECT_EQ(CellsOf(x), (std::vector<int>{-42, kIntMax, 0, 0, 0, 1}));
}

TEST(IntMatrixFiles, DamagedInputLeavesTheMatrixUnchanged) {
  auto m = MakeIntMatrix(2, 1, {5, 6});
  TMemoryStream s;
  m->SaveToStream(&s, 0, 0, 0, 0);
  TMemoryStream cut;
  // The 16 bytes of bounds plus one of the two cells.
  test_support::Fill(cut, test_support::Content(s).substr(0, 20));  // one cell missing
  TScratchFile hostileXml(
      "<matrix sig=\"ZEBCSuite\">\r\n<numcols>100000</numcols>\r\n<numrows>100000</numrows>\r\n"
      "<cell ix=\"1\" iy=\"1\">1</cell>\r\n</matrix>\r\n");
  TScratchFile badBlock("1 1 3 1\r\n1\r\n");
  auto target = MakeIntMatrix(1, 1, {3});
  EXPECT_FALSE(target->LoadFromStream(&cut, true));
  // The refused stream read leaves the position where it started.
  EXPECT_EQ(cut.Position(), 0);
  // A declared 100000 by 100000 matrix is refused.
  EXPECT_FALSE(target->LoadFromXMLFile(hostileXml.Path, ""));
  // The header asks for columns 1 to 3 of row 1, but only one value follows.
  EXPECT_FALSE(target->LoadFromFile(badBlock.Path, true));
  EXPECT_EQ(CellsOf(*target), (std::vector<int>{3}));
}

TEST(IntMatrixFiles, ASCWithTextColumnsAndSparseStorage) {
  // A file written by the real matrix with a text column reads into the integer matrix.
  TMatrix real(nullptr);
  real.Resize(2, 2);
  real.Fill(2.5);
  TScratchFile file;
  ASSERT_EQ(real.ExportAsASC(file.Path, -1, "c", {{"x y", "z"}}), 0);
  TIntMatrix m(nullptr);
  std::string comment;
  TStr2DArray texts;
  ASSERT_EQ(m.ImportASC(file.Path, comment, texts), 0);
  // 2.5 becomes 2, a tie rounding to even.
  EXPECT_EQ(CellsOf(m), (std::vector<int>{2, 2, 2, 2}));
  EXPECT_EQ(texts, (TStr2DArray{{"x y", "z"}}));
  EXPECT_EQ(m.ImportASC(file.Path, comment), 0);  // the texts may be left unread

  // The writers need dense storage; the XML reader makes a sparse matrix dense.
  auto sparse = TIntMatrix::CreateSparse(nullptr, 1);
  sparse->SetVal(2, 1, 4);
  TMemoryStream xml;
  // Both writers raise on a sparse matrix before writing anything.
  EXPECT_THROW(sparse->WriteToXMLStream(xml, true, ""), EZEBMatrixError);
  EXPECT_THROW(sparse->ExportAsASC(file.Path, "", {{"t"}}), EZEBMatrixError);
  m.WriteToXMLStream(xml, true, "");
  xml.SetPosition(0);
  ASSERT_TRUE(sparse->ReadFromXMLStream(xml, ""));
  EXPECT_FALSE(sparse->IsSparse());
  EXPECT_EQ(CellsOf(*sparse), CellsOf(m));
}

}  // namespace
}  // namespace zeb
