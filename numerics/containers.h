// Helpers shared by the containers of the numerics library (vectors, integer vectors, matrices,
// integer matrices, 3-D and 4-D matrices, data tables), so that each rule lives in one place:
// range normalisation, 1-based access that reads neutral and ignores writes outside the valid
// range, the multi-register CRC fingerprint of the elements, the 4096-byte header of the binary
// matrix files, and the sample statistics that vectors and matrices compute over their elements.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/stream.h"

namespace zeb {

// ---------------------------------------------------------------------------------------------
// Ranges and 1-based access
// ---------------------------------------------------------------------------------------------

// Both bounds 0 select 1..Size; otherwise each bound is limited to 1..Size (values <= 0 become 1)
// and the pair is ordered. A dimension of size 0 (a matrix resized to 0 columns) gives the empty
// range Low = 1, High = 0 whatever the bounds were.
void MakeValidRange(int& Low, int& High, int Size);

inline bool IsValidIndex(int Index, int Size) {
  return Index >= 1 && Index <= Size;
}

// The part First .. First+Count-1 of an axis that lies inside 1 .. Size (the destination of a
// block copy), as the offset of its first position from First and the number of positions;
// Count 0 when none does.
struct TClipped {
  int Skip, Count;
};
inline TClipped ClipToAxis(int First, int Count, int Size) {
  const int64_t lo = std::max<int64_t>(First, 1);
  const int64_t hi = std::min<int64_t>(int64_t{First} + Count - 1, Size);
  return {static_cast<int>(lo - First), static_cast<int>(std::max<int64_t>(hi - lo + 1, 0))};
}

// The 1-based position of the element of a sorted sequence closest to Value: an exact hit met by
// the binary search returns its position; otherwise the bracketing pair narrows to neighbours and
// the closer of the two wins (the higher position on a tie). An empty sequence gives 0.
template <class T>
int FindInSorted(std::span<const T> Sorted, bool Ascending, T Value) {
  if (Sorted.empty()) return 0;
  const auto at = [&](int Position) { return Sorted[static_cast<size_t>(Position) - 1]; };
  const auto distance = [&](int Position) {
    return std::fabs(static_cast<double>(at(Position)) - static_cast<double>(Value));
  };
  int lo = 1, hi = static_cast<int>(Sorted.size());
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    const T x = at(mid);
    if (x == Value) return mid;
    if (Ascending ? Value > x : Value < x) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return distance(lo) < distance(hi) ? lo : hi;
}

// ---------------------------------------------------------------------------------------------
// CRC fingerprint: one CRC-32 register per byte position of the element's little-endian image
// (8 registers for doubles -> 64 hex digits, 4 for 32-bit integers -> 32 hex digits). Register j
// sees byte j of every element in order, so it equals the CRC-32 of the j-th byte plane of the
// data. The planes are collected in blocks and fed to the block CRC kernel.
// ---------------------------------------------------------------------------------------------

class TCRCFingerprint {
 public:
  explicit TCRCFingerprint(int BytesPerElement);  // 4 or 8
  void Add(double Value);
  void Add(int32_t Value);
  // Any range of doubles or int32 values, or a view with ForEachSegment (TColumnBlock).
  template <class Range>
  void AddAll(const Range& values) {
    if constexpr (requires { values.ForEachSegment([](auto) {}); }) {
      values.ForEachSegment([this](auto segment) {
        for (auto v : segment) Add(v);
      });
    } else {
      for (auto v : values) Add(v);
    }
  }
  // The complemented registers as upper-case hex, register 0 first.
  std::string Hex() const;

 private:
  static constexpr int kBlock = 1024;
  void AddImage(uint64_t Image);
  void Flush();

