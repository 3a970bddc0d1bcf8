// Open arrays: reductions, search and order.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/univconst.h"
#include "numerics/containers.h"
#include "numerics/detail/combsort.h"
#include "numerics/detail/openarrays.h"
#include "numerics/math1.h"
#include "numerics/openarrays.h"
#include "platform/ascii.h"
#include "platform/random.h"

namespace zeb {

using namespace openarrays;
using namespace openarrays::detail;

namespace {

// The values an extreme takes when nothing is scanned: the largest value of the type for a
// minimum, its negative for a maximum.
template <class T>
constexpr T NothingScannedMin() {
  // For int this is INT_MAX; every other type gets uc_MaxDouble converted to T.
  if constexpr (std::is_same_v<T, int>) {
    return std::numeric_limits<int>::max();
  } else {
    return static_cast<T>(uc_MaxDouble);
  }
}
template <class T>
constexpr T NothingScannedMax() {
  // For int this is INT_MIN rather than -INT_MAX; otherwise it is the negated minimum.
  if constexpr (std::is_same_v<T, int>) {
    return std::numeric_limits<int>::min();
  } else {
    return -NothingScannedMin<T>();
  }
}

// Smallest and largest value with the indices of their first occurrences. NaN cells take no
// part; when cells were scanned but all were NaN, both extremes are NaN.
template <class T, size_t R>
class TExtremeScan {
 public:
  // Min and Max return these starting values when Add was never called.
  TExtremeScan(T nothingMin, T nothingMax) : FMin(nothingMin), FMax(nothingMax) {}

  // The first non-NaN value sets both extremes. Later values replace an extreme only when strictly
  // smaller or larger, so ties keep the first index: 5, 3, 3 gives minimum 3 at index 1.
  void Add(T x, const std::array<int, R>& at) {
    FScanned = true;
    if constexpr (std::is_floating_point_v<T>) {
      // A NaN marks the scan as having seen a cell but never becomes an extreme.
      if (std::isnan(x)) return;
    }
    if (!FFound) {
      FMin = FMax = x;
      FAtMin = FAtMax = at;
      FFound = true;
      return;
    }
    if (x < FMin) {
      FMin = x;
      FAtMin = at;
    }
    if (x > FMax) {
      FMax = x;
      FAtMax = at;
    }
  }

  // Three outcomes: nothing added gives the starting value, only NaNs added gives NaN, and
  // otherwise the extreme found is returned.
  T Min() const { return OnlyNaN() ? std::numeric_limits<T>::quiet_NaN() : FMin; }
  T Max() const { return OnlyNaN() ? std::numeric_limits<T>::quiet_NaN() : FMax; }
  const std::array<int, R>& AtMin() const { return FAtMin; }
  const std::array<int, R>& AtMax() const { return FAtMax; }

 private:
  bool OnlyNaN() const { return FScanned && !FFound; }

