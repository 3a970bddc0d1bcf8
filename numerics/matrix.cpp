// TMatrix: construction, shape, filling, element-wise arithmetic, copying and the fingerprint.
// Statistics are in matrix_stats.cpp, the exchanges with vectors in matrix_vectors.cpp, sorting
// in matrix_sort.cpp, row distances in matrix_distance.cpp.
#include "numerics/matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/column_major.h"
#include "numerics/math1.h"
#include "platform/random.h"

namespace zeb {

// ---------------------------------------------------------------------------------------------
// Errors and storage helpers
// ---------------------------------------------------------------------------------------------

void TMatrix::RaiseError(std::string_view Problem) const {
  throw EZEBMatrixError(ComponentErrorMessage(Name(), Problem));
}

void TMatrix::RaiseOutOfMemory() const {
  RaiseError("not enough memory on heap");
}

std::vector<double> TMatrix::AllocateCells(size_t Cells) const {
  return OnHeap([Cells] { return std::vector<double>(std::max<size_t>(Cells, 1), 0.0); });
}

void TMatrix::SetShape(int Nc, int Nr) {
  const size_t cells = std::max<size_t>(static_cast<size_t>(Nc) * static_cast<size_t>(Nr), 1);
  OnHeap([&] { FMat.resize(cells, 0.0); });
  // The one cell kept for an empty matrix holds no value: a later growth must find it 0.
  if (Nc == 0 || Nr == 0) FMat[0] = 0.0;
  FNCol = Nc;
  FNRow = Nr;
}

void TMatrix::NotifyCells(size_t Count) {
  if (!OnChange) return;
  for (size_t i = 0; i < Count; ++i) OnChange(this);
}

TColumnBlock<double> TMatrix::RangeBlock(int LowCol, int HighCol, int LowRow, int HighRow) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  if (HighCol < LowCol || HighRow < LowRow) return {FMat.data(), FNRow, 0, 0, 0, 0};
  return {FMat.data(), FNRow, LowCol - 1, HighCol - LowCol + 1, LowRow - 1, HighRow - LowRow + 1};
}

// ---------------------------------------------------------------------------------------------
// Construction and properties
// ---------------------------------------------------------------------------------------------

TMatrix::TMatrix(TComponent* AOwner) : TComponent(AOwner), FMat(AllocateCells(1)) {}

void TMatrix::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TMatrix*>(Source);
  if (source == nullptr) {
    TComponent::Assign(Source);
    return;
  }
  if (source == this) return;
  std::vector<double> cells = AllocateCells(source->FMat.size());
  std::copy(source->FMat.begin(), source->FMat.end(), cells.begin());
  FMat = std::move(cells);
  FNCol = source->FNCol;
  FNRow = source->FNRow;
  FDataID = source->FDataID;
  FPrecis[0] = source->FPrecis[0];
  FPrecis[1] = source->FPrecis[1];
  OnChange = source->OnChange;
  OnSortExchange = source->OnSortExchange;
  OnCalcDistance = source->OnCalcDistance;
  OnPercentDone = source->OnPercentDone;
}

void TMatrix::AssignTo(TPersistent* Dest) {
  if (auto* dest = dynamic_cast<TMatrix*>(Dest)) {
    dest->Assign(this);
    return;
  }
  TComponent::AssignTo(Dest);
}

void TMatrix::SetNrOfColumns(int Value) {
  Resize(std::max(Value, 0), FNRow);
}

void TMatrix::SetNrOfRows(int Value) {
  Resize(FNCol, std::max(Value, 0));
}

void TMatrix::SetPrecision(int ix, int Value) {
  FPrecis[ix <= 1 ? 0 : 1] = std::clamp(Value, -1, 25);
}

void TMatrix::PercDone(TObject* Sender, int Percent) {
  if (OnPercentDone) OnPercentDone(Sender, Percent);
}

// ---------------------------------------------------------------------------------------------
// Shape
// ---------------------------------------------------------------------------------------------

