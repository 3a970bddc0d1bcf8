// Sorting, sorted insertion and selection of numerics/math1.h and the comb sort of
// numerics/detail/combsort.h. Orders are checked against std::sort and a textbook comb sort written
// here; selections against numpy (np.partition, table below) and against sorted copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <span>
#include <vector>

#include "numerics/detail/combsort.h"
#include "numerics/math1.h"

namespace zeb {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

enum class TShape { Random, Sorted, Reversed, OrganPipe, AllEqual, FewDistinct };
constexpr TShape kShapes[] = {TShape::Random,    TShape::Sorted,   TShape::Reversed,
                              TShape::OrganPipe, TShape::AllEqual, TShape::FewDistinct};

std::vector<double> MakeShape(TShape shape, size_t n, uint32_t seed = 7) {
  std::mt19937 generator(seed);
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) {
    switch (shape) {
      case TShape::Random:
        v[i] = std::uniform_real_distribution<double>(-100, 100)(generator);
        break;
      case TShape::Sorted:
        v[i] = static_cast<double>(i);
        break;
      case TShape::Reversed:
        v[i] = static_cast<double>(n - i);
        break;
      case TShape::OrganPipe:
        v[i] = static_cast<double>(std::min(i, n - i));
        break;
      case TShape::AllEqual:
        v[i] = 4.5;
        break;
      case TShape::FewDistinct:
        v[i] = static_cast<double>(generator() % 3);
        break;
    }
  }
  return v;
}

// Sprinkles NaNs over about a tenth of the positions.
std::vector<double> WithNaNs(std::vector<double> v, uint32_t seed) {
  std::mt19937 generator(seed);
  for (double& x : v) {
    if (generator() % 10 == 0) x = kNaN;
  }
  return v;
}

// A textbook comb sort, written independently of the library's, that counts its passes.
int ReferenceCombSortPasses(std::vector<double> a, bool gapFromCountLessOne) {
  const int n = static_cast<int>(a.size());
  if (n < 2) return 0;
  int gap = gapFromCountLessOne ? n - 1 : n, passes = 0;
  bool swapped;
  do {
    gap = std::max(1, static_cast<int>(gap / 1.3));
    swapped = false;
    for (int i = 0; i + gap < n; ++i) {
      if (a[i] > a[i + gap]) {
        std::swap(a[i], a[i + gap]);
        swapped = true;
      }
    }
    ++passes;
  } while (gap > 1 || swapped);
  return passes;
}

std::vector<uint64_t> Bits(const std::vector<double>& v) {
  std::vector<uint64_t> bits(v.size());
  std::transform(v.begin(), v.end(), bits.begin(),
                 [](double x) { return std::bit_cast<uint64_t>(x); });
  return bits;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return Bits(a) == Bits(b);
}

// The progress callback is process-wide: every test that sets it leaves it unassigned.
class SortProgress : public ::testing::Test {
 protected:
  void TearDown() override { MathFeedBackProc = nullptr; }
};

TEST_F(SortProgress, SortArrayMatchesStdSortAndTicksOncePerPass) {
  for (const TShape shape : kShapes) {
    for (const size_t n : {0, 1, 2, 3, 7, 8, 9, 50, 1000, 4099}) {
      for (const bool ascending : {true, false}) {
        SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(shape) << ", n " << n
                                        << (ascending ? ", ascending" : ", descending"));
        const std::vector<double> input = MakeShape(shape, n);
        std::vector<double> expected = input;
        if (ascending) {
          std::sort(expected.begin(), expected.end());
        } else {
          std::sort(expected.begin(), expected.end(), std::greater<>());
        }
        std::vector<double> reported;
        MathFeedBackProc = [&](double count) { reported.push_back(count); };
        const double before = ProcStat.load();

        std::vector<double> data = input;
        SortArray(std::span(data), ascending);

        EXPECT_EQ(data, expected);
        std::vector<double> mirrored = input;  // the reference sorts ascending only
        if (!ascending)
          std::transform(mirrored.begin(), mirrored.end(), mirrored.begin(), std::negate<>());
        const int passes = ReferenceCombSortPasses(mirrored, false);
        EXPECT_EQ(ProcStat.load() - before, passes);
        ASSERT_EQ(reported.size(), static_cast<size_t>(passes));
        for (int p = 0; p < passes; ++p) EXPECT_EQ(reported[p], before + p + 1);
      }
    }
  }
}