  T FMin, FMax;
  // These stay all zero when no non-NaN value was added.
  std::array<int, R> FAtMin{}, FAtMax{};
  bool FScanned = false, FFound = false;
};

// TExtremeOf<A> is the type extremes are reported in; for TSingleArray, MinMaxArray reports
// doubles.
template <class A>
using TScanOf = TExtremeScan<TExtremeOf<A>, static_cast<size_t>(ArrayRank<A>)>;

template <class A>
TScanOf<A> NewScan() {
  using T = TExtremeOf<A>;
  // Float arrays start from the float range's limits, converted to the reported type.
  if constexpr (std::is_same_v<ArrayCell<A>, float>) {
    return TScanOf<A>(static_cast<T>(uc_MaxSingle), -static_cast<T>(uc_MaxSingle));
  } else {
    return TScanOf<A>(NothingScannedMin<T>(), NothingScannedMax<T>());
  }
}

// Every cell of the array.
template <class A>
TScanOf<A> ScanAll(const A& a) {
  TScanOf<A> scan = NewScan<A>();
  // ForEachCellIndexed passes each cell with its index, so Add keeps the index of each first
  // occurrence.
  ForEachCellIndexed(a, [&](auto x, const TIndex<A>& at) { scan.Add(x, at); });
  return scan;
}

// The block Lo .. Hi; a dimension with Hi < Lo scans nothing.
template <class A>
TScanOf<A> ScanBox(const A& a, const TIndex<A>& lo, const TIndex<A>& hi) {
  constexpr size_t R = ArrayRank<A>;
  TScanOf<A> scan = NewScan<A>();
  TIndex<A> index{};
  ForEachBoxLine(
      a, lo, hi,
      [&](const auto& line, const TIndex<A>& at) {
        TIndex<A> cell = at;
        // ForEachBoxLine hands over each innermost line of the block. This loop walks the last
        // dimension from lo to hi, so Hi < Lo there scans nothing.
        for (cell[R - 1] = lo[R - 1]; cell[R - 1] <= hi[R - 1]; ++cell[R - 1]) {
          scan.Add(line[static_cast<size_t>(cell[R - 1])], cell);
        }
      },
      index);
  return scan;
}

// MinMaxArray of a constant open array.
template <class T>
int MinMaxOfSpan(std::span<const T> arr, T& min, T& max) {
  // The span is scanned with a vector's scan type; the rank-1 indices it records are then dropped.
  TScanOf<std::vector<T>> scan = NewScan<std::vector<T>>();
  for (size_t i = 0; i < arr.size(); ++i) scan.Add(arr[i], {static_cast<int>(i)});
  min = scan.Min();
  max = scan.Max();
  // An empty span returns -1 while still setting the starting values.
  return arr.empty() ? -1 : 0;
}

// kMinimum is false and kMaximum is true.
enum TExtremeKind : bool { kMinimum, kMaximum };

// The maximum or minimum of MaxArray / MinArray and the index of its first occurrence. A ragged
// array raises.
template <class A>
std::pair<ArrayCell<A>, TIndex<A>> ExtremeOf(const A& a, TExtremeKind kind) {
  // Only a ragged array throws, and the message names the public routine.
  if (!ShapeOf(a)) {
    throw EZEBError(std::string(kind == kMaximum ? "MaxArray" : "MinArray") + ": ragged array");
  }
  const auto scan = ScanAll(a);
  // Ties report the first occurrence, as Add keeps it.
  if (kind == kMaximum) return {scan.Max(), scan.AtMax()};
  return {scan.Min(), scan.AtMin()};
}

// Every bound inside its extent; Hi < Lo is allowed.
template <size_t R>
bool BoundsInside(const std::array<size_t, R>& shape, const std::array<int, R>& lo,
                  const std::array<int, R>& hi) {
  // Negative bounds are tested before the casts. With extent 5, lo 2 and hi 1 pass and then scan
  // nothing.
  for (size_t d = 0; d < R; ++d) {
    if (lo[d] < 0 || hi[d] < 0 || static_cast<size_t>(lo[d]) >= shape[d] ||
        static_cast<size_t>(hi[d]) >= shape[d]) {
      return false;
    }
  }
  return true;
}

// Extremes of the block Lo .. Hi, with the status of the ranged MinMaxArray.
template <class A>
int MinMaxBox(const A& a, const TIndex<A>& lo, const TIndex<A>& hi, TScanOf<A>& scan) {
  // Reset first, so that every failing status still leaves the starting values.
  scan = NewScan<A>();
  const auto shape = ShapeOf(a);
  // A ragged array gives -2, an empty one -1, and a bound outside its extent -2.
  if (!shape) return -2;
  if (IsEmptyShape(*shape)) return -1;
  if (!BoundsInside(*shape, lo, hi)) return -2;
  scan = ScanBox(a, lo, hi);
  return 0;
}

// The block Lo .. Hi as consecutive contiguous segments, for the statistics of containers.h.
template <class A>
struct TBoxSegments {
  const A& Arr;
  TIndex<A> Lo, Hi;

