// TMatrix storage, shape, filling, copying, sorting, distances and fingerprint.
#include "numerics/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "numerics/detail/matrix_distance_kernels.h"
#include "numerics/vector.h"
#include "platform/random.h"
#include "tests/support/kernel_paths.h"
#include "tests/support/zlib_crc.h"

namespace zeb {
namespace {

// A matrix holding Columns[c][r] at (c + 1, r + 1), built through SetVal only.
std::unique_ptr<TMatrix> FromColumns(const TDouble2DArray& Columns) {
  auto m = std::make_unique<TMatrix>(nullptr);
  m->SetName("M");
  m->Resize(static_cast<int>(Columns.size()),
            Columns.empty() ? 0 : static_cast<int>(Columns[0].size()));
  for (size_t c = 0; c < Columns.size(); ++c)
    for (size_t r = 0; r < Columns[c].size(); ++r)
      m->SetVal(static_cast<int>(c) + 1, static_cast<int>(r) + 1, Columns[c][r]);
  return m;
}

// The cells read back through GetVal, column by column.
TDouble2DArray ColumnsOf(const TMatrix& m) {
  TDouble2DArray cols(m.NrOfColumns(), TDoubleArray(m.NrOfRows()));
  for (int c = 1; c <= m.NrOfColumns(); ++c)
    for (int r = 1; r <= m.NrOfRows(); ++r) cols[c - 1][r - 1] = m.GetVal(c, r);
  return cols;
}

// Counts OnChange events.
struct TChangeCounter {
  int Count = 0;
  void Attach(TMatrix& m) {
    m.OnChange = [this](TObject*) { ++Count; };
  }
};

const TDouble2DArray k3x2 = {{1, 2}, {3, 4}, {5, 6}};  // 3 columns, 2 rows

TEST(MatrixTest, NewMatrixDefaults) {
  TMatrix m(nullptr);
  EXPECT_EQ(m.NrOfColumns(), 1);
  EXPECT_EQ(m.NrOfRows(), 1);
  EXPECT_EQ(m.GetVal(1, 1), 0.0);
  EXPECT_EQ(m.DataID(), "");
  EXPECT_EQ(m.Precision(1), 15);
  EXPECT_EQ(m.Precision(2), -1);
  m.SetPrecision(0, 40);  // ix <= 1 is precision 1, limited to 25
  m.SetPrecision(7, -9);  // any other ix is precision 2, limited to -1
  EXPECT_EQ(m.Precision(-3), 25);
  EXPECT_EQ(m.Precision(2), -1);
}

TEST(MatrixTest, ResizeKeepsCellsAndClampsNegativeSizes) {
  auto m = FromColumns(k3x2);
  TChangeCounter changes;
  changes.Attach(*m);
  EXPECT_TRUE(m->Resize(3, 2));  // same size: no event
  EXPECT_EQ(changes.Count, 0);
  m->Resize(2, 3);  // fewer columns, more rows
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{1, 2, 0}, {3, 4, 0}}));
  m->Resize(4, 3);  // more columns only
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{1, 2, 0}, {3, 4, 0}, {0, 0, 0}, {0, 0, 0}}));
  m->Resize(1, 1);
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{1}}));
  EXPECT_EQ(changes.Count, 3);
  m->Resize(0, 1);  // the cell leaves the matrix and comes back as a new, zero cell
  m->Resize(1, 1);
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{0}}));

  m->Resize(0, 5);
  EXPECT_EQ(m->NrOfColumns(), 0);
  EXPECT_EQ(m->NrOfRows(), 5);
  EXPECT_EQ(m->GetVal(1, 1), 0.0);
  m->SetVal(1, 1, 7);  // nothing to write to
  EXPECT_EQ(m->GetVal(1, 1), 0.0);
  m->Resize(-3, 2);
  EXPECT_EQ(m->NrOfColumns(), 0);
  EXPECT_EQ(m->NrOfRows(), 2);
  m->SetNrOfColumns(-1);
  m->SetNrOfRows(4);
  EXPECT_EQ(m->NrOfColumns(), 0);
  EXPECT_EQ(m->NrOfRows(), 4);
}