TEST(SortArray, FloatIntegerAndUntypedBlocks) {
  std::vector<float> floats = {2.5f, -1, 9, 0.25f, -7};
  SortArray(std::span(floats), false);
  EXPECT_EQ(floats, (std::vector<float>{9, 2.5f, 0.25f, -1, -7}));

  std::vector<int> ints = {5, -3, 5, 0, 2147483647, -2147483647 - 1};
  SortArray(std::span(ints), true);
  EXPECT_EQ(ints, (std::vector<int>{-2147483647 - 1, -3, 0, 5, 5, 2147483647}));

  for (const TVarKind kind : {rnum, dnum}) {
    std::vector<double> d = {3, 1, 2};
    SortArray(d.data(), 3, kind, true);
    EXPECT_EQ(d, (std::vector<double>{1, 2, 3}));
  }
  std::vector<float> f = {3, 1, 2};
  SortArray(f.data(), 3, snum, false);
  EXPECT_EQ(f, (std::vector<float>{3, 2, 1}));
  for (const TVarKind kind : {inum, lnum}) {
    std::vector<int32_t> i = {3, 1, 2, 0};
    SortArray(i.data(), 3, kind, true);  // the fourth element is outside the block
    EXPECT_EQ(i, (std::vector<int32_t>{1, 2, 3, 0}));
  }
  for (const TVarKind kind : {Bool, strg}) {
    std::vector<int32_t> untouched = {3, 1, 2};
    SortArray(untouched.data(), 3, kind, true);
    EXPECT_EQ(untouched, (std::vector<int32_t>{3, 1, 2}));
  }
  SortArray(nullptr, 5, dnum, true);
  std::vector<double> one = {1, 0};
  SortArray(one.data(), -1, dnum, true);
  EXPECT_EQ(one, (std::vector<double>{1, 0}));
}

// The branch-free kernel must make exactly the exchanges of the element-by-element pass (the
// path taken with an exchange callback); with NaNs, which never count as out of order, the
// final arrangement depends on every single exchange, so equal bits show equal passes.
TEST(CombSort, BranchFreeKernelMakesTheExchangesOfThePlainPass) {
  std::mt19937 generator(11);
  for (const size_t n : {1, 2, 9, 16, 17, 31, 64, 100, 257, 5000}) {
    for (const bool ascending : {true, false}) {
      SCOPED_TRACE(testing::Message() << "n " << n << (ascending ? " ascending" : " descending"));
      std::vector<double> input(n);
      for (double& x : input) x = static_cast<double>(generator() % 50);
      input = WithNaNs(input, static_cast<uint32_t>(n));
      const auto sortBoth = [&](auto comp) {
        std::vector<double> branchFree = input, plain = input;
        const int passesBranchFree = CombSort(branchFree.begin(), branchFree.end(), comp);
        const int passesPlain =
            CombSort(plain.begin(), plain.end(), comp, {}, [](ptrdiff_t, ptrdiff_t) {});
        EXPECT_TRUE(SameBits(branchFree, plain));
        EXPECT_EQ(passesBranchFree, passesPlain);
      };
      if (ascending) {
        sortBoth(std::less<double>());
      } else {
        sortBoth(std::greater<double>());
      }
    }
  }
}

