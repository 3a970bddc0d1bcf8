// TIntMatrix: dense and sparse storage, shape, filling, checked integer arithmetic, copying,
// statistics, search and sorting. The files are in intmatrix_io.cpp.
#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/column_major.h"
#include "numerics/math1.h"
#include "numerics/matrix.h"
#include "numerics/vector.h"

namespace zeb {

namespace {

constexpr int kEmptyLow = std::numeric_limits<int>::max();
bool FitsInt32(int64_t x) {
  return x >= std::numeric_limits<int32_t>::min() && x <= std::numeric_limits<int32_t>::max();
}

bool EntryLess(const TSpMatElemInt& a, const TSpMatElemInt& b) {
  return EntryBefore(a, b.colidx, b.rowidx);
}

using column_major::ClipToAxis;
using column_major::TClipped;

// The cells of op(A)·op(B), Rows x Cols column-major, into Cells; a(r, k) and b(k, c) give the
// operands' cells. Every sum is exact in 64 bits (each product of two 32-bit numbers fits);
// false when a sum leaves 64 bits or a cell 32 bits.
template <class A, class B>
bool ExactProduct(int Rows, int Inner, int Cols, A a, B b, std::vector<int32_t>& Cells) {
  for (int c = 1; c <= Cols; ++c) {
    for (int r = 1; r <= Rows; ++r) {
      int64_t sum = 0;
      for (int k = 1; k <= Inner; ++k)
        if (__builtin_add_overflow(sum, int64_t{a(r, k)} * b(k, c), &sum)) return false;
      if (!FitsInt32(sum)) return false;
      Cells[static_cast<size_t>(c - 1) * Rows + (r - 1)] = static_cast<int32_t>(sum);
    }
  }
  return true;
}

// Cell (r, k) of op(m) in matrix terms (row r, column k), op the transpose when Transposed.
auto OperandOf(const TIntMatrix& m, bool Transposed) {
  return [&m, Transposed](int r, int k) { return Transposed ? m.GetVal(r, k) : m.GetVal(k, r); };
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Errors and storage helpers
// ---------------------------------------------------------------------------------------------

void TIntMatrix::RaiseError(std::string_view Problem) const {
  throw EZEBMatrixError(ComponentErrorMessage(Name(), Problem));
}

void TIntMatrix::RequireDense(std::string_view Routine) const {
  if (FIsSparse) RaiseError(std::string(Routine) + " needs dense storage");
}

std::vector<int32_t> TIntMatrix::AllocateCells(size_t Cells) const {
  return OnHeap([Cells] { return std::vector<int32_t>(std::max<size_t>(Cells, 1), 0); });
}

// The matrix becomes dense with these cells; any sparse entries are dropped.
void TIntMatrix::TakeCells(int Nc, int Nr, std::vector<int32_t>&& Cells) {
  FMat = std::move(Cells);
  FNCol = Nc;
  FNRow = Nr;
  if (FIsSparse) {
    FSpMat = {};
    FNumAllocated = 0;
    RecomputeBox();
    FIsSparse = false;
  }
}

TColumnBlock<int32_t> TIntMatrix::RangeBlock(int LowCol, int HighCol, int LowRow,
                                             int HighRow) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  if (FIsSparse || HighCol < LowCol || HighRow < LowRow) return {FMat.data(), FNRow, 0, 0, 0, 0};
  return {FMat.data(), FNRow, LowCol - 1, HighCol - LowCol + 1, LowRow - 1, HighRow - LowRow + 1};
}

std::vector<int32_t> TIntMatrix::RangeCells(int LowCol, int HighCol, int LowRow,
                                            int HighRow) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  if (HighCol < LowCol || HighRow < LowRow) return {};
  const int nr = HighRow - LowRow + 1;
  std::vector<int32_t> cells = OnHeap(
      [&] { return std::vector<int32_t>(static_cast<size_t>(HighCol - LowCol + 1) * nr, 0); });
  if (FIsSparse) {
    for (const TSpMatElemInt& e : FSpMat)
      if (e.colidx >= LowCol && e.colidx <= HighCol && e.rowidx >= LowRow && e.rowidx <= HighRow)
        cells[static_cast<size_t>(e.colidx - LowCol) * nr + (e.rowidx - LowRow)] = e.value;
  } else {
    size_t k = 0;
    RangeBlock(LowCol, HighCol, LowRow, HighRow).ForEachSegment([&](std::span<const int32_t> s) {
      std::copy(s.begin(), s.end(), cells.begin() + static_cast<ptrdiff_t>(k));
      k += s.size();
    });
  }
  return cells;
}

// ---------------------------------------------------------------------------------------------
// Construction and properties
// ---------------------------------------------------------------------------------------------

TIntMatrix::TIntMatrix(TComponent* AOwner) : TComponent(AOwner), FMat(AllocateCells(1)) {}

std::unique_ptr<TIntMatrix> TIntMatrix::CreateSparse(TComponent* AOwner, int AllocBy) {
  auto m = std::make_unique<TIntMatrix>(AOwner);
  m->FIsSparse = true;
  m->FNCol = 0;
  m->FNRow = 0;
  m->FMat = {};
  m->FAllocBy = std::max(AllocBy, 1);
  m->ClearSparse();
  return m;
}

void TIntMatrix::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TIntMatrix*>(Source);
  if (source == nullptr) {
    TComponent::Assign(Source);
    return;
  }
  if (source == this) return;
  std::vector<int32_t> cells = OnHeap([&] { return source->FMat; });
  std::vector<TSpMatElemInt> entries = OnHeap([&] { return source->FSpMat; });
  FMat = std::move(cells);
  FSpMat = std::move(entries);
  FNCol = source->FNCol;
  FNRow = source->FNRow;
  FDataID = source->FDataID;
  FIsSparse = source->FIsSparse;
  FNumAllocated = source->FNumAllocated;
  FAllocBy = source->FAllocBy;
  FSparseLowCol = source->FSparseLowCol;
  FSparseHighCol = source->FSparseHighCol;
  FSparseLowRow = source->FSparseLowRow;
  FSparseHighRow = source->FSparseHighRow;
  OnChange = source->OnChange;
  OnSortExchange = source->OnSortExchange;
  OnPercentDone = source->OnPercentDone;
}

