// Shared by the matrix fuzz targets: what a loaded matrix may hold.
#pragma once

#include <algorithm>
#include <cstdint>

#include "numerics/matrix.h"

namespace zeb::fuzz {

inline int64_t CellsOf(const TMatrix& m) {
  return int64_t{m.NrOfColumns()} * m.NrOfRows();
}

// The most cells a loader that resizes to the indices it read may make from Bytes of input.
inline int64_t AdjustBudget(int64_t Bytes) {
  return std::max(TMatrix::MaxAdjustCells, TMatrix::MaxAdjustCellsPerByte * Bytes);
}

}  // namespace zeb::fuzz