// A container exchanging attached data in step: a tag per value, moved by the exchange
// callback, must still name the value it came with; the gap starts at the count less one.
TEST(CombSort, ExchangeCallbackKeepsAttachedDataInStep) {
  const std::vector<double> input = MakeShape(TShape::Random, 300, 3);
  std::vector<double> values = input;
  std::vector<int> tags(values.size());
  std::iota(tags.begin(), tags.end(), 0);
  bool ordered = true;
  const int passes = CombSort(values.begin(), values.end(), std::less<double>(),
                              {.GapStart = TCombGapStart::CountLessOne, .TickProcStat = false},
                              [&](ptrdiff_t i, ptrdiff_t j) {
                                ordered = ordered && i < j;
                                std::swap(tags[i], tags[j]);
                              });
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_TRUE(ordered);
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], input[tags[i]]);
  EXPECT_EQ(passes, ReferenceCombSortPasses(input, true));
}

// Keys that are no contiguous range: the rows of a column-major table ordered by one column,
// whole rows exchanged; no progress ticks unless asked for.
TEST(CombSort, PositionsFormOrdersRowsOfATable) {
  constexpr ptrdiff_t kRows = 40, kColumns = 3;
  std::vector<double> table(kRows * kColumns);  // cell (c, r) at c * kRows + r
  std::mt19937 generator(5);
  for (ptrdiff_t r = 0; r < kRows; ++r) {
    const double key = static_cast<double>(generator() % 25);
    for (ptrdiff_t c = 0; c < kColumns; ++c) table[c * kRows + r] = key * 10 + c;
  }
  const double before = ProcStat.load();
  const auto key = [&](ptrdiff_t r) { return table[kRows + r]; };  // column 1
  CombSortPositions(
      kRows, [&](ptrdiff_t i, ptrdiff_t j) { return key(i) < key(j); },
      [&](ptrdiff_t i, ptrdiff_t j) {
        for (ptrdiff_t c = 0; c < kColumns; ++c)
          std::swap(table[c * kRows + i], table[c * kRows + j]);
      });
  EXPECT_EQ(ProcStat.load(), before);
  for (ptrdiff_t r = 0; r < kRows; ++r) {
    if (r > 0) {
      EXPECT_GE(key(r - 1), key(r));  // descending
    }
    EXPECT_EQ(table[r] + 1, table[kRows + r]);
    EXPECT_EQ(table[r] + 2, table[2 * kRows + r]);
  }
}

// Worked by hand through the passes with gaps 4, 3, 2, 1, 1: a NaN is never exchanged, so the
// sort ends, and the numbers are ordered only as far as the passes carry them past the NaNs.
TEST(SortArray, NaNsNeverCountAsOutOfOrder) {
  std::vector<double> data = {3, kNaN, 1, 2, kNaN, 0};
  const double before = ProcStat.load();
  SortArray(std::span(data), true);
  EXPECT_TRUE(SameBits(data, {0, kNaN, 1, 2, kNaN, 3}));
  EXPECT_EQ(ProcStat.load() - before, 5);

  // Every neighbour pair is in order, but the pass of gap 2 still exchanges 1 and 0 around the
  // NaN: a range is only known to be sorted when it has no NaN.
  std::vector<double> hidden = {1, kNaN, 0};
  SortArray(std::span(hidden), true);
  EXPECT_TRUE(SameBits(hidden, {0, kNaN, 1}));
}

// ---------------------------------------------------------------------------------------------
// Sorted insertion