void TIntMatrix::AssignTo(TPersistent* Dest) {
  if (auto* dest = dynamic_cast<TIntMatrix*>(Dest)) {
    dest->Assign(this);
    return;
  }
  TComponent::AssignTo(Dest);
}

void TIntMatrix::SetNrOfColumns(int Value) {
  Resize(std::max(Value, 0), FNRow);
}

void TIntMatrix::SetNrOfRows(int Value) {
  Resize(FNCol, std::max(Value, 0));
}

std::span<const int32_t> TIntMatrix::Column(int Nc) const {
  if (FIsSparse || !IsValidIndex(Nc, FNCol)) return {};
  return {FMat.data() + static_cast<size_t>(Nc - 1) * FNRow, static_cast<size_t>(FNRow)};
}

void TIntMatrix::MakeValidColRange(int& Low, int& High) const {
  MakeValidRange(Low, High, FNCol);
}

void TIntMatrix::MakeValidRowRange(int& Low, int& High) const {
  MakeValidRange(Low, High, FNRow);
}

// ---------------------------------------------------------------------------------------------
// Sparse storage
// ---------------------------------------------------------------------------------------------

size_t TIntMatrix::SparseLowerBound(int Nc, int Nr) const {
  size_t lo = 0, hi = FSpMat.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (EntryBefore(FSpMat[mid], Nc, Nr)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

int TIntMatrix::SparseGetVal(int Nc, int Nr) const {
  if (Nc < FSparseLowCol || Nc > FSparseHighCol || Nr < FSparseLowRow || Nr > FSparseHighRow)
    return 0;
  const size_t at = SparseLowerBound(Nc, Nr);
  if (at < FSpMat.size() && FSpMat[at].colidx == Nc && FSpMat[at].rowidx == Nr)
    return FSpMat[at].value;
  return 0;
}

void TIntMatrix::GrowSparseCapacity() {
  const int64_t grown = int64_t{FNumAllocated} + FAllocBy;
  if (!FitsInt32(grown)) RaiseError("not enough memory on heap");
  OnHeap([&] { FSpMat.reserve(static_cast<size_t>(grown)); });
  FNumAllocated = static_cast<int>(grown);
}

void TIntMatrix::WidenBox(int Nc, int Nr) {
  FSparseLowCol = std::min(FSparseLowCol, Nc);
  FSparseHighCol = std::max(FSparseHighCol, Nc);
  FSparseLowRow = std::min(FSparseLowRow, Nr);
  FSparseHighRow = std::max(FSparseHighRow, Nr);
}

void TIntMatrix::RecomputeBox() {
  FSparseLowCol = FSparseLowRow = kEmptyLow;
  FSparseHighCol = FSparseHighRow = 1;
  for (const TSpMatElemInt& e : FSpMat) WidenBox(e.colidx, e.rowidx);
}

void TIntMatrix::ClearSparse() {
  FSpMat.clear();
  FSpMat.shrink_to_fit();
  FNumAllocated = 0;
  GrowSparseCapacity();
  RecomputeBox();
}

// A new entry may lie beyond the current size: the matrix grows to hold it, but keeps any larger
// dimensions it was given.
void TIntMatrix::SparseSetVal(int Nc, int Nr, int Value) {
  if (Nc < 1 || Nr < 1) return;
  const size_t at = SparseLowerBound(Nc, Nr);
  if (at < FSpMat.size() && FSpMat[at].colidx == Nc && FSpMat[at].rowidx == Nr) {
    FSpMat[at].value = Value;
  } else {
    if (FSpMat.size() >= static_cast<size_t>(FNumAllocated)) GrowSparseCapacity();
    FSpMat.insert(FSpMat.begin() + static_cast<ptrdiff_t>(at), TSpMatElemInt{Nc, Nr, Value});
    WidenBox(Nc, Nr);
    FNCol = std::max(FNCol, Nc);
    FNRow = std::max(FNRow, Nr);
  }
  Changed();
}

TSpMatElemInt TIntMatrix::SparseEntry(int i) const {
  if (!IsValidIndex(i, SparseNumElem())) RaiseError("no sparse entry at this index");
  return FSpMat[static_cast<size_t>(i - 1)];
}

void TIntMatrix::ArrayToSparse(int AllocBy) {
  if (FIsSparse) return;
  std::vector<TSpMatElemInt> entries;
  OnHeap([&] {
    for (int c = 1; c <= FNCol; ++c)
      for (int r = 1; r <= FNRow; ++r)
        if (const int v = FMat[CellIndex(c, r)]; v != 0) entries.push_back({c, r, v});
  });
  FAllocBy = std::max(AllocBy, 1);
  const auto steps = (entries.size() + FAllocBy - 1) / FAllocBy;
  FNumAllocated = static_cast<int>(std::max<size_t>(steps, 1) * FAllocBy);
  FSpMat = std::move(entries);
  RecomputeBox();
  FMat = {};
  FIsSparse = true;
}

void TIntMatrix::SparseToArray() {
  if (!FIsSparse) return;
  const int nc = std::max(FNCol, FSpMat.empty() ? 0 : FSparseHighCol);
  const int nr = std::max(FNRow, FSpMat.empty() ? 0 : FSparseHighRow);
  std::vector<int32_t> cells = AllocateCells(static_cast<size_t>(nc) * static_cast<size_t>(nr));
  for (const TSpMatElemInt& e : FSpMat)
    cells[static_cast<size_t>(e.colidx - 1) * nr + (e.rowidx - 1)] = e.value;
  TakeCells(nc, nr, std::move(cells));
}

// ---------------------------------------------------------------------------------------------
// Shape
// ---------------------------------------------------------------------------------------------

bool TIntMatrix::Resize(int Nc, int Nr) {
  Nc = std::max(Nc, 0);
  Nr = std::max(Nr, 0);
  if (FIsSparse) {
    std::erase_if(FSpMat, [&](const TSpMatElemInt& e) { return e.colidx > Nc || e.rowidx > Nr; });
    RecomputeBox();
    FNCol = Nc;
    FNRow = Nr;
    return false;
  }
  if (Nc == FNCol && Nr == FNRow) return false;
  std::vector<int32_t> cells = AllocateCells(static_cast<size_t>(Nc) * static_cast<size_t>(Nr));
  const int keptCols = std::min(Nc, FNCol), keptRows = std::min(Nr, FNRow);
  for (int c = 0; c < keptCols; ++c) {
    const int32_t* from = FMat.data() + static_cast<size_t>(c) * FNRow;
    std::copy(from, from + keptRows, cells.data() + static_cast<size_t>(c) * Nr);
  }
  TakeCells(Nc, Nr, std::move(cells));
  Changed();
  return true;
}

bool TIntMatrix::ResizeAndClear(int Nc, int Nr) {
  const bool resized = Resize(Nc, Nr);
  Fill(0);
  return resized;
}

void TIntMatrix::Clone(const TIntMatrix* MatSource) {
  if (MatSource == nullptr || MatSource == this || MatSource->FIsSparse != FIsSparse) return;
  auto handlers = std::tuple(OnChange, OnSortExchange, OnPercentDone);
  const std::string id = FDataID;
  Assign(const_cast<TIntMatrix*>(MatSource));
  std::tie(OnChange, OnSortExchange, OnPercentDone) = handlers;
  FDataID = id;
  Changed();
}

bool TIntMatrix::RemoveColumn(int col) {
  RequireDense("RemoveColumn");
  if (!IsValidIndex(col, FNCol) || FNCol == 1) return false;
  const auto rows = static_cast<size_t>(FNRow);
  std::copy(FMat.begin() + col * rows, FMat.begin() + CellCount(), FMat.begin() + (col - 1) * rows);
  return Resize(FNCol - 1, FNRow);
}

bool TIntMatrix::RemoveRow(int row) {
  RequireDense("RemoveRow");
  if (!IsValidIndex(row, FNRow) || FNRow == 1) return false;
  std::vector<int32_t> cells = AllocateCells(static_cast<size_t>(FNCol) * (FNRow - 1));
  for (int c = 0; c < FNCol; ++c) {
    const int32_t* from = FMat.data() + static_cast<size_t>(c) * FNRow;
    int32_t* to = cells.data() + static_cast<size_t>(c) * (FNRow - 1);
    to = std::copy(from, from + (row - 1), to);
    std::copy(from + row, from + FNRow, to);
  }
  TakeCells(FNCol, FNRow - 1, std::move(cells));
  Changed();
  return true;
}

void TIntMatrix::ExchangeColumns(int c1, int c2) {
  RequireDense("ExchangeColumns");
  if (!IsValidIndex(c1, FNCol) || !IsValidIndex(c2, FNCol)) return;
  if (c1 != c2) {
    auto a = FMat.begin() + static_cast<ptrdiff_t>(c1 - 1) * FNRow;
    std::swap_ranges(a, a + FNRow, FMat.begin() + static_cast<ptrdiff_t>(c2 - 1) * FNRow);
  }
  Changed();
}

void TIntMatrix::ExchangeRows(int r1, int r2) {
  RequireDense("ExchangeRows");
  if (!IsValidIndex(r1, FNRow) || !IsValidIndex(r2, FNRow)) return;
  for (int c = 1; c <= FNCol && r1 != r2; ++c)
    std::swap(FMat[CellIndex(c, r1)], FMat[CellIndex(c, r2)]);
  Changed();
}

void TIntMatrix::MirrorColumns() {
  RequireDense("MirrorColumns");
  for (int lo = 0, hi = FNCol - 1; lo < hi; ++lo, --hi) {
    auto a = FMat.begin() + static_cast<ptrdiff_t>(lo) * FNRow;
    std::swap_ranges(a, a + FNRow, FMat.begin() + static_cast<ptrdiff_t>(hi) * FNRow);
  }
  Changed();
}

void TIntMatrix::MirrorRows() {
  RequireDense("MirrorRows");
  for (int c = 0; c < FNCol; ++c) {
    auto first = FMat.begin() + static_cast<ptrdiff_t>(c) * FNRow;
    std::reverse(first, first + FNRow);
  }
  Changed();
}

bool TIntMatrix::Transpose() {
  if (FIsSparse) {
    for (TSpMatElemInt& e : FSpMat) std::swap(e.colidx, e.rowidx);
    CombSort(FSpMat.begin(), FSpMat.end(), EntryLess);
    std::swap(FSparseLowCol, FSparseLowRow);
    std::swap(FSparseHighCol, FSparseHighRow);
    std::swap(FNCol, FNRow);
    return true;
  }
  std::vector<int32_t> cells = AllocateCells(CellCount());
  for (int c = 0; c < FNCol; ++c)
    for (int r = 0; r < FNRow; ++r)
      cells[static_cast<size_t>(r) * FNCol + c] = FMat[static_cast<size_t>(c) * FNRow + r];
  TakeCells(FNRow, FNCol, std::move(cells));
  Changed();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Filling and checked arithmetic
// ---------------------------------------------------------------------------------------------

void TIntMatrix::Fill(int value) {
  if (!FIsSparse) {
    std::fill(FMat.begin(), FMat.end(), value);
  } else if (value == 0) {
    ClearSparse();
  } else {
    for (TSpMatElemInt& e : FSpMat) e.value = value;
  }
  Changed();
}

void TIntMatrix::Fill(int LowCol, int HighCol, int LowRow, int HighRow, int value) {
  RequireDense("Fill");
  const TColumnBlock<int32_t> b = RangeBlock(LowCol, HighCol, LowRow, HighRow);
  for (int c = 0; c < b.NrCols; ++c) {
    auto first = FMat.begin() + (b.FirstCol + c) * b.Stride + b.FirstRow;
    std::fill(first, first + b.NrRows, value);
  }
  Changed();
}

void TIntMatrix::FillDiag(int value) {
  RequireDense("FillDiag");
  for (int i = 1, n = std::min(FNCol, FNRow); i <= n; ++i) FMat[CellIndex(i, i)] = value;
  Changed();
}

template <class F>
void TIntMatrix::ApplyChecked(const int32_t* Other, F&& f, std::string_view Routine) {
  const size_t n = CellCount();
  std::vector<int32_t> result = AllocateCells(n);
  for (size_t i = 0; i < n; ++i) {
    const int64_t x = f(int64_t{FMat[i]}, Other != nullptr ? int64_t{Other[i]} : 0);
    if (!FitsInt32(x)) RaiseError(std::string(Routine) + ": result exceeds the integer range");
    result[i] = static_cast<int32_t>(x);
  }
  std::copy_n(result.begin(), n, FMat.begin());
}

void TIntMatrix::SMult(int Scalar) {
  RequireDense("SMult");
  ApplyChecked(
      nullptr, [Scalar](int64_t x, int64_t) { return x * Scalar; }, "SMult");
  Changed();
}

void TIntMatrix::SAdd(int Scalar) {
  RequireDense("SAdd");
  ApplyChecked(
      nullptr, [Scalar](int64_t x, int64_t) { return x + Scalar; }, "SAdd");
  Changed();
}

bool TIntMatrix::Add(const TIntMatrix* MatB) {
  if (MatB == nullptr || FIsSparse) return false;
  if (MatB->FIsSparse) {
    if (!MatB->FSpMat.empty() && (MatB->FSparseHighCol > FNCol || MatB->FSparseHighRow > FNRow))
      return false;
    for (const TSpMatElemInt& e : MatB->FSpMat)
      if (!FitsInt32(int64_t{FMat[CellIndex(e.colidx, e.rowidx)]} + e.value))
        RaiseError("Add: result exceeds the integer range");
    for (const TSpMatElemInt& e : MatB->FSpMat) FMat[CellIndex(e.colidx, e.rowidx)] += e.value;
  } else {
    if (MatB->FNCol != FNCol || MatB->FNRow != FNRow) return false;
    ApplyChecked(
        MatB->FMat.data(), [](int64_t x, int64_t y) { return x + y; }, "Add");
  }
  Changed();
  return true;
}

bool TIntMatrix::Subtract(const TIntMatrix* MatB) {
  if (MatB == nullptr) return false;
  RequireDense("Subtract");
  MatB->RequireDense("Subtract");
  if (MatB->FNCol != FNCol || MatB->FNRow != FNRow) return false;
  ApplyChecked(
      MatB->FMat.data(), [](int64_t x, int64_t y) { return x - y; }, "Subtract");
  Changed();
  return true;
}

bool TIntMatrix::EMult(const TIntMatrix* MatB, TIntMatrix* MatRes) {
  if (MatB == nullptr || MatRes == nullptr) return false;
  RequireDense("EMult");
  MatB->RequireDense("EMult");
  MatRes->RequireDense("EMult");
  if (MatB->FNCol != FNCol || MatB->FNRow != FNRow) return false;
  TIntMatrix product(nullptr);
  product.TakeCells(FNCol, FNRow, OnHeap([&] { return FMat; }));
  product.ApplyChecked(
      MatB->FMat.data(), [](int64_t x, int64_t y) { return x * y; }, "EMult");
  MatRes->Resize(FNCol, FNRow);
  MatRes->FMat = std::move(product.FMat);
  if (MatRes != this) MatRes->Changed();
  Changed();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Products
// ---------------------------------------------------------------------------------------------

bool TIntMatrix::StoreProduct(bool TransSelf, const TIntMatrix* MatB, bool TransB,
                              TIntMatrix* MatRes) const {
  if (MatB == nullptr || MatRes == nullptr) return false;
  if (MatRes == this || MatRes == MatB) RaiseError("result matrix must differ from the operands");
  RequireDense("Multiply");
  MatB->RequireDense("Multiply");
  // op(A) is m x n (rows x columns) in matrix terms; cell (c, r) is row r, column c.
  const int aRows = TransSelf ? FNCol : FNRow, inner = TransSelf ? FNRow : FNCol;
  const int bRows = TransB ? MatB->FNCol : MatB->FNRow, bCols = TransB ? MatB->FNRow : MatB->FNCol;
  if (inner != bRows) return false;
  const auto b = [&](int k, int c) { return TransB ? MatB->GetVal(k, c) : MatB->GetVal(c, k); };
  std::vector<int32_t> cells = AllocateCells(static_cast<size_t>(bCols) * aRows);
  if (!ExactProduct(aRows, inner, bCols, OperandOf(*this, TransSelf), b, cells))
    RaiseError("Multiply: result exceeds the integer range");
  MatRes->TakeCells(bCols, aRows, std::move(cells));
  MatRes->Changed();
  return true;
}

bool TIntMatrix::StoreVectorProduct(bool TransSelf, const TIntVector* VecB,
                                    TIntVector* VecRes) const {
  RequireDense("Multiply");
  const int rows = TransSelf ? FNCol : FNRow, inner = TransSelf ? FNRow : FNCol;
  if (VecB == nullptr || VecRes == nullptr || VecB->NrOfElem() != inner || rows < 1) return false;
  // Computed aside first, so VecRes may be VecB.
  std::vector<int32_t> result = AllocateCells(static_cast<size_t>(rows));
  const auto b = [VecB](int k, int) { return VecB->GetVal(k); };
  if (!ExactProduct(rows, inner, 1, OperandOf(*this, TransSelf), b, result))
    RaiseError("Multiply: result exceeds the integer range");
  column_major::StoreInVector(*VecRes, result);
  return true;
}

bool TIntMatrix::Multiply(const TIntVector* VecB, TIntVector* VecRes) const {
  return StoreVectorProduct(false, VecB, VecRes);
}

bool TIntMatrix::TransposeAndMultiply(const TIntVector* VecB, TIntVector* VecRes) const {
  return StoreVectorProduct(true, VecB, VecRes);
}

bool TIntMatrix::Multiply(const TIntMatrix* MatB, TIntMatrix* MatRes) const {
  return StoreProduct(false, MatB, false, MatRes);
}

bool TIntMatrix::MultiplyTransposed(const TIntMatrix* MatB, TIntMatrix* MatRes) const {
  return StoreProduct(false, MatB, true, MatRes);
}

bool TIntMatrix::TransposeAndMultiply(const TIntMatrix* MatB, TIntMatrix* MatRes) const {
  return StoreProduct(true, MatB, false, MatRes);
}

// ---------------------------------------------------------------------------------------------
// Copying
// ---------------------------------------------------------------------------------------------

void TIntMatrix::CopyFrom(const TIntMatrix* MatSource, int SourceColLo, int SourceRowLo,
                          int SourceColHi, int SourceRowHi, int DestCol, int DestRow) {
  if (MatSource == nullptr) return;
  RequireDense("CopyFrom");
  column_major::CopyBlock(*this, *MatSource, SourceColLo, SourceRowLo, SourceColHi, SourceRowHi,
                          DestCol, DestRow);
  Changed();
}

void TIntMatrix::CopyFromVec(TDims Dim, const TIntVector* VecSource, int Source1stElem,
                             int SourceLastElem, int DestCol, int DestRow) {
  if (VecSource == nullptr || (Dim != dimX && Dim != dimY)) return;
  RequireDense("CopyFromVec");
  column_major::CopyVectorToLine(*this, Dim, *VecSource, Source1stElem, SourceLastElem, DestCol,
                                 DestRow);
  Changed();
}

void TIntMatrix::CopyFromVec(const TIntVector* VecSource, int Source1stElem, int SourceLastElem,
                             int DestCol, int DestRow) {
  CopyFromVec(dimY, VecSource, Source1stElem, SourceLastElem, DestCol, DestRow);
}

void TIntMatrix::CopyRowToVec(TIntVector* DestVec, int Row, int FirstCol, int LastCol) const {
  column_major::CopyLineToVector(*this, DestVec, true, Row, FirstCol, LastCol);
}

void TIntMatrix::CopyColToVec(TIntVector* DestVec, int Col, int FirstRow, int LastRow) const {
  column_major::CopyLineToVector(*this, DestVec, false, Col, FirstRow, LastRow);
}

void TIntMatrix::CopyToArray(TInt2DArray& DestArray, int LowCol, int HighCol, int LowRow,
                             int HighRow) const {
  RequireDense("CopyToArray");
  const TColumnBlock<int32_t> block = RangeBlock(LowCol, HighCol, LowRow, HighRow);
  TInt2DArray result = OnHeap([&] { return TInt2DArray(block.NrCols); });
  int c = 0;
  block.ForEachSegment(
      [&](std::span<const int32_t> col) { result[c++].assign(col.begin(), col.end()); });
  DestArray = std::move(result);
}

void TIntMatrix::CopyFromArray(const TInt2DArray& SrcArray, int Col, int Row) {
  RequireDense("CopyFromArray");
  if (SrcArray.empty()) return;
  if (!std::all_of(SrcArray.begin(), SrcArray.end(),
                   [&](const TIntArray& a) { return a.size() == SrcArray[0].size(); }))
    RaiseError("ragged array passed to CopyFromArray");
  const auto clampCount = [](size_t n) {
    return static_cast<int>(std::min<size_t>(n, std::numeric_limits<int>::max()));
  };
  const TClipped cols = ClipToAxis(Col, clampCount(SrcArray.size()), FNCol);
  const TClipped rows = ClipToAxis(Row, clampCount(SrcArray[0].size()), FNRow);
  for (int i = 0; i < cols.Count && rows.Count > 0; ++i)
    std::copy_n(SrcArray[cols.Skip + i].begin() + rows.Skip, rows.Count,
                &FMat[CellIndex(Col + cols.Skip + i, Row + rows.Skip)]);
}

// ---------------------------------------------------------------------------------------------
// Statistics and search
// ---------------------------------------------------------------------------------------------

int TIntMatrix::Sum(int LoC, int LoR, int HiC, int HiR) const {
  MakeValidColRange(LoC, HiC);
  MakeValidRowRange(LoR, HiR);
  int64_t sum = 0;
  if (FIsSparse) {
    for (const TSpMatElemInt& e : FSpMat)
      if (e.colidx >= LoC && e.colidx <= HiC && e.rowidx >= LoR && e.rowidx <= HiR) sum += e.value;
  } else {
    // At most 2^31 cells of at most 2^31 each: an int64 sum cannot overflow.
    RangeBlock(LoC, HiC, LoR, HiR).ForEachSegment([&](std::span<const int32_t> col) {
      for (const int32_t x : col) sum += x;
    });
  }
  if (!FitsInt32(sum)) RaiseError("Sum: result exceeds the integer range");
  return static_cast<int>(sum);
}

int TIntMatrix::Trace() const {
  if (FNCol != FNRow) return 0;
  int64_t sum = 0;
  if (FIsSparse) {
    for (const TSpMatElemInt& e : FSpMat)
      if (e.colidx == e.rowidx) sum += e.value;
  } else {
    for (int i = 1; i <= FNCol; ++i) sum += FMat[CellIndex(i, i)];
  }
  if (!FitsInt32(sum)) RaiseError("Trace: result exceeds the integer range");
  return static_cast<int>(sum);
}

void TIntMatrix::MinMax(int LowCol, int LowRow, int HighCol, int HighRow, int& Minimum,
                        int& Maximum) const {
  const std::vector<int32_t> cells = RangeCells(LowCol, HighCol, LowRow, HighRow);
  if (cells.empty()) {
    Minimum = Maximum = 0;
    return;
  }
  const auto [lo, hi] = std::minmax_element(cells.begin(), cells.end());
  Minimum = *lo;
  Maximum = *hi;
}

void TIntMatrix::MeanVar(int LowCol, int LowRow, int HighCol, int HighRow, double& Mean,
                         double& Variance) const {
  const stats::TMeanVar mv = stats::MeanVar(RangeCells(LowCol, HighCol, LowRow, HighRow));
  Mean = mv.Mean;
  Variance = mv.Variance;
}

void TIntMatrix::SkewKurt(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness,
                          double& Kurtosis) const {
  const stats::TSkewKurt sk = stats::SkewKurt(RangeCells(LowCol, HighCol, LowRow, HighRow));
  Skewness = sk.Skewness;
  Kurtosis = sk.Kurtosis;
}

void TIntMatrix::SkewKurtSample(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness,
                                double& Kurtosis) const {
  const stats::TSkewKurt sk = stats::SkewKurtSample(RangeCells(LowCol, HighCol, LowRow, HighRow));
  Skewness = sk.Skewness;
  Kurtosis = sk.Kurtosis;
}

double TIntMatrix::GeometricMean(int LowCol, int LowRow, int HighCol, int HighRow) const {
  RequireDense("GeometricMean");
  const auto mean = stats::GeometricMean(RangeBlock(LowCol, HighCol, LowRow, HighRow));
  if (!mean) RaiseError("negative argument passed to GeometricMean");
  return *mean;
}

double TIntMatrix::HarmonicMean(int LowCol, int LowRow, int HighCol, int HighRow) const {
  RequireDense("HarmonicMean");
  const auto mean = stats::HarmonicMean(RangeBlock(LowCol, HighCol, LowRow, HighRow));
  if (!mean) RaiseError("negative or zero argument passed to HarmonicMean");
  return *mean;
}

bool TIntMatrix::Quartiles(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2,
                           double& Q3) const {
  RequireDense("Quartiles");
  stats::TQuartiles q;
  const bool ok =
      OnHeap([&] { return stats::Quartiles(RangeBlock(LowCol, HighCol, LowRow, HighRow), q); });
  Q1 = q.Q1;
  Q2 = q.Q2;
  Q3 = q.Q3;
  return ok;
}

double TIntMatrix::Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow) const {
  return Percentile(prob, LowCol, LowRow, HighCol, HighRow, 0);
}

double TIntMatrix::Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow,
                              int SampleSize) const {
  RequireDense("Percentile");
  std::vector<double> work = OnHeap([&] {
    return column_major::PercentileWork(RangeBlock(LowCol, HighCol, LowRow, HighRow), SampleSize);
  });
  return column_major::RankPercentile(work, prob);
}

void TIntMatrix::MeanVec(TDims Dim, TVector* Means) const {
  if (Means == nullptr || (Dim != dimX && Dim != dimY)) return;
  RequireDense("MeanVec");
  column_major::StoreInVector(*Means,
                              column_major::LineMeans(FMat.data(), FNCol, FNRow, Dim == dimY));
}

void TIntMatrix::EdgeVector(TOrientation Orient, TEdgeOp EdgeOp, TVector* DestVec) const {
  if (DestVec == nullptr) return;
  RequireDense("EdgeVector");
  column_major::StoreInVector(
      *DestVec, column_major::LineReductions(FMat.data(), FNCol, FNRow, Orient == orVert, EdgeOp));
}

int TIntMatrix::CountValues(int LowCol, int HighCol, int LowRow, int HighRow, int RangeLow,
                            int RangeHigh) const {
  RequireDense("CountValues");
  int count = 0;
  RangeBlock(LowCol, HighCol, LowRow, HighRow).ForEachSegment([&](std::span<const int32_t> col) {
    count += static_cast<int>(std::count_if(
        col.begin(), col.end(), [&](int x) { return x >= RangeLow && x <= RangeHigh; }));
  });
  return count;
}

int TIntMatrix::CountMaskedZeros(int LowCol, int HighCol, int LowRow, int HighRow,
                                 uint32_t Bitmask) const {
  RequireDense("CountMaskedZeros");
  int count = 0;
  RangeBlock(LowCol, HighCol, LowRow, HighRow).ForEachSegment([&](std::span<const int32_t> col) {
    count += static_cast<int>(std::count_if(col.begin(), col.end(), [&](int32_t x) {
      return (static_cast<uint32_t>(x) & Bitmask) == 0;
    }));
  });
  return count;
}

void TIntMatrix::Find(int LowCol, int HighCol, int LowRow, int HighRow, int Value, int& ColIx,
                      int& RowIx) const {
  RequireDense("Find");
  ColIx = 0;
  RowIx = 0;
  const TColumnBlock<int32_t> b = RangeBlock(LowCol, HighCol, LowRow, HighRow);
  int64_t best = 0;
  for (int c = 0; c < b.NrCols; ++c) {
    for (int r = 0; r < b.NrRows; ++r) {
      const int64_t distance =
          std::abs(int64_t{b.Data[(b.FirstCol + c) * b.Stride + b.FirstRow + r]} - Value);
      if (ColIx == 0 || distance < best) {
        best = distance;
        ColIx = b.FirstCol + c + 1;
        RowIx = b.FirstRow + r + 1;
      }
    }
  }
}

int TIntMatrix::FindInSortedColumn(int Col, bool ColIsAscending, int Value) const {
  RequireDense("FindInSortedColumn");
  if (!IsValidIndex(Col, FNCol)) return 0;
  return FindInSorted<int32_t>(Column(Col), ColIsAscending, Value);
}

int TIntMatrix::Dichotomize(int Threshold, TBool2DArray& ResultArray) const {
  RequireDense("Dichotomize");
  int count = 0;
  ResultArray.assign(FNCol, TBoolArray(FNRow));
  for (int c = 1; c <= FNCol; ++c) {
    for (int r = 1; r <= FNRow; ++r) {
      const bool above = FMat[CellIndex(c, r)] > Threshold;
      ResultArray[c - 1][r - 1] = above;
      count += above ? 1 : 0;
    }
  }
  return count;
}

std::string TIntMatrix::CRCofData() const {
  RequireDense("CRCofData");
  TCRCFingerprint crc(4);
  crc.AddAll(std::span<const int32_t>(FMat.data(), CellCount()));
  return crc.Hex();
}

// ---------------------------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------------------------

void TIntMatrix::SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol,
                          int HighRow) {
  RequireDense("SortRows");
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

void TIntMatrix::SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol,
                          int HighRow) {
  RequireDense("SortCols");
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