bool TMatrix::Resize(int Nc, int Nr) {
  Nc = std::max(Nc, 0);
  Nr = std::max(Nr, 0);
  if (Nc == FNCol && Nr == FNRow) return true;
  if (Nr == FNRow) {
    // Columns are contiguous: the kept ones stay where they are.
    SetShape(Nc, Nr);
  } else {
    std::vector<double> cells = AllocateCells(static_cast<size_t>(Nc) * static_cast<size_t>(Nr));
    const int keptCols = std::min(Nc, FNCol), keptRows = std::min(Nr, FNRow);
    for (int c = 0; c < keptCols; ++c) {
      const double* from = FMat.data() + static_cast<size_t>(c) * FNRow;
      std::copy(from, from + keptRows, cells.data() + static_cast<size_t>(c) * Nr);
    }
    FMat = std::move(cells);
    FNCol = Nc;
    FNRow = Nr;
  }
  Changed();
  return true;
}

bool TMatrix::ResizeAndClear(int Nc, int Nr) {
  if (!Resize(Nc, Nr)) return false;
  Fill(0.0);
  return true;
}

void TMatrix::Clone(const TMatrix* MatSource) {
  if (MatSource == nullptr || MatSource == this) return;
  Resize(MatSource->FNCol, MatSource->FNRow);
  const size_t cells = CellCount();
  std::copy(MatSource->FMat.data(), MatSource->FMat.data() + cells, FMat.data());
  NotifyCells(cells);
  Changed();
}

bool TMatrix::RemoveColumn(int col) {
  if (!IsValidIndex(col, FNCol) || FNCol == 1) return false;
  const auto rows = static_cast<size_t>(FNRow);
  std::copy(FMat.begin() + col * rows, FMat.begin() + CellCount(), FMat.begin() + (col - 1) * rows);
  return Resize(FNCol - 1, FNRow);
}

bool TMatrix::RemoveRow(int row) {
  if (!IsValidIndex(row, FNRow) || FNRow == 1) return false;
  // Compacts the columns in place to the shorter stride; every move goes to a lower address.
  const int newRows = FNRow - 1;
  double* cells = FMat.data();
  for (int c = 0; c < FNCol; ++c) {
    const double* from = cells + static_cast<size_t>(c) * FNRow;
    double* to = cells + static_cast<size_t>(c) * newRows;
    std::copy(from, from + (row - 1), to);
    std::copy(from + row, from + FNRow, to + (row - 1));
  }
  SetShape(FNCol, newRows);
  Changed();
  return true;
}

void TMatrix::ExchangeColumns(int c1, int c2) {
  if (!IsValidIndex(c1, FNCol) || !IsValidIndex(c2, FNCol)) return;
  if (c1 != c2) {
    auto a = FMat.begin() + static_cast<size_t>(c1 - 1) * FNRow;
    std::swap_ranges(a, a + FNRow, FMat.begin() + static_cast<size_t>(c2 - 1) * FNRow);
  }
  Changed();
}

void TMatrix::ExchangeRows(int r1, int r2) {
  if (!IsValidIndex(r1, FNRow) || !IsValidIndex(r2, FNRow)) return;
  if (r1 != r2) {
    for (int c = 1; c <= FNCol; ++c) std::swap(FMat[CellIndex(c, r1)], FMat[CellIndex(c, r2)]);
  }
  Changed();
}

void TMatrix::MirrorColumns() {
  for (int lo = 1, hi = FNCol; lo < hi; ++lo, --hi) {
    auto a = FMat.begin() + static_cast<size_t>(lo - 1) * FNRow;
    std::swap_ranges(a, a + FNRow, FMat.begin() + static_cast<size_t>(hi - 1) * FNRow);
  }
  Changed();
}

void TMatrix::MirrorRows() {
  ForEachColumnSegment(WholeBlock(),
                       [](std::span<double> col) { std::reverse(col.begin(), col.end()); });
  Changed();
}

bool TMatrix::Transpose() {
  std::vector<double> cells = AllocateCells(CellCount());
  // Tiles keep both the read and the write side in cache for large matrices.
  constexpr int kTile = 32;
  const int nc = FNCol, nr = FNRow;
  for (int c0 = 0; c0 < nc; c0 += kTile) {
    for (int r0 = 0; r0 < nr; r0 += kTile) {
      const int c1 = std::min(c0 + kTile, nc), r1 = std::min(r0 + kTile, nr);
      for (int c = c0; c < c1; ++c)
        for (int r = r0; r < r1; ++r)
          cells[static_cast<size_t>(r) * nc + c] = FMat[static_cast<size_t>(c) * nr + r];
    }
  }
  FMat = std::move(cells);
  std::swap(FNCol, FNRow);
  Changed();
  return true;
}