  template <class F>
  void ForEachSegment(F&& f) const {
    constexpr size_t R = ArrayRank<A>;
    // Each line contributes one span from Lo to Hi of the last dimension; with Lo 2 and Hi 4 that
    // is cells 2, 3 and 4 of each line.
    const size_t first = static_cast<size_t>(Lo[R - 1]);
    const size_t count = static_cast<size_t>(Hi[R - 1] - Lo[R - 1] + 1);
    TIndex<A> index{};
    ForEachBoxLine(
        Arr, Lo, Hi,
        [&](const auto& line, const TIndex<A>&) { f(std::span(line.data() + first, count)); },
        index);
  }
};

// Mean and sample variance of the block Lo .. Hi.
template <class A>
int MeanVarOfBox(const A& a, const TIndex<A>& lo, const TIndex<A>& hi, stats::TMeanVar& result) {
  // Reset so that a failing status returns a default result.
  result = {};
  // Any nonzero status from BoxStatus is returned unchanged before any cell is read.
  if (const int status = BoxStatus(a, lo, hi)) return status;
  result = stats::MeanVar(TBoxSegments<A>{a, lo, hi});
  return 0;
}

template <class A>
int MeanOfBox(const A& a, const TIndex<A>& lo, const TIndex<A>& hi, double& mean) {
  stats::TMeanVar mv;
  const int status = MeanVarOfBox(a, lo, hi, mv);
  // Mean is set even on failure, from the reset result.
  mean = mv.Mean;
  return status;
}

template <class A>
int StdDevOfBox(const A& a, const TIndex<A>& lo, const TIndex<A>& hi, double& stdDev) {
  stats::TMeanVar mv;
  const int status = MeanVarOfBox(a, lo, hi, mv);
  // The standard deviation is the square root of the sample variance.
  stdDev = std::sqrt(mv.Variance);
  return status;
}

template <class A>
int CountInBox(const A& a, const TIndex<A>& lo, const TIndex<A>& hi, ArrayCell<A> low,
               ArrayCell<A> high) {
  if (const int status = BoxStatus(a, lo, hi)) return status;
  // Low above High, or a NaN bound, gives -2. A NaN cell is never counted, since both of its
  // comparisons are false.
  if (!(low <= high)) return -2;
  int count = 0;
  // The closed interval Low .. High; each matching cell adds 1.
  ForEachBoxCell(a, lo, hi, [&](auto x) { count += low <= x && x <= high; });
  return count;
}

// Sum of squared differences of a and b of equal, checked length.
double SquaredDistance(const TDoubleArray& a, const TDoubleArray& b) {
  // No checks here; SumOfSquaredDiffs checks both lengths first.
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return sum;
}

}  // namespace

// --- Extremes --------------------------------------------------------------------------------

template <DoubleOrIntArray A>
ArrayCell<A> MaxArray(const A& Arr) {
  // An array with no cells returns the maximum's starting value.
  return ExtremeOf(Arr, kMaximum).first;
}

template <OneOf<TIntArray> A>
int MaxArray(const A& Arr, int& Position) {
  const auto [value, at] = ExtremeOf(Arr, kMaximum);
  // Index of the first occurrence of the maximum.
  Position = at[0];
  return value;
}

template <OneOf<TInt2DArray> A>
int MaxArray(const A& Arr, int& Column, int& Row) {
  const auto [value, at] = ExtremeOf(Arr, kMaximum);
  // Column is the first index and Row the second.
  Column = at[0];
  Row = at[1];
  return value;
}

template <DoubleOrIntArray A>
ArrayCell<A> MinArray(const A& Arr) {
  return ExtremeOf(Arr, kMinimum).first;
}

template <OneOf<TIntArray> A>
int MinArray(const A& Arr, int& Position) {
  const auto [value, at] = ExtremeOf(Arr, kMinimum);
  Position = at[0];
  return value;
}

template <OneOf<TInt2DArray> A>
int MinArray(const A& Arr, int& Column, int& Row) {
  const auto [value, at] = ExtremeOf(Arr, kMinimum);
  Column = at[0];
  Row = at[1];
  return value;
}

template <ScannableArray A>
int MinMaxArray(const A& Arr, TExtremeOf<A>& Min, TExtremeOf<A>& Max) {
  // When InputStatus is nonzero the array is not scanned, and Min and Max get the starting values.
  const int status = InputStatus(Arr);
  const auto scan = status == 0 ? ScanAll(Arr) : NewScan<A>();
  Min = scan.Min();
  Max = scan.Max();
  return status;
}

int MinMaxArray(std::span<const double> Arr, double& Min, double& Max) {
  return MinMaxOfSpan(Arr, Min, Max);
}

int MinMaxArray(std::span<const int> Arr, int& Min, int& Max) {
  return MinMaxOfSpan(Arr, Min, Max);
}

template <DIArrayOfRank<1> A>
int MinMaxArray(const A& Arr, int First, int Last, ArrayCell<A>& Min, ArrayCell<A>& Max,
                int& PosMin, int& PosMax) {
  TScanOf<A> scan = NewScan<A>();
  // First and Last are both inclusive; the positions are 0 when nothing was found.
  const int status = MinMaxBox(Arr, {First}, {Last}, scan);
  Min = scan.Min();
  Max = scan.Max();
  PosMin = scan.AtMin()[0];
  PosMax = scan.AtMax()[0];
  return status;
}

template <DIArrayOfRank<2> A>
int MinMaxArray(const A& Arr, int FirstCol, int FirstRow, int LastCol, int LastRow,
                ArrayCell<A>& Min, ArrayCell<A>& Max, int& ColMin, int& RowMin, int& ColMax,
                int& RowMax) {
  TScanOf<A> scan = NewScan<A>();
  // Columns are the first index, so FirstCol and LastCol bound the outer dimension.
  const int status = MinMaxBox(Arr, {FirstCol, FirstRow}, {LastCol, LastRow}, scan);
  Min = scan.Min();
  Max = scan.Max();
  ColMin = scan.AtMin()[0];
  RowMin = scan.AtMin()[1];
  ColMax = scan.AtMax()[0];
  RowMax = scan.AtMax()[1];
  return status;
}

// --- Mean, deviation, variance ---------------------------------------------------------------

template <DIArrayOfRank<1> A>
int MeanArray(const A& Arr, int Lo, int Hi, double& Mean) {
  return MeanOfBox(Arr, {Lo}, {Hi}, Mean);
}
template <DIArrayOfRank<2> A>
int MeanArray(const A& Arr, int LoCol, int LoRow, int HiCol, int HiRow, double& Mean) {
  return MeanOfBox(Arr, {LoCol, LoRow}, {HiCol, HiRow}, Mean);
}
template <DIArrayOfRank<3> A>
int MeanArray(const A& Arr, int Lo1, int Lo2, int Lo3, int Hi1, int Hi2, int Hi3, double& Mean) {
  return MeanOfBox(Arr, {Lo1, Lo2, Lo3}, {Hi1, Hi2, Hi3}, Mean);
}
template <DIArrayOfRank<4> A>
int MeanArray(const A& Arr, int Lo1, int Lo2, int Lo3, int Lo4, int Hi1, int Hi2, int Hi3, int Hi4,
              double& Mean) {
  return MeanOfBox(Arr, {Lo1, Lo2, Lo3, Lo4}, {Hi1, Hi2, Hi3, Hi4}, Mean);
}

template <DIArrayOfRank<1> A>
int StdDevArray(const A& Arr, int Lo, int Hi, double& StdDev) {
  return StdDevOfBox(Arr, {Lo}, {Hi}, StdDev);
}
template <DIArrayOfRank<2> A>
int StdDevArray(const A& Arr, int LoCol, int LoRow, int HiCol, int HiRow, double& StdDev) {
  return StdDevOfBox(Arr, {LoCol, LoRow}, {HiCol, HiRow}, StdDev);
}
template <DIArrayOfRank<3> A>
int StdDevArray(const A& Arr, int Lo1, int Lo2, int Lo3, int Hi1, int Hi2, int Hi3,
                double& StdDev) {
  return StdDevOfBox(Arr, {Lo1, Lo2, Lo3}, {Hi1, Hi2, Hi3}, StdDev);
}
template <DIArrayOfRank<4> A>
int StdDevArray(const A& Arr, int Lo1, int Lo2, int Lo3, int Lo4, int Hi1, int Hi2, int Hi3,
                int Hi4, double& StdDev) {
  return StdDevOfBox(Arr, {Lo1, Lo2, Lo3, Lo4}, {Hi1, Hi2, Hi3, Hi4}, StdDev);
}

template <DIArrayOfRank<1> A>
int MeanVarArray(const A& Arr, int Lo, int Hi, double& Mean, double& Variance) {
  stats::TMeanVar mv;
  const int status = MeanVarOfBox(Arr, {Lo}, {Hi}, mv);
  Mean = mv.Mean;
  Variance = mv.Variance;
  return status;
}
template <DIArrayOfRank<2> A>
int MeanVarArray(const A& Arr, int LoCol, int LoRow, int HiCol, int HiRow, double& Mean,
                 double& Variance) {
  stats::TMeanVar mv;
  const int status = MeanVarOfBox(Arr, {LoCol, LoRow}, {HiCol, HiRow}, mv);
  Mean = mv.Mean;
  Variance = mv.Variance;
  return status;
}

// --- Sums and counts -------------------------------------------------------------------------

template <DIArrayOfRank<2> A>
int TraceOfArray(const A& Arr, ArrayCell<A>& Trace) {
  using T = ArrayCell<A>;
  // Trace stays zero whenever a failing status is returned.
  Trace = 0;
  if (const int status = InputStatus(Arr)) return status;
  // A matrix whose column count differs from the first column's length gives -2.
  if (Arr.size() != Arr[0].size()) return -2;
  // The sum is built in the wide type TWide<T> and narrowed once at the end through TSaturation,
  // whose Status is returned.
  TWide<T> sum = 0;
  for (size_t i = 0; i < Arr.size(); ++i) sum += Arr[i][i];
  TSaturation saturation;
  Trace = saturation.Narrow<T>(sum);
  return saturation.Status();
}

template <DIArrayOfRank<1> A>
int CountValues(const A& Arr, int First, int Last, ArrayCell<A> Low, ArrayCell<A> High) {
  return CountInBox(Arr, {First}, {Last}, Low, High);
}
template <DIArrayOfRank<2> A>
int CountValues(const A& Arr, int FirstCol, int LastCol, int FirstRow, int LastRow,
                ArrayCell<A> Low, ArrayCell<A> High) {
  // This overload takes its bounds as First/Last pairs per dimension, unlike MinMaxArray and
  // MeanArray, which take both firsts before both lasts; the box is built to match.
  return CountInBox(Arr, {FirstCol, FirstRow}, {LastCol, LastRow}, Low, High);
}
template <DIArrayOfRank<3> A>
int CountValues(const A& Arr, int First1, int Last1, int First2, int Last2, int First3, int Last3,
                ArrayCell<A> Low, ArrayCell<A> High) {
  return CountInBox(Arr, {First1, First2, First3}, {Last1, Last2, Last3}, Low, High);
}
template <DIArrayOfRank<4> A>
int CountValues(const A& Arr, int First1, int Last1, int First2, int Last2, int First3, int Last3,
                int First4, int Last4, ArrayCell<A> Low, ArrayCell<A> High) {
  return CountInBox(Arr, {First1, First2, First3, First4}, {Last1, Last2, Last3, Last4}, Low, High);
}

template <BoolArrayOfRank<1, 2> A>
int CountTrueCellsOfArray(const A& Arr) {
  if (const int status = InputStatus(Arr)) return status;
  int count = 0;
  // Each true cell adds 1.
  ForEachCell(Arr, [&](bool x) { count += x; });
  return count;
}

double SumOfSquaredDiffs(const TDoubleArray& A, const TDoubleArray& B) {
  // -1 means an empty input and -2 unequal lengths. A real result is never below zero, so these
  // codes cannot be taken for sums.
  if (A.empty() || B.empty()) return -1.0;
  if (A.size() != B.size()) return -2.0;
  return SquaredDistance(A, B);
}

double SumOfSquaredDiffs(const TDoubleArray& A, const TDouble2DArray& Arr, int Column) {
  const int status = InputStatus(Arr);
  if (A.empty() || status == -1) return -1.0;
  if (status == -2) return -2.0;
  // Column picks a column by the first index. Its length must then equal A's, or the result is -2.
  if (Column < 0 || static_cast<size_t>(Column) >= Arr.size()) return -3.0;
  return SumOfSquaredDiffs(A, Arr[Column]);
}

template <IntegerArray A>
bool EqualArrays(const A& Left, const A& Right) {
  const auto ls = ShapeOf(Left), rs = ShapeOf(Right);
  if (!ls || !rs) throw EZEBError("EqualArrays: ragged array");
  // Two empty arrays are equal whatever their shapes. Otherwise the vector comparison checks
  // sizes, then cells.
  if (IsEmptyShape(*ls) && IsEmptyShape(*rs)) return true;
  return Left == Right;  // nested comparison: extents first, then cells
}

template <DIArrayOfRank<2> A>
int EdgeVector(const A& Arr, TOrientation Orientation, TEdgeOp Operation, TDoubleArray& Vector) {
  if (const int status = InputStatus(Arr)) return status;
  const size_t cols = Arr.size(), rows = Arr[0].size();
  // orHoriz gives one value per column, reduced over its rows; otherwise there is one value per
  // row. For example, a 3 x 2 array (3 columns, 2 rows) with eopSum gives 3 sums of 2 cells each.
  const bool perColumn = Orientation == orHoriz;
  const size_t edge = perColumn ? cols : rows, reduced = perColumn ? rows : cols;
  const auto cell = [&](size_t e, size_t k) -> double { return perColumn ? Arr[e][k] : Arr[k][e]; };
  TDoubleArray out(edge);
  for (size_t e = 0; e < edge; ++e) {
    // Starting values: the largest double for a minimum, its negative for a maximum, and 0 for a
    // sum or mean.
    double value = Operation == eopMin   ? static_cast<double>(uc_MaxDouble)
                   : Operation == eopMax ? -static_cast<double>(uc_MaxDouble)
                                         : 0.0;
    for (size_t k = 0; k < reduced; ++k) {
      const double x = cell(e, k);
      switch (Operation) {
        case eopMin:
          // A NaN cell loses every comparison, so min and max skip it, while sums and means take
          // it in.
          value = x < value ? x : value;
          break;
        case eopMax:
          value = x > value ? x : value;
          break;
        case eopSum:
        case eopMean:
          value += x;
          break;
      }
    }
    // The mean divides the sum by the number of cells reduced.
    out[e] = Operation == eopMean ? value / static_cast<double>(reduced) : value;
  }
  Vector = std::move(out);
  return 0;
}

template <DIArrayOfRank<1> A>
bool IsDichotomous(const A& Arr, ArrayCell<A>& First, ArrayCell<A>& Second) {
  using T = ArrayCell<A>;
  First = Second = 0;
  // Fewer than two cells cannot show two values.
  if (Arr.size() < 2) return false;
  const T a = Arr[0];
  std::optional<T> b;
  for (const T x : Arr) {
    if constexpr (std::is_floating_point_v<T>) {
      if (std::isnan(x)) return false;
    }
    // a is the first value and b the first value that differs from it. A third distinct value or
    // any NaN gives false, and so do all cells being equal. [2, 5, 2, 5] yields First 2 and Second
    // 5.
    if (x == a || (b && x == *b)) continue;
    if (b) return false;
    b = x;
  }
  if (!b) return false;
  // The two values are reported in ascending order, whichever came first.
  First = std::min(a, *b);
  Second = std::max(a, *b);
  return true;
}

template <DIArrayOfRank<1> V>
int VectorDotProduct(const V& Left, const V& Right, ArrayCell<V>& Product) {
  using T = ArrayCell<V>;
  Product = 0;
  if (Left.empty() || Right.empty()) return -1;
  if (Left.size() != Right.size()) return -2;
  TWide<T> sum = 0;
  // Each product is formed in the wide type before it is summed.
  for (size_t i = 0; i < Left.size(); ++i) sum += TWide<T>(Left[i]) * Right[i];
  TSaturation saturation;
  Product = saturation.Narrow<T>(sum);
  return saturation.Status();
}

template <DIArrayOfRank<1> V>
int VectorCrossProduct(const V& Left, const V& Right, V& Result) {
  using T = ArrayCell<V>;
  using W = TWide<T>;
  if (Left.empty() || Right.empty()) return -1;
  if (Left.size() != 3 || Right.size() != 3) return -2;
  // minor(i, j) = L[i] R[j] - L[j] R[i], and the components use (1, 2), (2, 0) and (0, 1). So (1,
  // 0, 0) x (0, 1, 0) gives (0, 0, 1).
  const auto minor = [&](size_t i, size_t j) {
    return W(Left[i]) * Right[j] - W(Left[j]) * Right[i];
  };
  TSaturation saturation;
  V cross{saturation.Narrow<T>(minor(1, 2)), saturation.Narrow<T>(minor(2, 0)),
          saturation.Narrow<T>(minor(0, 1))};
  // Result gets the narrowed components even when the status reports saturation.
  Result = std::move(cross);
  return saturation.Status();
}

// --- Search and order ------------------------------------------------------------------------

int FindInArray(int Key, const TIntArray& Arr) {
  if (Arr.empty()) return -1;
  const auto it = std::find(Arr.begin(), Arr.end(), Key);
  // Returns -1 for an empty array, -2 when Key is absent, and otherwise the zero-based index of
  // the first match.
  return it == Arr.end() ? -2 : static_cast<int>(it - Arr.begin());
}

int FindInArray(const std::string& Search, const TStrArray& Arr, bool IgnoreCase,
                bool PartialMatch) {
  if (Arr.empty()) return -1;
  // With IgnoreCase, both the key and each item are lowercased. With PartialMatch, an empty Search
  // matches index 0, since finding an empty string returns 0.
  const std::string key = IgnoreCase ? AsciiLowerCase(Search) : Search;
  for (size_t i = 0; i < Arr.size(); ++i) {
    const std::string item = IgnoreCase ? AsciiLowerCase(Arr[i]) : Arr[i];
    if (PartialMatch ? item.find(key) != std::string::npos : item == key) {
      return static_cast<int>(i);
    }
  }
  return -2;
}

int FindInSortedArray(double Value, const TDoubleArray& Arr, bool Ascending) {
  if (Arr.empty()) return -1;
  const double first = Arr.front(), last = Arr.back();
  // NaN, and any value outside the first and last elements, returns -2; for a descending array the
  // bounds swap.
  if (std::isnan(Value)) return -2;
  if (Ascending ? (Value < first || Value > last) : (Value > first || Value < last)) return -2;
  // One-based positions lo < hi bracket Value.
  const auto at = [&](size_t k) { return Arr[k - 1]; };
  // The loop keeps at(lo) and at(hi) on either side of Value. For ascending [1, 3, 7, 10] and
  // Value 6: mid 2 (value 3) moves lo to 2, mid 3 (value 7) moves hi to 3, and the loop stops.
  size_t lo = 1, hi = Arr.size();
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    // An exact hit returns at once.
    if (at(mid) == Value) return static_cast<int>(mid - 1);
    const bool above = Ascending ? Value >= at(mid) : Value < at(mid);
    (above ? lo : hi) = mid;
  }
  // The nearer neighbour wins, and a tie goes to hi. In the example, 6 is 3 away from 3 and 1 away
  // from 7, so index 2 is returned. A one-element array has lo = hi and returns 0.
  const bool higher = std::fabs(at(lo) - Value) >= std::fabs(at(hi) - Value);
  return static_cast<int>((higher ? hi : lo) - 1);
}