TEST(MatrixTest, ElementAccessOutsideReadsZeroAndIgnoresWrites) {
  auto m = FromColumns(k3x2);
  TChangeCounter changes;
  changes.Attach(*m);
  for (auto [c, r] : {std::pair{0, 1}, {4, 1}, {1, 0}, {1, 3}, {-1, -1}}) {
    EXPECT_EQ(m->GetVal(c, r), 0.0);
    m->SetVal(c, r, 99);
  }
  EXPECT_EQ(changes.Count, 0);
  EXPECT_EQ(ColumnsOf(*m), k3x2);
  m->SetElem(2, 1, -3);
  EXPECT_EQ(m->Elem(2, 1), -3);
  EXPECT_EQ(changes.Count, 1);
  // Raw storage: column-major, column c at (c-1)*NrOfRows.
  EXPECT_EQ(m->Data()[2], -3);
  EXPECT_EQ(m->Column(3)[1], 6);
  EXPECT_TRUE(m->Column(4).empty());
}

TEST(MatrixTest, RemoveExchangeMirrorTranspose) {
  auto m = FromColumns(k3x2);
  EXPECT_TRUE(m->RemoveColumn(2));
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{1, 2}, {5, 6}}));
  EXPECT_TRUE(m->RemoveRow(1));
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{2}, {6}}));
  EXPECT_FALSE(m->RemoveRow(1));  // the last row stays
  EXPECT_FALSE(m->RemoveColumn(3));
  EXPECT_TRUE(m->RemoveColumn(1));
  EXPECT_FALSE(m->RemoveColumn(1));  // one column left
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{6}}));

  m = FromColumns({{1, 2, 3}, {4, 5, 6}});
  m->ExchangeColumns(1, 2);
  m->ExchangeRows(1, 3);
  m->ExchangeRows(1, 4);  // invalid: nothing
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{6, 5, 4}, {3, 2, 1}}));
  m->MirrorRows();
  m->MirrorColumns();
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_TRUE(m->Transpose());
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{1, 4}, {2, 5}, {3, 6}}));

  // A transpose larger than one cache tile.
  TMatrix big(nullptr);
  big.Resize(70, 45);
  for (int c = 1; c <= 70; ++c)
    for (int r = 1; r <= 45; ++r) big.SetVal(c, r, c * 1000 + r);
  big.Transpose();
  ASSERT_EQ(big.NrOfColumns(), 45);
  ASSERT_EQ(big.NrOfRows(), 70);
  for (int c = 1; c <= 45; ++c)
    for (int r = 1; r <= 70; ++r) ASSERT_EQ(big.GetVal(c, r), r * 1000 + c);
}

TEST(MatrixTest, FillingAndElementwiseArithmetic) {
  auto m = FromColumns(k3x2);
  m->Fill(3, 2, 0, 0, 9);  // columns 2..3 (bounds ordered), all rows
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{1, 2}, {9, 9}, {9, 9}}));
  m->Fill(0, 0, 2, 2, -1);  // all columns, row 2
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{1, -1}, {9, -1}, {9, -1}}));
  m->FillDiag(5);
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{5, -1}, {9, 5}, {9, -1}}));
  m->SMult(2);
  m->SAdd(1);
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{11, -1}, {19, 11}, {19, -1}}));
  EXPECT_TRUE(m->ResizeAndClear(2, 2));
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{0, 0}, {0, 0}}));

  auto a = FromColumns(k3x2), b = FromColumns({{1, 1}, {2, 2}, {3, 3}});
  auto wrong = FromColumns({{1, 1, 1}, {2, 2, 2}});
  EXPECT_FALSE(a->Add(wrong.get()));
  EXPECT_FALSE(a->Subtract(nullptr));
  EXPECT_EQ(ColumnsOf(*a), k3x2);
  EXPECT_TRUE(a->Add(b.get()));
  EXPECT_EQ(ColumnsOf(*a), (TDouble2DArray{{2, 3}, {5, 6}, {8, 9}}));
  EXPECT_TRUE(a->Subtract(b.get()));
  EXPECT_EQ(ColumnsOf(*a), k3x2);

  TMatrix res(nullptr);
  TChangeCounter resChanges;
  resChanges.Attach(res);
  EXPECT_FALSE(a->EMult(wrong.get(), &res));
  EXPECT_FALSE(a->EMult(b.get(), nullptr));
  EXPECT_TRUE(a->EMult(b.get(), &res));
  EXPECT_EQ(ColumnsOf(res), (TDouble2DArray{{1, 2}, {6, 8}, {15, 18}}));
  EXPECT_EQ(resChanges.Count, 2);  // the resize and the new cells
}

