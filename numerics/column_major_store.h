// TColumnMajorStore<T>: the cells and shape of a two-dimensional matrix in one column-major
// buffer, with the operations on shape, lines and blocks that every matrix class needs. TMatrix
// and TIntMatrix hold one each; the store knows nothing of events, names or error classes, so
// each matrix decides what it announces and how it reports a failed allocation.
//
// Column c (1-based) occupies the cells [(c-1)·NrRows(), c·NrRows()) of Data(), so a column is a
// contiguous run of rows. At least one cell is always allocated, even when a dimension is 0, and
// that spare cell holds 0. Cell indices are 1-based, column first; Get() outside the matrix
// gives 0.
//
// Failure: every routine that allocates either completes or raises std::bad_alloc (or
// std::length_error for a size no vector can hold) with the store unchanged.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <type_traits>
#include <vector>

#include "core/zebbase.h"
#include "numerics/containers.h"

namespace zeb {

template <class T>
class TColumnMajorStore {
 public:
  // A 1 x 1 store holding 0.
  TColumnMajorStore();
  // Nc x Nr cells holding 0 (negative sizes count as 0).
  TColumnMajorStore(int Nc, int Nr);

  int NrCols() const { return FNCol; }
  int NrRows() const { return FNRow; }
  size_t CellCount() const { return static_cast<size_t>(FNCol) * static_cast<size_t>(FNRow); }
  bool IsValidCell(int Nc, int Nr) const {
    return static_cast<unsigned>(Nc - 1) < static_cast<unsigned>(FNCol) &&
           static_cast<unsigned>(Nr - 1) < static_cast<unsigned>(FNRow);
  }
  size_t CellIndex(int Nc, int Nr) const {
    return static_cast<size_t>(Nc - 1) * static_cast<size_t>(FNRow) + static_cast<size_t>(Nr - 1);
  }
  T Get(int Nc, int Nr) const { return IsValidCell(Nc, Nr) ? FCells[CellIndex(Nc, Nr)] : T{}; }
  // The cell (Nc, Nr), which must lie inside the matrix.
  T& At(int Nc, int Nr) { return FCells[CellIndex(Nc, Nr)]; }
  const T& At(int Nc, int Nr) const { return FCells[CellIndex(Nc, Nr)]; }
  const T* Data() const { return FCells.data(); }
  T* Data() { return FCells.data(); }
  // Column Nc as a contiguous span of NrRows() cells; empty when Nc is out of range.
  std::span<const T> Column(int Nc) const;

  // Range normalisation: both bounds 0 select the whole dimension, otherwise each bound is
  // limited to 1 .. size and the pair is ordered.
  void MakeValidColRange(int& Low, int& High) const { MakeValidRange(Low, High, FNCol); }
  void MakeValidRowRange(int& Low, int& High) const { MakeValidRange(Low, High, FNRow); }
  // The normalised range as a block for the statistics (0-based inside); empty without cells.
  TColumnBlock<T> Block(int LowCol, int HighCol, int LowRow, int HighRow) const;
  TColumnBlock<T> Whole() const { return {FCells.data(), FNRow, 0, FNCol, 0, FNRow}; }
  // Calls f(std::span<T>) for the writable column segments of a block of this store.
  template <class F>
  void ForEachColumnSegment(const TColumnBlock<T>& Block, F&& f) {
    for (int c = 0; c < Block.NrCols; ++c)
      f(std::span<T>(FCells.data() + (Block.FirstCol + c) * Block.Stride + Block.FirstRow,
                     static_cast<size_t>(Block.NrRows)));
  }

  // ---- shape -------------------------------------------------------------------------------
  // A zero-filled buffer of max(1, Count) cells, ready for Take.
  static std::vector<T> Allocate(size_t Count);
  // Takes over a buffer of at least max(1, Nc·Nr) cells as the content (Nc, Nr >= 0).
  void Take(int Nc, int Nr, std::vector<T>&& Cells);
  // Negative sizes count as 0; cells inside the old and the new size keep their values, new
  // cells are 0. False, nothing done, when the size is unchanged.
  bool Resize(int Nc, int Nr);
  // The lines behind the removed one move up by one. False, nothing done, when the index is out
  // of range or the line is the only one.
  bool RemoveColumn(int Col);
  bool RemoveRow(int Row);
  // False, nothing done, unless both indices are valid (equal indices are a valid no-op).
  bool ExchangeColumns(int C1, int C2);
  bool ExchangeRows(int R1, int R2);
  void MirrorColumns();
  void MirrorRows();
  // NrCols and NrRows exchange.
  void Transpose();

