// TColumnMajorStore<T>: shape, filling, line and block copies, search and sorting of the
// column-major cells shared by the matrix classes. Instantiated here for every cell type the
// suite uses, so that the headers stay light.
#include "numerics/column_major_store.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "numerics/detail/combsort.h"

namespace zeb {

// Even an empty store holds one zero cell, so FCells.data() always points at an element.
template <class T>
TColumnMajorStore<T>::TColumnMajorStore() : FCells(1, T{}) {}

// Negative counts become 0, and the product is taken in size_t so it cannot overflow int; Allocate
// still keeps one cell when either count is 0.
template <class T>
TColumnMajorStore<T>::TColumnMajorStore(int Nc, int Nr)
    : FNCol(std::max(Nc, 0)),
      FNRow(std::max(Nr, 0)),
      FCells(Allocate(static_cast<size_t>(FNCol) * static_cast<size_t>(FNRow))) {}

// Column Nc starts (Nc - 1) * FNRow cells into the buffer; with 3 rows, column 2 covers offsets 3
// to 5. An invalid index gives an empty span.
template <class T>
std::span<const T> TColumnMajorStore<T>::Column(int Nc) const {
  if (!IsValidIndex(Nc, FNCol)) return {};
  return {FCells.data() + static_cast<size_t>(Nc - 1) * FNRow, static_cast<size_t>(FNRow)};
}

// After the ranges are made valid, the block keeps 0-based offsets and counts; an empty range
// gives a zero-sized block over the same buffer.
template <class T>
TColumnBlock<T> TColumnMajorStore<T>::Block(int LowCol, int HighCol, int LowRow,
                                            int HighRow) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  if (HighCol < LowCol || HighRow < LowRow) return {FCells.data(), FNRow, 0, 0, 0, 0};
  return {FCells.data(), FNRow, LowCol - 1, HighCol - LowCol + 1, LowRow - 1, HighRow - LowRow + 1};
}

// ---------------------------------------------------------------------------------------------
// Shape

template <class T>
std::vector<T> TColumnMajorStore<T>::Allocate(size_t Count) {
  // Count 0 still yields one value-initialised cell.
  return std::vector<T>(std::max<size_t>(Count, 1), T{});
}

// The buffer is adopted as it is; the caller must supply Nc * Nr cells, or the single spare cell
// for an empty shape.
template <class T>
void TColumnMajorStore<T>::Take(int Nc, int Nr, std::vector<T>&& Cells) {
  FCells = std::move(Cells);
  FNCol = Nc;
  FNRow = Nr;
}

// Returns false when the clamped shape equals the current one, so callers can skip dependent work.
template <class T>
bool TColumnMajorStore<T>::Resize(int Nc, int Nr) {
  Nc = std::max(Nc, 0);
  Nr = std::max(Nr, 0);
  if (Nc == FNCol && Nr == FNRow) return false;
  const size_t cells = std::max<size_t>(static_cast<size_t>(Nc) * static_cast<size_t>(Nr), 1);
  // Example: 3 x 2 to 5 x 2 grows the buffer from 6 to 10 cells, and the two new columns are
  // filled with T{}.
  if (Nr == FNRow) {
    // Columns are contiguous: the kept ones stay where they are.
    FCells.resize(cells, T{});
    // The spare cell of an empty matrix holds no value: a later growth must find it 0.
    if (Nc == 0 || Nr == 0) FCells[0] = T{};
  } else {
    // The row stride changes, so the overlapping top-left block is copied column by column into a
    // fresh buffer. With 2 x 3 to 2 x 2, each column keeps its first 2 rows.
    std::vector<T> resized = Allocate(cells);
    const int keptCols = std::min(Nc, FNCol), keptRows = std::min(Nr, FNRow);
    for (int c = 0; c < keptCols; ++c) {
      const T* from = FCells.data() + static_cast<size_t>(c) * FNRow;
      std::copy(from, from + keptRows, resized.data() + static_cast<size_t>(c) * Nr);
    }
    FCells = std::move(resized);
  }
  FNCol = Nc;
  FNRow = Nr;
  return true;
}