  int FBytes;
  int FFill = 0;  // bytes waiting in each plane
  std::array<uint32_t, 8> FRegisters;
  std::array<std::array<uint8_t, kBlock>, 8> FPlanes;
};

// ---------------------------------------------------------------------------------------------
// Binary matrix files: a 4096-byte header followed by the cells as little-endian doubles.
// Layout: columns, rows, layers, time slots (int32 each, offsets 0..15), DataID as a length byte
// plus up to 255 bytes (offset 16, 256 bytes), format code (int32, offset 272), zero padding.
// ---------------------------------------------------------------------------------------------

inline constexpr int MatrixFileHeaderSize = 4096;
inline constexpr int MatrixFileFormatDouble = 1;
inline constexpr int MatrixFileFormatInteger = 2;

struct TMatrixFileHeader {
  int32_t NrColumns = 0;
  int32_t NrRows = 0;
  int32_t NrLayers = 0;
  int32_t NrTimeSlots = 0;
  std::string DataID;  // at most 255 bytes are stored
  int32_t Format = MatrixFileFormatDouble;
};

// Writes exactly 4096 bytes at the stream's position.
void WriteMatrixFileHeader(TStream& Stream, const TMatrixFileHeader& Header);
// Reads 4096 bytes; false on a short read (Header unchanged then). The counts are returned as
// stored: a reader checks them against the file length before it allocates anything.
bool ReadMatrixFileHeader(TStream& Stream, TMatrixFileHeader& Header);

// ---------------------------------------------------------------------------------------------
// Views of container storage, so that matrix ranges reach the statistics without a copy.
// ---------------------------------------------------------------------------------------------

// The cells of a rectangular block of a column-major buffer (column c starts at c * Stride),
// columns outer and rows inner. Indices are 0-based; each column is one contiguous segment.
template <class T>
struct TColumnBlock {
  const T* Data;
  ptrdiff_t Stride;  // rows of the whole buffer
  int FirstCol, NrCols, FirstRow, NrRows;

  size_t size() const { return static_cast<size_t>(NrCols) * static_cast<size_t>(NrRows); }
  template <class F>
  void ForEachSegment(F&& f) const {
    for (int c = 0; c < NrCols; ++c)
      f(std::span<const T>(Data + (FirstCol + c) * Stride + FirstRow, static_cast<size_t>(NrRows)));
  }
};

// Count values starting at First, Stride elements apart (a matrix row of a column-major buffer).
template <class T>
struct TStridedRange {
  const T* First;
  ptrdiff_t Count;
  ptrdiff_t Stride;

  size_t size() const { return static_cast<size_t>(Count); }
  template <class F>
  void ForEachValue(F&& f) const {
    for (ptrdiff_t i = 0; i < Count; ++i) f(First[i * Stride]);
  }
};

// ---------------------------------------------------------------------------------------------
// Sample statistics
//
// Every routine takes a "range of values": a std::span / std::vector / contiguous range, any
// input range of numbers, a TColumnBlock or a TStridedRange. Values are converted to double.
// The kernels see the values as contiguous double segments (a contiguous double range is one
// segment, a column block one per column, anything else is converted in chunks), and sum each
// segment with four independent accumulators: the order of the additions is fixed by the data
// layout, so results are the same on every build, and the loop runs at memory speed.
//
// An empty range gives 0 for every statistic (and false from Quartiles).
// ---------------------------------------------------------------------------------------------

namespace stats {

namespace detail {

inline constexpr size_t kChunk = 512;

template <class R>
concept HasSegments = requires(const R& r) {
  r.ForEachSegment([](auto) {});
};
template <class R>
concept HasValueVisitor = requires(const R& r) {
  r.ForEachValue([](auto) {});
};

// Converts values to double in chunks and hands each chunk to f.
class TChunker {
 public:
  template <class F>
  void Put(double x, F& f) {
    FBuf[FFill++] = x;
    if (FFill == kChunk) Flush(f);
  }
  template <class F>
  void Flush(F& f) {
    if (FFill > 0) f(std::span<const double>(FBuf.data(), FFill));
    FFill = 0;
  }

