// Open arrays: percentiles, histograms, dichotomising and discretising, distances of objects,
// matrix inversion and the hat matrix, flood fill.
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "numerics/detail/gemm.h"
#include "numerics/detail/lu.h"
#include "numerics/math1.h"
#include "numerics/openarrays.h"

namespace zeb {

using openarrays::InputStatus;
using openarrays::IsEmptyShape;
using openarrays::ShapeOf;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------------------------
// Percentiles

// The zero-based rank of the percentile among m >= 1 values: min(round(m·p/100), m − 1), p (not
// NaN) clipped to 0..100. The selection indexes with Integers, so m is limited to INT_MAX.
size_t PercentileRank(double Percentile, size_t m) {
  if (m > static_cast<size_t>(INT_MAX)) throw EZEBError("PercentileArray: too many values");
  const double p = std::clamp(Percentile, 0.0, 100.0);
  return std::min(static_cast<size_t>(std::nearbyint(m * p / 100)), m - 1);
}

// The element of the given rank in Work[first .. last], which it reorders.
double SelectRank(std::vector<double>& Work, size_t Rank, size_t First, size_t Last) {
  return QuickSelect(Work, static_cast<int>(Rank), static_cast<int>(First), static_cast<int>(Last));
}

// The percentile of Work (which it reorders).
double SelectPercentile(double Percentile, std::vector<double>& Work) {
  if (Work.empty()) return 0;
  if (std::isnan(Percentile)) return kNaN;
  return SelectRank(Work, PercentileRank(Percentile, Work.size()), 0, Work.size() - 1);
}

// Copies Data into Work (resized to it) in three bands around the pivot, a number other than
// zero: the numbers below it, its copies, and the rest (numbers above it and NaNs). Returns the
// bounds [lt, gt) of the middle band. Every element is stored at both open ends and only the end
// it belongs to advances, so the loop does not branch on the data; the middle band is filled
// last. (Copies of a zero pivot could differ in sign, which the fill would lose.)
std::pair<size_t, size_t> CopyAroundPivot(const TDoubleArray& Data, double Pivot,
                                          TDoubleArray& Work) {
  Work.resize(Data.size());
  double* const work = Work.data();
  size_t lt = 0, gt = Data.size();
  for (const double x : Data) {
    work[lt] = x;
    work[gt - 1] = x;
    lt += x < Pivot;
    gt -= !(x <= Pivot);
  }
  std::fill(work + lt, work + gt, Pivot);
  return {lt, gt};
}

// The percentile of Data, selected in Work. The copy is made as the first partition of the
// selection, around the median of the first, middle and last values, so that the copy costs no
// pass of its own; when that median is a NaN or a zero, a plain copy is selected in.
double SelectPercentileInCopy(double Percentile, const TDoubleArray& Data, TDoubleArray& Work) {
  const size_t m = Data.size();
  if (m < 3 || std::isnan(Percentile)) {
    Work.assign(Data.begin(), Data.end());
    return SelectPercentile(Percentile, Work);
  }
  const size_t rank = PercentileRank(Percentile, m);
  double candidates[] = {Data[0], Data[m / 2], Data[m - 1]};
  const bool numbers = std::none_of(std::begin(candidates), std::end(candidates),
                                    [](double x) { return std::isnan(x); });
  if (numbers) std::sort(std::begin(candidates), std::end(candidates));
  const double pivot = candidates[1];
  if (!numbers || pivot == 0) {
    Work.assign(Data.begin(), Data.end());
    return SelectRank(Work, rank, 0, m - 1);
  }
  const auto [lt, gt] = CopyAroundPivot(Data, pivot, Work);
  if (rank < lt) return SelectRank(Work, rank, 0, lt - 1);
  if (rank >= gt) return SelectRank(Work, rank, gt, m - 1);
  return pivot;
}

// ---------------------------------------------------------------------------------------------
// Histograms

constexpr int kMaxBins = 1000;

// Bins of Width from Lower, the overflow starting at Upper + Width.
struct TBinning {
  double Lower = 0;
  double Upper = 0;
  double Width = 0;
  int NrOfBins = 0;
};

// -3 unless Lower < Upper, -4 unless Width > 0 (NaNs fail both), else 0.
int BoundsStatus(double Lower, double Upper, double Width) {
  if (!(Lower < Upper)) return -3;
  if (!(Width > 0)) return -4;
  return 0;
}

// round(|Upper − Lower| / Width) + 1 bins, or -5 for more than kMaxBins (an infinite count too).
int MakeBinning(double Lower, double Upper, double Width, TBinning& Binning) {
  const double bins = std::nearbyint(std::abs(Upper - Lower) / Width) + 1;
  if (!(bins <= kMaxBins)) return -5;
  Binning = {Lower, Upper, Width, static_cast<int>(bins)};
  return 0;
}

struct TFrequencies {
  explicit TFrequencies(const TBinning& Binning) : Bins(Binning), Histogram(Binning.NrOfBins, 0) {}