template <class T>
bool TColumnMajorStore<T>::RemoveColumn(int Col) {
  // The last remaining column cannot be removed. The copy shifts every later column one stride
  // lower, and the Resize then only truncates.
  if (!IsValidIndex(Col, FNCol) || FNCol == 1) return false;
  const auto rows = static_cast<ptrdiff_t>(FNRow);
  std::copy(FCells.begin() + Col * rows, FCells.begin() + static_cast<ptrdiff_t>(CellCount()),
            FCells.begin() + (Col - 1) * rows);
  Resize(FNCol - 1, FNRow);  // shrinks in place
  return true;
}

template <class T>
bool TColumnMajorStore<T>::RemoveRow(int Row) {
  // The last remaining row cannot be removed.
  if (!IsValidIndex(Row, FNRow) || FNRow == 1) return false;
  // Compacts the columns in place to the shorter stride; every move goes to a lower address.
  const int newRows = FNRow - 1;
  T* cells = FCells.data();
  for (int c = 0; c < FNCol; ++c) {
    const T* from = cells + static_cast<size_t>(c) * FNRow;
    T* to = cells + static_cast<size_t>(c) * newRows;
    // Cells above Row keep their order; the second copy closes the gap. With FNRow = 3 and Row =
    // 2, column 2 moves from offset 3 to offset 2.
    std::copy(from, from + (Row - 1), to);
    std::copy(from + Row, from + FNRow, to + (Row - 1));
  }
  FCells.resize(std::max<size_t>(static_cast<size_t>(FNCol) * newRows, 1));
  // With no columns the loop moved nothing, and the spare cell is reset so a later growth finds it
  // 0.
  if (FNCol == 0) FCells[0] = T{};
  FNRow = newRows;
  return true;
}

template <class T>
bool TColumnMajorStore<T>::ExchangeColumns(int C1, int C2) {
  // Equal valid indices succeed without moving anything.
  if (!IsValidIndex(C1, FNCol) || !IsValidIndex(C2, FNCol)) return false;
  if (C1 != C2) {
    auto first = FCells.begin() + static_cast<ptrdiff_t>(C1 - 1) * FNRow;
    std::swap_ranges(first, first + FNRow, FCells.begin() + static_cast<ptrdiff_t>(C2 - 1) * FNRow);
  }
  return true;
}

template <class T>
bool TColumnMajorStore<T>::ExchangeRows(int R1, int R2) {
  if (!IsValidIndex(R1, FNRow) || !IsValidIndex(R2, FNRow)) return false;
  for (int c = 1; c <= FNCol && R1 != R2; ++c) std::swap(At(c, R1), At(c, R2));
  return true;
}

template <class T>
void TColumnMajorStore<T>::MirrorColumns() {
  // Outer pairs are swapped while moving inward; the middle column of an odd count stays where it
  // is.
  for (int lo = 1, hi = FNCol; lo < hi; ++lo, --hi) ExchangeColumns(lo, hi);
}

template <class T>
void TColumnMajorStore<T>::MirrorRows() {
  // Reversing every full column reverses the order of the rows.
  ForEachColumnSegment(Whole(), [](std::span<T> col) { std::reverse(col.begin(), col.end()); });
}

template <class T>
void TColumnMajorStore<T>::Transpose() {
  // The new buffer has the same cell count. Take then swaps the counts, so the old row count
  // becomes the column count.
  std::vector<T> cells = Allocate(CellCount());
  TransposeCells(FCells.data(), FNRow, FNCol, cells.data());
  Take(FNRow, FNCol, std::move(cells));
}

// ---------------------------------------------------------------------------------------------
// Filling

template <class T>
void TColumnMajorStore<T>::Fill(T Value) {
  std::fill_n(FCells.begin(), static_cast<ptrdiff_t>(CellCount()), Value);
}

template <class T>
void TColumnMajorStore<T>::Fill(int LowCol, int HighCol, int LowRow, int HighRow, T Value) {
  // Only the part of the range that lies inside the matrix is filled.
  ForEachColumnSegment(Block(LowCol, HighCol, LowRow, HighRow),
                       [Value](std::span<T> col) { std::fill(col.begin(), col.end(), Value); });
}