TEST(SortIntoArray, KeepsAFixedLengthListOfTheBestValues) {
  const struct {
    std::vector<double> list;
    double value;
    bool ascending, allowDuplicates;
    int index;
    std::vector<double> result;
  } cases[] = {
      {{1, 3, 5}, 4, true, false, 2, {1, 3, 4}},
      {{1, 3, 5}, 6, true, false, -1, {1, 3, 5}},
      {{1, 3, 5}, 3, true, false, -1, {1, 3, 5}},
      {{1, 3, 5}, 3, true, true, 1, {1, 3, 3}},
      {{1, 3, 5}, 0, true, false, 0, {0, 1, 3}},
      {{1, 3, 5}, 5, true, false, -1, {1, 3, 5}},
      {{1, 3, 5}, 5, true, true, 2, {1, 3, 5}},
      {{1, 3, 5}, kNaN, true, true, -1, {1, 3, 5}},
      {{5, 3, 1}, 4, false, false, 1, {5, 4, 3}},
      {{5, 3, 1}, 0, false, false, -1, {5, 3, 1}},
      {{5, 3, 1}, 3, false, false, -1, {5, 3, 1}},
      {{5, 3, 1}, 3, false, true, 1, {5, 3, 3}},
      {{5, 3, 1}, 9, false, false, 0, {9, 5, 3}},
      {{7}, 2, true, false, 0, {2}},
      {{}, 2, true, true, -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value << ", list of " << c.list.size());
    std::vector<double> list = c.list;
    EXPECT_EQ(SortIntoArray(std::span(list), c.value, c.ascending, c.allowDuplicates), c.index);
    EXPECT_EQ(list, c.result);
  }
}

TEST(SortIntoArray, FloatIntegerAndUntypedBlocksCountFromOne) {
  std::vector<float> floats = {1, 3, 5};
  EXPECT_EQ(SortIntoArray(std::span(floats), 4.0f, true, false), 2);
  std::vector<int> ints = {5, 3, 1};
  EXPECT_EQ(SortIntoArray(std::span(ints), 4, false, false), 1);
  EXPECT_EQ(ints, (std::vector<int>{5, 4, 3}));

  std::vector<double> d = {1, 3, 5};
  const double four = 4, six = 6;
  EXPECT_EQ(SortIntoArray(d.data(), 3, dnum, &four, true, false), 3);
  EXPECT_EQ(d, (std::vector<double>{1, 3, 4}));
  EXPECT_EQ(SortIntoArray(d.data(), 3, rnum, &six, true, false), 0);
  std::vector<float> f = {1, 3, 5};
  const float zero = 0;
  EXPECT_EQ(SortIntoArray(f.data(), 3, snum, &zero, true, false), 1);
  EXPECT_EQ(f, (std::vector<float>{0, 1, 3}));
  for (const TVarKind kind : {inum, lnum}) {
    std::vector<int32_t> i = {1, 3, 5};
    const int32_t two = 2;
    EXPECT_EQ(SortIntoArray(i.data(), 3, kind, &two, true, false), 2);
    EXPECT_EQ(i, (std::vector<int32_t>{1, 2, 3}));
  }
  std::vector<int32_t> untouched = {1, 3, 5};
  const int32_t two = 2;
  EXPECT_EQ(SortIntoArray(untouched.data(), 3, Bool, &two, true, false), 0);
  EXPECT_EQ(SortIntoArray(untouched.data(), 3, strg, &two, true, false), 0);
  EXPECT_EQ(SortIntoArray(untouched.data(), 3, inum, nullptr, true, false), 0);
  EXPECT_EQ(SortIntoArray(nullptr, 3, inum, &two, true, false), 0);
  EXPECT_EQ(untouched, (std::vector<int32_t>{1, 3, 5}));
}

