// TMatrix: construction, shape, filling, element-wise arithmetic, copying, sorting and the
// fingerprint.
// Statistics are in matrix_stats.cpp, the exchanges with vectors in matrix_vectors.cpp, row
// distances in matrix_distance.cpp.
#include "numerics/matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/detail/column_major.h"
#include "numerics/math1.h"
#include "platform/random.h"

namespace zeb {

// ---------------------------------------------------------------------------------------------
// Errors and storage helpers
// ---------------------------------------------------------------------------------------------

void TMatrix::RaiseError(std::string_view Problem) const {
  // Throws EZEBMatrixError with a message built from the component's Name() and the problem text.
  // CopyToArray and CopyArrayCells rely on it never returning, so they can dereference the checked
  // optional right after the check.
  throw EZEBMatrixError(ComponentErrorMessage(Name(), Problem));
}

// Allocating Cells doubles goes through OnHeap, like the resizing, transposing and copying below,
// so all of them handle allocation failure the same way.
std::vector<double> TMatrix::AllocateCells(size_t Cells) const {
  return OnHeap([Cells] { return TColumnMajorStore<double>::Allocate(Cells); });
}

// OnChange fires once per cell, not once per operation. A copy that stored 6 cells calls it 6
// times, and the caller's own Changed() follows.
void TMatrix::NotifyCells(size_t Count) {
  if (!OnChange) return;
  for (size_t i = 0; i < Count; ++i) OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// Construction and properties
// ---------------------------------------------------------------------------------------------

TMatrix::TMatrix(TComponent* AOwner) : TComponent(AOwner) {}

// Only a TMatrix source copies the cells, the data ID, both precision slots and all four event
// handlers; any other source goes to TComponent::Assign. Assigning a matrix to itself returns
// before touching anything. Assign raises no Changed() notification.
void TMatrix::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TMatrix*>(Source);
  if (source == nullptr) {
    TComponent::Assign(Source);
    return;
  }
  if (source == this) return;
  FCells = OnHeap([&] { return source->FCells; });
  FDataID = source->FDataID;
  FPrecis[0] = source->FPrecis[0];
  FPrecis[1] = source->FPrecis[1];
  OnChange = source->OnChange;
  OnSortExchange = source->OnSortExchange;
  OnCalcDistance = source->OnCalcDistance;
  OnPercentDone = source->OnPercentDone;
}

// A TMatrix destination is handled by dest->Assign(this), so both directions follow the same
// copying rules.
void TMatrix::AssignTo(TPersistent* Dest) {
  if (auto* dest = dynamic_cast<TMatrix*>(Dest)) {
    dest->Assign(this);
    return;
  }
  TComponent::AssignTo(Dest);
}

// Negative counts become 0, and the other dimension is read back so Resize keeps it.
void TMatrix::SetNrOfColumns(int Value) {
  Resize(std::max(Value, 0), NrOfRows());
}

void TMatrix::SetNrOfRows(int Value) {
  Resize(NrOfColumns(), std::max(Value, 0));
}

// An ix of 1 or less selects the first slot and anything above 1 the second. The value is clamped
// to -1..25, so 30 stores 25 and -5 stores -1.
void TMatrix::SetPrecision(int ix, int Value) {
  FPrecis[ix <= 1 ? 0 : 1] = std::clamp(Value, -1, 25);
}

void TMatrix::PercDone(TObject* Sender, int Percent) {
  if (OnPercentDone) OnPercentDone(Sender, Percent);
}

// ---------------------------------------------------------------------------------------------
// Shape
// ---------------------------------------------------------------------------------------------

// The size is a fact, not a change: an unchanged size still succeeds, without an event.
bool TMatrix::Resize(int Nc, int Nr) {
  // The result is true whatever FCells.Resize reports, so ResizeAndClear also always returns true.
  if (OnHeap([&] { return FCells.Resize(Nc, Nr); })) Changed();
  return true;
}

// Fill(0.0) runs even when the size is unchanged, so every cell is zeroed and at least one
// Changed() is raised.
bool TMatrix::ResizeAndClear(int Nc, int Nr) {
  const bool resized = Resize(Nc, Nr);
  Fill(0.0);
  return resized;
}

void TMatrix::Clone(const TMatrix* MatSource) {
  // A null source or the matrix itself does nothing. CloneDense gets this matrix as well as its
  // storage.
  if (MatSource == nullptr || MatSource == this) return;
  column_major::CloneDense(*this, FCells, MatSource->FCells);
}

// When FCells rejects the index, the result is false and no event is raised.
bool TMatrix::RemoveColumn(int col) {
  if (!FCells.RemoveColumn(col)) return false;
  Changed();
  return true;
}

bool TMatrix::RemoveRow(int row) {
  if (!FCells.RemoveRow(row)) return false;
  Changed();
  return true;
}

// Changed() runs only when FCells reports that an exchange happened.
void TMatrix::ExchangeColumns(int c1, int c2) {
  if (FCells.ExchangeColumns(c1, c2)) Changed();
}

void TMatrix::ExchangeRows(int r1, int r2) {
  if (FCells.ExchangeRows(r1, r2)) Changed();
}

// Mirroring raises Changed() unconditionally, even when FCells has nothing to mirror.
void TMatrix::MirrorColumns() {
  FCells.MirrorColumns();
  Changed();
}

void TMatrix::MirrorRows() {
  FCells.MirrorRows();
  Changed();
}

bool TMatrix::Transpose() {
  OnHeap([&] { FCells.Transpose(); });
  Changed();
  return true;
}

void TMatrix::MakeValidColRange(int& Low, int& High) const {
  FCells.MakeValidColRange(Low, High);
}

void TMatrix::MakeValidRowRange(int& Low, int& High) const {
  FCells.MakeValidRowRange(Low, High);
}

// ---------------------------------------------------------------------------------------------
// Filling and element-wise arithmetic
// ---------------------------------------------------------------------------------------------

void TMatrix::Fill(double value) {
  FCells.Fill(value);
  Changed();
}

void TMatrix::Fill(int LowCol, int HighCol, int LowRow, int HighRow, double value) {
  FCells.Fill(LowCol, HighCol, LowRow, HighRow, value);
  Changed();
}

void TMatrix::FillDiag(double value) {
  FCells.FillDiag(value);
  Changed();
}

// The random fills draw one number per cell, columns outer and rows inner.
void TMatrix::FillRandomUniform(double RangeLow, double RangeHigh) {
  FillRandomUniform(0, 0, 0, 0, RangeLow, RangeHigh);
}

void TMatrix::FillRandomUniform(int LowCol, int HighCol, int LowRow, int HighRow, double RangeLow,
                                double RangeHigh) {
  // The span is computed once and each cell gets RangeLow + Random() * span. For example, RangeLow
  // 2, RangeHigh 5 and a draw of 0.5 give 3.5.
  const double span = RangeHigh - RangeLow;
  FCells.ForEachColumnSegment(RangeBlock(LowCol, HighCol, LowRow, HighRow),
                              [&](std::span<double> col) {
                                for (double& x : col) x = RangeLow + Random() * span;
                              });
  Changed();
}

void TMatrix::FillRandomGauss(double Mean, double StdDev) {
  FillRandomGauss(0, 0, 0, 0, Mean, StdDev);
}

void TMatrix::FillRandomGauss(int LowCol, int HighCol, int LowRow, int HighRow, double Mean,
                              double StdDev) {
  FCells.ForEachColumnSegment(RangeBlock(LowCol, HighCol, LowRow, HighRow),
                              [&](std::span<double> col) {
                                // Each GRandom() sample is scaled by StdDev and shifted by Mean.
                                // For example, Mean 10, StdDev 2 and a sample of -1 give 8.
                                for (double& x : col) x = Mean + StdDev * GRandom();
                              });
  Changed();
}

void TMatrix::SMult(double Scalar) {
  // SMult and SAdd walk CellCount() doubles from Data() as one flat block, so the shape plays no
  // part.
  std::for_each_n(Data(), CellCount(), [Scalar](double& x) { x *= Scalar; });
  Changed();
}

void TMatrix::SAdd(double Scalar) {
  std::for_each_n(Data(), CellCount(), [Scalar](double& x) { x += Scalar; });
  Changed();
}

bool TMatrix::HasSizeOf(const TMatrix* MatB) const {
  // A null MatB counts as a size mismatch, so Add, Subtract and EMult return false instead of
  // dereferencing it.
  return MatB != nullptr && MatB->NrOfColumns() == NrOfColumns() && MatB->NrOfRows() == NrOfRows();
}

bool TMatrix::Add(const TMatrix* MatB) {
  if (!HasSizeOf(MatB)) return false;
  // Cells are paired by their index in flat storage, which the matching dimensions make equal in
  // length.
  std::transform(Data(), Data() + CellCount(), MatB->Data(), Data(), std::plus<>());
  Changed();
  return true;
}

bool TMatrix::Subtract(const TMatrix* MatB) {
  if (!HasSizeOf(MatB)) return false;
  std::transform(Data(), Data() + CellCount(), MatB->Data(), Data(), std::minus<>());
  Changed();
  return true;
}

bool TMatrix::EMult(const TMatrix* MatB, TMatrix* MatRes) {
  if (MatRes == nullptr || !HasSizeOf(MatB)) return false;
  // MatRes may be this matrix or MatB. Each res[i] is written only after a[i] and b[i] are read,
  // and the three pointers are taken after Resize, so in-place use gives the element-wise
  // products.
  MatRes->Resize(NrOfColumns(), NrOfRows());
  const double* a = Data();
  const double* b = MatB->Data();
  double* res = MatRes->Data();
  for (size_t i = 0, n = CellCount(); i < n; ++i) res[i] = a[i] * b[i];
  // The result's listeners learn about the new cells too, not only this matrix's.
  if (MatRes != this) MatRes->Changed();
  Changed();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Copying
// ---------------------------------------------------------------------------------------------

void TMatrix::CopyFrom(const TMatrix* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi,
                       int SourceRowHi, int DestCol, int DestRow) {
  if (MatSource == nullptr) return;
  // CopyBlock returns the number of cells it stored, and that count drives one OnChange per cell
  // before the closing Changed().
  NotifyCells(OnHeap([&] {
    return column_major::CopyBlock(FCells, *MatSource, SourceColLo, SourceRowLo, SourceColHi,
                                   SourceRowHi, DestCol, DestRow);
  }));
  Changed();
}

void TMatrix::CopyFrom(const TIntMatrix* MatSource, int SourceColLo, int SourceRowLo,
                       int SourceColHi, int SourceRowHi, int DestCol, int DestRow) {
  if (MatSource == nullptr) return;
  NotifyCells(OnHeap([&] {
    return column_major::CopyBlock(FCells, *MatSource, SourceColLo, SourceRowLo, SourceColHi,
                                   SourceRowHi, DestCol, DestRow);
  }));
  Changed();
}

void TMatrix::CopyToArray(TDouble2DArray& DestArray, int LowCol, int HighCol, int LowRow,
                          int HighRow) const {
  DestArray = OnHeap([&] { return FCells.Columns(LowCol, HighCol, LowRow, HighRow); });
}

void TMatrix::CopyToArray(TInt2DArray& DestArray, int LowCol, int HighCol, int LowRow,
                          int HighRow) const {
  // Column c of the result follows the c-th segment visited. The result is moved into DestArray
  // only at the end, so a cell that raises leaves DestArray as it was.
  const TColumnBlock<double> block = RangeBlock(LowCol, HighCol, LowRow, HighRow);
  TInt2DArray result(block.NrCols, TIntArray(block.NrRows));
  int c = 0;
  block.ForEachSegment([&](std::span<const double> col) {
    for (size_t r = 0; r < col.size(); ++r) {
      // NearestInt32 returns nothing for a value it cannot represent as int32, which raises
      // instead of storing a wrapped number.
      const std::optional<int32_t> cell = column_major::NearestInt32(col[r]);
      if (!cell) RaiseError("value outside the integer range in CopyToArray");
      result[c][r] = *cell;
    }
    ++c;
  });
  DestArray = std::move(result);
}

template <class Array>
void TMatrix::CopyArrayCells(const Array& SrcArray, int Col, int Row) {
  // PasteArray returns nothing for a ragged array, which raises. Otherwise its stored-cell count
  // feeds NotifyCells; unlike CopyFrom, no Changed() follows.
  const std::optional<size_t> stored = column_major::PasteArray(FCells, SrcArray, Col, Row);
  if (!stored) RaiseError("ragged array passed to CopyFromArray");
  NotifyCells(*stored);
}

void TMatrix::CopyFromArray(const TDouble2DArray& SrcArray, int Col, int Row) {
  CopyArrayCells(SrcArray, Col, Row);
}

void TMatrix::CopyFromArray(const TInt2DArray& SrcArray, int Col, int Row) {
  CopyArrayCells(SrcArray, Col, Row);
}

// ---------------------------------------------------------------------------------------------
// Sorting

void TMatrix::SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol,
                       int HighRow) {
  // SortRows passes true and SortCols false to the same SortLines, which also receives this matrix
  // itself.
  column_major::SortLines(*this, FCells, true, SortColIx, Ascending, LowCol, LowRow, HighCol,
                          HighRow);
}

void TMatrix::SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol,
                       int HighRow) {
  column_major::SortLines(*this, FCells, false, SortRowIx, Ascending, LowCol, LowRow, HighCol,
                          HighRow);
}

// ---------------------------------------------------------------------------------------------
// Fingerprint
// ---------------------------------------------------------------------------------------------

std::string TMatrix::CRCofData() const {
  // Only the cell values in storage order are fed in, not the dimensions. So a 2x3 and a 3x2
  // matrix holding the same values in that order give the same hex string.
  TCRCFingerprint crc(8);
  crc.AddAll(std::span<const double>(Data(), CellCount()));
  return crc.Hex();
}

}  // namespace zeb