void TMatrix::MakeValidColRange(int& Low, int& High) const {
  MakeValidRange(Low, High, FNCol);
}

void TMatrix::MakeValidRowRange(int& Low, int& High) const {
  MakeValidRange(Low, High, FNRow);
}

// ---------------------------------------------------------------------------------------------
// Filling and element-wise arithmetic
// ---------------------------------------------------------------------------------------------

void TMatrix::Fill(double value) {
  std::fill(FMat.begin(), FMat.end(), value);
  Changed();
}

void TMatrix::Fill(int LowCol, int HighCol, int LowRow, int HighRow, double value) {
  ForEachColumnSegment(
      RangeBlock(LowCol, HighCol, LowRow, HighRow),
      [value](std::span<double> col) { std::fill(col.begin(), col.end(), value); });
  Changed();
}

void TMatrix::FillDiag(double value) {
  const int n = std::min(FNCol, FNRow);
  for (int i = 1; i <= n; ++i) FMat[CellIndex(i, i)] = value;
  Changed();
}

// The random fills draw one number per cell, columns outer and rows inner.
void TMatrix::FillRandomUniform(double RangeLow, double RangeHigh) {
  FillRandomUniform(0, 0, 0, 0, RangeLow, RangeHigh);
}

void TMatrix::FillRandomUniform(int LowCol, int HighCol, int LowRow, int HighRow, double RangeLow,
                                double RangeHigh) {
  const double span = RangeHigh - RangeLow;
  ForEachColumnSegment(RangeBlock(LowCol, HighCol, LowRow, HighRow), [&](std::span<double> col) {
    for (double& x : col) x = RangeLow + Random() * span;
  });
  Changed();
}

void TMatrix::FillRandomGauss(double Mean, double StdDev) {
  FillRandomGauss(0, 0, 0, 0, Mean, StdDev);
}

void TMatrix::FillRandomGauss(int LowCol, int HighCol, int LowRow, int HighRow, double Mean,
                              double StdDev) {
  ForEachColumnSegment(RangeBlock(LowCol, HighCol, LowRow, HighRow), [&](std::span<double> col) {
    for (double& x : col) x = Mean + StdDev * GRandom();
  });
  Changed();
}

void TMatrix::SMult(double Scalar) {
  for (size_t i = 0, n = CellCount(); i < n; ++i) FMat[i] *= Scalar;
  Changed();
}

void TMatrix::SAdd(double Scalar) {
  for (size_t i = 0, n = CellCount(); i < n; ++i) FMat[i] += Scalar;
  Changed();
}

bool TMatrix::Add(const TMatrix* MatB) {
  if (MatB == nullptr || MatB->FNCol != FNCol || MatB->FNRow != FNRow) return false;
  const double* b = MatB->FMat.data();
  for (size_t i = 0, n = CellCount(); i < n; ++i) FMat[i] += b[i];
  Changed();
  return true;
}

bool TMatrix::Subtract(const TMatrix* MatB) {
  if (MatB == nullptr || MatB->FNCol != FNCol || MatB->FNRow != FNRow) return false;
  const double* b = MatB->FMat.data();
  for (size_t i = 0, n = CellCount(); i < n; ++i) FMat[i] -= b[i];
  Changed();
  return true;
}