  // A value beyond the last bin, which the rounded bin count can leave below Upper + Width,
  // counts as overflow as the values from Upper + Width on do.
  void Add(double Value) {
    if (std::isnan(Value)) return;
    if (Value < Bins.Lower) {
      ++Underflow;
      return;
    }
    const double bin = std::floor((Value - Bins.Lower) / Bins.Width);
    if (Value >= Bins.Upper + Bins.Width || bin >= Bins.NrOfBins) {
      ++Overflow;
      return;
    }
    MaxFreq = std::max(MaxFreq, ++Histogram[static_cast<size_t>(bin)]);
  }

  void Store(TIntArray& Hist, int& Under, int& Over, int& Max) {
    Hist = std::move(Histogram);
    Under = Underflow;
    Over = Overflow;
    Max = MaxFreq;
  }

  TBinning Bins;
  TIntArray Histogram;
  int Underflow = 0;
  int Overflow = 0;
  int MaxFreq = 0;
};

// -1 when an index lies outside 0 .. Extent − 1, -2 when Last < First, else 0.
int IndexStatus(int First, int Last, size_t Extent) {
  const auto inside = [Extent](int i) { return i >= 0 && static_cast<size_t>(i) < Extent; };
  if (!inside(First) || !inside(Last)) return -1;
  return Last < First ? -2 : 0;
}

// The status of a 2-D range, the index codes (-1) winning over the order codes (-2).
int BoxStatus(const openarrays::TShape<TDouble2DArray>& Shape, int FirstCol, int FirstRow,
              int LastCol, int LastRow) {
  const int columns = IndexStatus(FirstCol, LastCol, Shape[0]);
  const int rows = IndexStatus(FirstRow, LastRow, Shape[1]);
  if (columns == -1 || rows == -1) return -1;
  return std::min(columns, rows);
}

// The histogram of the cells of a 2-D range that Counted(column, row) admits, after the checks
// every 2-D overload shares; MaskStatus is the code of the mask (0 without one).
template <class TCounted>
int FrequDist2D(const TDouble2DArray& Data, int MaskStatus, TCounted Counted, int FirstCol,
                int FirstRow, int LastCol, int LastRow, double Lower, double Upper, double BinWidth,
                TIntArray& Histogram, int& Underflow, int& Overflow, int& MaxFreq) {
  const auto shape = ShapeOf(Data);
  if (!shape) return -6;
  int status = BoxStatus(*shape, FirstCol, FirstRow, LastCol, LastRow);
  if (status == 0) status = BoundsStatus(Lower, Upper, BinWidth);
  if (status == 0) status = MaskStatus;
  TBinning binning;
  if (status == 0) status = MakeBinning(Lower, Upper, BinWidth, binning);
  if (status != 0) return status;
  if (FirstCol == 0 && FirstRow == 0 && LastCol == 0 && LastRow == 0) {
    LastCol = static_cast<int>((*shape)[0]) - 1;
    LastRow = static_cast<int>((*shape)[1]) - 1;
  }
  TFrequencies frequencies(binning);
  for (int c = FirstCol; c <= LastCol; ++c) {
    for (int r = FirstRow; r <= LastRow; ++r) {
      if (Counted(c, r)) frequencies.Add(Data[c][r]);
    }
  }
  frequencies.Store(Histogram, Underflow, Overflow, MaxFreq);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Dichotomising

// Result := InClass(cell) over the shape of Data.
template <class T, class TInClass>
int Dichotomize(const std::vector<std::vector<T>>& Data, TInClass InClass, TBool2DArray& Result) {
  const int status = InputStatus(Data);
  if (status != 0) return status;
  TBool2DArray result(Data.size());
  for (size_t c = 0; c < Data.size(); ++c) {
    result[c].resize(Data[c].size());
    for (size_t r = 0; r < Data[c].size(); ++r) result[c][r] = InClass(Data[c][r]);
  }
  Result = std::move(result);
  return 0;
}

template <class T>
int DichotomizeInterval(const std::vector<std::vector<T>>& Data, T Low, T High,
                        TBool2DArray& Result) {
  if (Low > High) std::swap(Low, High);
  return Dichotomize(
      Data, [Low, High](T x) { return Low <= x && x <= High; }, Result);
}

// ---------------------------------------------------------------------------------------------
// Distances

// The two objects' values of the variables FirstVar..LastVar.
struct TObjectPair {
  const TDouble2DArray& Data;
  int Object1, Object2, FirstVar, LastVar;

  template <class F>
  void ForEach(F&& f) const {
    for (int v = FirstVar; v <= LastVar; ++v) f(Data[v][Object1], Data[v][Object2]);
  }
};

// 2^−e with 2^e ≤ Largest < 2^(e+1): scaling by it is exact and brings Largest to [1, 2). 1 for
// 0 and for non-finite values.
double ExactScale(double Largest) {
  if (Largest == 0 || !std::isfinite(Largest)) return 1;
  return std::ldexp(1.0, -std::ilogb(Largest));
}

double Manhattan(const TObjectPair& Pair) {
  double sum = 0;
  Pair.ForEach([&](double x, double y) { sum += std::abs(x - y); });
  return sum;
}

double SquaredEuclid(const TObjectPair& Pair, double Scale) {
  double sum = 0;
  Pair.ForEach([&](double x, double y) {
    const double d = (x - y) * Scale;
    sum += d * d;
  });
  return sum;
}

// √Σ(x − y)², the differences scaled exactly so that the squares neither over- nor underflow.
double Euclid(const TObjectPair& Pair) {
  double largest = 0;
  Pair.ForEach([&](double x, double y) { largest = std::max(largest, std::abs(x - y)); });
  const double scale = ExactScale(largest);
  return std::sqrt(SquaredEuclid(Pair, scale)) / scale;
}

// Jaccard S/(Sx + Sy − S) or Dice 2S/(Sx + Sy) on the values scaled exactly by a power of two
// (the coefficients do not change with a common scale): no under- or overflow, and a zero
// denominator only for two all-zero objects, which as identical objects get 1.
double Similarity(const TObjectPair& Pair, TDistMode Mode) {
  double largest = 0;
  bool allZero = true;
  Pair.ForEach([&](double x, double y) {
    allZero = allZero && x == 0 && y == 0;
    largest = std::max({largest, std::abs(x), std::abs(y)});
  });
  if (allZero) return 1;
  const double scale = ExactScale(largest);
  double s = 0, sx = 0, sy = 0;
  Pair.ForEach([&](double x, double y) {
    x *= scale;
    y *= scale;
    s += x * y;
    sx += x * x;
    sy += y * y;
  });
  return Mode == dmJaccard ? s / (sx + sy - s) : 2 * s / (sx + sy);
}

int DistanceStatus(const TDouble2DArray& Data, TDistMode Mode, int Object1, int Object2,
                   int FirstVar, int LastVar) {
  const auto shape = ShapeOf(Data);
  const auto below = [](int i, size_t extent) { return i >= 0 && static_cast<size_t>(i) < extent; };
  int status = 0;
  if (Mode == dmUserDef) status = -1;
  if (!shape || !below(Object1, (*shape)[1]) || !below(Object2, (*shape)[1])) status = -2;
  if (!below(FirstVar, Data.size()) || !below(LastVar, Data.size())) status = -3;
  if (LastVar < FirstVar) status = -4;
  return status;
}

// ---------------------------------------------------------------------------------------------
// Matrices: a 2-D array [column][row] is the column-major matrix whose column c is Data[c].

std::vector<double> ColumnMajor(const TDouble2DArray& Data) {
  std::vector<double> cells;
  cells.reserve(Data.size() * Data.front().size());
  for (const TDoubleArray& column : Data) cells.insert(cells.end(), column.begin(), column.end());
  return cells;
}

// Copies the column-major cells into Data, which has the matrix's shape already.
void CopyColumnMajor(const std::vector<double>& Cells, TDouble2DArray& Data) {
  auto cell = Cells.begin();
  for (TDoubleArray& column : Data) {
    std::copy_n(cell, column.size(), column.begin());
    cell += static_cast<ptrdiff_t>(column.size());
  }
}

// Inverts the n x n column-major Matrix in place with the LU kernels (progress ticks and abort
// test per column), Original giving the columns of the matrix as it was: 0, or -3 when singular
// or aborted (Matrix then holds anything).
int InvertColumnMajor(std::vector<double>& Matrix, int n, lu::TOriginal Original) {
  lu::TFactors factors;
  if (lu::Factor(Matrix.data(), n, Original, factors, true) != lu::TOutcome::Done) return -3;
  return lu::Invert(Matrix.data(), factors, true) == lu::TOutcome::Done ? 0 : -3;
}

// ---------------------------------------------------------------------------------------------
// Flood fill

struct TFillBox {
  int HighRow, LowRow, LowCol, HighCol;

  void Include(int FirstCol, int LastCol, int Row) {
    LowCol = std::min(LowCol, FirstCol);
    HighCol = std::max(HighCol, LastCol);
    LowRow = std::min(LowRow, Row);
    HighRow = std::max(HighRow, Row);
  }
};

struct TCell {
  int Col, Row;
};

// Pushes one seed per run of matching cells among columns FirstCol..LastCol of Row.
template <class TRegion>
void PushRunSeeds(const TRegion& Region, int FirstCol, int LastCol, int Row,
                  std::vector<TCell>& Seeds) {
  bool inRun = false;
  for (int c = FirstCol; c <= LastCol; ++c) {
    const bool matches = Region.Matches(c, Row);
    if (matches && !inRun) Seeds.push_back({c, Row});
    inRun = matches;
  }
}

// Scan-line fill of the 4-connected cells that Region.Matches, from Start: every popped seed
// fills its whole horizontal run and pushes one seed per matching run above and below it, so the
// stack grows with the number of runs, not of cells. Region.Fill(c, r) must make the cell stop
// matching. Returns the number of filled cells.
template <class TRegion>
int ScanLineFill(TRegion& Region, TCell Start, TFillBox& Box) {
  std::vector<TCell> seeds{Start};
  int count = 0;
  while (!seeds.empty()) {
    const TCell seed = seeds.back();
    seeds.pop_back();
    if (!Region.Matches(seed.Col, seed.Row)) continue;
    int first = seed.Col;
    while (first > 0 && Region.Matches(first - 1, seed.Row)) --first;
    int last = seed.Col;
    while (last + 1 < Region.Columns && Region.Matches(last + 1, seed.Row)) ++last;
    for (int c = first; c <= last; ++c) Region.Fill(c, seed.Row);
    count += last - first + 1;
    Box.Include(first, last, seed.Row);
    if (seed.Row > 0) PushRunSeeds(Region, first, last, seed.Row - 1, seeds);
    if (seed.Row + 1 < Region.Rows) PushRunSeeds(Region, first, last, seed.Row + 1, seeds);
  }
  return count;
}

// The cells equal to the start cell's old value, which differs from the new one.
struct TEqualRegion {
  TInt2DArray& Data;
  int Old, New, Columns, Rows;

  bool Matches(int c, int r) const { return Data[c][r] == Old; }
  void Fill(int c, int r) { Data[c][r] = New; }
};

// The cells within [Low, High]. When the new value lies in that band too, a mask of the filled
// cells keeps them from matching again.
struct TBandRegion {
  TDouble2DArray& Data;
  double Low, High, New;
  int Columns, Rows;
  std::vector<bool> Filled;

  bool Matches(int c, int r) const {
    const double x = Data[c][r];
    return Low <= x && x <= High && (Filled.empty() || !Filled[Index(c, r)]);
  }
  void Fill(int c, int r) {
    Data[c][r] = New;
    if (!Filled.empty()) Filled[Index(c, r)] = true;
  }
  size_t Index(int c, int r) const { return static_cast<size_t>(c) * Rows + r; }
};

// -2 for a ragged array, -1 when (X, Y) lies outside it, else 0; the extents into Columns, Rows.
template <class T>
int FillStartStatus(const std::vector<std::vector<T>>& Data, int X, int Y, int& Columns,
                    int& Rows) {
  const auto shape = ShapeOf(Data);
  if (!shape) return -2;
  if (X < 0 || Y < 0 || static_cast<size_t>(X) >= (*shape)[0] ||
      static_cast<size_t>(Y) >= (*shape)[1]) {
    return -1;
  }
  Columns = static_cast<int>((*shape)[0]);
  Rows = static_cast<int>((*shape)[1]);
  return 0;
}

template <class TRegion>
int FillAndReport(TRegion& Region, int X, int Y, int& HighRow, int& LowRow, int& LowCol,
                  int& HighCol) {
  TFillBox box{Y, Y, X, X};
  const int count = ScanLineFill(Region, {X, Y}, box);
  HighRow = box.HighRow;
  LowRow = box.LowRow;
  LowCol = box.LowCol;
  HighCol = box.HighCol;
  return count;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

double PercentileArray(double Percentile, const TDoubleArray& Data) {
  std::vector<double> work;
  return SelectPercentileInCopy(Percentile, Data, work);
}

double PercentileArray(double Percentile, const TDoubleArray& Data, TDoubleArray& Work) {
  if (&Work == &Data) return SelectPercentile(Percentile, Work);
  return SelectPercentileInCopy(Percentile, Data, Work);
}

double PercentileArray(double Percentile, const TDouble2DArray& Data, int FirstCol, int FirstRow,
                       int LastCol, int LastRow) {
  const auto shape = ShapeOf(Data);
  if (!shape) throw EZEBError("PercentileArray: ragged array");
  if (IsEmptyShape(*shape)) return 0;
  const auto clip = [](int i, size_t extent) {
    return std::clamp(i, 0, static_cast<int>(extent) - 1);
  };
  FirstCol = clip(FirstCol, (*shape)[0]);
  LastCol = clip(LastCol, (*shape)[0]);
  FirstRow = clip(FirstRow, (*shape)[1]);
  LastRow = clip(LastRow, (*shape)[1]);
  if (LastCol < FirstCol || LastRow < FirstRow) return 0;
  std::vector<double> work;
  work.reserve(static_cast<size_t>(LastCol - FirstCol + 1) * (LastRow - FirstRow + 1));
  for (int c = FirstCol; c <= LastCol; ++c)
    work.insert(work.end(), Data[c].begin() + FirstRow, Data[c].begin() + LastRow + 1);
  return SelectPercentile(Percentile, work);
}

int FrequDistOfArray(const TDoubleArray& Data, int First, int Last, double Lower, double Upper,
                     double BinWidth, TIntArray& Histogram, int& Underflow, int& Overflow,
                     int& MaxFreq) {
  int status = IndexStatus(First, Last, Data.size());
  if (status == 0) status = BoundsStatus(Lower, Upper, BinWidth);
  TBinning binning;
  if (status == 0) status = MakeBinning(Lower, Upper, BinWidth, binning);
  if (status != 0) return status;
  if (First == 0 && Last == 0) Last = static_cast<int>(Data.size()) - 1;
  TFrequencies frequencies(binning);
  for (int i = First; i <= Last; ++i) frequencies.Add(Data[i]);
  frequencies.Store(Histogram, Underflow, Overflow, MaxFreq);
  return 0;
}

int FrequDistOfArray(const TDouble2DArray& Data, int FirstCol, int FirstRow, int LastCol,
                     int LastRow, double Lower, double Upper, double BinWidth, TIntArray& Histogram,
                     int& Underflow, int& Overflow, int& MaxFreq) {
  return FrequDist2D(
      Data, 0, [](int, int) { return true; }, FirstCol, FirstRow, LastCol, LastRow, Lower, Upper,
      BinWidth, Histogram, Underflow, Overflow, MaxFreq);
}

int FrequDistOfArray(const TDouble2DArray& Data, const TBool2DArray& Mask, int FirstCol,
                     int FirstRow, int LastCol, int LastRow, double Lower, double Upper,
                     double BinWidth, TIntArray& Histogram, int& Underflow, int& Overflow,
                     int& MaxFreq) {
  const auto maskShape = ShapeOf(Mask);
  const int maskStatus = maskShape && *maskShape == ShapeOf(Data) ? 0 : -6;
  return FrequDist2D(
      Data, maskStatus, [&Mask](int c, int r) { return !Mask[c][r]; }, FirstCol, FirstRow, LastCol,
      LastRow, Lower, Upper, BinWidth, Histogram, Underflow, Overflow, MaxFreq);
}

int DichotomizeArray(const TDouble2DArray& Data, double Threshold, TBool2DArray& Result) {
  return Dichotomize(
      Data, [Threshold](double x) { return x > Threshold; }, Result);
}

int DichotomizeArray(const TInt2DArray& Data, int Threshold, TBool2DArray& Result) {
  return Dichotomize(
      Data, [Threshold](int x) { return x > Threshold; }, Result);
}

int DichotomizeArray(const TDouble2DArray& Data, double Low, double High, TBool2DArray& Result) {
  return DichotomizeInterval(Data, Low, High, Result);
}

int DichotomizeArray(const TInt2DArray& Data, int Low, int High, TBool2DArray& Result) {
  return DichotomizeInterval(Data, Low, High, Result);
}

int DiscretizeArray(TDouble2DArray& Data, int NrOfLevels, double LowThreshold, double HighThreshold,
                    double LowestValue, double HighestValue) {
  if (!(LowThreshold < HighThreshold) || !std::isfinite(LowThreshold) ||
      !std::isfinite(HighThreshold)) {
    return -2;
  }
  if (NrOfLevels < 3) return -1;
  const int status = InputStatus(Data);
  if (status != 0) return status;
  const double classWidth = (HighThreshold - LowThreshold) / (NrOfLevels - 2);
  const double step = (HighestValue - LowestValue) / (NrOfLevels - 1);
  // Rounding can put a value just below the high threshold into class L − 2; it belongs to the
  // last class between the thresholds, L − 3.
  const double lastClass = NrOfLevels - 3;
  openarrays::ForEachCell(Data, [&](double& x) {
    if (x <= LowThreshold) {
      x = LowestValue;
    } else if (x >= HighThreshold) {
      x = HighestValue;
    } else if (!std::isnan(x)) {
      x = LowestValue +
          step * (std::min(std::floor((x - LowThreshold) / classWidth), lastClass) + 1);
    }
  });
  return 0;
}

int DistanceOfObjects(const TDouble2DArray& Data, TDistMode Mode, int Object1, int Object2,
                      int FirstVar, int LastVar, double& Distance) {
  Distance = 0;
  const int status = DistanceStatus(Data, Mode, Object1, Object2, FirstVar, LastVar);
  if (status != 0) return status;
  const TObjectPair pair{Data, Object1, Object2, FirstVar, LastVar};
  switch (Mode) {
    case dmJaccard:
    case dmDice:
      Distance = Similarity(pair, Mode);
      break;
    case dmManhattan:
      Distance = Manhattan(pair);
      break;
    case dmEuclid:
      Distance = Euclid(pair);
      break;
    case dmEuclidSqr:
      Distance = SquaredEuclid(pair, 1);
      break;
    case dmUserDef:
      break;
  }
  return 0;
}

int InvertArray(TDouble2DArray& Data) {
  AbortMathProc = false;
  const auto shape = ShapeOf(Data);
  if (!shape || IsEmptyShape(*shape) || (*shape)[0] != (*shape)[1]) return -1;
  try {
    std::vector<double> matrix = ColumnMajor(Data);
    std::vector<const double*> original(Data.size());
    for (size_t c = 0; c < Data.size(); ++c) original[c] = Data[c].data();
    const int status = InvertColumnMajor(matrix, static_cast<int>(Data.size()), original);
    if (status == 0) CopyColumnMajor(matrix, Data);
    return status;
  } catch (const std::bad_alloc&) {
    return -2;
  }
}

int CalcHatMatrix(const TDouble2DArray& X, TDouble2DArray& Hat) {
  AbortMathProc = false;
  const int status = InputStatus(X);
  if (status != 0) return status;
  if (X.size() > INT_MAX || X.front().size() > INT_MAX) return -2;  // the kernels count in int
  const int p = static_cast<int>(X.size());
  const int n = static_cast<int>(X.front().size());
  using gemm::TOp;
  try {
    const std::vector<double> x = ColumnMajor(X);
    std::vector<double> cross(static_cast<size_t>(p) * p);
    gemm::Gemm(TOp::Trans, TOp::NoTrans, p, p, n, 1.0, x.data(), n, x.data(), n, 0.0, cross.data(),
               p);
    std::vector<double> crossInverse = cross;
    if (InvertColumnMajor(crossInverse, p, lu::ColumnStarts(cross.data(), p)) != 0) return -3;
    std::vector<double> projector(static_cast<size_t>(n) * p);
    gemm::Gemm(TOp::NoTrans, TOp::NoTrans, n, p, p, 1.0, x.data(), n, crossInverse.data(), p, 0.0,
               projector.data(), n);
    std::vector<double> hat(static_cast<size_t>(n) * n);
    gemm::Gemm(TOp::NoTrans, TOp::Trans, n, n, p, 1.0, projector.data(), n, x.data(), n, 0.0,
               hat.data(), n);
    TDouble2DArray result(n, TDoubleArray(n));
    CopyColumnMajor(hat, result);
    Hat = std::move(result);
    return 0;
  } catch (const std::bad_alloc&) {
    return -2;
  }
}

int FloodFillArray(int X, int Y, int NewValue, TInt2DArray& Data, int& HighRow, int& LowRow,
                   int& LowCol, int& HighCol) {
  int columns = 0, rows = 0;
  const int status = FillStartStatus(Data, X, Y, columns, rows);
  if (status != 0) return status;
  if (Data[X][Y] == NewValue) return -2;
  TEqualRegion region{Data, Data[X][Y], NewValue, columns, rows};
  return FillAndReport(region, X, Y, HighRow, LowRow, LowCol, HighCol);
}

int FloodFillArray(int X, int Y, double Tolerance, double NewValue, TDouble2DArray& Data,
                   int& HighRow, int& LowRow, int& LowCol, int& HighCol) {
  int columns = 0, rows = 0;
  const int status = FillStartStatus(Data, X, Y, columns, rows);
  if (status != 0) return status;
  const double start = Data[X][Y];
  const double band = std::abs(Tolerance);
  TBandRegion region{Data, start - band, start + band, NewValue, columns, rows, {}};
  if (region.Low <= NewValue && NewValue <= region.High)
    region.Filled.assign(static_cast<size_t>(columns) * rows, false);
  return FillAndReport(region, X, Y, HighRow, LowRow, LowCol, HighCol);
}

}  // namespace zeb