TEST(InsertIntoArray, ShiftsUpAndDropsTheLastElement) {
  const struct {
    int index;
    std::vector<double> result;
  } cases[] = {
      {0, {9, 1, 2, 3}}, {1, {1, 9, 2, 3}},  {3, {1, 2, 3, 9}},
      {4, {1, 2, 3, 4}}, {-1, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    std::vector<double> list = {1, 2, 3, 4};
    InsertIntoArray(std::span(list), 9.0, c.index);
    EXPECT_EQ(list, c.result) << "index " << c.index;
  }
  // Untyped: positions count from 1.
  const struct {
    int index;
    std::vector<int32_t> result;
  } untypedCases[] = {
      {1, {9, 1, 2}},
      {3, {1, 2, 9}},
      {4, {1, 2, 3}},
      {0, {1, 2, 3}},
  };
  for (const auto& c : untypedCases) {
    std::vector<int32_t> list = {1, 2, 3};
    const int32_t nine = 9;
    InsertIntoArray(list.data(), 3, lnum, &nine, c.index);
    EXPECT_EQ(list, c.result) << "untyped index " << c.index;
  }
  std::vector<float> f = {1, 2};
  const float half = 0.5f;
  InsertIntoArray(f.data(), 2, snum, &half, 1);
  EXPECT_EQ(f, (std::vector<float>{0.5f, 1}));
  std::vector<float> g = {1, 2};
  InsertIntoArray(std::span(g), 7.0f, 1);
  EXPECT_EQ(g, (std::vector<float>{1, 7}));
  std::vector<int> h = {1, 2};
  InsertIntoArray(std::span(h), 7, 0);
  EXPECT_EQ(h, (std::vector<int>{7, 1}));
}

// ---------------------------------------------------------------------------------------------
// Selection

bool TotalLess(double x, double y) {
  return x < y || (std::isnan(y) && !std::isnan(x));
}

// Data[k] holds `expected`, nothing before it is larger and nothing after it smaller, and the
// range still holds the values of `original`.
testing::AssertionResult IsSelection(const std::vector<double>& data,
                                     const std::vector<double>& original, int first, int last,
                                     int k, double expected) {
  if (std::isnan(expected) ? !std::isnan(data[k]) : data[k] != expected) {
    return testing::AssertionFailure() << "data[" << k << "] = " << data[k];
  }
  for (int i = first; i <= last; ++i) {
    if (i < k ? TotalLess(data[k], data[i]) : i > k && TotalLess(data[i], data[k])) {
      return testing::AssertionFailure()
             << "data[" << i << "] = " << data[i] << " on the wrong side";
    }
  }
  std::vector<uint64_t> now = Bits(data), before = Bits(original);
  std::sort(now.begin(), now.end());
  std::sort(before.begin(), before.end());
  if (now != before) return testing::AssertionFailure() << "values changed";
  return testing::AssertionSuccess();
}

// np.partition(d, k)[k] for every k, and for d[2:9].
TEST(QuickSelect, MatchesNumpyPartition) {
  const std::vector<double> input = {3.5,  -1.0, 7.25, 3.5,   kNaN,    0.5, -8.5,
                                     12.0, 3.5,  kNaN, 1e300, -1e-300, 2.0};
  const double whole[] = {-8.5, -1.0, -1e-300, 0.5,   2.0,  3.5, 3.5,
                          3.5,  7.25, 12.0,    1e300, kNaN, kNaN};
  const double sub[] = {-8.5, 0.5, 3.5, 3.5, 7.25, 12.0, kNaN};
  for (int k = 0; k < 13; ++k) {
    std::vector<double> data = input;
    const double value = QuickSelect(data, k, 0, 12);
    EXPECT_TRUE(std::isnan(whole[k]) ? std::isnan(value) : value == whole[k]) << "k " << k;
    EXPECT_TRUE(IsSelection(data, input, 0, 12, k, whole[k])) << "k " << k;
  }
  for (int k = 2; k <= 8; ++k) {
    std::vector<double> data = input;
    const double value = QuickSelect(data, k, 2, 8);
    EXPECT_TRUE(std::isnan(sub[k - 2]) ? std::isnan(value) : value == sub[k - 2]) << "k " << k;
    EXPECT_TRUE(IsSelection(data, input, 2, 8, k, sub[k - 2])) << "k " << k;
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 2, input.begin()));
    EXPECT_TRUE(SameBits({data.begin() + 9, data.end()}, {input.begin() + 9, input.end()}));
  }
}