 private:
  std::array<double, kChunk> FBuf;
  size_t FFill = 0;
};

template <class T, class F>
void ForSpanAsDouble(std::span<const T> s, F& f) {
  if constexpr (std::is_same_v<std::remove_cv_t<T>, double>) {
    if (!s.empty()) f(s);
  } else {
    TChunker chunker;
    for (const T& v : s) chunker.Put(static_cast<double>(v), f);
    chunker.Flush(f);
  }
}

// A range whose values lie in one block of memory (a vector, an array, a span), and one that
// knows its size.
// HasDataAndSize stands apart so that the formatter keeps the conjunction readable.
template <class Range>
concept HasDataAndSize = requires(const Range& r) {
  std::data(r);
  std::size(r);
};
template <class Range>
concept ContiguousValues = HasDataAndSize<Range> &&
    std::contiguous_iterator<decltype(std::begin(std::declval<const Range&>()))>;
template <class Range>
concept SizedValues = requires(const Range& r) {
  std::size(r);
};

}  // namespace detail

// Calls f(std::span<const double>) for consecutive segments that together hold every value of
// the range in order.
template <class Range, class F>
void ForEachDoubleSegment(const Range& values, F&& f) {
  if constexpr (detail::HasSegments<Range>) {
    values.ForEachSegment([&](auto segment) { detail::ForSpanAsDouble(std::span(segment), f); });
  } else if constexpr (detail::ContiguousValues<Range>) {
    detail::ForSpanAsDouble(std::span(std::data(values), std::size(values)), f);
  } else {
    detail::TChunker chunker;
    if constexpr (detail::HasValueVisitor<Range>) {
      values.ForEachValue([&](auto v) { chunker.Put(static_cast<double>(v), f); });
    } else {
      for (auto v : values) chunker.Put(static_cast<double>(v), f);
    }
    chunker.Flush(f);
  }
}

// Sum of f(x) over one segment with four accumulators.
template <class F>
double SegmentSum(std::span<const double> s, F f) {
  double a0 = 0, a1 = 0, a2 = 0, a3 = 0;
  size_t i = 0;
  const size_t n = s.size();
  for (; i + 4 <= n; i += 4) {
    a0 += f(s[i]);
    a1 += f(s[i + 1]);
    a2 += f(s[i + 2]);
    a3 += f(s[i + 3]);
  }
  for (; i < n; ++i) a0 += f(s[i]);
  return (a0 + a1) + (a2 + a3);
}

struct TSumCount {
  double Sum = 0;
  size_t Count = 0;
};

template <class Range, class F>
TSumCount SumOf(const Range& values, F f) {
  TSumCount r;
  ForEachDoubleSegment(values, [&](std::span<const double> s) {
    r.Sum += SegmentSum(s, f);
    r.Count += s.size();
  });
  return r;
}

template <class Range>
double Sum(const Range& values) {
  return SumOf(values, [](double x) { return x; }).Sum;
}

struct TMinMax {
  double Min = 0, Max = 0;
};
// The extremes of one segment, folded into Lo and Hi, with four lanes. NaN values take no part.
// For doubles the lanes are SSE2 registers (min/max keep the accumulator when x is NaN); the
// result does not depend on the lane layout.
template <class T>
void FoldMinMax(std::span<const T> s, T& Lo, T& Hi) {
  size_t i = 0;
  const size_t n = s.size();
#ifdef __SSE2__
  if constexpr (std::is_same_v<T, double>) {
    __m128d lo0 = _mm_set1_pd(Lo), lo1 = lo0, hi0 = _mm_set1_pd(Hi), hi1 = hi0;
    for (; i + 4 <= n; i += 4) {
      const __m128d a = _mm_loadu_pd(&s[i]), b = _mm_loadu_pd(&s[i + 2]);
      lo0 = _mm_min_pd(a, lo0);  // a < lo ? a : lo
      lo1 = _mm_min_pd(b, lo1);
      hi0 = _mm_max_pd(a, hi0);  // a > hi ? a : hi
      hi1 = _mm_max_pd(b, hi1);
    }
    alignas(16) double lo[4], hi[4];
    _mm_store_pd(lo, lo0);
    _mm_store_pd(lo + 2, lo1);
    _mm_store_pd(hi, hi0);
    _mm_store_pd(hi + 2, hi1);
    Lo = std::min({lo[0], lo[1], lo[2], lo[3]});
    Hi = std::max({hi[0], hi[1], hi[2], hi[3]});
  }
#endif
  T lo[4] = {Lo, Lo, Lo, Lo}, hi[4] = {Hi, Hi, Hi, Hi};
  for (; i + 4 <= n; i += 4) {
    for (size_t l = 0; l < 4; ++l) {
      const T x = s[i + l];
      lo[l] = x < lo[l] ? x : lo[l];
      hi[l] = x > hi[l] ? x : hi[l];
    }
  }
  for (; i < n; ++i) {
    lo[0] = s[i] < lo[0] ? s[i] : lo[0];
    hi[0] = s[i] > hi[0] ? s[i] : hi[0];
  }
  Lo = std::min({lo[0], lo[1], lo[2], lo[3]});
  Hi = std::max({hi[0], hi[1], hi[2], hi[3]});
}

// The extremes; an empty range gives 0, 0. NaN values take no part (all NaN gives NaN, NaN).
template <class Range>
TMinMax MinMax(const Range& values) {
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  size_t count = 0;
  ForEachDoubleSegment(values, [&](std::span<const double> s) {
    FoldMinMax(s, lo, hi);
    count += s.size();
  });
  if (count == 0) return {};
  if (lo > hi) return {std::nan(""), std::nan("")};
  return {lo, hi};
}

// Adds Σ(x - m) and Σ(x - m)² over one segment, four lanes each.
inline void AddDeviationSums(std::span<const double> s, double m, double& SumDev,
                             double& SumSqDev) {
  double d0 = 0, d1 = 0, d2 = 0, d3 = 0, q0 = 0, q1 = 0, q2 = 0, q3 = 0;
  size_t i = 0;
  const size_t n = s.size();
#ifdef __SSE2__
  // The same four lanes in two registers: lanes 0, 1 and 2, 3.
  const __m128d mm = _mm_set1_pd(m);
  __m128d d01 = _mm_setzero_pd(), d23 = d01, q01 = d01, q23 = d01;
  for (; i + 4 <= n; i += 4) {
    const __m128d x01 = _mm_sub_pd(_mm_loadu_pd(&s[i]), mm);
    const __m128d x23 = _mm_sub_pd(_mm_loadu_pd(&s[i + 2]), mm);
    d01 = _mm_add_pd(d01, x01);
    d23 = _mm_add_pd(d23, x23);
    q01 = _mm_add_pd(q01, _mm_mul_pd(x01, x01));
    q23 = _mm_add_pd(q23, _mm_mul_pd(x23, x23));
  }
  alignas(16) double lanes[8];
  _mm_store_pd(lanes, d01);
  _mm_store_pd(lanes + 2, d23);
  _mm_store_pd(lanes + 4, q01);
  _mm_store_pd(lanes + 6, q23);
  d0 = lanes[0], d1 = lanes[1], d2 = lanes[2], d3 = lanes[3];
  q0 = lanes[4], q1 = lanes[5], q2 = lanes[6], q3 = lanes[7];
#endif
  for (; i + 4 <= n; i += 4) {
    const double x0 = s[i] - m, x1 = s[i + 1] - m, x2 = s[i + 2] - m, x3 = s[i + 3] - m;
    d0 += x0;
    d1 += x1;
    d2 += x2;
    d3 += x3;
    q0 += x0 * x0;
    q1 += x1 * x1;
    q2 += x2 * x2;
    q3 += x3 * x3;
  }
  for (; i < n; ++i) {
    const double x = s[i] - m;
    d0 += x;
    q0 += x * x;
  }
  SumDev += (d0 + d1) + (d2 + d3);
  SumSqDev += (q0 + q1) + (q2 + q3);
}

struct TMeanVar {
  double Mean = 0;
  double Variance = 0;
  size_t Count = 0;
};

// Mean and sample variance by two passes: the mean first, then the squared deviations with the
// rounding correction (Σd² - (Σd)²/n)/(n - 1). One value has variance 0, two values their true
// variance ({10, 20} -> 50), and a large common offset costs no precision (1e9 + {1, 2, 3} -> 1).
template <class Range>
TMeanVar MeanVar(const Range& values) {
  const TSumCount first = SumOf(values, [](double x) { return x; });
  TMeanVar r;
  r.Count = first.Count;
  if (r.Count == 0) return r;
  const double n = static_cast<double>(r.Count);
  r.Mean = first.Sum / n;
  if (r.Count < 2) return r;
  double sumDev = 0, sumSqDev = 0;
  ForEachDoubleSegment(
      values, [&](std::span<const double> s) { AddDeviationSums(s, r.Mean, sumDev, sumSqDev); });
  r.Variance = std::max(0.0, (sumSqDev - sumDev * sumDev / n) / (n - 1));
  return r;
}

struct TSkewKurt {
  double Skewness = 0;
  double Kurtosis = 0;
};

// Skewness := (Σd³/n)/s³ and excess kurtosis := (Σd⁴/n)/s⁴ - 3 with the deviations d from the mean
// and the sample standard deviation s (n - 1 in its denominator, computed as in MeanVar). Fewer
// than 4 values, or s = 0, give 0, 0.
template <class Range>
TSkewKurt SkewKurt(const Range& values) {
  const TMeanVar mv = MeanVar(values);
  TSkewKurt r;
  if (mv.Count < 4 || mv.Variance <= 0) return r;
  const double n = static_cast<double>(mv.Count), m = mv.Mean;
  const double m3 = SumOf(values, [m](double x) { return (x - m) * (x - m) * (x - m); }).Sum / n;
  const double m4 = SumOf(values,
                          [m](double x) {
                            const double d2 = (x - m) * (x - m);
                            return d2 * d2;
                          })
                        .Sum /
                    n;
  const double s = std::sqrt(mv.Variance);
  r.Skewness = m3 / (s * s * s);
  r.Kurtosis = m4 / (mv.Variance * mv.Variance) - 3;
  return r;
}

// The bias-corrected versions of SkewKurt's g1, g2:
// G1 = g1·n²/((n-1)(n-2)), G2 = (g2 + 3)·n²(n+1)/((n-1)(n-2)(n-3)) - 3(n-1)²/((n-2)(n-3)).
TSkewKurt SampleCorrected(TSkewKurt Population, size_t Count);

template <class Range>
TSkewKurt SkewKurtSample(const Range& values) {
  const TSkewKurt g = SkewKurt(values);
  size_t n = 0;
  ForEachDoubleSegment(values, [&](std::span<const double> s) { n += s.size(); });
  return SampleCorrected(g, n);
}

// exp(Σ ln x / n); 0 when a value is 0 (and no value is negative). Empty (std::nullopt) when a
// value is negative: the container raises its own error then.
template <class Range>
std::optional<double> GeometricMean(const Range& values) {
  bool negative = false, zero = false;
  const TSumCount logs = SumOf(values, [&](double x) {
    negative |= x < 0;
    zero |= x == 0;
    return x > 0 ? std::log(x) : (x == x ? 0.0 : x);  // a NaN stays NaN
  });
  if (negative) return std::nullopt;
  if (zero || logs.Count == 0) return 0.0;
  return std::exp(logs.Sum / static_cast<double>(logs.Count));
}

// n / Σ(1/x). Empty (std::nullopt) when a value is <= 0 (or NaN).
template <class Range>
std::optional<double> HarmonicMean(const Range& values) {
  bool refused = false;
  const TSumCount inverses = SumOf(values, [&](double x) {
    refused |= !(x > 0);
    return 1.0 / x;
  });
  if (refused) return std::nullopt;
  if (inverses.Count == 0) return 0.0;
  return static_cast<double>(inverses.Count) / inverses.Sum;
}

// A copy of the values as doubles (the work array of the order statistics).
template <class Range>
std::vector<double> ValuesOf(const Range& values) {
  std::vector<double> out;
  if constexpr (detail::SizedValues<Range>) out.reserve(std::size(values));
  ForEachDoubleSegment(
      values, [&](std::span<const double> s) { out.insert(out.end(), s.begin(), s.end()); });
  return out;
}

// Order statistics on a work array (which they reorder). NaN values sort behind all numbers.
//
// ModeOfValues: the value of the longest run of equal values in ascending order; the smallest
// value wins among runs of equal length (so without repeats it is the smallest value).
// PercentileOfValues: prob (percent) is limited to 0 ... 100 (NaN counts as 0); with the values
// sorted into s[0 ... n-1] and p = prob·(n-1)/100, the result is s[k] + (s[k+1] - s[k])·f for
// k = trunc(p), f = frac(p); prob = 100 gives s[n-1].
// QuartilesOfValues: with the values sorted into s[1 ... n], quartile q is read at the position
// (n + 1)·q, clamped to [1, n], interpolating between its two neighbours: 1 ... 7 gives 2, 4, 6;
// the clamping keeps Q1 <= Q2 <= Q3 for n = 2 and 3 ({1, 2} gives 1, 1.5, 2).
double ModeOfValues(std::vector<double>& Work);
double PercentileOfValues(std::vector<double>& Work, double Prob);
struct TQuartiles {
  double Q1 = 0, Q2 = 0, Q3 = 0;
};
TQuartiles QuartilesOfValues(std::vector<double>& Work);

template <class Range>
double Mode(const Range& values) {
  std::vector<double> work = ValuesOf(values);
  return ModeOfValues(work);
}
template <class Range>
double Percentile(const Range& values, double Prob) {
  std::vector<double> work = ValuesOf(values);
  return PercentileOfValues(work, Prob);
}
// False (and zeros) for an empty range.
template <class Range>
bool Quartiles(const Range& values, TQuartiles& Result) {
  std::vector<double> work = ValuesOf(values);
  Result = QuartilesOfValues(work);
  return !work.empty();
}

// ---------------------------------------------------------------------------------------------
// Histogram counting. Bin i (1-based) holds FirstBin + (i-1)·BinWidth <= v < FirstBin + i·BinWidth;
// v < FirstBin is underflow, v >= LastBin + BinWidth overflow, and every value in between is
// counted in a bin: when the bins do not reach LastBin + BinWidth exactly (a width that does not
// divide the span), the values of the remaining sliver go to the last bin rather than nowhere.
// NaN values count as overflow.
// ---------------------------------------------------------------------------------------------

inline constexpr int MaxHistogramBins = 500;

// Round(abs(LastBin - FirstBin)/BinWidth) + 1, or 0 when BinWidth <= 0, a parameter is not
// finite or the count exceeds MaxHistogramBins.
int HistogramBinCount(double FirstBin, double LastBin, double BinWidth);

class THistogramCounter {
 public:
  // Bins receives the counts (cleared here); BinWidth must be > 0 and Bins not empty.
  THistogramCounter(double FirstBin, double LastBin, double BinWidth, std::span<int> Bins);
  void Add(double v, int64_t Times = 1);
  // Counts beyond the Integer range are reported as its largest value.
  int Underflow() const { return Saturated(FUnderflow); }
  int Overflow() const { return Saturated(FOverflow); }
  int MaxCnt() const;

 private:
  static int Saturated(int64_t n) { return static_cast<int>(std::min<int64_t>(n, INT32_MAX)); }
  double FFirst, FEnd, FWidth;
  std::span<int> FBins;
  int64_t FUnderflow = 0, FOverflow = 0;
};

}  // namespace stats

}  // namespace zeb