template <DIArrayOfRank<1> V>
void SortArray(bool Ascending, V& Arr, TIntArray& SortIndex) {
  SortIndex.resize(Arr.size());
  // One-based positions 1 .. n, swapped along with Arr. Afterwards SortIndex[i] is the original
  // one-based position of the cell now at i.
  std::iota(SortIndex.begin(), SortIndex.end(), 1);
  // Equal values are never out of order, so ties are not swapped.
  const auto outOfOrder = [Ascending](auto later, auto earlier) {
    return Ascending ? later < earlier : later > earlier;
  };
  CombSort(Arr.begin(), Arr.end(), outOfOrder, TCombSortOptions{TCombGapStart::CountLessOne},
           [&](ptrdiff_t i, ptrdiff_t j) { std::swap(SortIndex[i], SortIndex[j]); });
}

int SortAndRemoveDuplicates(TIntArray& Arr, bool Ascending) {
  // Fewer than two cells return -1 and leave Arr untouched.
  if (Arr.size() < 2) return -1;
  SortArray(std::span<int>(Arr), Ascending);
  // After sorting, equal values are adjacent, so std::unique drops every duplicate: [3, 1, 3, 2,
  // 1] sorted ascending becomes [1, 2, 3], and 2 is returned.
  const auto kept = std::unique(Arr.begin(), Arr.end());
  const auto removed = static_cast<int>(Arr.end() - kept);
  Arr.erase(kept, Arr.end());
  return removed;
}