bool TMatrix::EMult(const TMatrix* MatB, TMatrix* MatRes) {
  if (MatB == nullptr || MatRes == nullptr || MatB->FNCol != FNCol || MatB->FNRow != FNRow)
    return false;
  MatRes->Resize(FNCol, FNRow);
  const double* a = FMat.data();
  const double* b = MatB->FMat.data();
  double* res = MatRes->FMat.data();
  for (size_t i = 0, n = CellCount(); i < n; ++i) res[i] = a[i] * b[i];
  // The result's listeners learn about the new cells too, not only this matrix's.
  if (MatRes != this) MatRes->Changed();
  Changed();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Copying
// ---------------------------------------------------------------------------------------------

namespace {

using column_major::ClipToAxis;
using column_major::TClipped;

}  // namespace

void TMatrix::CopyFrom(const TMatrix* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi,
                       int SourceRowHi, int DestCol, int DestRow) {
  if (MatSource == nullptr) return;
  NotifyCells(column_major::CopyBlock(*this, *MatSource, SourceColLo, SourceRowLo, SourceColHi,
                                      SourceRowHi, DestCol, DestRow));
  Changed();
}

void TMatrix::CopyFrom(const TIntMatrix* MatSource, int SourceColLo, int SourceRowLo,
                       int SourceColHi, int SourceRowHi, int DestCol, int DestRow) {
  if (MatSource == nullptr) return;
  NotifyCells(column_major::CopyBlock(*this, *MatSource, SourceColLo, SourceRowLo, SourceColHi,
                                      SourceRowHi, DestCol, DestRow));
  Changed();
}

void TMatrix::CopyToArray(TDouble2DArray& DestArray, int LowCol, int HighCol, int LowRow,
                          int HighRow) const {
  const TColumnBlock<double> block = RangeBlock(LowCol, HighCol, LowRow, HighRow);
  DestArray.assign(block.NrCols, TDoubleArray());
  int c = 0;
  block.ForEachSegment(
      [&](std::span<const double> col) { DestArray[c++].assign(col.begin(), col.end()); });
}

void TMatrix::CopyToArray(TInt2DArray& DestArray, int LowCol, int HighCol, int LowRow,
                          int HighRow) const {
  const TColumnBlock<double> block = RangeBlock(LowCol, HighCol, LowRow, HighRow);
  TInt2DArray result(block.NrCols, TIntArray(block.NrRows));
  int c = 0;
  block.ForEachSegment([&](std::span<const double> col) {
    for (size_t r = 0; r < col.size(); ++r) {
      const std::optional<int32_t> cell = column_major::NearestInt32(col[r]);
      if (!cell) RaiseError("value outside the integer range in CopyToArray");
      result[c][r] = *cell;
    }
    ++c;
  });
  DestArray = std::move(result);
}

namespace {

// CopyFromArray takes the number of rows from the first column: a ragged array would make it
// read past the end of a shorter column, so it is refused before anything is written.
template <class Array>
bool IsRectangular(const Array& a) {
  return std::all_of(a.begin(), a.end(),
                     [&](const auto& col) { return col.size() == a[0].size(); });
}

}  // namespace

template <class Array>
void TMatrix::CopyArrayCells(const Array& SrcArray, int Col, int Row) {
  if (SrcArray.empty()) return;
  if (!IsRectangular(SrcArray)) RaiseError("ragged array passed to CopyFromArray");
  const auto nrCols =
      static_cast<int>(std::min<size_t>(SrcArray.size(), std::numeric_limits<int>::max()));
  const auto nrRows =
      static_cast<int>(std::min<size_t>(SrcArray[0].size(), std::numeric_limits<int>::max()));
  const TClipped cols = ClipToAxis(Col, nrCols, FNCol);
  const TClipped rows = ClipToAxis(Row, nrRows, FNRow);
  if (cols.Count <= 0 || rows.Count <= 0) return;
  for (int i = 0; i < cols.Count; ++i) {
    const auto& src = SrcArray[cols.Skip + i];
    double* dest = &FMat[CellIndex(Col + cols.Skip + i, Row + rows.Skip)];
    for (int j = 0; j < rows.Count; ++j) dest[j] = static_cast<double>(src[rows.Skip + j]);
  }
  NotifyCells(static_cast<size_t>(cols.Count) * static_cast<size_t>(rows.Count));
}

void TMatrix::CopyFromArray(const TDouble2DArray& SrcArray, int Col, int Row) {
  CopyArrayCells(SrcArray, Col, Row);
}

void TMatrix::CopyFromArray(const TInt2DArray& SrcArray, int Col, int Row) {
  CopyArrayCells(SrcArray, Col, Row);
}

// ---------------------------------------------------------------------------------------------
// Fingerprint
// ---------------------------------------------------------------------------------------------

std::string TMatrix::CRCofData() const {
  TCRCFingerprint crc(8);
  crc.AddAll(std::span<const double>(FMat.data(), CellCount()));
  return crc.Hex();
}

}  // namespace zeb
