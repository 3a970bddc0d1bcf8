/*
 * Holds the out-of-line parts of the shared container helpers: range normalisation, the byte-plane
 * CRC fingerprint, the fixed-size matrix file header, the order statistics that need sorting or
 * selection, and histogram counting. The fingerprint buffers up to kBlock bytes per plane and
 * folds them into its registers on Flush, so Hex works on a copy and leaves pending bytes pending.
 * The order statistics reorder the caller's work array in place. The histogram counter writes into
 * a span the caller owns, which must outlive it.
 */
#include "numerics/containers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/byteorder.h"
#include "core/dstruct.h"
#include "numerics/math1.h"

namespace zeb {

void MakeValidRange(int& Low, int& High, int Size) {
  if (Size <= 0) {
    Low = 1;
    High = 0;
    return;
  }
  if (Low == 0 && High == 0) {
    Low = 1;
    High = Size;
    return;
  }
  // For example, with Size 5, the bounds (-3, 9) become (1, 5), and (7, 2) become (5, 2) and are
  // then swapped to (2, 5).
  Low = std::clamp(Low, 1, Size);
  High = std::clamp(High, 1, Size);
  if (High < Low) std::swap(Low, High);
}

// ---------------------------------------------------------------------------------------------
// TCRCFingerprint
// ---------------------------------------------------------------------------------------------

TCRCFingerprint::TCRCFingerprint(int BytesPerElement) : FBytes(BytesPerElement == 4 ? 4 : 8) {
  // All eight registers are preset to all ones, even when only four are used; Hex complements them
  // at the end.
  FRegisters.fill(0xFFFFFFFFu);
}

void TCRCFingerprint::AddImage(uint64_t Image) {
  // Byte j of the little-endian image goes to plane j. With FBytes 4, the upper four bytes are
  // dropped.
  for (int j = 0; j < FBytes; ++j) FPlanes[j][FFill] = static_cast<uint8_t>(Image >> (8 * j));
  if (++FFill == kBlock) Flush();
}

void TCRCFingerprint::Add(double Value) {
  uint64_t image;
  std::memcpy(&image, &Value, sizeof image);
  AddImage(image);
}

void TCRCFingerprint::Add(int32_t Value) {
  // Going through uint32_t keeps a negative value from being sign-extended: -1 gives the image
  // 0xFFFFFFFF.
  AddImage(static_cast<uint32_t>(Value));
}

void TCRCFingerprint::Flush() {
  for (int j = 0; j < FBytes; ++j)
    FRegisters[j] = UpdateCRC32(FRegisters[j], std::span<const uint8_t>(FPlanes[j].data(), FFill));
  FFill = 0;
}

std::string TCRCFingerprint::Hex() const {
  // A copy is flushed, so Hex can stay const and the original keeps collecting bytes into its
  // partial block.
  TCRCFingerprint rest = *this;
  rest.Flush();
  std::string out;
  // Qualified with zeb:: because an unqualified Hex here would find this member function.
  for (int j = 0; j < FBytes; ++j) out += zeb::Hex(static_cast<int>(~rest.FRegisters[j]), 8);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Matrix file header
// ---------------------------------------------------------------------------------------------

namespace {

constexpr int kOffsetDataID = 16;
constexpr int kOffsetFormat = 272;

}  // namespace

void WriteMatrixFileHeader(TStream& Stream, const TMatrixFileHeader& Header) {
  // Value-initialised, so the padding and the unused bytes of the DataID slot are written as
  // zeros.
  std::array<uint8_t, MatrixFileHeaderSize> image{};
  StoreLittleEndian(&image[0], Header.NrColumns);
  StoreLittleEndian(&image[4], Header.NrRows);
  StoreLittleEndian(&image[8], Header.NrLayers);
  StoreLittleEndian(&image[12], Header.NrTimeSlots);
  // A DataID of 300 bytes is stored as its first 255, so the length fits the single length byte.
  const size_t idLength = std::min<size_t>(Header.DataID.size(), 255);
  image[kOffsetDataID] = static_cast<uint8_t>(idLength);
  std::memcpy(&image[kOffsetDataID + 1], Header.DataID.data(), idLength);
  StoreLittleEndian(&image[kOffsetFormat], Header.Format);
  Stream.WriteBuffer(image.data(), MatrixFileHeaderSize);
}

bool ReadMatrixFileHeader(TStream& Stream, TMatrixFileHeader& Header) {
  std::array<uint8_t, MatrixFileHeaderSize> image;
  // On a short read, this returns before any field of Header is touched.
  if (Stream.Read(image.data(), MatrixFileHeaderSize) != MatrixFileHeaderSize) return false;
  Header.NrColumns = LoadLittleEndian<int32_t>(&image[0]);
  Header.NrRows = LoadLittleEndian<int32_t>(&image[4]);
  Header.NrLayers = LoadLittleEndian<int32_t>(&image[8]);
  Header.NrTimeSlots = LoadLittleEndian<int32_t>(&image[12]);
  Header.DataID.assign(reinterpret_cast<const char*>(&image[kOffsetDataID + 1]),
                       image[kOffsetDataID]);
  Header.Format = LoadLittleEndian<int32_t>(&image[kOffsetFormat]);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Statistics
// ---------------------------------------------------------------------------------------------

namespace stats {

TSkewKurt SampleCorrected(TSkewKurt Population, size_t Count) {
  if (Count < 4) return {};
  const double n = static_cast<double>(Count);
  TSkewKurt r;
  r.Skewness = Population.Skewness * n * n / ((n - 1) * (n - 2));
  // Adding 3 turns the excess kurtosis back into the raw fourth-moment ratio before the
  // correction.
  r.Kurtosis = (Population.Kurtosis + 3) * n * n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) -
               3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3));
  return r;
}

namespace {

// A strict weak order on all doubles, NaN behind every number (std::sort and std::nth_element
// need one; the plain < is none when NaN is present).
bool NumberBefore(double a, double b) {
  // b != b tests whether b is NaN. Two NaNs compare as equivalent, and any number comes before a
  // NaN.
  return a < b || (b != b && a == a);
}

void SortValues(std::vector<double>& Work) {
  std::sort(Work.begin(), Work.end(), NumberBefore);
}

// The value of 0-based rank k, with the work array partitioned around it.
double SelectRank(std::vector<double>& Work, size_t k) {
  std::nth_element(Work.begin(), Work.begin() + static_cast<ptrdiff_t>(k), Work.end(),
                   NumberBefore);
  return Work[k];
}

// The value between ranks k and k + 1 (0-based) at fraction f, both ranks selected.
double InterpolateRanks(std::vector<double>& Work, size_t k, double f) {
  const double low = SelectRank(Work, k);
  if (f == 0 || k + 1 >= Work.size()) return low;
  // After nth_element, nothing past k comes before Work[k], so rank k + 1 is the smallest value of
  // that tail.
  const double high =
      *std::min_element(Work.begin() + static_cast<ptrdiff_t>(k) + 1, Work.end(), NumberBefore);
  return low + (high - low) * f;
}

}  // namespace

// A longer run replaces the best only when it is strictly longer, so the earliest, smallest value
// wins ties. For example, {3, 1, 3, 1, 2} gives 1.
double ModeOfValues(std::vector<double>& Work) {
  if (Work.empty()) return 0;
  SortValues(Work);
  double best = Work[0];
  size_t bestRun = 0;
  for (size_t start = 0; start < Work.size();) {
    size_t end = start + 1;
    while (end < Work.size() && Work[end] == Work[start]) ++end;
    if (end - start > bestRun) {
      bestRun = end - start;
      best = Work[start];
    }
    start = end;
  }
  return best;
}

double PercentileOfValues(std::vector<double>& Work, double Prob) {
  const size_t n = Work.size();
  if (n == 0) return 0;
  if (!(Prob > 0)) Prob = 0;  // NaN as well
  Prob = std::min(Prob, 100.0);
  // With n = 5 and Prob 30, p = 1.2, so k = 1 and f = 0.2: the result is s[1] + 0.2·(s[2] - s[1]).
  const double p = Prob * static_cast<double>(n - 1) / 100;
  const double k = std::trunc(p);
  return InterpolateRanks(Work, static_cast<size_t>(k), p - k);
}

TQuartiles QuartilesOfValues(std::vector<double>& Work) {
  const size_t n = Work.size();
  if (n == 0) return {};
  SortValues(Work);
  // s[1 ... n] is Work[0 ... n-1]; the position is clamped to [1, n].
  auto at = [&](double q) {
    const double pos = std::clamp((static_cast<double>(n) + 1) * q, 1.0, static_cast<double>(n));
    const double k = std::trunc(pos);
    const size_t i = static_cast<size_t>(k) - 1;
    // At pos = n there is no right neighbour. For n = 7 and q = 0.25, pos = 2 and i = 1.
    if (i + 1 >= n) return Work[n - 1];
    return Work[i] + (Work[i + 1] - Work[i]) * (pos - k);
  };
  return {at(0.25), at(0.5), at(0.75)};
}

// ---------------------------------------------------------------------------------------------
// Histogram
// ---------------------------------------------------------------------------------------------

int HistogramBinCount(double FirstBin, double LastBin, double BinWidth) {
  // The negated comparison also rejects a NaN width.
  if (!(BinWidth > 0) || !std::isfinite(BinWidth) || !std::isfinite(FirstBin) ||
      !std::isfinite(LastBin))
    return 0;
  // For FirstBin 0, LastBin 10 and BinWidth 3, the spans are 3.33, rounded to 3, which gives 4
  // bins.
  const double spans = std::nearbyint(std::fabs(LastBin - FirstBin) / BinWidth);
  // Written negated so that a NaN or huge count is rejected before the cast to int.
  if (!(spans + 1 <= MaxHistogramBins)) return 0;
  return static_cast<int>(spans) + 1;
}

THistogramCounter::THistogramCounter(double FirstBin, double LastBin, double BinWidth,
                                     std::span<int> Bins)
    : FFirst(FirstBin), FEnd(LastBin + BinWidth), FWidth(BinWidth), FBins(Bins) {
  std::fill(FBins.begin(), FBins.end(), 0);
}

void THistogramCounter::Add(double v, int64_t Times) {
  if (v < FFirst) {
    FUnderflow += Times;
  } else if (v < FEnd) {
    // Continuing 0, 10, 3: FEnd is 13. v = 12.5 gives bin 4, which is past the last index 3, so it
    // lands in the last bin. A NaN fails both comparisons and is counted as overflow.
    const double bin = std::floor((v - FFirst) / FWidth);
    const size_t last = FBins.size() - 1;
    int& count = FBins[bin < static_cast<double>(last) ? static_cast<size_t>(bin) : last];
    // The sum is taken in 64 bits and saturated, so a large Times cannot wrap the count.
    count = static_cast<int>(std::min<int64_t>(count + Times, INT32_MAX));
  } else {
    FOverflow += Times;
  }
}

int THistogramCounter::MaxCnt() const {
  return FBins.empty() ? 0 : *std::max_element(FBins.begin(), FBins.end());
}

}  // namespace stats

}  // namespace zeb