template <DIArrayOfRank<1> V>
int ShuffleArray(V& Arr) {
  if (Arr.size() < 2) return -1;
  for (size_t i = Arr.size() - 1; i > 0; --i) {
    // Going from the top down, each cell swaps with a randomly chosen one at or below it, the
    // Fisher–Yates shuffle.
    const size_t j = Random(static_cast<uint32_t>(i + 1));  // 0 .. i, i included
    std::swap(Arr[i], Arr[j]);
  }
  return 0;
}

// --- The public overload sets ------------------------------------------------------------
// Explicit instantiations for exactly the public element types and ranks; the macros only
// spell out the signatures.

#define ZEB_EXTREMES(A)                        \
  template ArrayCell<A> MaxArray<A>(const A&); \
  template ArrayCell<A> MinArray<A>(const A&); \
  template int MinMaxArray<A>(const A&, TExtremeOf<A>&, TExtremeOf<A>&);
// Whole-array extremes for double and integer arrays of ranks 1 to 4. TSingleArray gets
// MinMaxArray only, reporting doubles.
ZEB_EXTREMES(TDoubleArray)
ZEB_EXTREMES(TDouble2DArray)
ZEB_EXTREMES(TDouble3DArray)
ZEB_EXTREMES(TDouble4DArray)
ZEB_EXTREMES(TIntArray)
ZEB_EXTREMES(TInt2DArray)
ZEB_EXTREMES(TInt3DArray)
ZEB_EXTREMES(TInt4DArray)
template int MinMaxArray<TSingleArray>(const TSingleArray&, double&, double&);
// The position-returning overloads exist for 1-D and 2-D integer arrays only.
template int MaxArray<TIntArray>(const TIntArray&, int&);
template int MinArray<TIntArray>(const TIntArray&, int&);
template int MaxArray<TInt2DArray>(const TInt2DArray&, int&, int&);
template int MinArray<TInt2DArray>(const TInt2DArray&, int&, int&);

