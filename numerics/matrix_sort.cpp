// TMatrix: ordering rows by a key column and columns by a key row, with the suite's comb sort.
#include <algorithm>

#include "numerics/column_major.h"
#include "numerics/matrix.h"

namespace zeb {

// Orders the rows LowRow .. HighRow by their cell in column SortColIx. An exchange moves the
// cells of LowCol .. HighCol (and the key cell when the key column lies outside that range);
// listeners hear OnSortExchange(this, 2, row1, row2, LowCol, HighCol). A key column outside the
// matrix or fewer than two rows leave the matrix alone.
void TMatrix::SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol,
                       int HighRow) {
  if (!IsValidIndex(SortColIx, FNCol)) return;
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  const bool sorted = column_major::SortRows(FMat.data(), FNRow, SortColIx, Ascending, LowCol,
                                             LowRow, HighCol, HighRow, [&](int r1, int r2) {
                                               if (OnSortExchange)
                                                 OnSortExchange(this, column_major::kRowsExchanged,
                                                                r1, r2, LowCol, HighCol);
                                             });
  if (sorted) Changed();
}

// The mirror image of SortRows: columns LowCol .. HighCol ordered by their cell in row
// SortRowIx, exchanging rows LowRow .. HighRow (plus the key row when outside);
// OnSortExchange(this, 1, col1, col2, LowRow, HighRow).
void TMatrix::SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol,
                       int HighRow) {
  if (!IsValidIndex(SortRowIx, FNRow)) return;
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  const bool sorted = column_major::SortCols(
      FMat.data(), FNRow, SortRowIx, Ascending, LowCol, LowRow, HighCol, HighRow,
      [&](int c1, int c2) {
        if (OnSortExchange)
          OnSortExchange(this, column_major::kColumnsExchanged, c1, c2, LowRow, HighRow);
      });
  if (sorted) Changed();
}

}  // namespace zeb
