// Shared container helpers of numerics/containers.h. Reference values: numpy 1.24 (var ddof=1,
// percentile) and scipy 1.10 (skew, kurtosis, gmean, hmean, mode), computed with Debian's python3
// and stored here; fingerprints against zlib's crc32 over the byte planes, computed in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <list>
#include <vector>

#include "numerics/containers.h"
#include "tests/support/zlib_crc.h"

namespace zeb {
namespace {

using test_support::BytePlaneCrcs;

// Quiet NaN for checking whether each function skips, rejects or propagates a missing value.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// x = [2.5, -1.25, 7.0, 3.5, 0.5, 12.0, 3.5, -4.0, 6.25]
const std::vector<double> kSample = {2.5, -1.25, 7.0, 3.5, 0.5, 12.0, 3.5, -4.0, 6.25};

// Bounds are 1-based. Out-of-range values are pulled into 1..size, and swapped bounds are ordered:
// 2..0 becomes 0..2, then 1..2. 0..0 gives 1..size, and with size 0 every input ends as 1..0, an
// empty range.
TEST(MakeValidRange, NormalisesBounds) {
  struct Case {
    int low, high, size, wantLow, wantHigh;
  };
  const Case cases[] = {{0, 0, 3, 1, 3}, {5, 2, 3, 2, 3}, {-1, 2, 5, 1, 2}, {2, 0, 4, 1, 2},
                        {9, 9, 4, 4, 4}, {0, 0, 0, 1, 0}, {3, 7, 0, 1, 0}};
  for (const Case& c : cases) {
    int low = c.low, high = c.high;
    MakeValidRange(low, high, c.size);
    EXPECT_EQ(low, c.wantLow) << c.low << ".." << c.high << " of " << c.size;
    EXPECT_EQ(high, c.wantHigh) << c.low << ".." << c.high << " of " << c.size;
  }
}

// TCRCFingerprint(n) keeps one register per byte of an n-byte element. BytePlaneCrcs computes the
// values these registers are expected to reach with zlib's crc32, so any element type and any way
// of feeding must give the same Hex text.
TEST(CRCFingerprint, RegistersAreCRC32OfTheBytePlanes) {
  const std::vector<double> doubleValues = {1.5, -2.25, 3e100, 0.0};
  TCRCFingerprint doubles(8);
  doubles.AddAll(doubleValues);
  EXPECT_EQ(doubles.Hex(), BytePlaneCrcs(doubleValues));

  const std::vector<int32_t> intValues = {1, -1, 70000, 0};
  TCRCFingerprint ints(4);
  ints.AddAll(intValues);
  EXPECT_EQ(ints.Hex(), BytePlaneCrcs(intValues));

  // More elements than one internal block.
  std::vector<double> manyValues;
  for (int k = 0; k < 3000; ++k) manyValues.push_back(k * 0.37 - 100);
  TCRCFingerprint many(8);
  // Adding values one at a time must give the same registers as AddAll.
  for (const double v : manyValues) many.Add(v);
  EXPECT_EQ(many.Hex(), BytePlaneCrcs(manyValues));
  EXPECT_EQ(many.Hex(), many.Hex());  // reading the value does not disturb the registers

  // A column block is fed column by column: columns 1 and 2 of a 2-row buffer.
  const std::vector<double> buffer = {9, 9, 1.5, -2.25, 3e100, 0.0};
  TCRCFingerprint block(8);
  // Skipping the leading column of 9s, the block must give the same registers as the flat vector
  // above, so its elements are fed in the same order.
  block.AddAll(TColumnBlock<double>{buffer.data(), 2, 1, 2, 0, 2});
  EXPECT_EQ(block.Hex(), BytePlaneCrcs(doubleValues));
}

// CRC-32 starts at all ones and complements its result, so a register that was fed nothing reads
// zero: four registers of eight hex digits give 32 zeros.
TEST(CRCFingerprint, EmptyDataGivesComplementedStart) {
  EXPECT_EQ(TCRCFingerprint(4).Hex(), BytePlaneCrcs(std::span<const int32_t>{}));
  EXPECT_EQ(TCRCFingerprint(4).Hex(), std::string(32, '0'));
}

// The header fills exactly MatrixFileHeaderSize bytes, reaching at least index 4095. Counts are
// little-endian 32-bit: columns at offset 0, rows at 4 and time slots at 12. From offset 16,
// DataID follows as a length byte and up to 255 characters, with a format byte at 272 and a zero
// last byte.
TEST(MatrixFileHeader, LayoutAndRoundTrip) {
  TMatrixFileHeader header;
  header.NrColumns = 3;
  header.NrRows = -2;
  header.NrLayers = 7;
  header.NrTimeSlots = 0x01020304;
  header.DataID = std::string(300, 'x');  // cut to 255 bytes
  header.Format = MatrixFileFormatInteger;
  TMemoryStream stream;
  WriteMatrixFileHeader(stream, header);
  ASSERT_EQ(stream.Size(), MatrixFileHeaderSize);
  const auto* bytes = static_cast<const uint8_t*>(stream.Memory());
  EXPECT_EQ(bytes[0], 3);
  // -2 in little-endian two's complement is FE FF FF FF.
  EXPECT_EQ(bytes[4], 0xFE);
  EXPECT_EQ(bytes[7], 0xFF);
  EXPECT_EQ(bytes[12], 0x04);
  EXPECT_EQ(bytes[15], 0x01);
  EXPECT_EQ(bytes[16], 255);
  EXPECT_EQ(bytes[17], 'x');
  EXPECT_EQ(bytes[272], 2);
  EXPECT_EQ(bytes[4095], 0);

  stream.SetPosition(0);
  TMatrixFileHeader back;
  ASSERT_TRUE(ReadMatrixFileHeader(stream, back));
  EXPECT_EQ(back.NrColumns, 3);
  EXPECT_EQ(back.NrRows, -2);
  EXPECT_EQ(back.NrLayers, 7);
  EXPECT_EQ(back.NrTimeSlots, 0x01020304);
  EXPECT_EQ(back.DataID, std::string(255, 'x'));
  EXPECT_EQ(back.Format, MatrixFileFormatInteger);
}

// 4095 bytes is one short of a full header, so the read fails and the header passed in keeps its
// values rather than being partly filled.
TEST(MatrixFileHeader, ShortReadLeavesHeaderAlone) {
  TMemoryStream stream;
  const std::vector<uint8_t> bytes(4095, 1);
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.SetPosition(0);
  TMatrixFileHeader header;
  header.NrColumns = 42;
  EXPECT_FALSE(ReadMatrixFileHeader(stream, header));
  EXPECT_EQ(header.NrColumns, 42);
}

// Variance is the sample variance, dividing by n - 1: {10, 20} gives (25 + 25) / 1 = 50.
TEST(Stats, MeanVarIsStableAndHandlesSmallSamples) {
  const stats::TMeanVar sample = stats::MeanVar(kSample);
  EXPECT_DOUBLE_EQ(sample.Mean, 3.3333333333333335);
  EXPECT_DOUBLE_EQ(sample.Variance, 22.578125);  // numpy var(ddof=1)
  EXPECT_EQ(sample.Count, kSample.size());

  EXPECT_DOUBLE_EQ(stats::MeanVar(std::vector<double>{10, 20}).Variance, 50);
  // A single value has no spread, so its variance is 0 rather than the result of dividing by n - 1
  // = 0.
  const stats::TMeanVar one = stats::MeanVar(std::vector<double>{7});
  EXPECT_EQ(one.Mean, 7);
  EXPECT_EQ(one.Variance, 0);
  // Values near 1e9 would lose digits in a plain sum-of-squares formula; the test demands exactly
  // 1.
  EXPECT_EQ(stats::MeanVar(std::vector<double>{1e9 + 1, 1e9 + 2, 1e9 + 3}).Variance, 1);
  // An empty input gives Count 0 and variance 0.
  const stats::TMeanVar none = stats::MeanVar(std::vector<double>{});
  EXPECT_EQ(none.Count, 0u);
  EXPECT_EQ(none.Variance, 0);
}

// The same statistics must come from a column block, a strided row, a std::list of ints and a
// plain vector.
TEST(Stats, AnyRangeShapeGivesTheSameResult) {
  // 3 x 4 column-major buffer; the block is columns 1..2, rows 1..3 (0-based).
  const std::vector<double> buffer = {0, 0,   0,     0,    //
                                      0, 2.5, -1.25, 7.0,  //
                                      0, 3.5, 0.5,   12.0};
  const TColumnBlock<double> block{buffer.data(), 4, 1, 2, 1, 3};
  const std::vector<double> flat = {2.5, -1.25, 7.0, 3.5, 0.5, 12.0};
  EXPECT_DOUBLE_EQ(stats::MeanVar(block).Variance, stats::MeanVar(flat).Variance);
  EXPECT_DOUBLE_EQ(stats::Percentile(block, 40), stats::Percentile(flat, 40));

  // Row 2 (0-based) of that buffer: 0, -1.25, 0.5.
  const TStridedRange<double> row{buffer.data() + 2, 3, 4};
  EXPECT_DOUBLE_EQ(stats::Sum(row), -0.75);
  EXPECT_EQ(stats::MinMax(row).Min, -1.25);

  const std::list<int> ints = {3, -1, 4, 1, 5};
  EXPECT_DOUBLE_EQ(stats::Sum(ints), 12);
  EXPECT_DOUBLE_EQ(stats::MeanVar(std::vector<int>{10, 20}).Variance, 50);

  // Segments longer than a conversion chunk.
  std::vector<int> many(2000);
  for (int i = 0; i < 2000; ++i) many[i] = i % 7;
  // The values 0..6 repeat, so the sum is exact in double and can be compared with EXPECT_EQ.
  double expected = 0;
  for (int v : many) expected += v;
  EXPECT_EQ(stats::Sum(many), expected);
}

TEST(Stats, MinMaxPassesOverNaN) {
  // A leading NaN does not spoil the comparisons, since NaN entries are skipped; when only NaN is
  // given, the minimum stays NaN.
  const stats::TMinMax mm = stats::MinMax(std::vector<double>{kNaN, 3, -2, kNaN, 8});
  EXPECT_EQ(mm.Min, -2);
  EXPECT_EQ(mm.Max, 8);
  EXPECT_TRUE(std::isnan(stats::MinMax(std::vector<double>{kNaN}).Min));
}

TEST(Stats, SkewnessAndKurtosisMatchScipy) {
  // SkewKurt uses the sample standard deviation, scipy's biased estimators the population one:
  // g1 = skew(bias=True)·((n-1)/n)^1.5 and g2 + 3 = (kurtosis(bias=True) + 3)·((n-1)/n)².
  const double n = 9, shrink = (n - 1) / n;
  const stats::TSkewKurt pop = stats::SkewKurt(kSample);
  EXPECT_NEAR(pop.Skewness, 0.26088629782606276 * std::pow(shrink, 1.5), 1e-14);
  EXPECT_NEAR(pop.Kurtosis, (-0.4364250906957525 + 3) * shrink * shrink - 3, 1e-14);
  // The sample-corrected forms are scipy's unbiased ones.
  const stats::TSkewKurt sample = stats::SkewKurtSample(kSample);
  EXPECT_NEAR(sample.Skewness, 0.3162419491053638, 1e-14);
  EXPECT_NEAR(sample.Kurtosis, 0.311571255817614, 1e-13);

  // Three values give 0 for both sample-corrected measures, whose kurtosis correction divides by
  // (n - 2)(n - 3).
  const stats::TSkewKurt few = stats::SkewKurtSample(std::vector<double>{1, 2, 9});
  EXPECT_EQ(few.Skewness, 0);
  EXPECT_EQ(few.Kurtosis, 0);
  // A constant sample has no spread, so 0 is returned for both instead of dividing by it.
  const stats::TSkewKurt constant = stats::SkewKurt(std::vector<double>{4, 4, 4, 4, 4});
  EXPECT_EQ(constant.Skewness, 0);
  EXPECT_EQ(constant.Kurtosis, 0);
}

TEST(Stats, GeometricAndHarmonicMeans) {
  const std::vector<double> y = {1.5, 2.0, 8.0, 0.25, 3.0, 3.0};
  EXPECT_NEAR(*stats::GeometricMean(y), 1.9441612972396656, 1e-15);  // scipy gmean
  EXPECT_NEAR(*stats::HarmonicMean(y), 1.006993006993007, 1e-15);    // scipy hmean
  // A zero makes the geometric mean 0 but leaves the harmonic mean without a value. A negative
  // value gives no geometric mean, and NaN gives no harmonic mean but a NaN geometric mean.
  EXPECT_EQ(*stats::GeometricMean(std::vector<double>{3, 0, 5}), 0);
  EXPECT_FALSE(stats::GeometricMean(std::vector<double>{3, 0, -5}).has_value());
  EXPECT_FALSE(stats::HarmonicMean(std::vector<double>{3, 0, 5}).has_value());
  EXPECT_FALSE(stats::HarmonicMean(std::vector<double>{3, kNaN}).has_value());
  EXPECT_TRUE(std::isnan(*stats::GeometricMean(std::vector<double>{3, kNaN})));
}

TEST(Stats, ModePrefersLongestThenSmallest) {
  // 1 and 3 both occur twice, and the smaller one wins.
  EXPECT_EQ(stats::Mode(std::vector<int>{4, 1, 3, 3, 7, 1, 9}), 1);  // scipy mode
  // With all values distinct, the smallest, 2, is returned.
  EXPECT_EQ(stats::Mode(std::vector<double>{5, 2, 9}), 2);
  EXPECT_EQ(stats::Mode(std::vector<double>{5, 9, 9, 2, 5, 9}), 9);
}

// Linear interpolation at rank p/100·(n - 1) of the sorted values. For 10 % of 9 values the rank
// is 0.8, between -4 and -1.25: -4 + 0.8 · 2.75 = -1.8. For 90 % it is 7.2: 7 + 0.2 · 5 = 8.
TEST(Stats, PercentileMatchesNumpy) {
  const double table[][2] = {
      {0, -4.0},   {10, -1.7999999999999998}, {25, 0.5}, {50, 3.5}, {75, 6.25}, {90, 8.0},
      {100, 12.0}, {33.3, 1.8279999999999994}};
  for (const auto& row : table) EXPECT_NEAR(stats::Percentile(kSample, row[0]), row[1], 1e-14);
  EXPECT_EQ(stats::Percentile(std::vector<double>{1, 2, 3, 4}, 50), 2.5);
  // Percentages are clamped to 0..100, and a NaN percentage is treated as 0.
  EXPECT_EQ(stats::Percentile(kSample, -5), -4.0);
  EXPECT_EQ(stats::Percentile(kSample, 250), 12.0);
  EXPECT_EQ(stats::Percentile(kSample, kNaN), -4.0);
  EXPECT_EQ(stats::Percentile(std::vector<double>{7}, 30), 7);
  EXPECT_EQ(stats::Percentile(std::vector<double>{2, kNaN, 1}, 0), 1);  // NaN sorts last
}

TEST(Stats, QuartilesStayOrdered) {
  struct Case {
    std::vector<double> values;
    double q1, q2, q3;
  };
  const Case cases[] = {{{7, 1, 6, 2, 5, 3, 4}, 2, 4, 6},
                        {{1, 2}, 1, 1.5, 2},
                        {{3, 1, 2}, 1, 2, 3},
                        {{5}, 5, 5, 5},
                        {{1, 2, 3, 4}, 1.25, 2.5, 3.75}};
  for (const Case& c : cases) {
    stats::TQuartiles q;
    ASSERT_TRUE(stats::Quartiles(c.values, q));
    EXPECT_EQ(q.Q1, c.q1);
    EXPECT_EQ(q.Q2, c.q2);
    EXPECT_EQ(q.Q3, c.q3);
  }
  // The quartiles start non-zero, so the reset to 0 on empty input is visible; Quartiles returns
  // false for an empty input.
  stats::TQuartiles q{1, 2, 3};
  EXPECT_FALSE(stats::Quartiles(std::vector<double>{}, q));
  EXPECT_EQ(q.Q3, 0);
}

TEST(Stats, HistogramCountsEveryValueInRange) {
  // The bin count is Round(range / width) + 1 for either order of the bounds. It is 0 when the
  // width is not positive or is NaN, or when the count would exceed 500.
  EXPECT_EQ(stats::HistogramBinCount(0, 10, 1), 11);
  EXPECT_EQ(stats::HistogramBinCount(10, 0, 2.5), 5);
  EXPECT_EQ(stats::HistogramBinCount(0, 499, 1), 500);
  EXPECT_EQ(stats::HistogramBinCount(0, 500, 1), 0);  // 501 bins
  EXPECT_EQ(stats::HistogramBinCount(0, 1, 0), 0);
  EXPECT_EQ(stats::HistogramBinCount(0, 1, -1), 0);
  EXPECT_EQ(stats::HistogramBinCount(0, 1, kNaN), 0);
  EXPECT_EQ(stats::HistogramBinCount(0, 1e300, 1e-300), 0);

  // Width 0.4 on 0 ... 1: Round(2.5) + 1 = 3 bins covering [0, 1.2), binned range [0, 1.4).
  const int nb = stats::HistogramBinCount(0, 1, 0.4);
  ASSERT_EQ(nb, 3);
  // The bins start at 99 to show that THistogramCounter clears them before counting.
  std::vector<int> bins(nb, 99);
  stats::THistogramCounter counter(0, 1, 0.4, bins);
  // -0.1 goes to underflow. 1.1 and 1.3 fall into the last bin, whose range reaches 1.4, while
  // 1.4, 5.0 and NaN go to overflow; MaxCnt is then the largest bin count, 2.
  for (double v : {-0.1, 0.0, 0.39, 0.4, 1.1, 1.3, 1.4, 5.0, kNaN}) counter.Add(v);
  EXPECT_EQ(bins, (std::vector<int>{2, 1, 2}));  // 1.3 lands in the last bin, not nowhere
  EXPECT_EQ(counter.Underflow(), 1);
  EXPECT_EQ(counter.Overflow(), 3);
  EXPECT_EQ(counter.MaxCnt(), 2);
}

}  // namespace
}  // namespace zeb