// Every shape, with and without NaNs, against a sorted copy: every K of small ranges, a spread
// of K for large ones (the large organ pipe takes the median-of-medians steps).
TEST(QuickSelect, AgreesWithSortedReferenceOnEveryShape) {
  for (const TShape shape : kShapes) {
    for (const size_t n : {1, 2, 5, 17, 100, 1000, 100000}) {
      for (const bool nans : {false, true}) {
        SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(shape) << ", n " << n
                                        << (nans ? ", with NaNs" : ""));
        std::vector<double> input = MakeShape(shape, n);
        if (nans) input = WithNaNs(input, static_cast<uint32_t>(n));
        std::vector<double> sorted = input;
        std::sort(sorted.begin(), sorted.end(), TotalLess);
        const int last = static_cast<int>(n) - 1;
        std::vector<int> ks;
        if (n <= 100) {
          ks.resize(n);
          std::iota(ks.begin(), ks.end(), 0);
        } else {
          ks = {0, last / 4, last / 2, last / 2 + 1, last - 7, last};
        }
        for (const int k : ks) {
          std::vector<double> data = input;
          const double value = QuickSelect(data, k, 0, last);
          EXPECT_TRUE(std::isnan(sorted[k]) ? std::isnan(value) : value == sorted[k]) << "k " << k;
          EXPECT_TRUE(IsSelection(data, input, 0, last, k, sorted[k])) << "k " << k;
        }
      }
    }
  }
}

// Many copies of few keys: the steps whose pivot equals a value bounding the range split off all
// its copies at once. Every K at the edges of a band of equal keys, where an off-by-one in the
// band would show, for ascending and descending runs of the keys and for shuffled ones.
TEST(QuickSelect, SplitsOffBandsOfEqualKeysExactly) {
  constexpr int kCount = 20000, kKeys = 12;
  std::mt19937 generator(17);
  std::vector<double> shuffled(kCount), ascending(kCount), descending(kCount);
  for (int i = 0; i < kCount; ++i) {
    shuffled[i] = static_cast<double>(generator() % kKeys);
    ascending[i] = static_cast<double>(i * kKeys / kCount);
    descending[i] = static_cast<double>(kKeys - 1 - i * kKeys / kCount);
  }
  for (const std::vector<double>* input : {&shuffled, &ascending, &descending}) {
    std::vector<double> sorted = *input;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < kCount; ++i) {
      const bool bandEdge =
          i == 0 || i + 1 == kCount || sorted[i - 1] != sorted[i] || sorted[i + 1] != sorted[i];
      if (!bandEdge) continue;
      std::vector<double> data = *input;
      EXPECT_EQ(QuickSelect(data, i, 0, kCount - 1), sorted[i]) << "k " << i;
      EXPECT_TRUE(IsSelection(data, *input, 0, kCount - 1, i, sorted[i])) << "k " << i;
    }
  }
}

TEST(QuickSelect, InvalidRangesGiveZeroAndLeaveDataAlone) {
  const std::vector<double> input = {5, 4, 3, 2, 1};
  const struct {
    int k, first, last;
  } cases[] = {{2, 3, 1}, {0, -1, 4}, {4, 0, 5}, {0, 1, 4}, {5, 0, 4}, {-1, 0, 4}};
  for (const auto& c : cases) {
    std::vector<double> data = input;
    EXPECT_EQ(QuickSelect(data, c.k, c.first, c.last), 0.0)
        << c.k << " in " << c.first << " .. " << c.last;
    EXPECT_EQ(data, input);
  }
  EXPECT_EQ(QuickSelect({}, 0, 0, -1), 0.0);
}

TEST(SortSwap, ExchangesWhenOutOfOrder) {
  const struct {
    double a, b;
    bool ascending, exchanged;
  } cases[] = {
      {1, 2, true, false}, {2, 1, true, true},   {2, 2, true, true},     {2, 2, false, false},
      {1, 2, false, true}, {2, 1, false, false}, {kNaN, 1, true, false}, {1, kNaN, false, false},
  };
  for (const auto& c : cases) {
    double a = c.a, b = c.b;
    EXPECT_EQ(SortSwap(a, b, c.ascending), c.exchanged) << c.a << ", " << c.b;
    EXPECT_TRUE(SameBits(
        {a, b}, c.exchanged ? std::vector<double>{c.b, c.a} : std::vector<double>{c.a, c.b}));
  }
}

}  // namespace
}  // namespace zeb
