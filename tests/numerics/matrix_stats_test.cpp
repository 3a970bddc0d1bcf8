// TMatrix statistics and search over ranges, per-line reductions and normalisation.
// Reference values: numpy 1.24 / scipy 1.10 (see the comments at each table).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "numerics/matrix.h"
#include "numerics/vector.h"
#include "platform/random.h"

namespace zeb {
namespace {

std::unique_ptr<TMatrix> FromColumns(const TDouble2DArray& Columns) {
  auto m = std::make_unique<TMatrix>(nullptr);
  m->SetName("M");
  m->Resize(static_cast<int>(Columns.size()), static_cast<int>(Columns[0].size()));
  m->CopyFromArray(Columns, 1, 1);
  return m;
}

std::vector<double> ElementsOf(const TVector& v) {
  return {v.Elements().begin(), v.Elements().end()};
}

// 4 columns x 6 rows.
const TDouble2DArray kData = {{2.5, -1.25, 3.75, 0.5, 8.0, 4.25},
                              {1.5, 2.0, -3.5, 6.25, 0.75, 5.5},
                              {9.0, 7.5, 1.25, -2.0, 3.0, 0.25},
                              {4.0, -0.5, 2.25, 5.75, 1.0, 6.5}};

// One range of kData and its statistics over the cells, columns outer. v = the cells:
// sum, min, max, mean, var(ddof=1); the skewness/kurtosis (Σd³/n)/s³, (Σd⁴/n)/s⁴ - 3
// with the sample sd s; scipy.stats.skew/kurtosis(bias=False); np.percentile(method='weibull')
// for the quartiles; np.percentile(method='nearest') (rank round((n-1)p/100), halves to even).
struct TRangeCase {
  int LowCol, LowRow, HighCol, HighRow;
  double Sum, Min, Max, Mean, Var, Skew, Kurt, SkewSample, KurtSample, Q1, Q2, Q3;
  std::vector<std::pair<double, double>> Percentiles;
};

const std::vector<TRangeCase> kRanges = {
    {0,
     0,
     0,
     0,
     68.25,
     -3.5,
     9,
     2.84375,
     10.781589673913043,
     0.094270633364635634,
     -0.94019055585420297,
     0.10731202533207533,
     -0.64368003051952982,
     0.5625,
     2.375,
     5.6875,
     {{0, -3.5},
      {10, -1.25},
      {25, 0.75},
      {33, 1.25},
      {50, 2.5},
      {62.5, 3.75},
      {90, 7.5},
      {100, 9}}},
    // Columns 2..4, rows 2..5, given with the bounds reversed.
    {4,
     5,
     2,
     2,
     23.75,
     -3.5,
     7.5,
     1.9791666666666667,
     10.823390151515152,
     0.12861609889036235,
     -1.1090321490958663,
     0.16837016582011072,
     -0.4576850334418805,
     -0.1875,
     1.625,
     5.0625,
     {{0, -3.5}, {10, -2}, {25, 0.75}, {33, 1}, {50, 2}, {62.5, 2.25}, {90, 6.25}, {100, 7.5}}},
};

TEST(MatrixStatsTest, RangeStatisticsMatchNumpy) {
  auto m = FromColumns(kData);
  for (const TRangeCase& t : kRanges) {
    SCOPED_TRACE(testing::Message() << "range " << t.LowCol << "," << t.LowRow);
    double a = 0, b = 0, c = 0;
    EXPECT_DOUBLE_EQ(m->Sum(t.LowCol, t.LowRow, t.HighCol, t.HighRow), t.Sum);
    m->MinMax(t.LowCol, t.LowRow, t.HighCol, t.HighRow, a, b);
    EXPECT_EQ(a, t.Min);
    EXPECT_EQ(b, t.Max);
    m->MeanVar(t.LowCol, t.LowRow, t.HighCol, t.HighRow, a, b);
    EXPECT_DOUBLE_EQ(a, t.Mean);
    EXPECT_DOUBLE_EQ(b, t.Var);
    m->SkewKurt(t.LowCol, t.LowRow, t.HighCol, t.HighRow, a, b);
    EXPECT_NEAR(a, t.Skew, 1e-14);
    EXPECT_NEAR(b, t.Kurt, 1e-14);
    m->SkewKurtSample(t.LowCol, t.LowRow, t.HighCol, t.HighRow, a, b);
    EXPECT_NEAR(a, t.SkewSample, 1e-14);
    EXPECT_NEAR(b, t.KurtSample, 1e-14);
    EXPECT_TRUE(m->Quartiles(t.LowCol, t.LowRow, t.HighCol, t.HighRow, a, b, c));
    EXPECT_DOUBLE_EQ(a, t.Q1);
    EXPECT_DOUBLE_EQ(b, t.Q2);
    EXPECT_DOUBLE_EQ(c, t.Q3);
    for (auto [p, expected] : t.Percentiles)
      EXPECT_EQ(m->Percentile(p, t.LowCol, t.LowRow, t.HighCol, t.HighRow), expected) << p;
  }
}

TEST(MatrixStatsTest, MeansOfPositiveCellsMatchScipy) {
  TDouble2DArray positive = kData;
  for (auto& col : positive)
    for (double& x : col) x = std::abs(x) + 0.5;
  auto m = FromColumns(positive);
  EXPECT_NEAR(m->GeometricMean(0, 0, 0, 0), 3.1053315096070255, 1e-14);  // scipy.stats.gmean
  EXPECT_NEAR(m->HarmonicMean(0, 0, 0, 0), 2.3740830950280944, 1e-14);   // scipy.stats.hmean
  m->SetVal(2, 3, 0);
  EXPECT_EQ(m->GeometricMean(0, 0, 0, 0), 0.0);
  try {
    m->HarmonicMean(0, 0, 0, 0);
    FAIL();
  } catch (const EZEBMatrixError& e) {
    EXPECT_STREQ(e.what(), "Component \"M\": negative or zero argument passed to HarmonicMean");
  }
  m->SetVal(4, 6, -1);
  try {
    m->GeometricMean(0, 0, 0, 0);
    FAIL();
  } catch (const EZEBMatrixError& e) {
    EXPECT_STREQ(e.what(), "Component \"M\": negative argument passed to GeometricMean");
  }
  EXPECT_GT(m->GeometricMean(3, 1, 3, 6), 0.0);  // the zero and the negative cell lie outside
}

// The sample variance is the true one for every n (two values included), one value has
// variance 0, and a large common offset costs no precision.
TEST(MatrixStatsTest, VarianceIsExactForSmallAndOffsetData) {
  struct {
    TDouble2DArray Cells;
    double Mean, Var;
  } const cases[] = {
      {{{10, 20}}, 15, 50},
      {{{7}}, 7, 0},
      {{{1e9 + 1}, {1e9 + 2}, {1e9 + 3}}, 1e9 + 2, 1},
  };
  for (const auto& t : cases) {
    auto m = FromColumns(t.Cells);
    double mean = 0, var = -1;
    m->MeanVar(0, 0, 0, 0, mean, var);
    EXPECT_EQ(mean, t.Mean);
    EXPECT_EQ(var, t.Var);
  }
}

TEST(MatrixStatsTest, PercentileRankAndQuartileOrder) {
  // Rank round((n-1)·p/100): the median of 1, 2, 3 is 2; of 1 .. 4 it is rank round(1.5) = 2.
  auto m = FromColumns({{3, 1, 2}});
  EXPECT_EQ(m->Percentile(50, 0, 0, 0, 0), 2.0);
  EXPECT_EQ(m->Percentile(-5, 0, 0, 0, 0), 1.0);
  EXPECT_EQ(m->Percentile(150, 0, 0, 0, 0), 3.0);
  m = FromColumns({{4, 2}, {3, 1}});
  EXPECT_EQ(m->Percentile(50, 0, 0, 0, 0), 3.0);
  EXPECT_EQ(m->Percentile(0, 0, 0, 0, 0), 1.0);
  EXPECT_EQ(m->Percentile(100, 0, 0, 0, 0), 4.0);

  // Q1 <= Q2 <= Q3 for two and three cells.
  for (const TDouble2DArray& cells : {TDouble2DArray{{2, 1}}, TDouble2DArray{{1, 2, 3}}}) {
    m = FromColumns(cells);
    double q1, q2, q3;
    ASSERT_TRUE(m->Quartiles(0, 0, 0, 0, q1, q2, q3));
    EXPECT_LE(q1, q2);
    EXPECT_LE(q2, q3);
    EXPECT_EQ(q3, cells[0].size() == 2 ? 2.0 : 3.0);
  }
}

// The sampled percentile draws from the platform generator as it stands: the same seed gives
// the same result, and exactly two draws (column, row) are taken per sample cell.
TEST(MatrixStatsTest, SampledPercentileUsesThePlatformGenerator) {
  TMatrix m(nullptr);
  m.Resize(40, 50);
  for (int c = 1; c <= 40; ++c)
    for (int r = 1; r <= 50; ++r) m.SetVal(c, r, (c - 1) * 50 + r);  // 1 .. 2000
  EXPECT_EQ(m.Percentile(25, 0, 0, 0, 0, 0), m.Percentile(25, 0, 0, 0, 0));
  EXPECT_EQ(m.Percentile(25, 0, 0, 0, 0, 2000), m.Percentile(25, 0, 0, 0, 0));

  SetRandSeed(4242);
  const double first = m.Percentile(50, 0, 0, 0, 0, 500);
  const uint32_t stateAfter = RandSeed();
  SetRandSeed(4242);
  for (int i = 0; i < 2 * 500; ++i) Random(1);
  EXPECT_EQ(RandSeed(), stateAfter);
  SetRandSeed(4242);
  EXPECT_EQ(m.Percentile(50, 0, 0, 0, 0, 500), first);
  EXPECT_NEAR(first, 1000, 150);  // the median of 500 uniform draws from 1 .. 2000

  // A sub-range only samples inside it.
  for (int i = 0; i < 20; ++i) {
    const double x = m.Percentile(100, 3, 10, 4, 12, 3);
    EXPECT_TRUE((x >= 110 && x <= 112) || (x >= 160 && x <= 162)) << x;
  }
}

TEST(MatrixStatsTest, CountFindAndSortedSearch) {
  auto m = FromColumns(kData);
  EXPECT_EQ(m->CountValues(0, 0, 0, 0, 1.0, 4.0), 9);
  EXPECT_EQ(m->CountValues(2, 3, 1, 2, 1.5, 2.0), 2);  // bounds are inclusive
  int c = -1, r = -1;
  m->Find(0, 0, 0, 0, 6.3, c, r);
  EXPECT_EQ(std::make_pair(c, r), std::make_pair(2, 4));
  m->Find(0, 0, 0, 0, 0.375, c, r);  // 0.5 and 0.25 are equally close: the first one found
  EXPECT_EQ(std::make_pair(c, r), std::make_pair(1, 4));
  m->Find(3, 4, 0, 0, 0.375, c, r);
  EXPECT_EQ(std::make_pair(c, r), std::make_pair(3, 6));
  m->Resize(0, 3);
  m->Find(0, 0, 0, 0, 1, c, r);
  EXPECT_EQ(std::make_pair(c, r), std::make_pair(0, 0));

  m = FromColumns({{1, 3, 5}, {9, 6, 2}});
  EXPECT_EQ(m->FindInSortedColumn(1, true, 4), 3);  // equal distance: the higher index
  EXPECT_EQ(m->FindInSortedColumn(1, true, 3), 2);
  EXPECT_EQ(m->FindInSortedColumn(1, true, 1.9), 1);
  EXPECT_EQ(m->FindInSortedColumn(2, false, 5.9), 2);
  EXPECT_EQ(m->FindInSortedColumn(3, true, 1), 0);
}

TEST(MatrixStatsTest, HistogramCountsEveryCellOfTheRange) {
  auto m = FromColumns({{0.0, 0.5, 1.0, 1.99}, {2.0, 2.9, 3.0, -0.1}, {3.05, 7.0, 1.5, 0.2}});
  TIntVector histo(nullptr);
  int under = -1, over = -1, maxCnt = -1;
  // Bins [0,1) [1,2) [2,3); values up to LastBin + BinWidth = 3 are counted, 3 itself overflows.
  ASSERT_TRUE(m->Histogram(0, 0, 0, 0, 0.0, 2.0, 1.0, &histo, under, over, maxCnt));
  EXPECT_EQ(std::vector<int>(histo.Elements().begin(), histo.Elements().end()),
            (std::vector<int>{3, 3, 2}));
  EXPECT_EQ(under, 1);
  EXPECT_EQ(over, 3);
  EXPECT_EQ(maxCnt, 3);
  // Row 1 (0, 2, 3.05) into round(2.4) + 1 = 3 bins of width 1: the bins end at 3, short of
  // LastBin + BinWidth = 3.4, and 3.05 lands in the last bin instead of nowhere.
  ASSERT_TRUE(m->Histogram(1, 1, 3, 1, 0.0, 2.4, 1.0, &histo, under, over, maxCnt));
  EXPECT_EQ(std::vector<int>(histo.Elements().begin(), histo.Elements().end()),
            (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(under + over, 0);
  EXPECT_FALSE(m->Histogram(0, 0, 0, 0, 0.0, 2.0, 0.0, &histo, under, over, maxCnt));
  EXPECT_FALSE(m->Histogram(0, 0, 0, 0, 0.0, 2.0, -1.0, &histo, under, over, maxCnt));
  EXPECT_FALSE(m->Histogram(0, 0, 0, 0, 0.0, 500.0, 1.0, &histo, under, over, maxCnt));  // 501 bins
  EXPECT_TRUE(m->Histogram(0, 0, 0, 0, 0.0, 499.0, 1.0, &histo, under, over, maxCnt));
  EXPECT_EQ(histo.NrOfElem(), 500);
  EXPECT_FALSE(m->Histogram(0, 0, 0, 0, 0.0, 2.0, 1.0, nullptr, under, over, maxCnt));
}

TEST(MatrixStatsTest, DichotomizeAndTrace) {
  auto m = FromColumns({{1, 5}, {3, 2}});
  TBool2DArray above;
  EXPECT_EQ(m->Dichotomize(2, above), 2);
  EXPECT_EQ(above, (TBool2DArray{{false, true}, {true, false}}));
  EXPECT_EQ(m->Trace(), 3.0);
  m->Resize(3, 2);
  EXPECT_EQ(m->Trace(), 0.0);
}

TEST(MatrixStatsTest, CorrelateMatchesCorrcoefAndIsStable) {
  const TDouble2DArray other = {
      {1, 2, 3, 4, 5, 6}, {2, 1, 0.5, 3, 7, 1}, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, {5, 4, 3, 2, 1, 0}};
  auto a = FromColumns(kData), b = FromColumns(other);
  const double corrcoef = 0.018118489337583792;  // numpy.corrcoef over the cells
  EXPECT_NEAR(a->Correlate(b.get()), corrcoef, 1e-15);
  a->SAdd(1e9);  // numpy gives the same coefficient for the shifted data
  EXPECT_NEAR(a->Correlate(b.get()), corrcoef, 1e-9);
  a->Fill(1e9 + 0.1);
  EXPECT_EQ(a->Correlate(b.get()), 0.0);  // no spread
  auto small = FromColumns({{1, 2}}), small2 = FromColumns({{2, 4}});
  EXPECT_EQ(small->Correlate(small2.get()), 0.0);  // two cells
  try {
    a->Correlate(small.get());
    FAIL();
  } catch (const EZEBMatrixError& e) {
    EXPECT_STREQ(e.what(), "Component \"M\": matrices do not match");
  }
}

TEST(MatrixStatsTest, LineMeansAndEdgeVectors) {
  auto m = FromColumns({{1, 2, 6}, {-4, 0, 1}});  // 2 columns x 3 rows
  TVector v(nullptr);
  m->MeanVec(dimX, &v);
  EXPECT_EQ(ElementsOf(v), (std::vector<double>{3, -1}));
  m->MeanVec(dimY, &v);
  EXPECT_EQ(ElementsOf(v), (std::vector<double>{-1.5, 1, 3.5}));
  m->MeanVec(dimL, &v);
  EXPECT_EQ(ElementsOf(v), (std::vector<double>{-1.5, 1, 3.5}));

  struct {
    TOrientation Orient;
    TEdgeOp Op;
    std::vector<double> Expected;
  } const cases[] = {
      {orHoriz, eopMin, {1, -4}},   {orHoriz, eopMax, {6, 1}},         {orHoriz, eopSum, {9, -3}},
      {orHoriz, eopMean, {3, -1}},  {orVert, eopMin, {-4, 0, 1}},      {orVert, eopMax, {1, 2, 6}},
      {orVert, eopSum, {-3, 2, 7}}, {orVert, eopMean, {-1.5, 1, 3.5}},
  };
  for (const auto& t : cases) {
    m->EdgeVector(t.Orient, t.Op, &v);
    EXPECT_EQ(ElementsOf(v), t.Expected) << int(t.Orient) << " " << int(t.Op);
  }
}

TEST(MatrixStatsTest, CenteringAndNormalisingLines) {
  auto m = FromColumns({{1, 2, 6}, {-4, 0, 1}});
  TVector means(nullptr), sds(nullptr);
  int changes = 0;
  m->OnChange = [&](TObject*) { ++changes; };
  m->MeanCenterColumns(&means);
  EXPECT_EQ(ElementsOf(means), (std::vector<double>{3, -1}));
  EXPECT_EQ(m->GetVal(1, 3), 3.0);
  EXPECT_EQ(m->GetVal(2, 1), -3.0);
  EXPECT_EQ(changes, 1);

  // Standardised columns have mean 0 and sample sd 1; the vectors keep their size (3 here).
  m = FromColumns({{1, 2, 6}, {-4, 0, 1}, {5, 5, 5}});
  means.Resize(3);
  sds.Resize(2);
  m->StandardizeColumns(&means, &sds);
  EXPECT_EQ(ElementsOf(means), (std::vector<double>{3, -1, 5}));
  EXPECT_DOUBLE_EQ(sds.GetVal(1), std::sqrt(7.0));  // numpy.std(ddof=1) of 1, 2, 6
  EXPECT_DOUBLE_EQ(sds.GetVal(2), std::sqrt(7.0));  // of -4, 0, 1
  EXPECT_EQ(sds.NrOfElem(), 2);
  EXPECT_DOUBLE_EQ(m->GetVal(1, 3), 3 / std::sqrt(7.0));
  EXPECT_EQ(m->GetVal(3, 2), 5.0);  // no spread: left alone
  m = FromColumns({{1, 2, 6}, {-4, 0, 1}});
  m->StandardizeRows(nullptr, nullptr);
  EXPECT_DOUBLE_EQ(m->GetVal(1, 1), 5 / std::sqrt(50.0));  // row 1, 1 and -4: mean -1.5, var 12.5

  // Row-wise: median (rank percentile) and distance to the 0th percentile.
  m = FromColumns({{1, 10}, {3, 10}, {8, 10}});  // rows 1, 3, 8 and 10, 10, 10
  TVector medians(nullptr), diffs(nullptr);
  medians.Resize(2);
  diffs.Resize(2);
  m->QNormalizeRows(0, &medians, &diffs);
  EXPECT_EQ(ElementsOf(medians), (std::vector<double>{3, 10}));
  EXPECT_EQ(ElementsOf(diffs), (std::vector<double>{2, 0}));
  EXPECT_EQ(m->GetVal(3, 1), 2.5);
  EXPECT_EQ(m->GetVal(3, 2), 10.0);
  m->QNormalizeColumns(100, nullptr, nullptr);  // column 1 is now -1, 10: median rank 0
  EXPECT_EQ(m->GetVal(1, 2), 1.0);
}

}  // namespace
}  // namespace zeb
