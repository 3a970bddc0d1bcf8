// Open arrays: conversion, copying, filling, element-wise arithmetic and shape.
#include "numerics/openarrays.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "numerics/detail/gemm.h"
#include "numerics/detail/openarrays.h"
#include "numerics/math1.h"
#include "platform/random.h"

namespace zeb {

using namespace openarrays;
using namespace openarrays::detail;

namespace {

// Dest := Source converted cell by cell; refused with -3 (Dest untouched) when a NaN would have
// to become an Integer.
template <class Src, class Dst>
int ConvertInto(const Src& source, Dst& dest) {
  // ConvertCell sets nanSeen whenever a NaN cell would have to become an Integer; every cell is
  // still mapped, and the flag is checked only after the whole pass.
  bool nanSeen = false;
  // Converting into a local array rather than into Dest keeps Dest unchanged on the -3 path.
  Dst converted;
  MapCells(source, converted, [&](auto x) { return ConvertCell<ArrayCell<Dst>>(x, nanSeen); });
  if (nanSeen) return -3;
  // Moving replaces Dest's extents and cells at once, so on success Dest takes the shape of Source
  // whatever it held before.
  dest = std::move(converted);
  return 0;
}

// Copies the block Lo .. Hi of Source into Dest with its first cell at Pos.
template <class A>
int CopyBlock(const A& source, const TIndex<A>& lo, const TIndex<A>& hi, const TIndex<A>& pos,
              A& dest) {
  constexpr size_t R = ArrayRank<A>;
  // A block copied within one array can overlap its own target. Example: cells 0 .. 3 of a 1-D
  // array copied to position 2 would overwrite cells 2 and 3 before they are read, so the copy
  // runs from a snapshot instead.
  if (&source == &dest) {
    const A copy = source;  // overlapping blocks of one array
    // The snapshot is a separate object, so this second call takes the normal path and does not
    // recurse again.
    return CopyBlock(copy, lo, hi, pos, dest);
  }
  const auto ss = ShapeOf(source), ds = ShapeOf(dest);
  // A ragged Source or Dest gives -2 before the emptiness test, so a ragged array never reports
  // -1.
  if (!ss || !ds) return -2;
  if (IsEmptyShape(*ss) || IsEmptyShape(*ds)) return -1;
  // IsValidBox demands 0 <= lo[d] <= hi[d] < extent of Source in every dimension.
  if (!IsValidBox(*ss, lo, hi)) return -2;
  for (size_t d = 0; d < R; ++d) {
    // end is the last target index in dimension d, summed in 64 bits so that a position near the
    // int limit cannot wrap. Example: Dest extent 5, pos 3 and hi - lo = 1 give end 4, an exact
    // fit; hi - lo = 2 gives end 5 and -2.
    const int64_t end = int64_t{pos[d]} + (hi[d] - lo[d]);
    if (pos[d] < 0 || end >= static_cast<int64_t>((*ds)[d])) return -2;
  }
  TIndex<A> index{};
  // ForEachBoxLine hands over each innermost line of Source that crosses the box; the callback
  // reads only the outer entries of at, and the innermost dimension is covered by the range copy
  // below.
  ForEachBoxLine(
      source, lo, hi,
      [&](const auto& line, const TIndex<A>& at) {
        TIndex<A> target = at;
        // Outer indices move from the source box to the target by pos - lo. Example: lo {1, 2} and
        // pos {0, 0} send source column 2 to column 1 of Dest; the last index is handled by the
        // copy offsets.
        for (size_t d = 0; d + 1 < R; ++d) target[d] = at[d] - lo[d] + pos[d];
        auto& out = LineAt(dest, target);
        // Copies hi - lo + 1 cells, from lo through hi of the source line, into the target line
        // from pos onward; the earlier bound checks keep both ranges inside their lines.
        std::copy(line.begin() + lo[R - 1], line.begin() + hi[R - 1] + 1, out.begin() + pos[R - 1]);
      },
      index);
  return 0;
}

// CopyWhole treats all of Source as the box from the zero index to LastIndices, so it shares the
// placement checks and status codes of CopyBlock.
template <class A>
int CopyWhole(const A& source, const TIndex<A>& pos, A& dest) {
  const auto shape = ShapeOf(source);
  if (!shape) return -2;
  // An empty Source has no last cell to form a box from, so it is answered with -1 here.
  if (IsEmptyShape(*shape)) return -1;
  return CopyBlock(source, TIndex<A>{}, LastIndices(*shape), pos, dest);
}

// The element range First .. Last of a vector of Count elements, both 0 meaning all of it.
bool ResolveVectorRange(size_t count, int First, int Last, int& first, int& last) {
  // Both bounds 0 stand for the whole vector, so a vector of 5 gives 0 .. 4; the pair 0, 0
  // therefore cannot select only the first element of a longer vector.
  if (First == 0 && Last == 0) {
    first = 0;
    last = static_cast<int>(count) - 1;
    return true;
  }
  // first and last are written even when the range is refused; the caller then returns without
  // using them.
  first = First;
  last = Last;
  // Example: count 5 with First 1, Last 4 passes; Last 5, or First 3 with Last 2, fails and makes
  // the caller return -1.
  return First >= 0 && Last >= First && static_cast<size_t>(Last) < count;
}

// Writes Vector[First .. Last] into Dest along a column (AlongColumn) or a row, from Line,Start.
template <class A>
int CopyVectorToLine(const typename A::value_type& vector, int First, int Last, int line, int start,
                     A& dest, bool alongColumn) {
  const auto shape = ShapeOf(dest);
  if (!shape) return -2;
  // In [column][row] storage a column is Dest[c], so writing along a column walks the inner index:
  // lines counts the columns and length the cells of one column. Along a row the two swap.
  const size_t lines = alongColumn ? (*shape)[0] : (*shape)[1];
  const size_t length = alongColumn ? (*shape)[1] : (*shape)[0];
  // The position is checked before the vector range, so a call with both wrong returns -2.
  if (line < 0 || static_cast<size_t>(line) >= lines || start < 0 ||
      static_cast<size_t>(start) >= length) {
    return -2;
  }
  int first = 0, last = 0;
  if (!ResolveVectorRange(vector.size(), First, Last, first, last)) return -1;
  // Writing stops at the end of the line. Example: 6 selected cells, length 10 and start 7 copy
  // only 3 cells.
  const size_t count = std::min<size_t>(last - first + 1, length - start);
  // A copy first: the vector may be a column of Dest.
  const typename A::value_type part(vector.begin() + first, vector.begin() + first + count);
  // Every check has passed before this loop, so nothing is written on any error path.
  for (size_t k = 0; k < count; ++k) {
    if (alongColumn) {
      dest[line][start + k] = part[k];
    } else {
      // Along a row, line is the row (inner index) and start + k walks the columns.
      dest[start + k][line] = part[k];
    }
  }
  return 0;
}

// Cell := op(cell) computed exactly and narrowed with saturation.
template <class A, class Op>
int TransformInPlace(A& a, Op op) {
  using T = ArrayCell<A>;
  // Emptiness and raggedness are settled before any cell changes, so on -1 or -2 Arr is untouched.
  if (const int status = InputStatus(a)) return status;
  TSaturation saturation;
  // Each cell is widened, transformed and narrowed; saturation records any clamping, so later
  // cells still get their values and the clamp shows only in the returned status.
  ForEachCell(a, [&](T& cell) { cell = saturation.Narrow<T>(op(TWide<T>(cell))); });
  return saturation.Status();
}

// Result := op(cell) for every cell of a.
template <class A, class Op>
int TransformInto(const A& a, A& result, Op op) {
  using T = ArrayCell<A>;
  if (const int status = InputStatus(a)) return status;
  TSaturation saturation;
  // Building into out rather than into result keeps Result unchanged when the input status is not
  // 0.
  A out;
  MapCells(a, out, [&](T x) { return saturation.Narrow<T>(op(TWide<T>(x))); });
  result = std::move(out);
  return saturation.Status();
}

// Result := op(left cell, right cell) for two arrays of one shape.
template <class A, class Op>
int CombineInto(const A& left, const A& right, A& result, Op op) {
  using T = ArrayCell<A>;
  // Any nonzero status from PairStatus returns before out exists, so Result keeps its contents on
  // error.
  if (const int status = PairStatus(left, right)) return status;
  TSaturation saturation;
  A out;
  // Reading left and right while writing a separate out is what lets AccumulateArray pass its
  // accumulator as both an input and the result.
  ZipCells(left, right, out,
           [&](T x, T y) { return saturation.Narrow<T>(op(TWide<T>(x), TWide<T>(y))); });
  result = std::move(out);
  return saturation.Status();
}

// Cells of the block Lo .. Hi := Value.
template <class A>
int FillBox(A& Arr, ArrayCell<A> Value, const TIndex<A>& lo, const TIndex<A>& hi) {
  // Any nonzero status from BoxStatus returns before a cell is written, so a refused box leaves
  // Arr as it was.
  if (const int status = BoxStatus(Arr, lo, hi)) return status;
  ForEachBoxCell(Arr, lo, hi, [&](auto& cell) { cell = Value; });
  return 0;
}

// The running index of FillArrayRix.
template <size_t R>
int64_t RunningIndex(const std::array<int, R>& at, const std::array<size_t, R>& shape) {
  if constexpr (R == 1) {
    return at[0];
  } else if constexpr (R == 2) {
    // Rank 2, last index fastest: shape {3, 4} and at {2, 1} give 1 + 2·4 = 9. The product is
    // formed in 64 bits before the caller casts to the cell type.
    return at[1] + int64_t{at[0]} * static_cast<int64_t>(shape[1]);
  } else {
    // Rank 3 counts the first index fastest: shape {2, 3, 4} and at {1, 2, 3} give e1 = 2, e2 = 3
    // and 1 + (2 + 3·3)·2 = 23. The third extent is not needed.
    const auto e1 = static_cast<int64_t>(shape[0]), e2 = static_cast<int64_t>(shape[1]);
    return at[0] + (at[1] + at[2] * e2) * e1;
  }
}

// FlipLevel reverses the order of the sub-arrays at depth level (0 the outermost) inside every
// branch above it, descending one level per recursive call.
template <class A>
void FlipLevel(A& a, int level) {
  if (level == 0) {
    std::reverse(a.begin(), a.end());
  } else if constexpr (ArrayRank<A> > 1) {
    for (auto& sub : a) FlipLevel(sub, level - 1);
  }
}

// The matrix product of two Double arrays by the suite's product kernel, on packed copies.
void MultiplyPacked(const TDouble2DArray& left, const TDouble2DArray& right, size_t rows,
                    size_t inner, TDouble2DArray& result) {
  // Left holds inner columns of rows cells and Right cols columns of inner cells; both are
  // repacked into contiguous column-major buffers for the kernel.
  const size_t cols = right.size();
  std::vector<double> a(rows * inner), b(inner * cols), c(rows * cols);
  // Column k of Left fills a from k·rows on, so a is rows × inner with leading dimension rows; b
  // is inner × cols with leading dimension inner.
  for (size_t k = 0; k < inner; ++k) std::copy(left[k].begin(), left[k].end(), &a[k * rows]);
  for (size_t j = 0; j < cols; ++j) std::copy(right[j].begin(), right[j].end(), &b[j * inner]);
  const int m = static_cast<int>(rows), n = static_cast<int>(cols), k = static_cast<int>(inner);
  // alpha 1 and beta 0 make c = a·b without reading the zeroed c; m, n and k are the rows, the
  // columns and the shared dimension, narrowed to int for the kernel.
  gemm::Gemm(gemm::TOp::NoTrans, gemm::TOp::NoTrans, m, n, k, 1.0, a.data(), m, b.data(), k, 0.0,
             c.data(), m);
  TDouble2DArray out(cols);
  // Column j of c starts at c[j·rows] and becomes column j of the result, which thus has the rows
  // of Left and the columns of Right.
  for (size_t j = 0; j < cols; ++j) out[j].assign(&c[j * rows], &c[j * rows] + rows);
  // Moving at the end leaves Result as it was until the product is complete.
  result = std::move(out);
}

// The exact Integer matrix product, saturated per cell.
int MultiplyExact(const TInt2DArray& left, const TInt2DArray& right, size_t rows,
                  TInt2DArray& result) {
  TSaturation saturation;
  // out has one column per column of Right, each as long as a column of Left.
  TInt2DArray out(right.size(), TIntArray(rows));
  // The TInt128 accumulators keep each column's sums exact, so narrowing happens once per finished
  // cell and not in intermediate sums.
  std::vector<TInt128> sums(rows);
  for (size_t j = 0; j < right.size(); ++j) {
    std::fill(sums.begin(), sums.end(), 0);
    // Result[j][r] = Σ_k Right[j][k]·Left[k][r]; right[j].size() is the shared dimension, which
    // the caller has checked against the column count of Left.
    for (size_t k = 0; k < right[j].size(); ++k) {
      const TInt128 factor = right[j][k];
      for (size_t r = 0; r < rows; ++r) sums[r] += factor * left[k][r];
    }
    // Narrow clamps a sum outside the Integer range and records it; every other cell stays exact.
    for (size_t r = 0; r < rows; ++r) out[j][r] = saturation.Narrow<int>(sums[r]);
  }
  result = std::move(out);
  return saturation.Status();
}

}  // namespace

// --- Conversion and copying ------------------------------------------------------------------

template <class Src, CloneableFrom<Src> Dst>
int CloneArray(const Src& Source, Dst& Dest) {
  // An empty or ragged Source returns -1 or -2 before any conversion, leaving Dest unchanged.
  if (const int status = InputStatus(Source)) return status;
  return ConvertInto(Source, Dest);
}

template <class Src, VectorCloneableFrom<Src> Dst>
int CloneAndReverseArray(const Src& Source, Dst& Dest) {
  // A 1-D array cannot be ragged, so emptiness is the only input check.
  if (Source.empty()) return -1;
  // The reversed copy is built in the source type and then converted, so a NaN still yields -3
  // with Dest untouched.
  const Src reversed(Source.rbegin(), Source.rend());
  return ConvertInto(reversed, Dest);
}

template <class B, NumbersFromBools<B> Dst>
int BoolToNumArray(const B& Source, ArrayCell<Dst> FalseValue, ArrayCell<Dst> TrueValue,
                   Dst& Dest) {
  if (const int status = InputStatus(Source)) return status;
  Dst out;
  MapCells(Source, out, [&](bool x) { return x ? TrueValue : FalseValue; });
  // Dest takes the shape of Source only after the mapping, so on -1 or -2 it keeps its old
  // contents.
  Dest = std::move(out);
  return 0;
}

// The rank-specific CopyArray overloads only pack their int arguments, in dimension order, into
// the index arrays of CopyWhole or CopyBlock.
template <DIBArrayOfRank<1> A>
int CopyArray(const A& Source, int Pos, A& Dest) {
  return CopyWhole(Source, {Pos}, Dest);
}
template <DIBArrayOfRank<2> A>
int CopyArray(const A& Source, int PosCol, int PosRow, A& Dest) {
  return CopyWhole(Source, {PosCol, PosRow}, Dest);
}
template <DIArrayOfRank<3> A>
int CopyArray(const A& Source, int Pos1, int Pos2, int Pos3, A& Dest) {
  return CopyWhole(Source, {Pos1, Pos2, Pos3}, Dest);
}
template <DIArrayOfRank<4> A>
int CopyArray(const A& Source, int Pos1, int Pos2, int Pos3, int Pos4, A& Dest) {
  return CopyWhole(Source, {Pos1, Pos2, Pos3, Pos4}, Dest);
}

// The ranged forms take all lower bounds, then all upper bounds, then the position, matching the
// argument order of CopyBlock.
template <DIArrayOfRank<1> A>
int CopyArray(const A& Source, int Lo, int Hi, int Pos, A& Dest) {
  return CopyBlock(Source, {Lo}, {Hi}, {Pos}, Dest);
}
template <DIArrayOfRank<2> A>
int CopyArray(const A& Source, int LoCol, int LoRow, int HiCol, int HiRow, int PosCol, int PosRow,
              A& Dest) {
  return CopyBlock(Source, {LoCol, LoRow}, {HiCol, HiRow}, {PosCol, PosRow}, Dest);
}
template <DIArrayOfRank<3> A>
int CopyArray(const A& Source, int Lo1, int Lo2, int Lo3, int Hi1, int Hi2, int Hi3, int Pos1,
              int Pos2, int Pos3, A& Dest) {
  return CopyBlock(Source, {Lo1, Lo2, Lo3}, {Hi1, Hi2, Hi3}, {Pos1, Pos2, Pos3}, Dest);
}
template <DIArrayOfRank<4> A>
int CopyArray(const A& Source, int Lo1, int Lo2, int Lo3, int Lo4, int Hi1, int Hi2, int Hi3,
              int Hi4, int Pos1, int Pos2, int Pos3, int Pos4, A& Dest) {
  return CopyBlock(Source, {Lo1, Lo2, Lo3, Lo4}, {Hi1, Hi2, Hi3, Hi4}, {Pos1, Pos2, Pos3, Pos4},
                   Dest);
}

template <DIBArrayOfRank<2> A>
int CopyArrayColumn(const A& Source, int Column, int FirstRow, int LastRow,
                    typename A::value_type& Vector) {
  if (const int status = InputStatus(Source)) return status;
  // After InputStatus returns 0 the array is rectangular and not empty, so Source[0] exists and
  // its length is that of every column.
  const size_t cols = Source.size(), rows = Source[0].size();
  // The row range is tested before the column, so a call with both wrong returns -2.
  if (FirstRow < 0 || LastRow < FirstRow || static_cast<size_t>(LastRow) >= rows) return -2;
  if (Column < 0 || static_cast<size_t>(Column) >= cols) return -3;
  const auto& column = Source[Column];
  // Example: FirstRow 1 and LastRow 3 copy rows 1, 2 and 3 of the column, three cells.
  Vector = typename A::value_type(column.begin() + FirstRow, column.begin() + LastRow + 1);
  return 0;
}

template <DIBArrayOfRank<2> A>
int CopyArrayRow(const A& Source, int Row, int FirstCol, int LastCol,
                 typename A::value_type& Vector) {
  if (const int status = InputStatus(Source)) return status;
  const size_t cols = Source.size(), rows = Source[0].size();
  if (FirstCol < 0 || LastCol < FirstCol || static_cast<size_t>(LastCol) >= cols) return -2;
  if (Row < 0 || static_cast<size_t>(Row) >= rows) return -3;
  // A row cuts across the columns, so each of its cells comes from a different column: row[c -
  // FirstCol] = Source[c][Row].
  typename A::value_type row(LastCol - FirstCol + 1);
  for (int c = FirstCol; c <= LastCol; ++c) row[c - FirstCol] = Source[c][Row];
  Vector = std::move(row);
  return 0;
}

template <DIBArrayOfRank<2> A>
int CopyVectorToArrayColumn(const typename A::value_type& Vector, int First, int Last, int Column,
                            int StartRow, A& Dest) {
  return CopyVectorToLine(Vector, First, Last, Column, StartRow, Dest, true);
}

template <DIBArrayOfRank<2> A>
int CopyVectorToArrayRow(const typename A::value_type& Vector, int First, int Last, int Row,
                         int StartCol, A& Dest) {
  return CopyVectorToLine(Vector, First, Last, Row, StartCol, Dest, false);
}

// --- Filling ---------------------------------------------------------------------------------

template <FillableArray A>
int FillArray(A& Arr, ArrayCell<A> Value) {
  if (const int status = InputStatus(Arr)) return status;
  // auto&& binds whatever the cell iteration yields, so one lambda serves every admitted array
  // type.
  ForEachCell(Arr, [&](auto&& cell) { cell = Value; });
  return 0;
}

template <DIArrayOfRank<1> A>
int FillArray(A& Arr, ArrayCell<A> Value, int Lo, int Hi) {
  return FillBox(Arr, Value, {Lo}, {Hi});
}
template <DIArrayOfRank<2> A>
int FillArray(A& Arr, ArrayCell<A> Value, int LoCol, int LoRow, int HiCol, int HiRow) {
  return FillBox(Arr, Value, {LoCol, LoRow}, {HiCol, HiRow});
}
template <DIArrayOfRank<3> A>
int FillArray(A& Arr, ArrayCell<A> Value, int Lo1, int Lo2, int Lo3, int Hi1, int Hi2, int Hi3) {
  return FillBox(Arr, Value, {Lo1, Lo2, Lo3}, {Hi1, Hi2, Hi3});
}
template <DIArrayOfRank<4> A>
int FillArray(A& Arr, ArrayCell<A> Value, int Lo1, int Lo2, int Lo3, int Lo4, int Hi1, int Hi2,
              int Hi3, int Hi4) {
  return FillBox(Arr, Value, {Lo1, Lo2, Lo3, Lo4}, {Hi1, Hi2, Hi3, Hi4});
}

template <DIArrayOfRank<2> A>
int FillArrayMasked(A& Arr, ArrayCell<A> Value, const TBool2DArray& Mask) {
  // Here a ragged Arr gives -1 and an empty one -2, the reverse of the order used by InputStatus.
  const auto shape = ShapeOf(Arr);
  if (!shape) return -1;
  if (IsEmptyShape(*shape)) return -2;
  // An unassigned mask means no cell is protected for Double arrays; the Integer form refuses it
  // with -2.
  if (Mask.empty()) {
    if constexpr (std::is_same_v<ArrayCell<A>, int>) return -2;
    return FillArray(Arr, Value);
  }
  // A ragged mask also gives nullopt and so differs from shape, returning -1.
  if (ShapeOf(Mask) != shape) return -1;
  for (size_t c = 0; c < Arr.size(); ++c) {
    for (size_t r = 0; r < Arr[c].size(); ++r) {
      // A true mask cell protects its cell; only cells whose mask is false are set.
      if (!Mask[c][r]) Arr[c][r] = Value;
    }
  }
  return 0;
}

template <DIArrayOfRank<1, 2, 3> A>
int FillArrayRix(A& Arr) {
  if (const int status = InputStatus(Arr)) return status;
  // The dereference relies on InputStatus having returned 0, which means ShapeOf produced a value.
  const auto shape = *ShapeOf(Arr);
  ForEachCellIndexed(Arr, [&](auto& cell, const TIndex<A>& at) {
    cell = static_cast<ArrayCell<A>>(RunningIndex(at, shape));
  });
  return 0;
}

template <DIArrayOfRank<2, 3, 4> A>
int FillDiagArray(A& Arr, ArrayCell<A> Value) {
  if (const int status = InputStatus(Arr)) return status;
  const auto shape = *ShapeOf(Arr);
  // adjacent_find with not_equal_to finds the first pair of neighbouring extents that differ;
  // reaching end means all are equal, so {3, 3, 3} passes and {3, 3, 4} returns -2.
  if (std::adjacent_find(shape.begin(), shape.end(), std::not_equal_to<>()) != shape.end()) {
    return -2;
  }
  ForEachCellIndexed(Arr, [&](auto& cell, const TIndex<A>& at) {
    // The same test on the index: {2, 2, 2} lies on the diagonal, {2, 2, 1} does not.
    const bool onDiagonal =
        std::adjacent_find(at.begin(), at.end(), std::not_equal_to<>()) == at.end();
    // Every cell is written, so off-diagonal cells become 0 whatever they held.
    cell = onDiagonal ? Value : ArrayCell<A>{0};
  });
  return 0;
}

template <DoubleArrayOfRank<1, 2, 3, 4> A>
int FillRandomNormal(A& Arr, double Mean, double StdDev) {
  if (const int status = InputStatus(Arr)) return status;
  // The negated form also refuses a NaN StdDev, for which every comparison is false.
  if (!(StdDev >= 0)) return -2;
  // One GRandom draw per cell in storage order, continuing the generator's sequence.
  ForEachCell(Arr, [&](double& cell) { cell = Mean + StdDev * GRandom(); });
  return 0;
}

template <DoubleOrIntArray A>
int FillRandomUniform(A& Arr, ArrayCell<A> Low, ArrayCell<A> High) {
  if (const int status = InputStatus(Arr)) return status;
  // The negated test also refuses NaN bounds of a Double array.
  if (!(Low <= High)) return -2;
  if constexpr (std::is_same_v<ArrayCell<A>, int>) {
    // Random(range) is floor(u·range) for the same u, so this is floor(Low + (High - Low)·u).
    const auto range = static_cast<uint32_t>(int64_t{High} - Low);
    // Example: Low 2 and High 5 give range 3, Random(3) yields 0, 1 or 2, and the cells become 2,
    // 3 or 4; the sum is formed in 64 bits before the cast back.
    ForEachCell(Arr, [&](int& cell) { cell = static_cast<int>(Low + int64_t{Random(range)}); });
  } else {
    ForEachCell(Arr, [&](double& cell) { cell = Low + (High - Low) * Random(); });
  }
  return 0;
}

// --- Element-wise arithmetic -----------------------------------------------------------------

template <DoubleOrIntArray A>
int AbsValArray(A& Arr) {
  // An Integer cell is widened first, so negating -2147483648 does not overflow; the result
  // 2147483648 saturates to 2147483647 and the call returns -3.
  return TransformInPlace(Arr, [](auto x) { return x < 0 ? -x : x; });
}

template <DoubleOrIntArray A>
int IncArray(A& Arr, ArrayCell<A> Increment) {
  // Increment is added to the widened cell, so an Integer sum past the range saturates instead of
  // wrapping.
  return TransformInPlace(Arr, [=](auto x) { return x + Increment; });
}

template <DoubleOrIntArray A>
int AddScalarToArray(const A& Arr, ArrayCell<A> Scalar, A& Result) {
  // The same arithmetic as IncArray, written into Result with Arr unchanged.
  return TransformInto(Arr, Result, [=](auto x) { return x + Scalar; });
}

template <DoubleOrIntArray A>
int MultiplyArrayByScalar(A& Arr, ArrayCell<A> Factor) {
  return TransformInPlace(Arr, [=](auto x) { return x * Factor; });
}

template <DoubleOrIntArray A>
int MultiplyArrayByScalar(const A& Arr, ArrayCell<A> Factor, A& Result) {
  return TransformInto(Arr, Result, [=](auto x) { return x * Factor; });
}

template <DoubleOrIntArray A>
int AddArrays(const A& Left, const A& Right, A& Result) {
  return CombineInto(Left, Right, Result, [](auto x, auto y) { return x + y; });
}

template <DoubleOrIntArray A>
int SubtractArrays(const A& Left, const A& Right, A& Result) {
  return CombineInto(Left, Right, Result, [](auto x, auto y) { return x - y; });
}

template <DIArrayOfRank<1, 2> A>
int MultiplyArraysElemw(const A& Left, const A& Right, A& Result) {
  return CombineInto(Left, Right, Result, [](auto x, auto y) { return x * y; });
}

template <DIArrayOfRank<2> A>
int MultiplyArrays(const A& Left, const A& Right, A& Result) {
  // A ragged input gives -2 before emptiness is tested, as in CopyBlock.
  const auto ls = ShapeOf(Left), rs = ShapeOf(Right);
  if (!ls || !rs) return -2;
  if (IsEmptyShape(*ls) || IsEmptyShape(*rs)) return -1;
  // Dimension 1 is the column count, so Left's columns are the shared dimension and its rows the
  // result's rows. Example: Left 3 columns × 2 rows and Right 4 columns × 3 rows give Result 4
  // columns × 2 rows.
  const size_t inner = (*ls)[0], rows = (*ls)[1];
  // Right's row count, its inner extent, must equal Left's column count.
  if (inner != (*rs)[1]) return -2;
  // Double arrays take the packed kernel, which has no saturation and returns 0; Integer arrays
  // take the exact path and may return -3.
  if constexpr (std::is_same_v<A, TDouble2DArray>) {
    MultiplyPacked(Left, Right, rows, inner, Result);
    return 0;
  } else {
    return MultiplyExact(Left, Right, rows, Result);
  }
}

template <DIArrayOfRank<1> V>
int MultiplyArrays(const V& Left, const V& Right, std::vector<V>& Result) {
  if (Left.empty() || Right.empty()) return -1;
  // Left becomes a matrix of one column with n rows; each element of Right becomes its own one-row
  // column, making Right a row of m columns.
  const std::vector<V> column{Left};
  std::vector<V> row;
  row.reserve(Right.size());
  for (const auto x : Right) row.push_back(V{x});
  // The shared dimension is then 1, giving Result[c][r] = Left[r]·Right[c] with n rows and m
  // columns.
  return MultiplyArrays(column, row, Result);
}

template <DoubleOrIntArray A>
int AccumulateArray(A& Accumulator, const A& Arr, ArrayCell<A> Factor) {
  // Accumulator is both an input and the result; CombineInto fills a separate array and moves it
  // in at the end, so no cell is read after being overwritten. Example: cell 5, Arr cell 2 and
  // Factor -1 give 3.
  return CombineInto(Accumulator, Arr, Accumulator,
                     [=](auto sum, auto x) { return sum + x * Factor; });
}

template <BoolArrayOfRank<1, 2> A>
int InvertArray(A& Arr) {
  if (const int status = InputStatus(Arr)) return status;
  ForEachCell(Arr, [](auto&& cell) { cell = !cell; });
  return 0;
}

// --- Shape -----------------------------------------------------------------------------------

template <DIBArrayOfRank<2> A>
int TransposeArray(A& Arr) {
  if (const int status = InputStatus(Arr)) return status;
  // After InputStatus returns 0, Arr[0] exists and gives the common column length.
  const size_t cols = Arr.size(), rows = Arr[0].size();
  // The transposed array has one column per former row, each as long as the former column count: 3
  // columns × 2 rows become 2 columns × 3 rows.
  A transposed(rows, typename A::value_type(cols));
  for (size_t c = 0; c < cols; ++c) {
    for (size_t r = 0; r < rows; ++r) transposed[r][c] = Arr[c][r];
  }
  // Filling a separate array and assigning it at the end keeps reads and writes in different
  // storage.
  Arr = std::move(transposed);
  return 0;
}

template <DoubleOrIntArray A>
int FlipDimArray(A& Arr, int Dim) {
  if (const int status = InputStatus(Arr)) return status;
  // Dim counts from 1 at the outermost index, so FlipLevel gets Dim - 1; for a 2-D array Dim 1
  // reverses the column order and Dim 2 reverses each column.
  if (Dim < 1 || Dim > ArrayRank<A>) return -2;
  FlipLevel(Arr, Dim - 1);
  return 0;
}

template <DIArrayOfRank<2> A>
bool RemoveRow(A& Arr, int Row) {
  const auto shape = ShapeOf(Arr);
  // Row is an inner index checked against shape[1]; an empty Arr has shape {0, 0} and a ragged one
  // no shape, so both give false before anything is erased.
  if (!shape || Row < 0 || static_cast<size_t>(Row) >= (*shape)[1]) return false;
  // The row is erased from every column, which keeps the array rectangular.
  for (auto& column : Arr) column.erase(column.begin() + Row);
  return true;
}

template <DIArrayOfRank<2> A>
bool RemoveColumn(A& Arr, int Column) {
  const auto shape = ShapeOf(Arr);
  // Column is the outer index, so erasing one sub-array removes it.
  if (!shape || Column < 0 || static_cast<size_t>(Column) >= (*shape)[0]) return false;
  Arr.erase(Arr.begin() + Column);
  return true;
}

// --- The public overload sets ------------------------------------------------------------
// Explicit instantiations for exactly the public element types and ranks; the macros only
// spell out the signatures.

#define ZEB_D_ARRAYS(X) X(TDoubleArray) X(TDouble2DArray) X(TDouble3DArray) X(TDouble4DArray)
#define ZEB_I_ARRAYS(X) X(TIntArray) X(TInt2DArray) X(TInt3DArray) X(TInt4DArray)
#define ZEB_DI_ARRAYS(X) ZEB_D_ARRAYS(X) ZEB_I_ARRAYS(X)

// ZEB_CLONE also instantiates CloneAndReverseArray, which VectorCloneableFrom restricts to rank 1;
// ZEB_CLONE_DEEP instantiates CloneArray alone for the higher ranks.
#define ZEB_CLONE(S, D)                        \
  template int CloneArray<S, D>(const S&, D&); \
  template int CloneAndReverseArray<S, D>(const S&, D&);
#define ZEB_CLONE_DEEP(S, D) template int CloneArray<S, D>(const S&, D&);
ZEB_CLONE(TBoolArray, TBoolArray)
ZEB_CLONE(TSingleArray, TDoubleArray)
ZEB_CLONE(TDoubleArray, TSingleArray)
ZEB_CLONE(TDoubleArray, TDoubleArray)
ZEB_CLONE(TIntArray, TIntArray)
ZEB_CLONE(TDoubleArray, TIntArray)
ZEB_CLONE(TIntArray, TDoubleArray)
ZEB_CLONE_DEEP(TBool2DArray, TBool2DArray)
#define ZEB_CLONE_RANK(D, I) \
  ZEB_CLONE_DEEP(D, D) ZEB_CLONE_DEEP(I, I) ZEB_CLONE_DEEP(D, I) ZEB_CLONE_DEEP(I, D)
ZEB_CLONE_RANK(TDouble2DArray, TInt2DArray)
ZEB_CLONE_RANK(TDouble3DArray, TInt3DArray)
ZEB_CLONE_RANK(TDouble4DArray, TInt4DArray)

template int BoolToNumArray<TBoolArray, TIntArray>(const TBoolArray&, int, int, TIntArray&);
template int BoolToNumArray<TBoolArray, TDoubleArray>(const TBoolArray&, double, double,
                                                      TDoubleArray&);
template int BoolToNumArray<TBool2DArray, TInt2DArray>(const TBool2DArray&, int, int, TInt2DArray&);
template int BoolToNumArray<TBool2DArray, TDouble2DArray>(const TBool2DArray&, double, double,
                                                          TDouble2DArray&);

// Rank 1 has the vector outer product form of MultiplyArrays, returning a 2-D array of its own
// type.
#define ZEB_RANK1(A)                                           \
  template int CopyArray<A>(const A&, int, A&);                \
  template int CopyArray<A>(const A&, int, int, int, A&);      \
  template int FillArray<A>(A&, ArrayCell<A>, int, int);       \
  template int FillArrayRix<A>(A&);                            \
  template int MultiplyArraysElemw<A>(const A&, const A&, A&); \
  template int MultiplyArrays<A>(const A&, const A&, std::vector<A>&);
#define ZEB_RANK2(A)                                                                     \
  template int CopyArray<A>(const A&, int, int, A&);                                     \
  template int CopyArray<A>(const A&, int, int, int, int, int, int, A&);                 \
  template int CopyArrayColumn<A>(const A&, int, int, int, A::value_type&);              \
  template int CopyArrayRow<A>(const A&, int, int, int, A::value_type&);                 \
  template int CopyVectorToArrayColumn<A>(const A::value_type&, int, int, int, int, A&); \
  template int CopyVectorToArrayRow<A>(const A::value_type&, int, int, int, int, A&);    \
  template int FillArray<A>(A&, ArrayCell<A>, int, int, int, int);                       \
  template int FillArrayMasked<A>(A&, ArrayCell<A>, const TBool2DArray&);                \
  template int FillArrayRix<A>(A&);                                                      \
  template int FillDiagArray<A>(A&, ArrayCell<A>);                                       \
  template int MultiplyArraysElemw<A>(const A&, const A&, A&);                           \
  template int MultiplyArrays<A>(const A&, const A&, A&);                                \
  template int TransposeArray<A>(A&);                                                    \
  template bool RemoveRow<A>(A&, int);                                                   \
  template bool RemoveColumn<A>(A&, int);
// For rank 3 the three-int CopyArray is the whole-array copy, while for rank 1 the same signature
// is the ranged copy; the rank constraints choose between them.
#define ZEB_RANK3(A)                                                                    \
  template int CopyArray<A>(const A&, int, int, int, A&);                               \
  template int CopyArray<A>(const A&, int, int, int, int, int, int, int, int, int, A&); \
  template int FillArray<A>(A&, ArrayCell<A>, int, int, int, int, int, int);            \
  template int FillArrayRix<A>(A&);                                                     \
  template int FillDiagArray<A>(A&, ArrayCell<A>);
// Rank 4 has no FillArrayRix, whose constraint admits ranks 1 to 3 only.
#define ZEB_RANK4(A)                                                                              \
  template int CopyArray<A>(const A&, int, int, int, int, A&);                                    \
  template int CopyArray<A>(const A&, int, int, int, int, int, int, int, int, int, int, int, int, \
                            A&);                                                                  \
  template int FillArray<A>(A&, ArrayCell<A>, int, int, int, int, int, int, int, int);            \
  template int FillDiagArray<A>(A&, ArrayCell<A>);
// Each rank macro is applied to the Double and the Integer type of its rank.
ZEB_RANK1(TDoubleArray)
ZEB_RANK1(TIntArray)
ZEB_RANK2(TDouble2DArray)
ZEB_RANK2(TInt2DArray)
ZEB_RANK3(TDouble3DArray)
ZEB_RANK3(TInt3DArray)
ZEB_RANK4(TDouble4DArray)
ZEB_RANK4(TInt4DArray)

#define ZEB_ANY_RANK(A)                                              \
  template int FillArray<A>(A&, ArrayCell<A>);                       \
  template int FillRandomUniform<A>(A&, ArrayCell<A>, ArrayCell<A>); \
  template int AbsValArray<A>(A&);                                   \
  template int IncArray<A>(A&, ArrayCell<A>);                        \
  template int AddScalarToArray<A>(const A&, ArrayCell<A>, A&);      \
  template int MultiplyArrayByScalar<A>(A&, ArrayCell<A>);           \
  template int MultiplyArrayByScalar<A>(const A&, ArrayCell<A>, A&); \
  template int AddArrays<A>(const A&, const A&, A&);                 \
  template int SubtractArrays<A>(const A&, const A&, A&);            \
  template int AccumulateArray<A>(A&, const A&, ArrayCell<A>);       \
  template int FlipDimArray<A>(A&, int);
ZEB_DI_ARRAYS(ZEB_ANY_RANK)
#define ZEB_NORMAL(A) template int FillRandomNormal<A>(A&, double, double);
ZEB_D_ARRAYS(ZEB_NORMAL)

#define ZEB_BOOL(A)                            \
  template int FillArray<A>(A&, ArrayCell<A>); \
  template int InvertArray<A>(A&);
ZEB_BOOL(TBoolArray)
ZEB_BOOL(TBool2DArray)
template int CopyArray<TBoolArray>(const TBoolArray&, int, TBoolArray&);
// Boolean arrays get only the whole-array copies, the column and row helpers and the transpose;
// the ranged copies and fills admit Double and Integer arrays alone.
template int CopyArray<TBool2DArray>(const TBool2DArray&, int, int, TBool2DArray&);
template int CopyArrayColumn<TBool2DArray>(const TBool2DArray&, int, int, int, TBoolArray&);
template int CopyArrayRow<TBool2DArray>(const TBool2DArray&, int, int, int, TBoolArray&);
template int CopyVectorToArrayColumn<TBool2DArray>(const TBoolArray&, int, int, int, int,
                                                   TBool2DArray&);
template int CopyVectorToArrayRow<TBool2DArray>(const TBoolArray&, int, int, int, int,
                                                TBool2DArray&);
template int TransposeArray<TBool2DArray>(TBool2DArray&);

}  // namespace zeb