TEST(MatrixTest, RandomFillsDrawColumnsOuterFromThePlatformGenerator) {
  TMatrix m(nullptr);
  m.Resize(3, 4);
  SetRandSeed(12345);
  m.FillRandomUniform(2, 1, 3, 2, -1.0, 3.0);  // columns 1..2, rows 2..3
  SetRandSeed(12345);
  TDouble2DArray expected(3, TDoubleArray(4, 0.0));
  for (int c = 0; c < 2; ++c)
    for (int r = 1; r < 3; ++r) expected[c][r] = -1.0 + Random() * 4.0;
  EXPECT_EQ(ColumnsOf(m), expected);

  m.Resize(200, 50);
  SetRandSeed(777);
  m.FillRandomGauss(10.0, 2.0);
  double mean = 0, variance = 0;
  m.MeanVar(0, 0, 0, 0, mean, variance);
  EXPECT_NEAR(mean, 10.0, 0.08);  // 10000 draws: standard errors 0.02 and 0.057
  EXPECT_NEAR(variance, 4.0, 0.23);
}

TEST(MatrixTest, AssignCopiesStateWithoutChangeAndCloneCopiesCells) {
  auto source = FromColumns(k3x2);
  source->SetDataID("set 1");
  source->SetPrecision(1, 6);
  source->SetPrecision(2, 3);
  int sourceEvents = 0;
  source->OnChange = [&](TObject*) { ++sourceEvents; };
  source->OnCalcDistance = [](TObject*, int, int, double& d) { d = 42; };

  TMatrix dest(nullptr);
  dest.Assign(source.get());
  EXPECT_EQ(sourceEvents, 0);
  EXPECT_EQ(ColumnsOf(dest), k3x2);
  EXPECT_EQ(dest.DataID(), "set 1");
  EXPECT_EQ(dest.Precision(1), 6);
  EXPECT_EQ(dest.Precision(2), 3);
  EXPECT_EQ(dest.DistanceOfObjects(dmUserDef, 1, 2), 42);
  dest.SetVal(1, 1, 0);  // the copied OnChange handler fires
  EXPECT_EQ(sourceEvents, 1);

  TMatrix clone(nullptr);
  TChangeCounter changes;
  changes.Attach(clone);
  clone.Clone(source.get());
  EXPECT_EQ(ColumnsOf(clone), k3x2);
  EXPECT_EQ(changes.Count, 1 + 6 + 1);  // resize, one per cell, the final Changed
  clone.Clone(nullptr);
  EXPECT_EQ(ColumnsOf(clone), k3x2);
}