#define ZEB_VECTOR(V)                                                                        \
  template int MinMaxArray<V>(const V&, int, int, ArrayCell<V>&, ArrayCell<V>&, int&, int&); \
  template int MeanArray<V>(const V&, int, int, double&);                                    \
  template int StdDevArray<V>(const V&, int, int, double&);                                  \
  template int MeanVarArray<V>(const V&, int, int, double&, double&);                        \
  template int CountValues<V>(const V&, int, int, ArrayCell<V>, ArrayCell<V>);               \
  template bool IsDichotomous<V>(const V&, ArrayCell<V>&, ArrayCell<V>&);                    \
  template int VectorDotProduct<V>(const V&, const V&, ArrayCell<V>&);                       \
  template int VectorCrossProduct<V>(const V&, const V&, V&);                                \
  template void SortArray<V>(bool, V&, TIntArray&);                                          \
  template int ShuffleArray<V>(V&);
// The ranged 1-D routines, for double and integer vectors.
ZEB_VECTOR(TDoubleArray)
ZEB_VECTOR(TIntArray)

#define ZEB_MATRIX(A)                                                                           \
  template int MinMaxArray<A>(const A&, int, int, int, int, ArrayCell<A>&, ArrayCell<A>&, int&, \
                              int&, int&, int&);                                                \
  template int MeanArray<A>(const A&, int, int, int, int, double&);                             \
  template int StdDevArray<A>(const A&, int, int, int, int, double&);                           \
  template int MeanVarArray<A>(const A&, int, int, int, int, double&, double&);                 \
  template int TraceOfArray<A>(const A&, ArrayCell<A>&);                                        \
  template int CountValues<A>(const A&, int, int, int, int, ArrayCell<A>, ArrayCell<A>);        \
  template int EdgeVector<A>(const A&, TOrientation, TEdgeOp, TDoubleArray&);
