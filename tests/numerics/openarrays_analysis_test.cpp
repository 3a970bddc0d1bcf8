// Open arrays: percentiles, histograms, dichotomising, discretising, distances of objects,
// inversion, hat matrix and flood fill. Expected matrices and distances come from numpy 1.24 /
// scipy 1.10 (linalg.inv, X·inv(XᵀX)·Xᵀ, spatial.distance).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <random>
#include <vector>

#include "numerics/detail/gemm.h"
#include "numerics/openarrays.h"
#include "tests/support/kernel_paths.h"

namespace zeb {
namespace {

// A quiet NaN serves both as input and as the expected result. Expected NaNs are checked with
// std::isnan, because NaN compares unequal to everything, itself included.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using TRows = std::vector<std::vector<double>>;

// The 2-D array [column][row] of a matrix written row by row.
TDouble2DArray FromRows(const TRows& Rows) {
  // The outer index is the column and the inner index is the row, so a 2×3 Rows list becomes three
  // columns of two cells each. The column count is taken from the first row, and an empty Rows
  // gives an empty array.
  TDouble2DArray a(Rows.empty() ? 0 : Rows[0].size(), TDoubleArray(Rows.size()));
  for (size_t r = 0; r < Rows.size(); ++r)
    for (size_t c = 0; c < Rows[r].size(); ++c) a[c][r] = Rows[r][c];
  return a;
}

// Expected is written row by row and Actual is stored column by column, so cell (r, c) compares
// Expected[r][c] with Actual[c][r]. The ASSERT on the column count returns from this helper before
// any indexing past a short Actual.
void ExpectMatrixNear(const TRows& Expected, const TDouble2DArray& Actual, double Tolerance) {
  ASSERT_EQ(Actual.size(), Expected[0].size());
  for (size_t r = 0; r < Expected.size(); ++r)
    for (size_t c = 0; c < Expected[r].size(); ++c)
      EXPECT_NEAR(Expected[r][c], Actual[c][r], Tolerance) << "row " << r << " column " << c;
}

// ---------------------------------------------------------------------------------------------
// PercentileArray

TEST(OpenArraysPercentile, RankIsRoundedHalfToEvenAndClipped) {
  // One percentile call: the percentile, the data, and the value the call must return.
  struct TCase {
    double Percentile;
    TDoubleArray Data;
    double Expected;
  };
  const TCase cases[] = {
      {0, {5, 3, 9, 1}, 1},
      {100, {5, 3, 9, 1}, 9},
      {-5, {5, 3, 9, 1}, 1},
      {150, {5, 3, 9, 1}, 9},
      {50, {5, 3, 9, 1}, 5},     // round(2.0) = 2: third smallest
      {50, {5, 3, 9, 1, 7}, 5},  // round(2.5) = 2
      {70, {5, 3, 9, 1, 7}, 9},  // round(3.5) = 4: the largest
      {0, {}, 0},
      {50, {kNaN, 2, 1}, kNaN},  // NaNs rank above every number
      {0, {kNaN, 2, 1}, 1},
  };
  // The data are unsorted and include the empty case. A NaN expectation needs the isnan branch,
  // because EXPECT_EQ with a NaN on either side always fails.
  for (const TCase& c : cases) {
    const double got = PercentileArray(c.Percentile, c.Data);
    if (std::isnan(c.Expected)) {
      EXPECT_TRUE(std::isnan(got)) << c.Percentile;
    } else {
      EXPECT_EQ(c.Expected, got) << c.Percentile << " of " << c.Data.size() << " values";
    }
  }
  // A NaN percentile returns NaN even when the data hold only ordinary numbers.
  EXPECT_TRUE(std::isnan(PercentileArray(kNaN, TDoubleArray{1, 2})));
}

TEST(OpenArraysPercentile, LeavesTheCallersArrayInItsOrderAndMatchesASortedCopy) {
  // The fixed seed makes the 1001 values the same on every run, so a failure can be reproduced.
  std::mt19937_64 generator(7);
  std::uniform_real_distribution<double> uniform(-1e3, 1e3);
  TDoubleArray data(1001);
  for (double& x : data) x = uniform(generator);
  const TDoubleArray original = data;
  TDoubleArray sorted = data;
  std::sort(sorted.begin(), sorted.end());
  for (double p : {0.0, 0.1, 12.5, 50.0, 99.9, 100.0}) {
    // The rank is n·p/100 rounded to nearest, then clipped to the last index. For example, p =
    // 12.5 gives 125.125, so index 125; p = 99.9 gives 999.999, so 1000; p = 100 gives 1001,
    // clipped to 1000.
    const size_t rank = std::min<size_t>(std::nearbyint(1001 * p / 100), 1000);
    EXPECT_EQ(sorted[rank], PercentileArray(p, data)) << p;
  }
  // This check runs only after all six calls, so any reordering left by any of them would show
  // here.
  EXPECT_EQ(original, data);
}

// One workspace over calls of different sizes, starting with stale values and spare capacity:
// every call selects among its own data only, as the copying form does, and the caller's data
// keep their order; a workspace that is the data itself selects in place.
TEST(OpenArraysPercentile, WorkspaceIsReusedAcrossCallsOfEverySize) {
  std::mt19937_64 generator(11);
  std::uniform_real_distribution<double> uniform(-1e3, 1e3);
  // The workspace starts larger than most data sizes and is filled with NaNs. If a call selected
  // among these leftovers, they would rank above every number and change the result.
  TDoubleArray work(5000, kNaN);
  // The sizes shrink, drop to zero and grow past the first size, so the same workspace is
  // exercised both shrinking and growing.
  for (const size_t n : {size_t{1000}, size_t{3}, size_t{0}, size_t{4000}, size_t{17}}) {
    TDoubleArray data(n);
    for (double& x : data) x = uniform(generator);
    const TDoubleArray original = data;
    for (const double p : {0.0, 37.5, 50.0, 100.0}) {
      EXPECT_EQ(PercentileArray(p, data), PercentileArray(p, data, work)) << p << " of " << n;
      // After every call the workspace holds exactly the call's own n values and nothing left
      // over.
      EXPECT_EQ(work.size(), n);
    }
    EXPECT_EQ(original, data);
  }
  TDoubleArray inPlace = {4, kNaN, 1, 3, 2};
  // The NaN ranks last. Five values at 50% give 2.5, rounded to 2, and the sorted data 1, 2, 3, 4,
  // NaN hold 3 at index 2.
  EXPECT_EQ(3, PercentileArray(50, inPlace, inPlace));
  EXPECT_EQ(inPlace.size(), 5u);
  // At 100% the rank is 5, clipped to 4, which is where the NaN sits, so the result is NaN.
  EXPECT_TRUE(std::isnan(PercentileArray(100, inPlace, inPlace)));
}

// The copy into the workspace is the first partition of the selection, around the median of the
// first, middle and last values. Inputs where that pivot is a NaN, a signed zero, one of many
// equal values or an extreme: the result is the value of its rank (NaNs above every number),
// and the workspace holds exactly the bits of the data, split at the rank.
TEST(OpenArraysPercentile, WorkspaceHoldsThePartitionedDataBitForBit) {
  // The values are compared as sorted bit patterns, a multiset test. It tells -0.0 from 0.0 and
  // separates NaN bit patterns, which comparing values cannot do.
  const auto bits = [](const TDoubleArray& v) {
    std::vector<uint64_t> b(v.size());
    std::transform(v.begin(), v.end(), b.begin(),
                   [](double x) { return std::bit_cast<uint64_t>(x); });
    std::sort(b.begin(), b.end());
    return b;
  };
  // A strict weak order in which every NaN ranks above every number and NaNs are equivalent to
  // each other. Because it is a valid order, std::sort may use it. Under it, -0.0 and 0.0 are
  // equivalent.
  const auto totalLess = [](double x, double y) {
    return x < y || (std::isnan(y) && !std::isnan(x));
  };
  const TDoubleArray inputs[] = {
      {kNaN, 5, 1, kNaN, 3, 2, kNaN},       // NaN pivot
      {4, kNaN, 1, 7, 2, kNaN, 3, 9, 6},    // NaNs away from the pivot
      {-0.0, 3, 0.0, -2, -0.0, 1, 0.0},     // zero pivot, zeros of both signs
      {2, -0.0, 0.0, 2, 2, 7, -0.0, 2, 1},  // zeros beside the band of the pivot
      {5, 5, 5, 5, 5, 5, 5, 5},
      {3, 1, 3, 2, 3, 1, 2, 3, 3, 1},
      {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
      {1, 9, 1},  // the pivot is the minimum
  };
  for (const TDoubleArray& data : inputs) {
    TDoubleArray sorted = data;
    std::sort(sorted.begin(), sorted.end(), totalLess);
    for (const double p : {0.0, 10.0, 50.0, 90.0, 100.0}) {
      SCOPED_TRACE(testing::Message() << p << "% of " << data.size() << " values from " << data[0]);
      // This is the same rounding and clipping as the library call. For seven values, 10% gives
      // 0.7, so rank 1; 90% gives 6.3, so 6; and 100% gives 7, clipped to 6.
      const size_t rank = std::min<size_t>(std::nearbyint(data.size() * p / 100), data.size() - 1);
      // A one-cell workspace holding a value absent from the data, so the call has to resize it
      // and overwrite it.
      TDoubleArray work = {42};
      const double got = PercentileArray(p, data, work);
      if (std::isnan(sorted[rank])) {
        EXPECT_TRUE(std::isnan(got));
      } else {
        EXPECT_EQ(sorted[rank], got);
      }
      // The workspace must be a permutation of the data down to the sign of each zero, whatever
      // the rank.
      EXPECT_EQ(bits(data), bits(work));
      for (size_t i = 0; i < work.size(); ++i) {
        // Positions before the rank may hold nothing above the result, and positions after it
        // nothing below. Values equal to the result may therefore sit on either side, which the
        // runs of 5s and 3s test.
        EXPECT_FALSE(i < rank ? totalLess(got, work[i]) : i > rank && totalLess(work[i], got))
            << "position " << i;
      }
    }
  }
}

TEST(OpenArraysPercentile, TwoDimensionalRangeIsClippedToTheArray) {
  // Columns {1, 2, 3}, {4, 5, 6}, {7, 8, 9}.
  const TDouble2DArray data{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  const TDouble2DArray original = data;
  // The arguments are the first column, first row, last column and last row. Bounds outside the
  // array are clipped, so -3..10 covers all nine cells.
  EXPECT_EQ(9, PercentileArray(100, data, -3, -1, 10, 10));  // whole array
  EXPECT_EQ(5, PercentileArray(50, data, 0, 0, 2, 2));
  EXPECT_EQ(8, PercentileArray(100, data, 1, 0, 2, 1));  // cells 4, 5, 7, 8
  EXPECT_EQ(4, PercentileArray(0, data, 1, 0, 2, 1));
  // When the last column lies before the first, the range is empty and the call returns 0, just as
  // for an empty array.
  EXPECT_EQ(0, PercentileArray(50, data, 2, 0, 1, 2));  // last column below the first
  EXPECT_EQ(0, PercentileArray(50, TDouble2DArray{}, 0, 0, 0, 0));
  EXPECT_EQ(original, data);
  // The ragged case is the only one that throws. The message text is checked exactly.
  try {
    PercentileArray(50, TDouble2DArray{{1, 2}, {3}}, 0, 0, 1, 1);
    FAIL() << "ragged array accepted";
  } catch (const EZEBError& e) {
    EXPECT_STREQ("PercentileArray: ragged array", e.what());
  }
}

// ---------------------------------------------------------------------------------------------
// FrequDistOfArray

struct THistogram {
  // Bins start as {99} and the counters as -7, so a test can see whether a call wrote its outputs.
  TIntArray Bins{99};
  int Underflow = -7, Overflow = -7, MaxFreq = -7;
};

TEST(OpenArraysFrequDist, CountsBinsUnderflowAndOverflow) {
  // 11 bins of width 1 from 0: 10 lands in the last bin, 11 (= upper + width) overflows.
  const TDoubleArray data{-0.5, 0, 0.99, 1, 3.5, 3.7, 3.9, 10, 10.99, 11, 25, kNaN};
  THistogram h;
  // First and last indices of 0 select the whole array. Lower 0, upper 10 and width 1 give (10 −
  // 0)/1 + 1 = 11 bins.
  ASSERT_EQ(0, FrequDistOfArray(data, 0, 0, 0, 10, 1, h.Bins, h.Underflow, h.Overflow, h.MaxFreq));
  EXPECT_EQ((TIntArray{2, 1, 0, 3, 0, 0, 0, 0, 0, 0, 2}), h.Bins);
  EXPECT_EQ(1, h.Underflow);
  EXPECT_EQ(2, h.Overflow);  // the NaN counts nowhere
  EXPECT_EQ(3, h.MaxFreq);
  // A sub-range: data[3..5] = 1, 3.5, 3.7.
  ASSERT_EQ(0, FrequDistOfArray(data, 3, 5, 0, 10, 1, h.Bins, h.Underflow, h.Overflow, h.MaxFreq));
  // The second call replaces the bin counts; none of the first call's counts carry over.
  EXPECT_EQ((TIntArray{0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0}), h.Bins);
}

TEST(OpenArraysFrequDist, NeverWritesPastTheLastBin) {
  // (1 − 0) / 0.4 = 2.5 rounds to 2: bins [0, .4), [.4, .8), [.8, 1.2); 1.3 < upper + width
  // would fall into bin 3, which does not exist: it counts as overflow.
  THistogram h;
  ASSERT_EQ(0, FrequDistOfArray(TDoubleArray{0.1, 1.1, 1.3, 1.39}, 0, 0, 0, 1, 0.4, h.Bins,
                                h.Underflow, h.Overflow, h.MaxFreq));
  EXPECT_EQ((TIntArray{1, 0, 1}), h.Bins);
  EXPECT_EQ(2, h.Overflow);
  // 2.6 rounds to 3: four bins up to 4, but from upper + width = 3.6 on a value overflows.
  ASSERT_EQ(0, FrequDistOfArray(TDoubleArray{3.5, 3.6, 3.7}, 0, 0, 0, 2.6, 1, h.Bins, h.Underflow,
                                h.Overflow, h.MaxFreq));
  EXPECT_EQ((TIntArray{0, 0, 0, 1}), h.Bins);
  EXPECT_EQ(2, h.Overflow);
}

// One failing check each, in the order index, first after last, lower not below upper (NaN
// included), width not positive (NaN included), and too many bins.
TEST(OpenArraysFrequDist, StatusCodesInTheirOrderLeaveTheOutputs) {
  const TDoubleArray data{1, 2, 3};
  struct TCase {
    int First, Last;
    double Lower, Upper, Width;
    int Expected;
  };
  // Width 1 over 999 gives 1000 bins and succeeds. Width 0.5 over 1000 gives 2001 bins and fails
  // with -5, so the bin limit lies between these two counts.
  const TCase cases[] = {
      {-1, 2, 0, 1, 0.1, -1}, {0, 3, 5, 1, -1, -1},  // the index code wins
      {2, 1, 0, 1, 0.1, -2},  {0, 2, 1, 1, 0.1, -3},        {0, 2, kNaN, 1, 0.1, -3},
      {0, 2, 0, 1, 0, -4},    {0, 2, 0, 1, kNaN, -4},       {0, 2, 0, 1000, 0.5, -5},
      {0, 2, 0, 999, 1, 0},   {0, 2, 0, 1e308, 1e-308, -5},
  };
  for (const TCase& c : cases) {
    THistogram h;
    EXPECT_EQ(c.Expected, FrequDistOfArray(data, c.First, c.Last, c.Lower, c.Upper, c.Width, h.Bins,
                                           h.Underflow, h.Overflow, h.MaxFreq))
        << c.First << " " << c.Last << " " << c.Lower << " " << c.Upper << " " << c.Width;
    // A failing call must leave the bins exactly as they were given.
    if (c.Expected != 0) {
      EXPECT_EQ((TIntArray{99}), h.Bins);
    }
  }
  THistogram h;
  // On empty data, first = last = 0 names a cell that does not exist, so the index code comes
  // back.
  EXPECT_EQ(-1, FrequDistOfArray(TDoubleArray{}, 0, 0, 0, 1, 0.5, h.Bins, h.Underflow, h.Overflow,
                                 h.MaxFreq));
}

TEST(OpenArraysFrequDist, TwoDimensionalRangesAndMasks) {
  // Two columns of three rows. The 2-D form takes first column, first row, last column and last
  // row before the lower bound, upper bound and width.
  const TDouble2DArray data{{0.5, 1.5, 2.5}, {0.5, 0.5, 5}};
  THistogram h;
  ASSERT_EQ(0, FrequDistOfArray(data, 0, 0, 0, 0, 0, 2, 1, h.Bins, h.Underflow, h.Overflow,
                                h.MaxFreq));  // the whole array
  // With lower 0, upper 2 and width 1 there are 3 bins. The three 0.5 values fill bin 0, 1.5 goes
  // to bin 1, 2.5 is below upper + width = 3 and goes to bin 2, and 5 overflows.
  EXPECT_EQ((TIntArray{3, 1, 1}), h.Bins);
  EXPECT_EQ(1, h.Overflow);
  // Columns 0..1 and rows 1..2 select 1.5, 2.5 from column 0 and 0.5, 5 from column 1.
  ASSERT_EQ(0, FrequDistOfArray(data, 0, 1, 1, 2, 0, 2, 1, h.Bins, h.Underflow, h.Overflow,
                                h.MaxFreq));  // 1.5, 2.5, 0.5, 5
  EXPECT_EQ((TIntArray{1, 1, 1}), h.Bins);

  // With cells (0,0), (1,0) and (1,1) excluded, the values counted are 1.5, 2.5 and 5.
  const TBool2DArray mask{{true, false, false}, {true, true, false}};  // true protects a cell
  ASSERT_EQ(0, FrequDistOfArray(data, mask, 0, 0, 0, 0, 0, 2, 1, h.Bins, h.Underflow, h.Overflow,
                                h.MaxFreq));
  EXPECT_EQ((TIntArray{0, 1, 1}), h.Bins);
  EXPECT_EQ(1, h.Overflow);

  struct TCase {
    TBool2DArray Mask;
    double Width, Upper;
    int Expected;
  };
  // The mask must match the data column by column and row by row. The width check (-4) comes
  // before the shape check (-6), and the shape check comes before the bin-count check (-5): width
  // 0.001 over 2 would otherwise ask for 2001 bins.
  const TCase cases[] = {
      {{{false, false, false}}, 1, 2, -6},                  // one column missing
      {{{false, false}, {false, false, false}}, 1, 2, -6},  // ragged mask
      {{{false, false}, {false, false}}, 0, 2, -4},         // -4 before -6
      {{{false, false}, {false, false}}, 0.001, 2, -6},     // -6 before -5
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(c.Expected, FrequDistOfArray(data, c.Mask, 0, 0, 0, 0, 0, c.Upper, c.Width, h.Bins,
                                           h.Underflow, h.Overflow, h.MaxFreq));
  }
  EXPECT_EQ(-1, FrequDistOfArray(data, 0, 0, 2, 2, 0, 2, 1, h.Bins, h.Underflow, h.Overflow,
                                 h.MaxFreq));  // column 2 does not exist
  EXPECT_EQ(
      -2, FrequDistOfArray(data, 1, 0, 0, 2, 0, 2, 1, h.Bins, h.Underflow, h.Overflow, h.MaxFreq));
  // A ragged data array fails with the shape code even without a mask.
  EXPECT_EQ(-6, FrequDistOfArray(TDouble2DArray{{1, 2}, {3}}, 0, 0, 0, 0, 0, 2, 1, h.Bins,
                                 h.Underflow, h.Overflow, h.MaxFreq));
}

// ---------------------------------------------------------------------------------------------
// DichotomizeArray and DiscretizeArray

TEST(OpenArraysDichotomize, ThresholdAndIntervalOverBothTypes) {
  // In the expected result NaN always gives false, and the single threshold is strict: 2 > 2.0 is
  // false while 2.5 and 3 pass.
  const TDouble2DArray d{{1, 2.5, kNaN}, {3, -1, 2}};
  const TInt2DArray i{{1, 2, 3}, {4, 5, 6}};
  TBool2DArray result;
  ASSERT_EQ(0, DichotomizeArray(d, 2.0, result));
  EXPECT_EQ((TBool2DArray{{false, true, false}, {true, false, false}}), result);
  // The interval form is inclusive at both ends, so 2 and 3 pass along with 2.5.
  ASSERT_EQ(0, DichotomizeArray(d, 3.0, 2.0, result));  // bounds exchanged: 2 ≤ x ≤ 3
  EXPECT_EQ((TBool2DArray{{false, true, false}, {true, false, true}}), result);
  ASSERT_EQ(0, DichotomizeArray(i, 3, result));
  EXPECT_EQ((TBool2DArray{{false, false, false}, {true, true, true}}), result);
  ASSERT_EQ(0, DichotomizeArray(i, 2, 4, result));
  EXPECT_EQ((TBool2DArray{{false, true, true}, {true, false, false}}), result);

  // The result starts as {{true}} so the failing calls below can be seen to leave it alone.
  result = {{true}};
  EXPECT_EQ(-1, DichotomizeArray(TInt2DArray{}, 0, result));
  // Columns that hold no rows count as an empty array (-1), not as a ragged one.
  EXPECT_EQ(-1, DichotomizeArray(TDouble2DArray{{}, {}}, 0.0, 1.0, result));
  EXPECT_EQ(-2, DichotomizeArray(TInt2DArray{{1}, {1, 2}}, 0, result));
  EXPECT_EQ((TBool2DArray{{true}}), result);
}

TEST(OpenArraysDiscretize, EqualClassesBetweenTheThresholds) {
  // Five levels 0..4; thresholds 0 and 3 cut the open interval into classes of width 1.
  TDouble2DArray data{{-1, 0, 0.5, 1.5}, {2.9, 3, 10, kNaN}};
  // Five levels leave 5 − 2 = 3 classes of width (3 − 0)/3 = 1 between the thresholds. Values at
  // or below 0 take level 0 and values at or above 3 take level 4. For example, 1.5 lies in the
  // second class and becomes 2, and 2.9 becomes 3.
  ASSERT_EQ(0, DiscretizeArray(data, 5, 0, 3, 0, 4));
  EXPECT_EQ((TDoubleArray{0, 0, 1, 2}), data[0]);
  EXPECT_EQ((TDoubleArray{3, 4, 4}), TDoubleArray(data[1].begin(), data[1].begin() + 3));
  // The NaN cell keeps its NaN.
  EXPECT_TRUE(std::isnan(data[1][3]));

  // (x − 0) / (1/3) rounds to 3 for the double just below 1: the value still belongs to the last
  // class between the thresholds (level 3), not to the level of x ≥ 1.
  TDouble2DArray edge{{std::nextafter(1.0, 0.0)}};
  ASSERT_EQ(0, DiscretizeArray(edge, 5, 0, 1, 0, 4));
  EXPECT_EQ(3, edge[0][0]);

  struct TCase {
    int Levels;
    double Low, High;
    int Expected;
  };
  // Equal thresholds, a NaN threshold or an infinite threshold give -2, while two levels with
  // valid thresholds give -1. The equal-threshold case has two levels as well and still returns
  // -2.
  const TCase cases[] = {{2, 1, 1, -2},
                         {2, 0, 1, -1},
                         {5, 0, kNaN, -2},
                         {5, -std::numeric_limits<double>::infinity(), 1, -2}};
  for (const TCase& c : cases) {
    TDouble2DArray a{{0.5}};
    EXPECT_EQ(c.Expected, DiscretizeArray(a, c.Levels, c.Low, c.High, 0, 1)) << c.Levels;
    // Every refused call must leave the single cell at 0.5.
    EXPECT_EQ(0.5, a[0][0]);
  }
  TDouble2DArray empty, ragged{{1}, {1, 2}};
  EXPECT_EQ(-1, DiscretizeArray(empty, 5, 0, 1, 0, 1));
  EXPECT_EQ(-2, DiscretizeArray(ragged, 5, 0, 1, 0, 1));
}

// ---------------------------------------------------------------------------------------------
// DistanceOfObjects

TEST(OpenArraysDistance, MeasuresAgreeWithScipy) {
  // Objects are rows: row 1 = x, row 3 = y over variables 1..5 (row 0, 2 and column 0 filler).
  const TDoubleArray x{1.5, -2, 0, 4, 3}, y{2, 1, -1, 4, 0.5};
  // The data are indexed [variable][object], so each object is a row across the variable columns.
  // The filler value 9 would show if a call read a row or column outside the requested ones.
  TDouble2DArray data(6, TDoubleArray(4, 9.0));
  for (size_t v = 0; v < 5; ++v) {
    data[v + 1][1] = x[v];
    data[v + 1][3] = y[v];
  }
  struct TCase {
    TDistMode Mode;
    double Expected;
  };
  // The sums, worked by hand, give these values. Manhattan is 0.5 + 3 + 1 + 0 + 2.5 = 7. The dot
  // product is x·y = 18.5, with |x|² = 31.25 and |y|² = 22.25. Jaccard is 18.5/(53.5 − 18.5) and
  // Dice is 37/53.5.
  const TCase cases[] = {{dmManhattan, 7.0},
                         {dmEuclid, 4.06201920231798},
                         {dmEuclidSqr, 16.5},
                         {dmJaccard, 0.5285714285714286},
                         {dmDice, 0.6915887850467289}};
  for (const TCase& c : cases) {
    double d = -1;
    ASSERT_EQ(0, DistanceOfObjects(data, c.Mode, 1, 3, 1, 5, d));
    // The tolerance is relative: 1e-15 of the expected value.
    EXPECT_NEAR(c.Expected, d, 1e-15 * c.Expected) << DistModeId[c.Mode];
  }
}

TEST(OpenArraysDistance, SimilaritiesAreDefinedForZeroTinyAndHugeObjects) {
  struct TCase {
    double X, Y;
    TDistMode Mode;
    double Expected;
  };
  // With all-zero objects both similarities are defined as 1. At 1e-200, products such as 1e-400
  // fall below the range of double, and at 1e200 they exceed it. The expected values, for example
  // Dice = 2·3/(1 + 9) = 0.6, therefore hold only if the sums are formed without that underflow or
  // overflow.
  const TCase cases[] = {
      {0, 0, dmJaccard, 1},
      {0, 0, dmDice, 1},  // identical all-zero objects
      {1e-200, -1e-200, dmJaccard, -1.0 / 3},
      {1e-200, -1e-200, dmDice, -1},
      {1e200, 3e200, dmDice, 0.6},
      {1e200, 3e200, dmEuclid, 2e200},
      {3e-170, -1e-170, dmEuclid, 4e-170},
      {0, 1, dmJaccard, 0},
  };
  for (const TCase& c : cases) {
    // Both variables hold the same pair, so object 0 is (X, X) and object 1 is (Y, Y).
    const TDouble2DArray data{{c.X, c.Y}, {c.X, c.Y}};  // two variables, objects 0 and 1
    double d = kNaN;
    ASSERT_EQ(0, DistanceOfObjects(data, c.Mode, 0, 1, 0, 1, d));
    // Each of the two variables adds the same difference, so the Euclidean distance is √2·|X − Y|.
    // For 3e-170 and -1e-170 that is √2·4e-170, even though the squared difference lies below the
    // range of double.
    const double expected = c.Mode == dmEuclid ? c.Expected * std::sqrt(2.0) : c.Expected;
    EXPECT_NEAR(expected, d, 1e-15 * std::abs(expected)) << c.X << " " << c.Y << " " << c.Mode;
  }
  double d = 0;
  const TDouble2DArray nan{{kNaN}, {0}};
  // The same object is compared with itself, but with a NaN among its values the result is NaN and
  // not 1.
  ASSERT_EQ(0, DistanceOfObjects(nan, dmJaccard, 0, 0, 0, 1, d));
  EXPECT_TRUE(std::isnan(d));
}

TEST(OpenArraysDistance, LaterFailingChecksReplaceEarlierCodes) {
  const TDouble2DArray data{{1, 2}, {3, 4}, {5, 6}};  // 3 variables, 2 objects
  struct TCase {
    TDistMode Mode;
    int Object1, Object2, First, Last, Expected;
  };
  // Checks run in the order mode (-1), objects (-2), variable range (-3) and order of first and
  // last (-4), and the last failing check sets the code. For example, a user-defined mode with
  // object 5 and variables 2..3 reports -3.
  const TCase cases[] = {
      {dmUserDef, 0, 1, 0, 2, -1}, {dmUserDef, 0, 2, 0, 2, -2}, {dmEuclid, -1, 1, 0, 2, -2},
      {dmEuclid, 0, 2, 0, 3, -3},  {dmEuclid, 0, 1, -1, 2, -3}, {dmUserDef, 5, 1, 2, 3, -3},
      {dmEuclid, 0, 1, 2, 1, -4},  {dmUserDef, 9, 9, 2, 0, -4}, {dmManhattan, 0, 1, 0, 2, 0},
  };
  for (const TCase& c : cases) {
    double d = 42;
    EXPECT_EQ(c.Expected,
              DistanceOfObjects(data, c.Mode, c.Object1, c.Object2, c.First, c.Last, d));
    // A failure sets the distance to 0. The one valid case gives Manhattan |1−2| + |3−4| + |5−6| =
    // 3.
    EXPECT_EQ(c.Expected == 0 ? 3.0 : 0.0, d);
  }
  double d = 42;
  // Ragged data fail with the object code.
  EXPECT_EQ(-2, DistanceOfObjects(TDouble2DArray{{1, 2}, {3}}, dmEuclid, 0, 1, 0, 1, d));
}

// ---------------------------------------------------------------------------------------------
// InvertArray and CalcHatMatrix

class OpenArraysMatrixInverse : public ::testing::Test {
 protected:
  // ProcStat, MathFeedBackProc and AbortMathProc are shared by every test in the process, so each
  // test starts and ends with them reset.
  void SetUp() override {
    ProcStat = 0;
    MathFeedBackProc = nullptr;
  }
  void TearDown() override {
    MathFeedBackProc = nullptr;
    // A test that leaves the abort flag set would make the next inversion fail.
    AbortMathProc = false;
  }
};

TEST_F(OpenArraysMatrixInverse, AgreesWithNumpyAndTicksPerColumn) {
  // Written row by row and converted to column storage, so the expected rows below can be read as
  // the matrix itself.
  TDouble2DArray a = FromRows({{4, -2, 1, 3}, {2, 5, -1, 0.5}, {1, 1, 6, -2}, {0.5, -3, 2, 7}});
  ASSERT_EQ(0, InvertArray(a));
  ExpectMatrixNear(
      {{0.2464842751214523, 0.03375095883405779, 0.00051137816415239, -0.10790079263615443},
       {-0.10176425466632573, 0.17693684479672717, 0.0329838915878292, 0.04039887496803886},
       {-0.04065456405011505, -0.00971618511889543, 0.15136793658910763, 0.06136537969828688},
       {-0.04960368192278189, 0.07619534645870621, -0.02914855535668626, 0.15034518026080285}},
      a, 1e-15);
  EXPECT_EQ(8.0, ProcStat.load());  // four eliminated columns, four columns of the inverse
}

TEST_F(OpenArraysMatrixInverse, SingularityIsJudgedRelativeToScale) {
  // The first diagonal cell is 0, so the inversion must exchange rows to find a pivot. This matrix
  // is its own inverse.
  TDouble2DArray exchange{{0, 1}, {1, 0}};
  ASSERT_EQ(0, InvertArray(exchange));
  EXPECT_EQ((TDouble2DArray{{0, 1}, {1, 0}}), exchange);

  // Its determinant is 1e-303, yet the matrix must invert. The tolerance of 1e86 is 1e-15 relative
  // to 1e101.
  TDouble2DArray tiny{{1e-101, 0, 0}, {0, 1e-101, 0}, {0, 0, 1e-101}};
  ASSERT_EQ(0, InvertArray(tiny));
  for (size_t c = 0; c < 3; ++c)
    for (size_t r = 0; r < 3; ++r) EXPECT_NEAR(c == r ? 1e101 : 0, tiny[c][r], 1e86);

  // The first matrix is singular in exact arithmetic but not necessarily after rounding, the
  // second has a zero row, and the third is a scaled-down rank-1 matrix. All three must be
  // refused.
  for (const TDouble2DArray& singular :
       {FromRows({{.1, .2, .3}, {.4, .5, .6}, {.7, .8, .9}}), FromRows({{1, 2}, {0, 0}}),
        FromRows({{1e-300, 2e-300}, {2e-300, 4e-300}})}) {
    TDouble2DArray a = singular;
    EXPECT_EQ(-3, InvertArray(a));
    EXPECT_EQ(singular, a);  // a failed inversion leaves the array as it was
  }
}

TEST_F(OpenArraysMatrixInverse, LargeMatrixTimesItsInverseIsTheIdentity) {
  std::mt19937_64 generator(11);
  std::uniform_real_distribution<double> uniform(-1, 1);
  // 150 columns of values drawn from the seeded generator.
  const size_t n = 150;  // wider than one panel of the blocked kernels
  TDouble2DArray a(n, TDoubleArray(n));
  for (auto& column : a)
    for (double& x : column) x = uniform(generator);
  TDouble2DArray inverse = a;
  ASSERT_EQ(0, InvertArray(inverse));
  double worst = 0;
  for (size_t c = 0; c < n; ++c) {
    for (size_t r = 0; r < n; ++r) {
      double sum = 0;
      // In column storage, a[k][r] is A(r, k) and inverse[c][k] is Inv(k, c), so sum is the cell
      // (r, c) of A·Inv.
      for (size_t k = 0; k < n; ++k) sum += a[k][r] * inverse[c][k];
      worst = std::max(worst, std::abs(sum - (r == c ? 1.0 : 0.0)));
    }
  }
  EXPECT_LT(worst, 1e-10);
}

TEST_F(OpenArraysMatrixInverse, RefusesBadShapesAndStopsOnAbort) {
  // The refused shapes are, in order: empty, one column of two rows, two columns of no rows, and
  // ragged.
  for (TDouble2DArray bad : {TDouble2DArray{}, TDouble2DArray{{1, 2}}, TDouble2DArray{{}, {}},
                             TDouble2DArray{{1, 2}, {3}}}) {
    EXPECT_EQ(-1, InvertArray(bad));
  }
  int calls = 0;
  // The callback raises the abort flag on its second call. The inversion must then stop, return -3
  // and restore the matrix.
  MathFeedBackProc = [&calls](double) {
    if (++calls == 2) AbortMathProc = true;
  };
  AbortMathProc = true;  // cleared when the inversion starts
  const TDouble2DArray original = FromRows({{2, 1, 0}, {1, 3, 1}, {0, 1, 4}});
  TDouble2DArray a = original;
  EXPECT_EQ(-3, InvertArray(a));
  EXPECT_EQ(2, calls);
  EXPECT_TRUE(AbortMathProc);  // not reset by the routine
  EXPECT_EQ(original, a);
}

TEST_F(OpenArraysMatrixInverse, HatMatrixAgreesWithNumpy) {
  // Design with an intercept column: X = [1, t] for t = 1, 2, 4, 7, 11.
  const TDouble2DArray x{{1, 1, 1, 1, 1}, {1, 2, 4, 7, 11}};
  TDouble2DArray hat;
  ASSERT_EQ(0, CalcHatMatrix(x, hat));
  ExpectMatrixNear({{0.44242424242424233, 0.3818181818181817, 0.26060606060606056,
                     0.07878787878787878, -0.16363636363636358},
                    {0.38181818181818183, 0.33636363636363636, 0.24545454545454548,
                     0.10909090909090915, -0.07272727272727261},
                    {0.2606060606060606, 0.24545454545454548, 0.21515151515151518,
                     0.16969696969696973, 0.10909090909090915},
                    {0.07878787878787882, 0.10909090909090913, 0.16969696969696973,
                     0.2606060606060606, 0.38181818181818183},
                    {-0.16363636363636355, -0.07272727272727264, 0.10909090909090918,
                     0.38181818181818195, 0.7454545454545456}},
                   hat, 1e-14);

  struct TCase {
    TDouble2DArray X;
    int Expected;
  };
  // Every refused design must leave the output {{7}} unchanged.
  const TCase cases[] = {
      {{}, -1},
      {{{1, 2}, {3}}, -2},
      {{{1, 2, 3}, {2, 4, 6}}, -3},    // collinear columns: XᵀX singular
      {{{1, 2}, {3, 5}, {0, 1}}, -3},  // more variables than observations
  };
  for (const TCase& c : cases) {
    TDouble2DArray untouched{{7}};
    EXPECT_EQ(c.Expected, CalcHatMatrix(c.X, untouched));
    EXPECT_EQ((TDouble2DArray{{7}}), untouched);
  }
}

// The largest column sum of |cells|: the 1-norm of a matrix stored column by column.
double ColumnNorm(const TDouble2DArray& a) {
  // Stays 0 for an empty array.
  double largest = 0;
  for (const TDoubleArray& column : a) {
    double sum = 0;
    for (double x : column) sum += std::abs(x);
    largest = std::max(largest, sum);
  }
  return largest;
}

// On every path of the product kernel the hat matrix, whose cells lie in [-1, 1], stays within a
// few n·eps·cond(XᵀX) of the portable path's, n the number of observations.
class OpenArraysHatMatrixPath : public test_support::TKernelPathTest<gemm::KernelPaths> {};

TEST_P(OpenArraysHatMatrixPath, AgreesWithThePortablePath) {
  const size_t n = 90, p = 7;
  std::mt19937_64 generator(12);
  std::uniform_real_distribution<double> uniform(-1, 1);
  // Seven variables of 90 observations from a fixed seed.
  TDouble2DArray x(p, TDoubleArray(n));
  for (auto& column : x)
    for (double& v : column) v = uniform(generator);
  auto Hat = [&] {
    TDouble2DArray hat;
    EXPECT_EQ(0, CalcHatMatrix(x, hat));
    return hat;
  };
  const TDouble2DArray here = Hat(), portable = OnPortable(Hat);
  TDouble2DArray cross(p, TDoubleArray(p));
  // cross is XᵀX, built directly from the column-stored design.
  for (size_t i = 0; i < p; ++i)
    for (size_t j = 0; j < p; ++j)
      for (size_t r = 0; r < n; ++r) cross[i][j] += x[i][r] * x[j][r];
  TDouble2DArray crossInverse = cross;
  ASSERT_EQ(0, InvertArray(crossInverse));
  // The 1-norm condition number of XᵀX scales the tolerance, since kernel paths may sum products
  // in different orders.
  const double cond = ColumnNorm(cross) * ColumnNorm(crossInverse);
  const double tolerance = 10 * n * std::numeric_limits<double>::epsilon() * cond;
  // The hat matrix of 90 observations is 90×90, whatever the number of variables.
  ASSERT_EQ(here.size(), n);
  for (size_t c = 0; c < n; ++c)
    for (size_t r = 0; r < n; ++r)
      ASSERT_NEAR(here[c][r], portable[c][r], tolerance) << c << "," << r;
}

ZEB_INSTANTIATE_FOR_EVERY_PATH(OpenArraysHatMatrixPath, gemm::KernelPaths);

// ---------------------------------------------------------------------------------------------
// FloodFillArray

struct TBox {
  // The -9 defaults show whether a refused call wrote the box. The defaulted == lets EXPECT_EQ
  // compare whole boxes.
  int HighRow = -9, LowRow = -9, LowCol = -9, HighCol = -9;
  bool operator==(const TBox&) const = default;
};

// Reference: breadth-first fill of the 4-connected cells equal to the start value.
int ReferenceFill(TInt2DArray& a, int x, int y, int NewValue, TBox& box) {
  // x is the column and y the row. Cells are marked as they are queued, so each cell enters the
  // queue once. This relies on NewValue differing from the start value, as in the tests below.
  const int old = a[x][y];
  std::deque<std::pair<int, int>> queue{{x, y}};
  a[x][y] = NewValue;
  // The box starts at the start cell, given in the field order high row, low row, low column, high
  // column.
  box = {y, y, x, x};
  int count = 0;
  while (!queue.empty()) {
    const auto [c, r] = queue.front();
    queue.pop_front();
    ++count;
    box = {std::max(box.HighRow, r), std::min(box.LowRow, r), std::min(box.LowCol, c),
           std::max(box.HighCol, c)};
    for (const auto& [dc, dr] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
      const int nc = c + dc, nr = r + dr;
      // The row bound is read from column 0, so this assumes a rectangular array.
      if (nc < 0 || nr < 0 || nc >= int(a.size()) || nr >= int(a[0].size())) continue;
      if (a[nc][nr] != old) continue;
      a[nc][nr] = NewValue;
      queue.push_back({nc, nr});
    }
  }
  return count;
}

TEST(OpenArraysFloodFill, IntegerFillMatchesABreadthFirstReference) {
  std::mt19937 generator(3);
  // About 40% of the cells are walls with value 1; the rest are 0.
  std::bernoulli_distribution wall(0.4);
  for (int trial = 0; trial < 40; ++trial) {
    TInt2DArray a(23, TIntArray(17));
    for (auto& column : a)
      for (int& cell : column) cell = wall(generator) ? 1 : 0;
    // The start cell moves over the grid from trial to trial and may fall on a wall, which then
    // fills the wall region instead.
    const int x = trial % 23, y = (trial * 7) % 17;
    TInt2DArray expected = a;
    TBox expectedBox, box;
    const int expectedCount = ReferenceFill(expected, x, y, 5, expectedBox);
    EXPECT_EQ(expectedCount,
              FloodFillArray(x, y, 5, a, box.HighRow, box.LowRow, box.LowCol, box.HighCol));
    EXPECT_EQ(expected, a);
    EXPECT_EQ(expectedBox, box);
  }
}

TEST(OpenArraysFloodFill, HugeRegionNeedsNoDeepRecursion) {
  // A serpentine corridor: every row is its own run, 2000 runs deep.
  const int n = 2000;
  TInt2DArray a(n, TIntArray(n, 0));
  // Odd rows are walls with a single gap, alternately in the last and the first column. The 1000
  // open rows of 2000 cells plus 1000 gaps give the corridor count 2,001,000.
  for (int r = 1; r < n; r += 2)
    for (int c = 0; c < n; ++c)
      a[c][r] = (r / 2) % 2 == 0 ? (c == n - 1 ? 0 : 1) : (c == 0 ? 0 : 1);
  TBox box;
  const int corridor = n * (n / 2) + n / 2;
  EXPECT_EQ(corridor, FloodFillArray(0, 0, 7, a, box.HighRow, box.LowRow, box.LowCol, box.HighCol));
  // The corridor touches all four edges.
  EXPECT_EQ((TBox{n - 1, 0, 0, n - 1}), box);
}

TEST(OpenArraysFloodFill, RefusalsLeaveArrayAndBox) {
  TInt2DArray a{{1, 1}, {1, 2}};
  const TInt2DArray original = a;
  TBox box;
  struct TCase {
    int X, Y, NewValue, Expected;
  };
  // NewValue equal to the start cell's value 1 gives -2. Coordinates outside the array give -1,
  // checked before the value.
  const TCase cases[] = {{0, 0, 1, -2}, {2, 0, 1, -1}, {0, -1, 9, -1}, {5, 5, 5, -1}};
  for (const TCase& c : cases) {
    EXPECT_EQ(c.Expected, FloodFillArray(c.X, c.Y, c.NewValue, a, box.HighRow, box.LowRow,
                                         box.LowCol, box.HighCol));
  }
  TInt2DArray ragged{{1, 1}, {1}};
  EXPECT_EQ(-2, FloodFillArray(0, 0, 3, ragged, box.HighRow, box.LowRow, box.LowCol, box.HighCol));
  TDouble2DArray raggedD{{1, 1}, {1}};
  // The double form refuses a ragged array with the same -2.
  EXPECT_EQ(-2, FloodFillArray(0, 0, 0.1, 3.0, raggedD, box.HighRow, box.LowRow, box.LowCol,
                               box.HighCol));
  EXPECT_EQ(original, a);
  // No refused call wrote any box field.
  EXPECT_EQ(TBox{}, box);
}

TEST(OpenArraysFloodFill, DoubleFillUsesTheToleranceBandAndEndsInsideIt) {
  // Columns: {1.0, 1.05, 3}, {0.95, 2, 1.1}, {1.2, 1.0, 1.0}.
  const TDouble2DArray original{{1.0, 1.05, 3}, {0.95, 2, 1.1}, {1.2, 1.0, 1.0}};
  struct TCase {
    double Tolerance, NewValue;
    int Expected;
    TBox Box;
  };
  // The band is 1.0 ± tolerance around the start value. With 0.1, cell (1,2) = 1.1 lies within the
  // band, but its neighbours 2, 3 and 1.0 are cut off from the start region, so the fill stops at
  // 3 cells. A NaN tolerance fills nothing, yet the box becomes the start cell (0,0).
  const TCase cases[] = {
      {0.1, 5, 3, {1, 0, 0, 1}},     // (0,0), (0,1), (1,0); 1.1 and 1.2 are not reachable
      {-0.1, 5, 3, {1, 0, 0, 1}},    // the tolerance counts by its magnitude
      {0.1, 1.02, 3, {1, 0, 0, 1}},  // the new value lies inside the band: still ends
      {0.25, 1.0, 7, {2, 0, 0, 2}},  // reaches 1.2, then (2,1), (2,2) and (1,2)
      {kNaN, 5, 0, {0, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    TDouble2DArray a = original;
    TBox box;
    EXPECT_EQ(c.Expected, FloodFillArray(0, 0, c.Tolerance, c.NewValue, a, box.HighRow, box.LowRow,
                                         box.LowCol, box.HighCol))
        << c.Tolerance << " " << c.NewValue;
    EXPECT_EQ(c.Box, box) << c.Tolerance;
    int filled = 0;
    for (size_t col = 0; col < 3; ++col)
      for (size_t row = 0; row < 3; ++row) filled += a[col][row] != original[col][row];
    // A cell can be filled and still compare equal to its old value, as when 1.0 is written over
    // 1.0, so the changed count may fall short of the returned count.
    EXPECT_LE(filled, c.Expected);
  }
}

}  // namespace
}  // namespace zeb
