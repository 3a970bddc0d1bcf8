// TMatrix: ordering rows by a key column and columns by a key row, with the suite's comb sort.
#include <algorithm>

#include "numerics/combsort.h"
#include "numerics/matrix.h"

namespace zeb {

namespace {

constexpr uint8_t kRowsExchanged = 2;
constexpr uint8_t kColumnsExchanged = 1;
constexpr TCombSortOptions kLineSortOptions = {TCombGapStart::CountLessOne, false};

// Whether the key at position i must go behind the key at position j > i.
inline bool OutOfOrder(double ki, double kj, bool Ascending) {
  return Ascending ? ki > kj : ki < kj;
}

}  // namespace

// Orders the rows LowRow .. HighRow by their cell in column SortColIx. An exchange moves the
// cells of LowCol .. HighCol (and the key cell when the key column lies outside that range);
// listeners hear OnSortExchange(this, 2, row1, row2, LowCol, HighCol). A key column outside the
// matrix or fewer than two rows leave the matrix alone.
void TMatrix::SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol,
                       int HighRow) {
  if (!IsValidIndex(SortColIx, FNCol)) return;
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  const int count = HighRow - LowRow + 1;
  if (count < 2) return;
  const bool keyOutside = SortColIx < LowCol || SortColIx > HighCol;
  double* key = &FMat[CellIndex(SortColIx, LowRow)];
  CombSortPositions(
      count, [&](ptrdiff_t i, ptrdiff_t j) { return OutOfOrder(key[i], key[j], Ascending); },
      [&](ptrdiff_t i, ptrdiff_t j) {
        const int r1 = LowRow + static_cast<int>(i), r2 = LowRow + static_cast<int>(j);
        for (int c = LowCol; c <= HighCol; ++c)
          std::swap(FMat[CellIndex(c, r1)], FMat[CellIndex(c, r2)]);
        if (keyOutside) std::swap(key[i], key[j]);
        if (OnSortExchange) OnSortExchange(this, kRowsExchanged, r1, r2, LowCol, HighCol);
      },
      kLineSortOptions);
  Changed();
}

// The mirror image of SortRows: columns LowCol .. HighCol ordered by their cell in row
// SortRowIx, exchanging rows LowRow .. HighRow (plus the key row when outside);
// OnSortExchange(this, 1, col1, col2, LowRow, HighRow).
void TMatrix::SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol,
                       int HighRow) {
  if (!IsValidIndex(SortRowIx, FNRow)) return;
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  const int count = HighCol - LowCol + 1;
  if (count < 2) return;
  const bool keyOutside = SortRowIx < LowRow || SortRowIx > HighRow;
  auto key = [&](ptrdiff_t i) -> double& {
    return FMat[CellIndex(LowCol + static_cast<int>(i), SortRowIx)];
  };
  CombSortPositions(
      count, [&](ptrdiff_t i, ptrdiff_t j) { return OutOfOrder(key(i), key(j), Ascending); },
      [&](ptrdiff_t i, ptrdiff_t j) {
        const int c1 = LowCol + static_cast<int>(i), c2 = LowCol + static_cast<int>(j);
        double* first = &FMat[CellIndex(c1, LowRow)];
        std::swap_ranges(first, first + (HighRow - LowRow + 1), &FMat[CellIndex(c2, LowRow)]);
        if (keyOutside) std::swap(key(i), key(j));
        if (OnSortExchange) OnSortExchange(this, kColumnsExchanged, c1, c2, LowRow, HighRow);
      },
      kLineSortOptions);
  Changed();
}

}  // namespace zeb