TEST(MatrixTest, CopyFromClipsToBothMatrices) {
  auto source = FromColumns({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  TMatrix dest(nullptr);
  dest.Resize(3, 3);
  TChangeCounter changes;
  changes.Attach(dest);
  // Source bounds 0 and 5 become 1 and 3; the block lands at (2, 2) and is cut at the edge.
  dest.CopyFrom(source.get(), 0, 5, 5, 0, 2, 2);
  EXPECT_EQ(ColumnsOf(dest), (TDouble2DArray{{0, 0, 0}, {0, 1, 2}, {0, 4, 5}}));
  EXPECT_EQ(changes.Count, 4 + 1);
  // A block starting left of / above the matrix keeps its visible part.
  dest.Fill(0);
  dest.CopyFrom(source.get(), 1, 1, 3, 3, -1, 0);
  EXPECT_EQ(ColumnsOf(dest), (TDouble2DArray{{8, 9, 0}, {0, 0, 0}, {0, 0, 0}}));
  // Overlapping copy within one matrix reads the cells as they were.
  source->CopyFrom(source.get(), 1, 1, 2, 3, 2, 1);
  EXPECT_EQ(ColumnsOf(*source), (TDouble2DArray{{1, 2, 3}, {1, 2, 3}, {4, 5, 6}}));
}

TEST(MatrixTest, ArraysRoundTripAndRaggedArraysAreRefused) {
  auto m = FromColumns(k3x2);
  TDouble2DArray d;
  m->CopyToArray(d, 3, 2, 0, 0);
  EXPECT_EQ(d, (TDouble2DArray{{3, 4}, {5, 6}}));

  m = FromColumns({{0.5, 1.5, 2.5, -2.5}});
  TInt2DArray ints;
  m->CopyToArray(ints, 0, 0, 0, 0);
  EXPECT_EQ(ints, (TInt2DArray{{0, 2, 2, -2}}));  // halves to even
  m->SetVal(1, 1, 3e9);
  EXPECT_THROW(m->CopyToArray(ints, 0, 0, 0, 0), EZEBMatrixError);

  m = FromColumns(k3x2);
  TChangeCounter changes;
  changes.Attach(*m);
  m->CopyFromArray(TInt2DArray{{7, 8, 9}, {10, 11, 12}}, 2, 0);  // lands on rows 0..2: row 0 cut
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{1, 2}, {8, 9}, {11, 12}}));
  EXPECT_EQ(changes.Count, 4);
  try {
    m->CopyFromArray(TDouble2DArray{{1, 2}, {3}}, 1, 1);
    FAIL() << "ragged array accepted";
  } catch (const EZEBMatrixError& e) {
    EXPECT_STREQ(e.what(), "Component \"M\": ragged array passed to CopyFromArray");
  }
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{1, 2}, {8, 9}, {11, 12}}));
  m->CopyFromArray(TDouble2DArray{}, 1, 1);
  EXPECT_EQ(changes.Count, 4);
}

TEST(MatrixTest, VectorRowsAndColumns) {
  auto m = FromColumns(k3x2);
  TVector v(nullptr);
  v.Resize(2);
  m->CopyRowToVec(&v, 9, 0, 0);  // row limited to 2; three cells cut to the vector's two
  EXPECT_EQ(std::vector<double>(v.Elements().begin(), v.Elements().end()),
            (std::vector<double>{2, 4}));
  v.Resize(4);
  m->CopyColToVec(&v, 3, 0, 0);  // vector cleared, then the column from element 1 on
  EXPECT_EQ(std::vector<double>(v.Elements().begin(), v.Elements().end()),
            (std::vector<double>{5, 6, 0, 0}));

  TVector src(nullptr);
  src.Resize(3);
  for (int i = 1; i <= 3; ++i) src.SetVal(i, 10 * i);
  m->CopyFromVec(dimX, &src, 2, 3, 2, 2);  // elements 2..3 along row 2 from column 2
  m->CopyFromVec(&src, 0, 0, 1, 2);        // down column 1 from row 2: only one cell fits
  m->CopyFromVec(dimL, &src, 0, 0, 1, 1);  // neither dimension: nothing
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{1, 10}, {3, 20}, {5, 30}}));
}

