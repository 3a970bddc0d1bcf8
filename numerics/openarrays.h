// Free routines over the plain dynamic arrays of the suite (TDoubleArray ... TInt4DArray,
// TSingleArray, TBoolArray, TBool2DArray, TStrArray), for callers who do not use the vector and
// matrix classes: copy, fill, combine, reduce, sort, analyse, store and draw them.
//
// Conventions shared by every family:
// - A 2-D array is indexed [column][row]; used as a mathematical matrix, row r and column c is
//   A[c][r]. Dimension 1 is the outermost index.
// - Arrays are rectangular. A ragged array (a sub-array whose length differs from the first one
//   of its level) is refused: routines with a status result return -2, the others raise
//   EZEBError. No routine reads or writes past the end of a sub-array.
// - An array is empty when any extent is 0. Indices are 0-based, ranges inclusive, and ranged
//   routines take all lower indices in dimension order, then all upper ones.
// - Status results: 0 success, -1 an input is empty, -2 a bad index, range or shape, unless a
//   family documents its own codes. Output arrays are resized only on success.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "core/zebbase.h"

namespace zeb {

// ---------------------------------------------------------------------------------------------
// Shape of nested arrays (shared by every family)
// ---------------------------------------------------------------------------------------------

namespace openarrays {

template <class T>
struct NestedRank : std::integral_constant<int, 0> {};
template <class T, class Alloc>
struct NestedRank<std::vector<T, Alloc>> : std::integral_constant<int, 1 + NestedRank<T>::value> {};

template <class T>
struct NestedElement {
  using type = T;
};
template <class T, class Alloc>
struct NestedElement<std::vector<T, Alloc>> {
  using type = typename NestedElement<T>::type;
};

// Rank and cell type of a nested array: ArrayRank<TInt3DArray> = 3, ArrayCell<TInt3DArray> = int.
template <class A>
inline constexpr int ArrayRank = NestedRank<A>::value;
template <class A>
using ArrayCell = typename NestedElement<A>::type;

template <class A>
using TShape = std::array<size_t, ArrayRank<A>>;

namespace detail {

template <class A, size_t R>
void ReadFirstExtents(const A& a, std::array<size_t, R>& shape, size_t level) {
  shape[level] = a.size();
  if constexpr (ArrayRank < A >> 1) {
    if (!a.empty()) ReadFirstExtents(a.front(), shape, level + 1);
  }
}

template <class A, size_t R>
bool MatchesExtents(const A& a, const std::array<size_t, R>& shape, size_t level) {
  if (a.size() != shape[level]) return false;
  if constexpr (ArrayRank < A >> 1) {
    for (const auto& sub : a) {
      if (!MatchesExtents(sub, shape, level + 1)) return false;
    }
  }
  return true;
}

}  // namespace detail

// The extents of every dimension, or std::nullopt for a ragged array. The extents of a level
// below an empty one are 0 (an unassigned 2-D array has shape {0, 0}).
template <class A>
std::optional<TShape<A>> ShapeOf(const A& a) {
  TShape<A> shape{};
  detail::ReadFirstExtents(a, shape, 0);
  if (!detail::MatchesExtents(a, shape, 0)) return std::nullopt;
  return shape;
}

template <size_t R>
bool IsEmptyShape(const std::array<size_t, R>& shape) {
  for (size_t extent : shape) {
    if (extent == 0) return true;
  }
  return false;
}

// The common status of an input array: -2 when ragged, -1 when empty, else 0.
template <class A>
int InputStatus(const A& a) {
  const auto shape = ShapeOf(a);
  if (!shape) return -2;
  return IsEmptyShape(*shape) ? -1 : 0;
}

// True when Lower[d] <= Upper[d] < Shape[d] and Lower[d] >= 0 in every dimension.
template <size_t R>
bool IsValidBox(const std::array<size_t, R>& shape, const std::array<int, R>& lower,
                const std::array<int, R>& upper) {
  for (size_t d = 0; d < R; ++d) {
    if (lower[d] < 0 || upper[d] < lower[d] || static_cast<size_t>(upper[d]) >= shape[d]) {
      return false;
    }
  }
  return true;
}

// Calls f(cell) for every cell in storage order (last index fastest).
template <class A, class F>
void ForEachCell(A& a, F&& f) {
  if constexpr (ArrayRank<std::remove_const_t<A>> == 1) {
    for (auto&& cell : a) f(cell);
  } else {
    for (auto& sub : a) ForEachCell(sub, f);
  }
}

}  // namespace openarrays

// ---------------------------------------------------------------------------------------------
// Conversion, copying, filling, element-wise arithmetic, shape, reductions, search and order
// ---------------------------------------------------------------------------------------------
// Each family is one template; its constraint admits exactly the overload set of the header. T is
// the cell type of the array (ArrayCell<A>). Decisions of this implementation:
// - Integer arithmetic (sums, products, traces, increments, |x|) is computed exactly in wider
//   integers. A result outside -2147483648 .. 2147483647 is saturated to that range and the
//   routine returns -3 (the result is still delivered, every other cell exact), so no wrapped
//   value is ever produced silently.
// - Double -> Integer conversions clamp to the Integer range, then round halves to even. A NaN
//   has no Integer value: the conversion returns -3 and leaves the destination untouched.
//   Double -> Single rounds to nearest; values beyond the Single range become ±infinity.
// - NaN cells never win a comparison: extremes and counts skip them (extremes of cells that are
//   all NaN are NaN); sums and means of them are NaN.

namespace openarrays {

template <class A, class... Candidates>
concept OneOf = (std::is_same_v<A, Candidates> || ...);

template <class A>
concept DoubleOrIntArray = OneOf<A, TDoubleArray, TDouble2DArray, TDouble3DArray, TDouble4DArray,
                                 TIntArray, TInt2DArray, TInt3DArray, TInt4DArray>;
template <class A, int... Ranks>
inline constexpr bool kRankIsOneOf = ((ArrayRank<A> == Ranks) || ...);
template <class A, class T>
inline constexpr bool kCellIs = std::is_same_v<ArrayCell<A>, T>;

template <class A, int... Ranks>
concept DIArrayOfRank = DoubleOrIntArray<A> && kRankIsOneOf<A, Ranks...>;
template <class A, int... Ranks>
concept DoubleArrayOfRank = DIArrayOfRank<A, Ranks...> && kCellIs<A, double>;
template <class A, int... Ranks>
concept BoolArrayOfRank = OneOf<A, TBoolArray, TBool2DArray> && kRankIsOneOf<A, Ranks...>;
template <class A, int... Ranks>
concept DIBArrayOfRank = DIArrayOfRank<A, Ranks...> || BoolArrayOfRank<A, Ranks...>;

// The conversions of CloneArray into Dst from Src: Boolean to Boolean (1, 2), Double and Integer
// among each other (1 to 4), Single to Double and Double to Single (1).
template <class Dst, class Src>
concept CloneableFrom = (BoolArrayOfRank<Src, 1, 2> && std::is_same_v<Src, Dst>) ||
                        (DoubleOrIntArray<Src> && DoubleOrIntArray<Dst> &&
                         ArrayRank<Src> == ArrayRank<Dst>) ||
                        (std::is_same_v<Src, TSingleArray> && std::is_same_v<Dst, TDoubleArray>) ||
                        (std::is_same_v<Src, TDoubleArray> && std::is_same_v<Dst, TSingleArray>);
template <class Dst, class Src>
concept VectorCloneableFrom = CloneableFrom<Dst, Src> && kRankIsOneOf<Src, 1>;
// Numbers of the rank of the Boolean array B (1, 2).
template <class Dst, class B>
concept NumbersFromBools =
    BoolArrayOfRank<B, 1, 2> && DIArrayOfRank<Dst, 1, 2> && kRankIsOneOf<Dst, ArrayRank<B>>;
template <class A>
concept FillableArray = DoubleOrIntArray<A> || BoolArrayOfRank<A, 1, 2>;
template <class A>
concept ScannableArray = DoubleOrIntArray<A> || OneOf<A, TSingleArray>;
template <class A>
concept IntegerArray = DoubleOrIntArray<A> && kCellIs<A, int>;

// Extremes of MinMaxArray are Double for Single arrays.
template <class A>
using TExtremeOf = std::conditional_t<std::is_same_v<ArrayCell<A>, float>, double, ArrayCell<A>>;

}  // namespace openarrays

// --- Conversion and copying ------------------------------------------------------------------

// Dest gets the shape and the (converted) values of Source. 0; -1 Source empty; -2 ragged;
// -3 a NaN cannot become an Integer.
template <class Src, openarrays::CloneableFrom<Src> Dst>
int CloneArray(const Src& Source, Dst& Dest);

// Dest[i] := Source[n - 1 - i], converted as by CloneArray; the same codes.
template <class Src, openarrays::VectorCloneableFrom<Src> Dst>
int CloneAndReverseArray(const Src& Source, Dst& Dest);

// Dest of the shape of Source holding FalseValue or TrueValue. 0; -1 empty; -2 ragged.
template <class B, openarrays::NumbersFromBools<B> Dst>
int BoolToNumArray(const B& Source, openarrays::ArrayCell<Dst> FalseValue,
                   openarrays::ArrayCell<Dst> TrueValue, Dst& Dest);

// Copies all of Source into the existing Dest with its first cell at the position (one index per
// dimension). 0; -1 Source or Dest empty; -2 a position index outside Dest, a block that does not
// fit (an exact fit is accepted) or a ragged array.
template <openarrays::DIBArrayOfRank<1> A>
int CopyArray(const A& Source, int Pos, A& Dest);
template <openarrays::DIBArrayOfRank<2> A>
int CopyArray(const A& Source, int PosCol, int PosRow, A& Dest);
template <openarrays::DIArrayOfRank<3> A>
int CopyArray(const A& Source, int Pos1, int Pos2, int Pos3, A& Dest);
template <openarrays::DIArrayOfRank<4> A>
int CopyArray(const A& Source, int Pos1, int Pos2, int Pos3, int Pos4, A& Dest);

// Copies the block Lo .. Hi of Source into the existing Dest at the position; codes as above, -2
// also for a negative, reversed or too large range.
template <openarrays::DIArrayOfRank<1> A>
int CopyArray(const A& Source, int Lo, int Hi, int Pos, A& Dest);
template <openarrays::DIArrayOfRank<2> A>
int CopyArray(const A& Source, int LoCol, int LoRow, int HiCol, int HiRow, int PosCol, int PosRow,
              A& Dest);
template <openarrays::DIArrayOfRank<3> A>
int CopyArray(const A& Source, int Lo1, int Lo2, int Lo3, int Hi1, int Hi2, int Hi3, int Pos1,
              int Pos2, int Pos3, A& Dest);
template <openarrays::DIArrayOfRank<4> A>
int CopyArray(const A& Source, int Lo1, int Lo2, int Lo3, int Lo4, int Hi1, int Hi2, int Hi3,
              int Hi4, int Pos1, int Pos2, int Pos3, int Pos4, A& Dest);

// Vector := Source[Column][FirstRow .. LastRow]. 0; -1 Source empty; -2 a bad row range or a
// ragged Source; -3 Column outside.
template <openarrays::DIBArrayOfRank<2> A>
int CopyArrayColumn(const A& Source, int Column, int FirstRow, int LastRow,
                    typename A::value_type& Vector);
// Vector := Source[FirstCol .. LastCol][Row]; -2 a bad column range, -3 Row outside.
template <openarrays::DIBArrayOfRank<2> A>
int CopyArrayRow(const A& Source, int Row, int FirstCol, int LastCol,
                 typename A::value_type& Vector);

// Writes Vector[First .. Last] (the whole vector when both are 0) down column Column of Dest from
// StartRow on, stopping silently at the last row. 0; -1 First or Last outside the vector or
// Last < First; -2 Column or StartRow outside Dest or Dest ragged (-2 wins). Nothing is written
// on error.
template <openarrays::DIBArrayOfRank<2> A>
int CopyVectorToArrayColumn(const typename A::value_type& Vector, int First, int Last, int Column,
                            int StartRow, A& Dest);
// The same along row Row from StartCol on, stopping at the last column.
template <openarrays::DIBArrayOfRank<2> A>
int CopyVectorToArrayRow(const typename A::value_type& Vector, int First, int Last, int Row,
                         int StartCol, A& Dest);

// --- Filling ---------------------------------------------------------------------------------

// Every cell := Value. 0; -1 empty; -2 ragged.
template <openarrays::FillableArray A>
int FillArray(A& Arr, openarrays::ArrayCell<A> Value);

// Cells of the block Lo .. Hi := Value. 0; -1 empty; -2 a bound negative, beyond its extent or
// Hi < Lo, or a ragged array.
template <openarrays::DIArrayOfRank<1> A>
int FillArray(A& Arr, openarrays::ArrayCell<A> Value, int Lo, int Hi);
template <openarrays::DIArrayOfRank<2> A>
int FillArray(A& Arr, openarrays::ArrayCell<A> Value, int LoCol, int LoRow, int HiCol, int HiRow);
template <openarrays::DIArrayOfRank<3> A>
int FillArray(A& Arr, openarrays::ArrayCell<A> Value, int Lo1, int Lo2, int Lo3, int Hi1, int Hi2,
              int Hi3);
template <openarrays::DIArrayOfRank<4> A>
int FillArray(A& Arr, openarrays::ArrayCell<A> Value, int Lo1, int Lo2, int Lo3, int Lo4, int Hi1,
              int Hi2, int Hi3, int Hi4);

// Cells whose mask cell is false := Value (a true mask cell protects its cell). The Double form
// fills every cell when Mask is unassigned (no columns); the Integer form requires a mask.
// 0; -2 Arr empty (Integer form: or the mask unassigned); -1 the mask's shape differs from Arr's
// or an array is ragged.
template <openarrays::DIArrayOfRank<2> A>
int FillArrayMasked(A& Arr, openarrays::ArrayCell<A> Value, const TBool2DArray& Mask);

// Running index: 1-D A[i] = i; 2-D A[i][j] = j + i·e2 (last index fastest); 3-D A[i][j][k] =
// i + (j + k·e2)·e1 (first index fastest). 0; -1 empty; -2 ragged.
template <openarrays::DIArrayOfRank<1, 2, 3> A>
int FillArrayRix(A& Arr);

// Cells whose indices are all equal := Value, all others 0. 0; -1 empty; -2 extents not all equal
// or ragged.
template <openarrays::DIArrayOfRank<2, 3, 4> A>
int FillDiagArray(A& Arr, openarrays::ArrayCell<A> Value);

// Random fills. They continue the sequence of the platform generator (platform/random.h) and
// never reseed it: call Randomize() once for clock-dependent numbers, or SetRandSeed for a
// reproducible sequence.
// Normal numbers Mean + StdDev·GRandom(). 0; -1 empty; -2 StdDev negative or NaN, or ragged.
template <openarrays::DoubleArrayOfRank<1, 2, 3, 4> A>
int FillRandomNormal(A& Arr, double Mean, double StdDev);
// Double: Low + (High - Low)·u with u uniform in [0, 1); -2 if Low > High or NaN.
// Integer: floor(Low + (High - Low)·u), i.e. Low .. High - 1 with equal probabilities (all Low
// when Low = High); -2 if High < Low. 0; -1 empty; -2 ragged.
template <openarrays::DoubleOrIntArray A>
int FillRandomUniform(A& Arr, openarrays::ArrayCell<A> Low, openarrays::ArrayCell<A> High);

// --- Element-wise arithmetic -----------------------------------------------------------------
// Codes: 0; -1 an input empty; -2 shapes differ or an array is ragged; -3 (Integer) a result was
// saturated to the Integer range.

// Cell := |cell|.
template <openarrays::DoubleOrIntArray A>
int AbsValArray(A& Arr);
// Cell := cell + Increment.
template <openarrays::DoubleOrIntArray A>
int IncArray(A& Arr, openarrays::ArrayCell<A> Increment);
// Result := Arr + Scalar.
template <openarrays::DoubleOrIntArray A>
int AddScalarToArray(const A& Arr, openarrays::ArrayCell<A> Scalar, A& Result);
// Cell := cell · Factor (in place) or Result := Arr · Factor.
template <openarrays::DoubleOrIntArray A>
int MultiplyArrayByScalar(A& Arr, openarrays::ArrayCell<A> Factor);
template <openarrays::DoubleOrIntArray A>
int MultiplyArrayByScalar(const A& Arr, openarrays::ArrayCell<A> Factor, A& Result);
// Result := Left + Right, Left - Right, and the cell-by-cell product.
template <openarrays::DoubleOrIntArray A>
int AddArrays(const A& Left, const A& Right, A& Result);
template <openarrays::DoubleOrIntArray A>
int SubtractArrays(const A& Left, const A& Right, A& Result);
template <openarrays::DIArrayOfRank<1, 2> A>
int MultiplyArraysElemw(const A& Left, const A& Right, A& Result);

// Matrix product in the storage convention: Result[c][r] = sum_k Left[k][r]·Right[c][k], so
// Result has the rows of Left and the columns of Right. -2 also when Left has not as many
// columns as Right has rows. Double arrays run on the matrix-product kernel of TMatrix, with its
// tolerance between processors: a cell lies within gamma(K + 2)·Σ_k |Left[k][r]·Right[c][k]| of
// the exact sum (K the shared dimension, gamma(n) = n·u/(1 - n·u), u = 2^-53), and its last bits
// depend on the processor's kernel (numerics/matrix.h, products).
template <openarrays::DIArrayOfRank<2> A>
int MultiplyArrays(const A& Left, const A& Right, A& Result);
// Two vectors give their outer product, the matrix product of Left as a column (n × 1) and Right
// as a row (1 × m): Result[c][r] = Left[r]·Right[c], n rows and m columns. Any lengths.
template <openarrays::DIArrayOfRank<1> V>
int MultiplyArrays(const V& Left, const V& Right, std::vector<V>& Result);

// Accumulator := Accumulator + Factor·Arr, cell by cell (a scaled sum of arrays; Factor 1 adds,
// -1 subtracts). -2 also when the shapes differ.
template <openarrays::DoubleOrIntArray A>
int AccumulateArray(A& Accumulator, const A& Arr, openarrays::ArrayCell<A> Factor);

// Logical negation of every cell. 0; -1 empty; -2 ragged.
template <openarrays::BoolArrayOfRank<1, 2> A>
int InvertArray(A& Arr);

// --- Shape -----------------------------------------------------------------------------------

// In place: columns × rows becomes rows × columns. 0; -1 empty; -2 ragged.
template <openarrays::DIBArrayOfRank<2> A>
int TransposeArray(A& Arr);

// Reverses the order of the indices of dimension Dim (1 = outermost). 0; -1 empty; -2 Dim not in
// 1 .. rank, or ragged.
template <openarrays::DoubleOrIntArray A>
int FlipDimArray(A& Arr, int Dim);

// Removes row Row (inner index) or column Column (outer index). False, with Arr unchanged, when
// the index is outside or Arr is ragged.
template <openarrays::DIArrayOfRank<2> A>
bool RemoveRow(A& Arr, int Row);
template <openarrays::DIArrayOfRank<2> A>
bool RemoveColumn(A& Arr, int Column);

// --- Reductions ------------------------------------------------------------------------------

// Largest / smallest value (first occurrence). Empty: -2147483648 / 2147483647 (Integer) or
// ∓uc_MaxDouble (Double). The position forms (Integer 1-D and 2-D) report where the extreme
// first occurs, 0 (0, 0) for an empty array. A ragged array raises EZEBError.
template <openarrays::DoubleOrIntArray A>
openarrays::ArrayCell<A> MaxArray(const A& Arr);
template <openarrays::OneOf<TIntArray> A>
int MaxArray(const A& Arr, int& Position);
template <openarrays::OneOf<TInt2DArray> A>
int MaxArray(const A& Arr, int& Column, int& Row);
template <openarrays::DoubleOrIntArray A>
openarrays::ArrayCell<A> MinArray(const A& Arr);
template <openarrays::OneOf<TIntArray> A>
int MinArray(const A& Arr, int& Position);
template <openarrays::OneOf<TInt2DArray> A>
int MinArray(const A& Arr, int& Column, int& Row);

// Both extremes. Min and Max start as (uc_MaxSingle, -uc_MaxSingle) for Single, (uc_MaxDouble,
// -uc_MaxDouble) for Double and (2147483647, -2147483648) for Integer and keep those values when
// nothing is scanned. 0; -1 empty; -2 ragged.
template <openarrays::ScannableArray A>
int MinMaxArray(const A& Arr, openarrays::TExtremeOf<A>& Min, openarrays::TExtremeOf<A>& Max);
int MinMaxArray(std::span<const double> Arr, double& Min, double& Max);
int MinMaxArray(std::span<const int> Arr, int& Min, int& Max);

// Extremes of a range with the positions of their first occurrences (0 when nothing is
// scanned). 0; -1 empty; -2 a bound negative or beyond its extent, or ragged. A range with
// Last < First scans nothing and returns 0.
template <openarrays::DIArrayOfRank<1> A>
int MinMaxArray(const A& Arr, int First, int Last, openarrays::ArrayCell<A>& Min,
                openarrays::ArrayCell<A>& Max, int& PosMin, int& PosMax);
template <openarrays::DIArrayOfRank<2> A>
int MinMaxArray(const A& Arr, int FirstCol, int FirstRow, int LastCol, int LastRow,
                openarrays::ArrayCell<A>& Min, openarrays::ArrayCell<A>& Max, int& ColMin,
                int& RowMin, int& ColMax, int& RowMax);

// Mean, sample standard deviation (n - 1; 0 for one cell) and mean with sample variance (n - 1,
// so that StdDevArray is the square root of the variance of MeanVarArray) of the block Lo .. Hi.
// Outputs are set to 0 first. 0; -1 empty; -2 a bound negative, beyond its extent or Hi < Lo,
// or ragged.
template <openarrays::DIArrayOfRank<1> A>
int MeanArray(const A& Arr, int Lo, int Hi, double& Mean);
template <openarrays::DIArrayOfRank<2> A>
int MeanArray(const A& Arr, int LoCol, int LoRow, int HiCol, int HiRow, double& Mean);
template <openarrays::DIArrayOfRank<3> A>
int MeanArray(const A& Arr, int Lo1, int Lo2, int Lo3, int Hi1, int Hi2, int Hi3, double& Mean);
template <openarrays::DIArrayOfRank<4> A>
int MeanArray(const A& Arr, int Lo1, int Lo2, int Lo3, int Lo4, int Hi1, int Hi2, int Hi3, int Hi4,
              double& Mean);
template <openarrays::DIArrayOfRank<1> A>
int StdDevArray(const A& Arr, int Lo, int Hi, double& StdDev);
template <openarrays::DIArrayOfRank<2> A>
int StdDevArray(const A& Arr, int LoCol, int LoRow, int HiCol, int HiRow, double& StdDev);
template <openarrays::DIArrayOfRank<3> A>
int StdDevArray(const A& Arr, int Lo1, int Lo2, int Lo3, int Hi1, int Hi2, int Hi3, double& StdDev);
template <openarrays::DIArrayOfRank<4> A>
int StdDevArray(const A& Arr, int Lo1, int Lo2, int Lo3, int Lo4, int Hi1, int Hi2, int Hi3,
                int Hi4, double& StdDev);
template <openarrays::DIArrayOfRank<1> A>
int MeanVarArray(const A& Arr, int Lo, int Hi, double& Mean, double& Variance);
template <openarrays::DIArrayOfRank<2> A>
int MeanVarArray(const A& Arr, int LoCol, int LoRow, int HiCol, int HiRow, double& Mean,
                 double& Variance);

// Sum of the diagonal cells, set to 0 first. 0; -1 empty; -2 not square or ragged; -3 (Integer)
// saturated.
template <openarrays::DIArrayOfRank<2> A>
int TraceOfArray(const A& Arr, openarrays::ArrayCell<A>& Trace);

// Number of cells of the range (first and last index of each dimension in turn) with
// Low <= value <= High. -1 empty; -2 a bad index range, Low > High or ragged.
template <openarrays::DIArrayOfRank<1> A>
int CountValues(const A& Arr, int First, int Last, openarrays::ArrayCell<A> Low,
                openarrays::ArrayCell<A> High);
template <openarrays::DIArrayOfRank<2> A>
int CountValues(const A& Arr, int FirstCol, int LastCol, int FirstRow, int LastRow,
                openarrays::ArrayCell<A> Low, openarrays::ArrayCell<A> High);
template <openarrays::DIArrayOfRank<3> A>
int CountValues(const A& Arr, int First1, int Last1, int First2, int Last2, int First3, int Last3,
                openarrays::ArrayCell<A> Low, openarrays::ArrayCell<A> High);
template <openarrays::DIArrayOfRank<4> A>
int CountValues(const A& Arr, int First1, int Last1, int First2, int Last2, int First3, int Last3,
                int First4, int Last4, openarrays::ArrayCell<A> Low, openarrays::ArrayCell<A> High);

// Number of true cells. -1 empty; -2 ragged.
template <openarrays::BoolArrayOfRank<1, 2> A>
int CountTrueCellsOfArray(const A& Arr);

// Σ(A[i] - B[i])², B being the column Arr[Column] in the second form. Errors as values: -1.0 an
// input empty, -2.0 the lengths differ (or Arr ragged), -3.0 Column outside.
double SumOfSquaredDiffs(const TDoubleArray& A, const TDoubleArray& B);
double SumOfSquaredDiffs(const TDoubleArray& A, const TDouble2DArray& Arr, int Column);

// True when both arrays have the same extents and equal cells; any two empty arrays are equal.
// A ragged array raises EZEBError.
template <openarrays::IntegerArray A>
bool EqualArrays(const A& Left, const A& Right);

// orHoriz: one value per column, reducing over its rows; orVert: one value per row, reducing over
// the columns. eopMin / eopMax (start ±uc_MaxDouble, which a line of NaN keeps), eopSum,
// eopMean = the sum divided by the number of reduced cells (rows for orHoriz, columns for
// orVert). 0; -1 empty; -2 ragged.
template <openarrays::DIArrayOfRank<2> A>
int EdgeVector(const A& Arr, TOrientation Orientation, TEdgeOp Operation, TDoubleArray& Vector);

// True when Arr has at least 2 elements and exactly two distinct values, returned in ascending
// order (both 0 otherwise). A NaN makes an array not dichotomous.
template <openarrays::DIArrayOfRank<1> A>
bool IsDichotomous(const A& Arr, openarrays::ArrayCell<A>& First, openarrays::ArrayCell<A>& Second);

// Σ Left[i]·Right[i], set to 0 first. 0; -1 an input empty; -2 the lengths differ; -3 (Integer)
// saturated.
template <openarrays::DIArrayOfRank<1> V>
int VectorDotProduct(const V& Left, const V& Right, openarrays::ArrayCell<V>& Product);
// Result := Left × Right of two 3-element vectors. 0; -1 an input empty; -2 not 3 elements each;
// -3 (Integer) saturated.
template <openarrays::DIArrayOfRank<1> V>
int VectorCrossProduct(const V& Left, const V& Right, V& Result);

// --- Search and order ------------------------------------------------------------------------

// Index of the first element equal to Key. -1 empty; -2 not found.
int FindInArray(int Key, const TIntArray& Arr);
// Index of the first element equal to (or, with PartialMatch, containing) Search; IgnoreCase
// compares ASCII letters case-insensitively. -1 empty; -2 not found.
int FindInArray(const std::string& Search, const TStrArray& Arr, bool IgnoreCase,
                bool PartialMatch);
// Index of the element nearest to Value in the sorted Arr (bisection; on equal distances the
// higher index). -1 empty; -2 Value outside the span of Arr or NaN.
int FindInSortedArray(double Value, const TDoubleArray& Arr, bool Ascending);

// Comb sort in place (gap sequence from n - 1, trunc(gap / 1.3); not stable). SortIndex[k] is the
// one-based position the element now at k had before the sort.
template <openarrays::DIArrayOfRank<1> V>
void SortArray(bool Ascending, V& Arr, TIntArray& SortIndex);

// Sorts Arr and removes repeated values; returns the number removed, -1 (Arr unchanged) if Arr
// has fewer than 2 elements.
int SortAndRemoveDuplicates(TIntArray& Arr, bool Ascending);

// Uniform random permutation (Fisher-Yates on the platform generator, not reseeded): every one
// of the n! orders is equally likely. 0; -1 fewer than 2 elements.
template <openarrays::DIArrayOfRank<1> V>
int ShuffleArray(V& Arr);

// ---------------------------------------------------------------------------------------------
// Statistics, transforms and algorithms
// ---------------------------------------------------------------------------------------------

// The value of zero-based rank k = round(m·Percentile/100) (halves to even, at most m − 1) among
// the m values in ascending order, without interpolation: Percentile is clipped to 0..100, so 0
// gives the minimum and 100 the maximum. NaNs rank above every number. The caller's array is
// not reordered: the selection runs on a copy. An empty array gives 0, a NaN percentile NaN.
// EZEBError "PercentileArray: too many values" beyond 2147483647 values.
double PercentileArray(double Percentile, const TDoubleArray& Data);
// The same with a workspace of the caller's: the selection runs in Work, which is overwritten
// with the values of Data (and left in the selection's order). Its capacity is kept, so a caller
// computing many percentiles passes one workspace and allocates only when the data grow; the
// caller decides how long that memory lives. Work may be Data itself, which is then reordered.
double PercentileArray(double Percentile, const TDoubleArray& Data, TDoubleArray& Work);
// The same over the cells of Data[FirstCol..LastCol][FirstRow..LastRow], each bound first clipped
// to the array's extents; an empty array or an empty range (a last index below its first) gives
// 0. EZEBError "PercentileArray: ragged array" for a ragged array.
double PercentileArray(double Percentile, const TDouble2DArray& Data, int FirstCol, int FirstRow,
                       int LastCol, int LastRow);

// Histogram of Data[First..Last] (all of Data when First = Last = 0) over NrOfBins =
// round(|Upper − Lower| / BinWidth) + 1 bins of width BinWidth starting at Lower: a value below
// Lower counts as underflow, one that would fall at or beyond bin NrOfBins (in particular every
// value ≥ Upper + BinWidth) as overflow, so nothing is written outside the histogram. NaNs are
// counted nowhere. MaxFreq is the largest bin count. Status, the first failing check winning: -1
// an index negative or beyond its extent (so an empty array), -2 Last < First, -3 Lower ≥ Upper
// (or a NaN bound), -4 BinWidth ≤ 0 (or NaN), -5 more than 1000 bins. The outputs are written only
// on success.
int FrequDistOfArray(const TDoubleArray& Data, int First, int Last, double Lower, double Upper,
                     double BinWidth, TIntArray& Histogram, int& Underflow, int& Overflow,
                     int& MaxFreq);
// The same over Data[FirstCol..LastCol][FirstRow..LastRow] (the whole array when all four are
// 0); -6 (checked first) for a ragged array.
int FrequDistOfArray(const TDouble2DArray& Data, int FirstCol, int FirstRow, int LastCol,
                     int LastRow, double Lower, double Upper, double BinWidth, TIntArray& Histogram,
                     int& Underflow, int& Overflow, int& MaxFreq);
// The same over the cells whose Mask cell is false; -6 (checked after -4) when the mask's shape
// differs from the data's or either is ragged.
int FrequDistOfArray(const TDouble2DArray& Data, const TBool2DArray& Mask, int FirstCol,
                     int FirstRow, int LastCol, int LastRow, double Lower, double Upper,
                     double BinWidth, TIntArray& Histogram, int& Underflow, int& Overflow,
                     int& MaxFreq);

// Result of the shape of Data, each cell := value > Threshold. -1 if Data is empty, -2 if ragged.
int DichotomizeArray(const TDouble2DArray& Data, double Threshold, TBool2DArray& Result);
int DichotomizeArray(const TInt2DArray& Data, int Threshold, TBool2DArray& Result);
// Each cell := Low ≤ value ≤ High, the bounds exchanged first when Low > High. Codes as above.
int DichotomizeArray(const TDouble2DArray& Data, double Low, double High, TBool2DArray& Result);
int DichotomizeArray(const TInt2DArray& Data, int Low, int High, TBool2DArray& Result);

// In place, maps every cell onto NrOfLevels values equally spaced from LowestValue to
// HighestValue: x ≤ LowThreshold gives LowestValue, x ≥ HighThreshold HighestValue, and the open
// interval between the thresholds is cut into NrOfLevels − 2 equal classes that take the values
// in between. NaN cells are left as they are. -2 if LowThreshold ≥ HighThreshold or either is
// not finite (checked first), -1 if NrOfLevels < 3, then -2 for a ragged and -1 for an empty
// array.
int DiscretizeArray(TDouble2DArray& Data, int NrOfLevels, double LowThreshold, double HighThreshold,
                    double LowestValue, double HighestValue);

// Distance between the objects (rows) Object1 and Object2 of Data over the variables (columns)
// FirstVar..LastVar, x[v] = Data[v][Object1], y[v] = Data[v][Object2]. dmManhattan Σ|x − y|,
// dmEuclid √Σ(x − y)², dmEuclidSqr Σ(x − y)²; the similarity coefficients dmJaccard
// S/(Sx + Sy − S) and dmDice 2S/(Sx + Sy) (S = Σxy, Sx = Σx², Sy = Σy²) are computed on values
// scaled by their largest magnitude, so they neither under- nor overflow, and two all-zero
// objects, identical, get 1 as every pair of identical objects does. Distance := 0 first; codes
// in this order, a later failing check replacing an earlier one: -1 dmUserDef, -2 an object
// index negative or not below the number of rows (also for a ragged array), -3 a variable index
// negative or not below the number of columns, -4 LastVar < FirstVar.
int DistanceOfObjects(const TDouble2DArray& Data, TDistMode Mode, int Object1, int Object2,
                      int FirstVar, int LastVar, double& Distance);

// Replaces the square matrix Data (row r, column c in Data[c][r]) by its inverse, by an LU
// factorisation with scaled partial pivoting. The matrix counts as singular when a row is zero or
// a pivot is not larger than the rounding error its elimination can carry (n·eps relative to the
// scale of its row and column), so 1e-101·I is inverted and a rank-deficient matrix refused.
// Clears AbortMathProc, then adds 1 to ProcStat per eliminated column and per column of the
// inverse, calls MathFeedBackProc and stops when AbortMathProc is set. Status: 0; -1 empty, not
// square or ragged; -2 out of memory; -3 singular or aborted. On failure Data is unchanged.
// The same factorisation as TMatrix::Invert, with the same tolerance between processors.
int InvertArray(TDouble2DArray& Data);

// Hat = X·(XᵀX)⁻¹·Xᵀ, of as many rows and columns as X has rows; XᵀX is inverted as InvertArray
// does (with its progress and abort protocol). Status: 0; -1 X empty; -2 X ragged or out of
// memory; -3 XᵀX singular or aborted. Hat is written only on success. Its cells (which lie in
// [-1, 1]) depend on the processor in their last bits, by a few n·eps·cond(XᵀX) with n the number
// of rows of X.
int CalcHatMatrix(const TDouble2DArray& X, TDouble2DArray& Hat);

// Fills the 4-connected region around cell (X, Y) (column, row) whose cells hold the start cell's
// value with NewValue, run by run with an explicit stack. Returns the number of filled cells and
// the bounding box of the filled cells (rows and columns by index, highest = largest index),
// which starts at (X, Y). -1 if (X, Y) lies outside Data, -2 if the start cell already holds
// NewValue or Data is ragged; Data and the box are unchanged then.
int FloodFillArray(int X, int Y, int NewValue, TInt2DArray& Data, int& HighRow, int& LowRow,
                   int& LowCol, int& HighCol);
// The same for the cells within |Tolerance| of the start value s (s − |Tolerance| ≤ value ≤
// s + |Tolerance|). Every cell is filled at most once, so the fill ends also when NewValue lies
// inside that band. A NaN start value or tolerance matches nothing: 0 cells. -1 outside, -2
// ragged.
int FloodFillArray(int X, int Y, double Tolerance, double NewValue, TDouble2DArray& Data,
                   int& HighRow, int& LowRow, int& LowCol, int& HighCol);

// ---------------------------------------------------------------------------------------------
// Files and pictures
// ---------------------------------------------------------------------------------------------
//
// Array files come in a text form (StoreArray / LoadArray) and a binary form (SaveBinaryArray /
// LoadBinaryArray / ReadBinaryArrayHeader). A loader gives back exactly what its writer stored:
// extents, every cell (Doubles bit for bit, NaN payloads, infinities and -0 included) and the
// comment (any bytes). An empty array is stored with its extents ({3, 0} stays three empty
// columns); for an empty array the product of its non-zero extents (its empty sub-arrays) may
// not exceed 2^20.
//
// Status results of the array files:
//    0  success
//   -1  the file cannot be opened, created or written
//   -2  writers: the array is ragged or cannot be stored (an empty array with too many
//       sub-arrays, a comment longer than 2^31 - 1 bytes);
//       loaders: the file holds another element type or rank than the array passed
//   -3  loaders: not an array file of this form (signature or version unknown)
//   -4  loaders: the file is damaged: truncated, extents that disagree with its size, a
//       malformed or out-of-range number, a row of the wrong length, trailing data, or (binary
//       form) a checksum that does not match
// On any error the outputs (array, comment, header values) are left unchanged.
//
// Text form: UTF-8 lines ending in CR LF (LF alone is accepted when reading):
//   ZEB-ARRAY 1            signature and version
//   cells double           or "cells integer"
//   extents 3 4            the extent of each dimension, dimension 1 first; their count is the
//                          rank
//   comment any text       the comment, with '\' written as \\, and bytes below 32 and 127 as
//                          \n, \r, \t or \xHH, so that it stays on one line
//   ...                    the cells
//   end
// Cells are written as 2-D slices of rows: a 1-D array is one value per line; a 2-D array one
// line per row (inner index) holding the values of all columns in order, blank-separated, so
// the text looks like the picture of the array; a 3-D array the slices A[.][.][k] for k = 0, 1,
// ..., and a 4-D array the slices A[.][.][k][t] with k running fastest. With slice headers a
// line "slice k" (3-D) or "slice k t" (4-D) opens each slice. Integers are written in decimal,
// Doubles as the shortest decimal that reads back to the same bits, inf, -inf, nan, -nan, or
// nan(0x...) with the significand bits of a NaN whose payload is not the default one.
//
// Binary form, all numbers little-endian:
//   offset  size
//    0       8    signature "ZEBARRB" followed by byte 0x1A
//    8       2    version: 1
//   10       1    element code: ArrayFileIntegerCells (int32) or ArrayFileDoubleCells (binary64)
//   11       1    rank 1..4
//   12      16    four uint32 extents, dimension 1 first; those beyond the rank are 0; each
//                 at most 2^31 - 1
//   28       4    uint32 byte length of the comment, at most 2^31 - 1
//   32       4    CRC-32 (IEEE) of bytes 0..31 followed by everything after this field
//   36            the comment, then the cells in storage order (last index fastest); the file
//                 ends with the last cell
// ---------------------------------------------------------------------------------------------

inline constexpr int ArrayFileIntegerCells = 1;
inline constexpr int ArrayFileDoubleCells = 2;

namespace openarrays {

// Integer 2-D or Double 2-D to 4-D arrays: the binary form's overload set.
template <class A>
concept BinaryFileArray = DIArrayOfRank<A, 2> || DoubleArrayOfRank<A, 3, 4>;

}  // namespace openarrays

// Writes Arr in the text form with the comment; 3-D and 4-D arrays get slice headers.
// Returns 0, -1 or -2.
template <openarrays::DIArrayOfRank<1, 2, 3, 4> A>
int StoreArray(const std::string& FileName, const A& Arr, const std::string& Comment);
// The same with the slice headers of 3-D and 4-D arrays switched on or off (SliceHeaders).
template <openarrays::DIArrayOfRank<3, 4> A>
int StoreArray(const std::string& FileName, const A& Arr, bool SliceHeaders,
               const std::string& Comment);
// Reads a text-form file of the same element type and rank into Arr and Comment (slice headers
// optional). Returns 0, -1, -2, -3 or -4. Ranks 1 to 4, so that every stored array reads back.
template <openarrays::DIArrayOfRank<1, 2, 3, 4> A>
int LoadArray(const std::string& FileName, A& Arr, std::string& Comment);

// Writes Arr in the binary form with the comment. Returns 0, -1 or -2.
template <openarrays::BinaryFileArray A>
int SaveBinaryArray(const std::string& FileName, const A& Arr, const std::string& Comment);
// Reads a binary-form file of the rank of Arr into Arr and Comment, after checking its size
// and checksum. The element type must match, unless ConvertCells is true: then a file of the
// other element type is accepted when every cell converts exactly (Integer to Double always;
// Double to Integer when the value is integral and within the Integer range, -0 reading as 0),
// otherwise -2. Returns 0, -1, -2, -3 or -4.
template <openarrays::BinaryFileArray A>
int LoadBinaryArray(const std::string& FileName, A& Arr, std::string& Comment, bool ConvertCells);
// The header of a binary-form file without its cells: the extents of dimensions 1 to 4 (-1 for
// a dimension beyond the file's rank), the comment and the element code (ArrayFileIntegerCells
// or ArrayFileDoubleCells). The file's size is checked against the header; its checksum is
// checked only by LoadBinaryArray. Returns 0, -1, -3 or -4.
int ReadBinaryArrayHeader(const std::string& FileName, int& Dim1, int& Dim2, int& Dim3, int& Dim4,
                          std::string& Comment, int& ElementCode);

// Draws Arr as a picture of (columns * Magnification) x (rows * Magnification) pixels, cell
// [x][y] filling the square at pixel column x * Magnification, pixel row y * Magnification in
// the colour Arr[x][y] (a TColor: low byte red; system colours from 0x80000000 drawn in the
// platform's theme colour, unknown ones black; the high byte of other values ignored).
// The lower-cased extension of FileName chooses the file: ".bmp" (24-bit BMP), ".png" (RGB PNG)
// or ".jpg" (JPEG, quality 95); an empty FileName puts the picture on the clipboard as a bitmap.
// Returns 0; -2 when Magnification is not 1..10 or Arr is ragged; -1 when FileName is not empty
// and has none of these extensions; -3 when Arr is empty. Nothing is drawn or written unless
// the result is 0. A file that cannot be written raises the platform's stream error
// (EFCreateError, EWriteError), a picture too large for its format EInOutError.
int SaveArrayAsImg(const std::string& FileName, const TInt2DArray& Arr, int Magnification);

}  // namespace zeb