template <class T>
void TColumnMajorStore<T>::FillDiag(T Value) {
  // Covers the shorter side only; a 3 x 5 matrix sets 3 cells.
  for (int i = 1, n = std::min(FNCol, FNRow); i <= n; ++i) At(i, i) = Value;
}

// ---------------------------------------------------------------------------------------------
// Lines and blocks

template <class T>
size_t TColumnMajorStore<T>::PasteBlock(int NrCols, int NrRows, int Col, int Row,
                                        const TBlockCellFn& Cell) {
  // Cell receives offsets within the source block. Example: Col = 0, NrCols = 3 and 5 columns give
  // Skip 1 and Count 2, so source columns 1 and 2 land in columns 1 and 2. The result is the
  // number of cells written.
  const TClipped cols = ClipToAxis(Col, NrCols, FNCol);
  const TClipped rows = ClipToAxis(Row, NrRows, FNRow);
  if (cols.Count <= 0 || rows.Count <= 0) return 0;
  for (int i = 0; i < cols.Count; ++i) {
    T* to = &At(Col + cols.Skip + i, Row + rows.Skip);
    for (int j = 0; j < rows.Count; ++j) to[j] = Cell(cols.Skip + i, rows.Skip + j);
  }
  return static_cast<size_t>(cols.Count) * static_cast<size_t>(rows.Count);
}

template <class T>
size_t TColumnMajorStore<T>::PasteLine(std::span<const T> Values, bool Down, int Col, int Row) {
  // Because one index is always 0 in a one-row or one-column block, i + j is the position in
  // Values. Down pastes into a column.
  const auto count = static_cast<int>(std::min<size_t>(Values.size(), INT32_MAX));
  const auto cell = [&](int i, int j) { return Values[static_cast<size_t>(i + j)]; };
  return Down ? PasteBlock(1, count, Col, Row, cell) : PasteBlock(count, 1, Col, Row, cell);
}

template <class T>
std::vector<std::vector<T>> TColumnMajorStore<T>::Columns(int LowCol, int HighCol, int LowRow,
                                                          int HighRow) const {
  // Each clipped column is copied into its own vector, in column order.
  const TColumnBlock<T> block = Block(LowCol, HighCol, LowRow, HighRow);
  std::vector<std::vector<T>> columns;
  columns.reserve(static_cast<size_t>(block.NrCols));
  block.ForEachSegment(
      [&](std::span<const T> col) { columns.emplace_back(col.begin(), col.end()); });
  return columns;
}

// ---------------------------------------------------------------------------------------------
// Search

template <class T>
int TColumnMajorStore<T>::CountValues(int LowCol, int HighCol, int LowRow, int HighRow, T RangeLow,
                                      T RangeHigh) const {
  // Both bounds are inclusive, and a NaN cell is never counted because both comparisons are false.
  int count = 0;
  Block(LowCol, HighCol, LowRow, HighRow).ForEachSegment([&](std::span<const T> col) {
    for (const T x : col) count += (x >= RangeLow && x <= RangeHigh) ? 1 : 0;
  });
  return count;
}

template <class T>
void TColumnMajorStore<T>::Find(int LowCol, int HighCol, int LowRow, int HighRow, T Value,
                                int& ColIx, int& RowIx) const {
  // The outputs stay 0, 0 when the block is empty.
  ColIx = 0;
  RowIx = 0;
  const TColumnBlock<T> block = Block(LowCol, HighCol, LowRow, HighRow);
  // Distances in double are exact for 32-bit integer cells.
  double best = 0;
  for (int c = 0; c < block.NrCols; ++c) {
    for (int r = 0; r < block.NrRows; ++r) {
      const T x = block.Data[(block.FirstCol + c) * block.Stride + block.FirstRow + r];
      const double distance = std::abs(static_cast<double>(x) - static_cast<double>(Value));
      // The scan runs column by column, and the strict < keeps the first of equal distances. A NaN
      // best is replaced by the next real distance, but a NaN distance never replaces a real best.
      // The indices are 1-based.
      if (ColIx == 0 || distance < best || (std::isnan(best) && !std::isnan(distance))) {
        best = distance;
        ColIx = block.FirstCol + c + 1;
        RowIx = block.FirstRow + r + 1;
      }
    }
  }
}