TEST(MatrixTest, FingerprintMatchesPerByteCrc32) {
  const TDouble2DArray columns = {{2.5, -1.25, 3.75, 0.5, 8.0, 4.25},
                                  {1.5, 2.0, -3.5, 6.25, 0.75, 5.5},
                                  {9.0, 7.5, 1.25, -2.0, 3.0, 0.25},
                                  {4.0, -0.5, 2.25, 5.75, 1.0, 6.5}};
  auto m = FromColumns(columns);
  std::vector<double> columnsOuter;
  for (const auto& column : columns)
    columnsOuter.insert(columnsOuter.end(), column.begin(), column.end());
  EXPECT_EQ(m->CRCofData(), test_support::BytePlaneCrcs(columnsOuter));
  const std::string before = m->CRCofData();
  m->Transpose();  // same cells, other order
  EXPECT_NE(m->CRCofData(), before);
}

// ---------------------------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------------------------

struct TExchange {
  uint8_t What;
  int I1, I2, First, Last;
};

// Sorts with recorded exchanges, then replays them on a copy through ExchangeRows/Columns of the
// given range: the copy must end up equal, which proves every exchange was reported exactly.
TEST(MatrixTest, SortRowsReportsEveryExchange) {
  auto m = FromColumns({{3, 1, 4, 1, 5, 9, 2, 6},
                        {10, 11, 12, 13, 14, 15, 16, 17},
                        {-1, -2, -3, -4, -5, -6, -7, -8}});
  TMatrix copy(nullptr);
  copy.Assign(m.get());
  std::vector<TExchange> log;
  m->OnSortExchange = [&](TObject*, uint8_t what, int i1, int i2, int first, int last) {
    log.push_back({what, i1, i2, first, last});
  };
  m->SortRows(1, true, 1, 2, 2, 7);  // rows 2..7 by column 1, moving columns 1..2 only
  EXPECT_EQ(ColumnsOf(*m)[0], (TDoubleArray{3, 1, 1, 2, 4, 5, 9, 6}));
  EXPECT_EQ(ColumnsOf(*m)[2], (TDoubleArray{-1, -2, -3, -4, -5, -6, -7, -8}));  // untouched
  ASSERT_FALSE(log.empty());
  for (const TExchange& e : log) {
    EXPECT_EQ(e.What, 2);
    EXPECT_EQ(e.First, 1);
    EXPECT_EQ(e.Last, 2);
    EXPECT_LT(e.I1, e.I2);
    for (int c = e.First; c <= e.Last; ++c) {
      const double a = copy.GetVal(c, e.I1);
      copy.SetVal(c, e.I1, copy.GetVal(c, e.I2));
      copy.SetVal(c, e.I2, a);
    }
  }
  EXPECT_EQ(ColumnsOf(copy), ColumnsOf(*m));

  // The key column outside the moved range still travels with its rows; descending order.
  auto keyed = FromColumns({{1, 2, 3}, {7, 9, 8}});
  keyed->SortRows(2, false, 1, 0, 1, 0);
  EXPECT_EQ(ColumnsOf(*keyed), (TDouble2DArray{{2, 3, 1}, {9, 8, 7}}));
}

TEST(MatrixTest, SortColsReportsEveryExchange) {
  auto m = FromColumns({{5, 50}, {2, 20}, {8, 80}, {1, 10}, {7, 70}});
  TMatrix copy(nullptr);
  copy.Assign(m.get());
  std::vector<TExchange> log;
  m->OnSortExchange = [&](TObject*, uint8_t what, int i1, int i2, int first, int last) {
    log.push_back({what, i1, i2, first, last});
  };
  TChangeCounter changes;
  changes.Attach(*m);
  m->SortCols(1, true, 0, 0, 0, 0);
  EXPECT_EQ(ColumnsOf(*m), (TDouble2DArray{{1, 10}, {2, 20}, {5, 50}, {7, 70}, {8, 80}}));
  EXPECT_EQ(changes.Count, 1);
  for (const TExchange& e : log) {
    EXPECT_EQ(e.What, 1);
    EXPECT_EQ(std::tie(e.First, e.Last), std::make_tuple(1, 2));
    copy.ExchangeColumns(e.I1, e.I2);
  }
  EXPECT_EQ(ColumnsOf(copy), ColumnsOf(*m));
  m->SortCols(9, true, 0, 0, 0, 0);  // no such key row: nothing
  EXPECT_EQ(changes.Count, 1);
}