  // ---- filling ------------------------------------------------------------------------------
  void Fill(T Value);
  void Fill(int LowCol, int HighCol, int LowRow, int HighRow, T Value);
  void FillDiag(T Value);

  // ---- lines and blocks ----------------------------------------------------------------------
  // Stores a block of NrCols x NrRows cells with its first cell at (Col, Row): the cell at
  // offset (i, j) of the block (0-based, column first) is Cell(i, j). Cells outside the store are
  // skipped and Cell is not asked for them. Returns the number of cells stored.
  using TBlockCellFn = std::function<T(int i, int j)>;
  size_t PasteBlock(int NrCols, int NrRows, int Col, int Row, const TBlockCellFn& Cell);
  // Values along row Row from column Col on (Down false) or down column Col from row Row on;
  // cells outside the store are skipped. Returns the number of cells stored.
  size_t PasteLine(std::span<const T> Values, bool Down, int Col, int Row);
  // The normalised range as columns of cells, [c - LowCol][r - LowRow].
  std::vector<std::vector<T>> Columns(int LowCol, int HighCol, int LowRow, int HighRow) const;

  // ---- search ---------------------------------------------------------------------------------
  // Cells of the normalised range with RangeLow <= x <= RangeHigh.
  int CountValues(int LowCol, int HighCol, int LowRow, int HighRow, T RangeLow, T RangeHigh) const;
  // The cell closest to Value in the normalised range, columns outer: the first one found on
  // ties, and a cell at a real distance before any at NaN; 0, 0 without cells.
  void Find(int LowCol, int HighCol, int LowRow, int HighRow, T Value, int& ColIx,
            int& RowIx) const;
  // Result[c-1][r-1] := cell > Threshold; the number of true cells.
  int Dichotomize(T Threshold, TBool2DArray& Result) const;
  // The sum of the diagonal of a square matrix (in 64 bits for integer cells); 0 otherwise.
  using TSum = std::conditional_t<std::is_floating_point_v<T>, double, int64_t>;
  TSum Trace() const;

  // ---- sorting ----------------------------------------------------------------------------------
  // Orders the rows LowRow .. HighRow (normalised) by their cell in column SortColIx with the
  // containers' comb sort (gap starting at the count less one). An exchange moves the cells of
  // LowCol .. HighCol (normalised), plus the key cell when SortColIx lies outside them, and then
  // calls OnExchange(row1, row2, LowCol, HighCol). False, nothing done, for a key column outside
  // the matrix or fewer than two rows.
  using TExchangeFn = std::function<void(int Line1, int Line2, int Low, int High)>;
  bool SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow,
                const TExchangeFn& OnExchange);
  // The mirror image: columns by their cell in row SortRowIx, exchanging rows LowRow .. HighRow
  // (plus the key row when outside), OnExchange(col1, col2, LowRow, HighRow).
  bool SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow,
                const TExchangeFn& OnExchange);

 private:
  int FNCol = 1;
  int FNRow = 1;
  std::vector<T> FCells;  // max(1, FNCol·FNRow) cells
};

extern template class TColumnMajorStore<double>;
extern template class TColumnMajorStore<int32_t>;

// Dest (Cols x Rows) := the transpose of Source (Rows x Cols), both column-major and dense. It
// runs in square tiles, so for large matrices the lines read and the lines written both stay
// in cache.
template <class T>
void TransposeCells(const T* Source, int Rows, int Cols, T* Dest) {
  constexpr int kTile = 32;
  for (int c0 = 0; c0 < Cols; c0 += kTile) {
    for (int r0 = 0; r0 < Rows; r0 += kTile) {
      const int c1 = std::min(c0 + kTile, Cols), r1 = std::min(r0 + kTile, Rows);
      for (int c = c0; c < c1; ++c)
        for (int r = r0; r < r1; ++r)
          Dest[static_cast<size_t>(r) * Cols + c] = Source[static_cast<size_t>(c) * Rows + r];
    }
  }
}

}  // namespace zeb