template <class T>
int TColumnMajorStore<T>::Dichotomize(T Threshold, TBool2DArray& Result) const {
  int count = 0;
  // The result holds one vector of FNRow flags per column, true where a cell exceeds Threshold;
  // NaN cells give false.
  TBool2DArray result(static_cast<size_t>(FNCol), TBoolArray(static_cast<size_t>(FNRow)));
  for (int c = 1; c <= FNCol; ++c) {
    const std::span<const T> col = Column(c);
    for (int r = 0; r < FNRow; ++r) {
      const bool above = col[static_cast<size_t>(r)] > Threshold;
      result[static_cast<size_t>(c - 1)][static_cast<size_t>(r)] = above;
      count += above ? 1 : 0;
    }
  }
  Result = std::move(result);
  return count;
}

template <class T>
typename TColumnMajorStore<T>::TSum TColumnMajorStore<T>::Trace() const {
  TSum sum = 0;
  // A non-square matrix has a trace of 0.
  if (FNCol != FNRow) return sum;
  for (int i = 1; i <= FNCol; ++i) sum += FCells[CellIndex(i, i)];
  return sum;
}

// ---------------------------------------------------------------------------------------------
// Sorting

template <class T>
bool TColumnMajorStore<T>::SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow,
                                    int HighCol, int HighRow, const TExchangeFn& OnExchange) {
  // An invalid key column refuses the sort before any range is adjusted.
  if (!IsValidIndex(SortColIx, FNCol)) return false;
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  const int count = HighRow - LowRow + 1;
  if (count < 2) return false;
  const bool keyOutside = SortColIx < LowCol || SortColIx > HighCol;
  // Columns are contiguous, so key[i] is the key cell of row LowRow + i.
  T* key = &At(SortColIx, LowRow);
  CombSortPositions(
      count,
      [&](ptrdiff_t i, ptrdiff_t j) { return Ascending ? key[i] > key[j] : key[i] < key[j]; },
      [&](ptrdiff_t i, ptrdiff_t j) {
        const int r1 = LowRow + static_cast<int>(i), r2 = LowRow + static_cast<int>(j);
        for (int c = LowCol; c <= HighCol; ++c) std::swap(At(c, r1), At(c, r2));
        // When the key column lies inside LowCol .. HighCol the loop has already moved it.
        // Otherwise this swap keeps the keys in step with the rows that were moved.
        if (keyOutside) std::swap(key[i], key[j]);
        // OnExchange learns the two rows and the column range whose cells were swapped.
        OnExchange(r1, r2, LowCol, HighCol);
      },
      {TCombGapStart::CountLessOne, false});
  return true;
}

template <class T>
bool TColumnMajorStore<T>::SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow,
                                    int HighCol, int HighRow, const TExchangeFn& OnExchange) {
  if (!IsValidIndex(SortRowIx, FNRow)) return false;
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  const int count = HighCol - LowCol + 1;
  if (count < 2) return false;
  const bool keyOutside = SortRowIx < LowRow || SortRowIx > HighRow;
  // A row is strided in column-major order, so the key is reached through At rather than by
  // pointer offsets.
  const auto key = [&](ptrdiff_t i) -> T& { return At(LowCol + static_cast<int>(i), SortRowIx); };
  CombSortPositions(
      count,
      [&](ptrdiff_t i, ptrdiff_t j) { return Ascending ? key(i) > key(j) : key(i) < key(j); },
      [&](ptrdiff_t i, ptrdiff_t j) {
        const int c1 = LowCol + static_cast<int>(i), c2 = LowCol + static_cast<int>(j);
        T* first = &At(c1, LowRow);
        // Each column's rows LowRow .. HighRow are contiguous and are swapped as one range.
        std::swap_ranges(first, first + (HighRow - LowRow + 1), &At(c2, LowRow));
        if (keyOutside) std::swap(key(i), key(j));
        OnExchange(c1, c2, LowRow, HighRow);
      },
      {TCombGapStart::CountLessOne, false});
  return true;
}

// The member definitions exist only for double and int32_t cells; other cell types cannot use
// them.
template class TColumnMajorStore<double>;
template class TColumnMajorStore<int32_t>;

}  // namespace zeb