// ---------------------------------------------------------------------------------------------
// Distances between rows
// ---------------------------------------------------------------------------------------------

// Objects are rows: 7 objects x 3 features, the last two all zero.
const TDouble2DArray kObjects = {{1.0, 0.0, 2.5, -1.0, 3.0, 0, 0},
                                 {2.0, -1.5, 2.5, 0.25, 0.0, 0, 0},
                                 {0.5, 3.0, 2.5, 4.0, -2.0, 0, 0}};

// Upper triangle row by row (the order of scipy's pdist): scipy.spatial.distance.pdist for the
// distances; Jaccard Σxy/(Σx²+Σy²-Σxy) and Dice 2Σxy/(Σx²+Σy²) straight from their formulas,
// with 1 for two all-zero rows.
const std::vector<std::pair<TDistMode, std::vector<double>>> kPdist = {
    {dmEuclid,
     {4.4158804331639239,
      2.5495097567963922,
      4.3945989578117368,
      3.7749172176353749,
      2.2912878474779199,
      2.2912878474779199,
      4.7434164902525691,
      2.25,
      6.0207972893961479,
      3.3541019662496847,
      3.3541019662496847,
      4.4229515032385329,
      5.1720402163943007,
      4.3301270189221936,
      4.3301270189221936,
      7.2154348448309058,
      4.1306779104645761,
      4.1306779104645761,
      3.6055512754639891,
      3.6055512754639891,
      0}},
    {dmEuclidSqr,
     {19.5,    6.5,   19.3125, 14.25, 5.25,    5.25,    22.5,    5.0625, 36.25, 11.25, 11.25,
      19.5625, 26.75, 18.75,   18.75, 52.0625, 17.0625, 17.0625, 13,     13,    0}},
    {dmManhattan, {7,    4,   7.25, 6.5, 3.5,   3.5,  7,    3.75, 9.5, 4.5, 4.5,
                   7.25, 7.5, 7.5,  7.5, 10.25, 5.25, 5.25, 5,    5,   0}},
    {dmJaccard,
     {-0.083333333333333329,
      0.57377049180327866,
      0.072072072072072071,
      0.12307692307692308,
      0,
      0,
      0.14285714285714285,
      0.6966292134831461,
      -0.19834710743801653,
      0,
      0,
      0.29345372460496616,
      0.085470085470085472,
      0,
      0,
      -0.26788432267884321,
      0,
      0,
      0,
      0,
      1}},
    {dmDice,
     {-0.18181818181818182,
      0.72916666666666663,
      0.13445378151260504,
      0.21917808219178081,
      0,
      0,
      0.25,
      0.82119205298013243,
      -0.49484536082474229,
      0,
      0,
      0.4537521815008726,
      0.15748031496062992,
      0,
      0,
      -0.73180873180873185,
      0,
      0,
      0,
      0,
      1}},
};