ZEB_MATRIX(TDouble2DArray)
ZEB_MATRIX(TInt2DArray)

#define ZEB_RANK3(A)                                                            \
  template int MeanArray<A>(const A&, int, int, int, int, int, int, double&);   \
  template int StdDevArray<A>(const A&, int, int, int, int, int, int, double&); \
  template int CountValues<A>(const A&, int, int, int, int, int, int, ArrayCell<A>, ArrayCell<A>);
ZEB_RANK3(TDouble3DArray)
ZEB_RANK3(TInt3DArray)

#define ZEB_RANK4(A)                                                                          \
  template int MeanArray<A>(const A&, int, int, int, int, int, int, int, int, double&);       \
  template int StdDevArray<A>(const A&, int, int, int, int, int, int, int, int, double&);     \
  template int CountValues<A>(const A&, int, int, int, int, int, int, int, int, ArrayCell<A>, \
                              ArrayCell<A>);
ZEB_RANK4(TDouble4DArray)
ZEB_RANK4(TInt4DArray)

template bool EqualArrays<TIntArray>(const TIntArray&, const TIntArray&);
// EqualArrays is instantiated for integer arrays only, and CountTrueCellsOfArray for 1-D and 2-D
// bool arrays.
template bool EqualArrays<TInt2DArray>(const TInt2DArray&, const TInt2DArray&);
template bool EqualArrays<TInt3DArray>(const TInt3DArray&, const TInt3DArray&);
template bool EqualArrays<TInt4DArray>(const TInt4DArray&, const TInt4DArray&);
template int CountTrueCellsOfArray<TBoolArray>(const TBoolArray&);
template int CountTrueCellsOfArray<TBool2DArray>(const TBool2DArray&);

}  // namespace zeb