TEST(MatrixTest, DistancesMatchReferenceTables) {
  auto m = FromColumns(kObjects);
  TMatrix dmat(nullptr);
  for (const auto& [mode, expected] : kPdist) {
    dmat.Resize(7, 7);
    dmat.Fill(-99);
    ASSERT_EQ(m->CalcDistMat(mode, &dmat), 0);
    size_t k = 0;
    for (int i = 1; i <= 7; ++i) {
      EXPECT_EQ(dmat.GetVal(i, i), 0.0);
      for (int j = i + 1; j <= 7; ++j, ++k) {
        SCOPED_TRACE(testing::Message() << "mode " << int(mode) << " pair " << i << "," << j);
        EXPECT_NEAR(m->DistanceOfObjects(mode, i, j), expected[k], 1e-15);
        EXPECT_EQ(dmat.GetVal(i, j), m->DistanceOfObjects(mode, i, j));
        EXPECT_EQ(dmat.GetVal(j, i), dmat.GetVal(i, j));
      }
    }
  }
}

// The tiled kernel against the one-pair routine on every path, on sizes that leave partial tiles
// (2 x 8 pairs) and more than one chunk of 256 objects: both add the terms in column order, so
// they agree bit for bit.
class DistancePathTest : public test_support::TKernelPathTest<distance_kernels::KernelPaths> {};

TEST_P(DistancePathTest, DistanceMatrixAgreesWithDirectComputation) {
  struct TShape {
    int Objects, Features;
  };
  SetRandSeed(99);
  for (TShape s : {TShape{1, 3}, TShape{2, 1}, TShape{3, 33}, TShape{8, 5}, TShape{9, 2},
                   TShape{17, 33}, TShape{257, 33}, TShape{301, 5}}) {
    TMatrix m(nullptr);
    m.Resize(s.Features, s.Objects);
    m.FillRandomGauss(1e3, 2.0);
    m.SetVal(1, 1, 0.0);  // a zero next to large values
    TMatrix dmat(nullptr);
    dmat.Resize(s.Objects, s.Objects);
    for (TDistMode mode : {dmJaccard, dmManhattan, dmEuclid, dmEuclidSqr, dmDice}) {
      ASSERT_EQ(m.CalcDistMat(mode, &dmat), 0);
      for (int i = 1; i <= s.Objects; ++i)
        for (int j = 1; j <= s.Objects; ++j) {
          ASSERT_EQ(dmat.GetVal(i, j), i == j ? 0.0 : m.DistanceOfObjects(mode, i, j))
              << s.Objects << " x " << s.Features << " mode " << int(mode) << " pair " << i << ","
              << j;
        }
    }
  }
}

ZEB_INSTANTIATE_FOR_EVERY_PATH(DistancePathTest, distance_kernels::KernelPaths);

TEST(MatrixTest, DistanceMatrixShapeChecksAndUserDistance) {
  auto m = FromColumns(kObjects);  // 7 rows
  TMatrix dmat(nullptr);
  dmat.Resize(3, 3);
  dmat.Fill(5);
  const std::string before = dmat.CRCofData();
  EXPECT_EQ(m->CalcDistMat(dmEuclid, &dmat), -2);
  dmat.Resize(7, 6);
  EXPECT_EQ(m->CalcDistMat(dmEuclid, &dmat), -1);
  dmat.Resize(3, 3);
  EXPECT_EQ(dmat.CRCofData(), before);
  EXPECT_EQ(m->CalcDistMat(dmEuclid, nullptr), -2);

  EXPECT_EQ(m->DistanceOfObjects(dmUserDef, 1, 2), 0.0);
  m->OnCalcDistance = [](TObject*, int r1, int r2, double& d) { d = 10 * r1 + r2; };
  dmat.Resize(7, 7);
  ASSERT_EQ(m->CalcDistMat(dmUserDef, &dmat), 0);
  EXPECT_EQ(dmat.GetVal(2, 5), 25);
  EXPECT_EQ(dmat.GetVal(5, 2), 25);

  // The distance matrix of a square matrix may be the matrix itself.
  auto square = FromColumns({{0, 3}, {0, 4}});
  ASSERT_EQ(square->CalcDistMat(dmEuclid, square.get()), 0);
  EXPECT_EQ(ColumnsOf(*square), (TDouble2DArray{{0, 5}, {5, 0}}));
}

}  // namespace
}  // namespace zeb
