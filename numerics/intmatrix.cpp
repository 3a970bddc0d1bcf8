// TIntMatrix: dense and sparse storage, shape, filling, checked integer arithmetic, copying,
// statistics, search and sorting. The files are in intmatrix_io.cpp.
#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/detail/column_major.h"
#include "numerics/detail/combsort.h"
#include "numerics/math1.h"
#include "numerics/matrix.h"
#include "numerics/vector.h"

namespace zeb {

namespace {

// Sentinel for the low bounds of an empty sparse box: any real index lies below it, so the first
// WidenBox call replaces it. With the high bounds reset to 1 by RecomputeBox, an empty box has low
// above high, and SparseGetVal's box test then rejects every index.
constexpr int kEmptyLow = std::numeric_limits<int>::max();
// Every checked operation in this file computes in 64 bits and uses this test to decide whether
// the result can be stored back as int32_t.
bool FitsInt32(int64_t x) {
  return x >= std::numeric_limits<int32_t>::min() && x <= std::numeric_limits<int32_t>::max();
}

// Sorting with this predicate produces the same order that SparseLowerBound binary-searches,
// because both go through EntryBefore.
bool EntryLess(const TSpMatElemInt& a, const TSpMatElemInt& b) {
  return EntryBefore(a, b.colidx, b.rowidx);
}

// The cells of op(A)·op(B), Rows x Cols column-major, into Cells; a(r, k) and b(k, c) give the
// operands' cells. Every sum is exact in 64 bits (each product of two 32-bit numbers fits);
// false when a sum leaves 64 bits or a cell 32 bits.
template <class A, class B>
bool ExactProduct(int Rows, int Inner, int Cols, A a, B b, std::vector<int32_t>& Cells) {
  // Indices run from 1, like the matrix accessors. Cells must already hold at least Rows*Cols
  // elements and is written at (c-1)*Rows + (r-1). For example, with Rows 3, the cell at row 2,
  // column 2 goes to index 4.
  for (int c = 1; c <= Cols; ++c) {
    for (int r = 1; r <= Rows; ++r) {
      // An intermediate sum that leaves 64 bits fails the whole product at once, even if later
      // terms would bring it back into range.
      int64_t sum = 0;
      for (int k = 1; k <= Inner; ++k)
        if (__builtin_add_overflow(sum, int64_t{a(r, k)} * b(k, c), &sum)) return false;
      // Only the finished cell is checked against 32 bits, so a partial sum may pass beyond the
      // int32 range as long as it comes back.
      if (!FitsInt32(sum)) return false;
      Cells[static_cast<size_t>(c - 1) * Rows + (r - 1)] = static_cast<int32_t>(sum);
    }
  }
  return true;
}

// Cell (r, k) of op(m) in matrix terms (row r, column k), op the transpose when Transposed.
auto OperandOf(const TIntMatrix& m, bool Transposed) {
  // The lambda captures m by reference and must not outlive it. GetVal takes (column, row), so the
  // plain case reads GetVal(k, r), which is row r and column k. The transposed case reads column
  // r, row k of m, which is row r, column k of op(m).
  return [&m, Transposed](int r, int k) { return Transposed ? m.GetVal(r, k) : m.GetVal(k, r); };
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Errors and storage helpers
// ---------------------------------------------------------------------------------------------

void TIntMatrix::RaiseError(std::string_view Problem) const {
  // Every error raised by this class passes through here, so each message carries the component's
  // Name() and surfaces as EZEBMatrixError.
  throw EZEBMatrixError(ComponentErrorMessage(Name(), Problem));
}

void TIntMatrix::RequireDense(std::string_view Routine) const {
  // Routines that only work on FCells call this guard; a sparse matrix raises here instead of
  // being converted.
  if (FIsSparse) RaiseError(std::string(Routine) + " needs dense storage");
}

std::vector<int32_t> TIntMatrix::AllocateCells(size_t Cells) const {
  // The allocation is wrapped in OnHeap, like the other large allocations in this file.
  return OnHeap([Cells] { return TColumnMajorStore<int32_t>::Allocate(Cells); });
}

void TIntMatrix::NotifyCells(size_t Count) {
  // OnChange fires once per cell rather than once per call; for example, a 3 x 4 result produces
  // 12 calls. Without a handler nothing happens.
  if (!OnChange) return;
  for (size_t i = 0; i < Count; ++i) OnChange(this);
}

void TIntMatrix::TakeCells(TColumnMajorStore<int32_t>&& Cells) {
  // When the matrix was sparse, the entry list is dropped before RecomputeBox, so the box falls
  // back to the empty sentinel; only then is the dense flag set.
  FCells = std::move(Cells);
  if (FIsSparse) {
    FSpMat = {};
    FNumAllocated = 0;
    RecomputeBox();
    FIsSparse = false;
  }
}

// Cells is read as Nc columns of Nr rows in column-major order.
void TIntMatrix::TakeCells(int Nc, int Nr, std::vector<int32_t>&& Cells) {
  TColumnMajorStore<int32_t> store;
  store.Take(Nc, Nr, std::move(Cells));
  TakeCells(std::move(store));
}

TColumnBlock<int32_t> TIntMatrix::RangeBlock(int LowCol, int HighCol, int LowRow,
                                             int HighRow) const {
  // A sparse matrix keeps no cells in FCells, so a block with zero extents is returned instead of
  // one over FCells.
  if (FIsSparse) return {FCells.Data(), 1, 0, 0, 0, 0};
  return FCells.Block(LowCol, HighCol, LowRow, HighRow);
}

std::vector<int32_t> TIntMatrix::RangeCells(int LowCol, int HighCol, int LowRow,
                                            int HighRow) const {
  // The range is clamped to the matrix first, and a range left empty (High below Low) yields an
  // empty vector. The result is zero-filled and column-major with nr rows per column, so sparse
  // cells that are not stored read as 0.
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  if (HighCol < LowCol || HighRow < LowRow) return {};
  const int nr = HighRow - LowRow + 1;
  std::vector<int32_t> cells = OnHeap(
      [&] { return std::vector<int32_t>(static_cast<size_t>(HighCol - LowCol + 1) * nr, 0); });
  if (FIsSparse) {
    // Every entry is scanned, and each one inside the range is placed relative to (LowCol,
    // LowRow). For example, with columns 2..3 and rows 5..6 (nr 2), the entry at column 3, row 6
    // goes to index 1*2+1 = 3.
    for (const TSpMatElemInt& e : FSpMat)
      if (e.colidx >= LowCol && e.colidx <= HighCol && e.rowidx >= LowRow && e.rowidx <= HighRow)
        cells[static_cast<size_t>(e.colidx - LowCol) * nr + (e.rowidx - LowRow)] = e.value;
  } else {
    // Segments arrive one column at a time in column order, so appending each at offset k rebuilds
    // the column-major layout of cells.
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

TIntMatrix::TIntMatrix(TComponent* AOwner) : TComponent(AOwner) {}

std::unique_ptr<TIntMatrix> TIntMatrix::CreateSparse(TComponent* AOwner, int AllocBy) {
  // AllocBy below 1 becomes 1, so every growth step adds capacity. ClearSparse then reserves the
  // first step and resets the box to empty.
  auto m = std::make_unique<TIntMatrix>(AOwner);
  m->FIsSparse = true;
  m->FAllocBy = std::max(AllocBy, 1);
  m->ClearSparse();
  return m;
}

void TIntMatrix::Assign(TPersistent* Source) {
  // A source that is not a TIntMatrix goes to the base class, and assigning a matrix to itself
  // does nothing.
  auto* source = dynamic_cast<TIntMatrix*>(Source);
  if (source == nullptr) {
    TComponent::Assign(Source);
    return;
  }
  if (source == this) return;
  // Both copies are made before either member is replaced, so a failed allocation leaves this
  // matrix's data as it was.
  TColumnMajorStore<int32_t> cells = OnHeap([&] { return source->FCells; });
  std::vector<TSpMatElemInt> entries = OnHeap([&] { return source->FSpMat; });
  FCells = std::move(cells);
  FSpMat = std::move(entries);
  // The data ID and all three event handlers are copied along with the data; Clone saves and
  // restores its own afterwards.
  FDataID = source->FDataID;
  FIsSparse = source->FIsSparse;
  FSparseNCol = source->FSparseNCol;
  FSparseNRow = source->FSparseNRow;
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
  // Assigning to another matrix is carried out as that matrix assigning from this one.
  if (auto* dest = dynamic_cast<TIntMatrix*>(Dest)) {
    dest->Assign(this);
    return;
  }
  TComponent::AssignTo(Dest);
}

void TIntMatrix::SetNrOfColumns(int Value) {
  // A negative size is clamped to 0, and the other dimension is kept.
  Resize(std::max(Value, 0), NrOfRows());
}

void TIntMatrix::SetNrOfRows(int Value) {
  Resize(NrOfColumns(), std::max(Value, 0));
}

std::span<const int32_t> TIntMatrix::Column(int Nc) const {
  // Sparse storage has no contiguous columns, so an empty span is returned.
  if (FIsSparse) return {};
  return FCells.Column(Nc);
}

void TIntMatrix::MakeValidColRange(int& Low, int& High) const {
  MakeValidRange(Low, High, NrOfColumns());
}

void TIntMatrix::MakeValidRowRange(int& Low, int& High) const {
  MakeValidRange(Low, High, NrOfRows());
}

// ---------------------------------------------------------------------------------------------
// Sparse storage
// ---------------------------------------------------------------------------------------------

size_t TIntMatrix::SparseLowerBound(int Nc, int Nr) const {
  // Binary search for the first entry that does not come before (Nc, Nr) in EntryBefore's order,
  // so FSpMat must stay sorted in that order. The result is where (Nc, Nr) sits or would be
  // inserted; it equals size() when every entry comes first.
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
  // Indices outside the bounding box of the stored entries return 0 without a search; indices with
  // no entry also read as 0.
  if (Nc < FSparseLowCol || Nc > FSparseHighCol || Nr < FSparseLowRow || Nr > FSparseHighRow)
    return 0;
  const size_t at = SparseLowerBound(Nc, Nr);
  if (at < FSpMat.size() && FSpMat[at].colidx == Nc && FSpMat[at].rowidx == Nr)
    return FSpMat[at].value;
  return 0;
}

void TIntMatrix::GrowSparseCapacity() {
  // Capacity grows by FAllocBy entries at a time. The total is computed in 64 bits, so a count
  // beyond the int range raises instead of wrapping. FNumAllocated is updated only after the
  // reserve has returned.
  const int64_t grown = int64_t{FNumAllocated} + FAllocBy;
  if (!FitsInt32(grown)) RaiseError("not enough memory on heap");
  OnHeap([&] { FSpMat.reserve(static_cast<size_t>(grown)); });
  FNumAllocated = static_cast<int>(grown);
}

void TIntMatrix::WidenBox(int Nc, int Nr) {
  // The box only ever grows here; after entries are removed, RecomputeBox has to rebuild it.
  FSparseLowCol = std::min(FSparseLowCol, Nc);
  FSparseHighCol = std::max(FSparseHighCol, Nc);
  FSparseLowRow = std::min(FSparseLowRow, Nr);
  FSparseHighRow = std::max(FSparseHighRow, Nr);
}

void TIntMatrix::RecomputeBox() {
  // The box is reset to the empty sentinel and then widened over every entry. With entries
  // present, the high bounds of 1 never stay too large, because SparseSetVal stores no index below
  // 1.
  FSparseLowCol = FSparseLowRow = kEmptyLow;
  FSparseHighCol = FSparseHighRow = 1;
  for (const TSpMatElemInt& e : FSpMat) WidenBox(e.colidx, e.rowidx);
}

void TIntMatrix::ClearSparse() {
  // shrink_to_fit releases the old reservation so that the reset of FNumAllocated to 0 matches it;
  // one FAllocBy step is then reserved again.
  FSpMat.clear();
  FSpMat.shrink_to_fit();
  FNumAllocated = 0;
  GrowSparseCapacity();
  RecomputeBox();
}

// A new entry may lie beyond the current size: the matrix grows to hold it, but keeps any larger
// dimensions it was given.
void TIntMatrix::SparseSetVal(int Nc, int Nr, int Value) {
  // An index below 1 is ignored silently. An existing entry is overwritten in place, and a value
  // of 0 is stored as an entry rather than removing it.
  if (Nc < 1 || Nr < 1) return;
  const size_t at = SparseLowerBound(Nc, Nr);
  if (at < FSpMat.size() && FSpMat[at].colidx == Nc && FSpMat[at].rowidx == Nr) {
    FSpMat[at].value = Value;
  } else {
    // Capacity is grown in FAllocBy steps before the insert, which keeps FNumAllocated at or above
    // the entry count.
    if (FSpMat.size() >= static_cast<size_t>(FNumAllocated)) GrowSparseCapacity();
    // Inserting at the lower bound keeps FSpMat sorted, which SparseLowerBound relies on. The
    // recorded size grows to hold the new index but never shrinks.
    FSpMat.insert(FSpMat.begin() + static_cast<ptrdiff_t>(at), TSpMatElemInt{Nc, Nr, Value});
    WidenBox(Nc, Nr);
    FSparseNCol = std::max(FSparseNCol, Nc);
    FSparseNRow = std::max(FSparseNRow, Nr);
  }
  Changed();
}

TSpMatElemInt TIntMatrix::SparseEntry(int i) const {
  // i counts from 1, so entry i is FSpMat[i-1]; an out-of-range index raises.
  if (!IsValidIndex(i, SparseNumElem())) RaiseError("no sparse entry at this index");
  return FSpMat[static_cast<size_t>(i - 1)];
}

void TIntMatrix::ArrayToSparse(int AllocBy) {
  if (FIsSparse) return;
  std::vector<TSpMatElemInt> entries;
  OnHeap([&] {
    // Only non-zero cells become entries; a zero is represented by the absence of an entry.
    for (int c = 1; c <= FCells.NrCols(); ++c)
      for (int r = 1; r <= FCells.NrRows(); ++r)
        if (const int v = FCells.At(c, r); v != 0) entries.push_back({c, r, v});
  });
  FAllocBy = std::max(AllocBy, 1);
  // The tracked capacity is rounded up to whole FAllocBy steps, with at least one step; nothing is
  // reserved here. For example, 7 entries with AllocBy 3 give steps = (7+2)/3 = 3 and
  // FNumAllocated = 9.
  const auto steps = (entries.size() + FAllocBy - 1) / FAllocBy;
  FNumAllocated = static_cast<int>(std::max<size_t>(steps, 1) * FAllocBy);
  FSpMat = std::move(entries);
  RecomputeBox();
  // The dense dimensions are kept, so trailing all-zero columns or rows survive the conversion.
  FSparseNCol = FCells.NrCols();
  FSparseNRow = FCells.NrRows();
  FCells = {};
  FIsSparse = true;
}

void TIntMatrix::SparseToArray() {
  if (!FIsSparse) return;
  // The dense size is the larger of the recorded size and the entry box. For an empty list the box
  // is ignored, because its high sentinel of 1 would otherwise turn a 0 x 0 matrix into a 1 x 1
  // one.
  const int nc = std::max(FSparseNCol, FSpMat.empty() ? 0 : FSparseHighCol);
  const int nr = std::max(FSparseNRow, FSpMat.empty() ? 0 : FSparseHighRow);
  TColumnMajorStore<int32_t> cells = OnHeap([&] { return TColumnMajorStore<int32_t>(nc, nr); });
  for (const TSpMatElemInt& e : FSpMat) cells.At(e.colidx, e.rowidx) = e.value;
  TakeCells(std::move(cells));
}

// ---------------------------------------------------------------------------------------------
// Shape
// ---------------------------------------------------------------------------------------------

bool TIntMatrix::Resize(int Nc, int Nr) {
  // A sparse resize records the new size, drops entries beyond it and rebuilds the box; this
  // branch returns false and does not call Changed.
  if (FIsSparse) {
    FSparseNCol = std::max(Nc, 0);
    FSparseNRow = std::max(Nr, 0);
    std::erase_if(FSpMat, [&](const TSpMatElemInt& e) {
      return e.colidx > FSparseNCol || e.rowidx > FSparseNRow;
    });
    RecomputeBox();
    return false;
  }
  // FCells.Resize reports whether the size changed, and Changed fires only when it did.
  if (!OnHeap([&] { return FCells.Resize(Nc, Nr); })) return false;
  Changed();
  return true;
}

// Clears whether or not the size changed: a caller asking for cleared cells gets them.
bool TIntMatrix::ResizeAndClear(int Nc, int Nr) {
  const bool resized = Resize(Nc, Nr);
  Fill(0);
  return resized;
}

void TIntMatrix::Clone(const TIntMatrix* MatSource) {
  // Only matrices of the same storage kind are cloned: null, self, or a dense/sparse mismatch does
  // nothing.
  if (MatSource == nullptr || MatSource == this || MatSource->FIsSparse != FIsSparse) return;
  if (!FIsSparse) {
    column_major::CloneDense(*this, FCells, MatSource->FCells);
    return;
  }
  // The sparse path uses Assign, which would overwrite this matrix's handlers and data ID. Both
  // are saved first and restored afterwards, so only the data and shape come from the source.
  auto handlers = std::tuple(OnChange, OnSortExchange, OnPercentDone);
  const std::string id = FDataID;
  Assign(const_cast<TIntMatrix*>(MatSource));
  std::tie(OnChange, OnSortExchange, OnPercentDone) = handlers;
  FDataID = id;
  Changed();
}

bool TIntMatrix::RemoveColumn(int col) {
  RequireDense("RemoveColumn");
  // When FCells.RemoveColumn reports false, the call returns false and no Changed notification
  // fires.
  if (!FCells.RemoveColumn(col)) return false;
  Changed();
  return true;
}

bool TIntMatrix::RemoveRow(int row) {
  RequireDense("RemoveRow");
  if (!FCells.RemoveRow(row)) return false;
  Changed();
  return true;
}

void TIntMatrix::ExchangeColumns(int c1, int c2) {
  RequireDense("ExchangeColumns");
  // Changed fires only when the store reports that an exchange took place.
  if (FCells.ExchangeColumns(c1, c2)) Changed();
}

void TIntMatrix::ExchangeRows(int r1, int r2) {
  RequireDense("ExchangeRows");
  if (FCells.ExchangeRows(r1, r2)) Changed();
}

void TIntMatrix::MirrorColumns() {
  RequireDense("MirrorColumns");
  FCells.MirrorColumns();
  Changed();
}

void TIntMatrix::MirrorRows() {
  RequireDense("MirrorRows");
  FCells.MirrorRows();
  Changed();
}

bool TIntMatrix::Transpose() {
  if (FIsSparse) {
    // Swapping each entry's indices breaks the sorted order, so the list is sorted again with
    // EntryLess before SparseLowerBound can be used. The box and the recorded size are swapped the
    // same way.
    for (TSpMatElemInt& e : FSpMat) std::swap(e.colidx, e.rowidx);
    CombSort(FSpMat.begin(), FSpMat.end(), EntryLess);
    std::swap(FSparseLowCol, FSparseLowRow);
    std::swap(FSparseHighCol, FSparseHighRow);
    std::swap(FSparseNCol, FSparseNRow);
    return true;
  }
  OnHeap([&] { FCells.Transpose(); });
  Changed();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Filling and checked arithmetic
// ---------------------------------------------------------------------------------------------

void TIntMatrix::Fill(int value) {
  if (!FIsSparse) {
    FCells.Fill(value);
  } else if (value == 0) {
    ClearSparse();
  } else {
    for (TSpMatElemInt& e : FSpMat) e.value = value;
  }
  Changed();
}

void TIntMatrix::Fill(int LowCol, int HighCol, int LowRow, int HighRow, int value) {
  RequireDense("Fill");
  FCells.Fill(LowCol, HighCol, LowRow, HighRow, value);
  Changed();
}

void TIntMatrix::FillDiag(int value) {
  RequireDense("FillDiag");
  FCells.FillDiag(value);
  Changed();
}

template <class F>
std::vector<int32_t> TIntMatrix::CheckedCells(const int32_t* Other, F&& f,
                                              std::string_view Routine) const {
  // Works on the raw dense cells in storage order. When Other is given, it must hold at least
  // CellCount() values in the same layout, and its cell is passed as the second argument;
  // otherwise 0 is passed. The first cell outside int32 raises before anything is returned.
  const size_t n = CellCount();
  std::vector<int32_t> result = AllocateCells(n);
  const int32_t* cells = FCells.Data();
  for (size_t i = 0; i < n; ++i) {
    const int64_t x = f(int64_t{cells[i]}, Other != nullptr ? int64_t{Other[i]} : 0);
    if (!FitsInt32(x)) RaiseError(std::string(Routine) + ": result exceeds the integer range");
    result[i] = static_cast<int32_t>(x);
  }
  return result;
}

template <class F>
void TIntMatrix::ApplyChecked(const int32_t* Other, F&& f, std::string_view Routine) {
  // The whole result is computed before any copy, so an out-of-range cell leaves FCells untouched.
  const std::vector<int32_t> result = CheckedCells(Other, std::forward<F>(f), Routine);
  std::copy_n(result.begin(), CellCount(), FCells.Data());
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

bool TIntMatrix::HasSizeOf(const TIntMatrix* MatB) const {
  // MatB must not be null; every caller in this file checks it first.
  return MatB->NrOfColumns() == NrOfColumns() && MatB->NrOfRows() == NrOfRows();
}

bool TIntMatrix::Add(const TIntMatrix* MatB) {
  // Only a dense matrix can receive the sum, while a sparse MatB is added entry by entry.
  if (MatB == nullptr || FIsSparse) return false;
  if (MatB->FIsSparse) {
    // The sparse operand must fit inside this matrix, judged by its entry box rather than its
    // recorded size; an operand with no entries always fits.
    if (!MatB->FSpMat.empty() &&
        (MatB->FSparseHighCol > FCells.NrCols() || MatB->FSparseHighRow > FCells.NrRows()))
      return false;
    // The check pass runs over every entry before the add pass changes any cell, so an overflow
    // raises with this matrix still as it was.
    for (const TSpMatElemInt& e : MatB->FSpMat)
      if (!FitsInt32(int64_t{FCells.At(e.colidx, e.rowidx)} + e.value))
        RaiseError("Add: result exceeds the integer range");
    for (const TSpMatElemInt& e : MatB->FSpMat) FCells.At(e.colidx, e.rowidx) += e.value;
  } else {
    if (!HasSizeOf(MatB)) return false;
    ApplyChecked(
        MatB->FCells.Data(), [](int64_t x, int64_t y) { return x + y; }, "Add");
  }
  Changed();
  return true;
}

bool TIntMatrix::Subtract(const TIntMatrix* MatB) {
  if (MatB == nullptr) return false;
  // Unlike Add, both operands must be dense here.
  RequireDense("Subtract");
  MatB->RequireDense("Subtract");
  if (!HasSizeOf(MatB)) return false;
  ApplyChecked(
      MatB->FCells.Data(), [](int64_t x, int64_t y) { return x - y; }, "Subtract");
  Changed();
  return true;
}

bool TIntMatrix::EMult(const TIntMatrix* MatB, TIntMatrix* MatRes) {
  if (MatB == nullptr || MatRes == nullptr) return false;
  RequireDense("EMult");
  MatB->RequireDense("EMult");
  MatRes->RequireDense("EMult");
  // Only this matrix and MatB are compared for shape; MatRes is resized to match them.
  if (!HasSizeOf(MatB)) return false;
  // The product is complete before MatRes is resized, so MatRes may be this matrix or MatB.
  const std::vector<int32_t> product = CheckedCells(
      MatB->FCells.Data(), [](int64_t x, int64_t y) { return x * y; }, "EMult");
  MatRes->Resize(NrOfColumns(), NrOfRows());
  std::copy_n(product.begin(), CellCount(), MatRes->FCells.Data());
  // The result's listeners learn about the new cells too, not only this matrix's.
  if (MatRes != this) MatRes->Changed();
  // Changed fires on this matrix after every successful call, also when the result went to another
  // matrix.
  Changed();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Products
// ---------------------------------------------------------------------------------------------

bool TIntMatrix::StoreProduct(bool TransSelf, const TIntMatrix* MatB, bool TransB,
                              TIntMatrix* MatRes) {
  if (MatB == nullptr || MatRes == nullptr) return false;
  // Aliasing raises rather than returning false.
  if (MatRes == this || MatRes == MatB) RaiseError("result matrix must differ from the operands");
  RequireDense("Multiply");
  MatB->RequireDense("Multiply");
  // op(A) is m x n (rows x columns) in matrix terms; cell (c, r) is row r, column c.
  const int nc = NrOfColumns(), nr = NrOfRows();
  // For example, a matrix with 3 columns and 2 rows (nc 3, nr 2) under TransSelf gives an op(A) of
  // 3 rows with inner 2, so an untransposed MatB must have 2 rows.
  const int aRows = TransSelf ? nc : nr, inner = TransSelf ? nr : nc;
  const int bNc = MatB->NrOfColumns(), bNr = MatB->NrOfRows();
  const int bRows = TransB ? bNc : bNr, bCols = TransB ? bNr : bNc;
  if (inner != bRows) return false;
  // Same convention as OperandOf: GetVal(column, row), so b(k, c) is row k, column c of op(B).
  const auto b = [&](int k, int c) { return TransB ? MatB->GetVal(k, c) : MatB->GetVal(c, k); };
  // The result has aRows rows and bCols columns, laid out column-major.
  std::vector<int32_t> cells = AllocateCells(static_cast<size_t>(bCols) * aRows);
  if (!ExactProduct(aRows, inner, bCols, OperandOf(*this, TransSelf), b, cells))
    RaiseError("Multiply: result exceeds the integer range");
  // Changed fires only for a new shape; NotifyCells then fires OnChange once per cell, so a 2 x 3
  // result gives 6 calls.
  const bool resized = MatRes->NrOfColumns() != bCols || MatRes->NrOfRows() != aRows;
  MatRes->TakeCells(bCols, aRows, std::move(cells));
  if (resized) MatRes->Changed();
  MatRes->NotifyCells(MatRes->CellCount());
  Changed();
  return true;
}

bool TIntMatrix::StoreVectorProduct(bool TransSelf, const TIntVector* VecB, TIntVector* VecRes) {
  RequireDense("Multiply");
  const int nc = NrOfColumns(), nr = NrOfRows();
  const int rows = TransSelf ? nc : nr, inner = TransSelf ? nr : nc;
  // The argument checks come after RequireDense, so a sparse matrix raises even when the vectors
  // are null. A result with no rows returns false.
  if (VecB == nullptr || VecRes == nullptr || VecB->NrOfElem() != inner || rows < 1) return false;
  // Computed aside first, so VecRes may be VecB.
  std::vector<int32_t> result = AllocateCells(static_cast<size_t>(rows));
  // The vector acts as a one-column operand, and the column index is ignored.
  const auto b = [VecB](int k, int) { return VecB->GetVal(k); };
  if (!ExactProduct(rows, inner, 1, OperandOf(*this, TransSelf), b, result))
    RaiseError("Multiply: result exceeds the integer range");
  column_major::StoreInVector(*VecRes, result);
  Changed();
  return true;
}

bool TIntMatrix::Multiply(const TIntVector* VecB, TIntVector* VecRes) {
  return StoreVectorProduct(false, VecB, VecRes);
}

bool TIntMatrix::TransposeAndMultiply(const TIntVector* VecB, TIntVector* VecRes) {
  return StoreVectorProduct(true, VecB, VecRes);
}

bool TIntMatrix::Multiply(const TIntMatrix* MatB, TIntMatrix* MatRes) {
  return StoreProduct(false, MatB, false, MatRes);
}

bool TIntMatrix::MultiplyTransposed(const TIntMatrix* MatB, TIntMatrix* MatRes) {
  return StoreProduct(false, MatB, true, MatRes);
}

bool TIntMatrix::TransposeAndMultiply(const TIntMatrix* MatB, TIntMatrix* MatRes) {
  return StoreProduct(true, MatB, false, MatRes);
}

// ---------------------------------------------------------------------------------------------
// Copying
// ---------------------------------------------------------------------------------------------

void TIntMatrix::CopyFrom(const TIntMatrix* MatSource, int SourceColLo, int SourceRowLo,
                          int SourceColHi, int SourceRowHi, int DestCol, int DestRow) {
  if (MatSource == nullptr) return;
  RequireDense("CopyFrom");
  // The count returned by CopyBlock sets how many per-cell notifications fire, followed by one
  // Changed.
  NotifyCells(OnHeap([&] {
    return column_major::CopyBlock(FCells, *MatSource, SourceColLo, SourceRowLo, SourceColHi,
                                   SourceRowHi, DestCol, DestRow);
  }));
  Changed();
}

void TIntMatrix::CopyFromVec(TDims Dim, const TIntVector* VecSource, int Source1stElem,
                             int SourceLastElem, int DestCol, int DestRow) {
  if (VecSource == nullptr || (Dim != dimX && Dim != dimY)) return;
  RequireDense("CopyFromVec");
  NotifyCells(column_major::CopyVectorToLine(FCells, Dim, *VecSource, Source1stElem, SourceLastElem,
                                             DestCol, DestRow));
  Changed();
}

void TIntMatrix::CopyFromVec(const TIntVector* VecSource, int Source1stElem, int SourceLastElem,
                             int DestCol, int DestRow) {
  // The short form copies along dimY.
  CopyFromVec(dimY, VecSource, Source1stElem, SourceLastElem, DestCol, DestRow);
}

void TIntMatrix::CopyRowToVec(TIntVector* DestVec, int Row, int FirstCol, int LastCol) const {
  // true copies along a row of this matrix, false along a column.
  column_major::CopyLineToVector(*this, DestVec, true, Row, FirstCol, LastCol);
}

void TIntMatrix::CopyColToVec(TIntVector* DestVec, int Col, int FirstRow, int LastRow) const {
  column_major::CopyLineToVector(*this, DestVec, false, Col, FirstRow, LastRow);
}

void TIntMatrix::CopyToArray(TInt2DArray& DestArray, int LowCol, int HighCol, int LowRow,
                             int HighRow) const {
  RequireDense("CopyToArray");
  DestArray = OnHeap([&] { return FCells.Columns(LowCol, HighCol, LowRow, HighRow); });
}

void TIntMatrix::CopyFromArray(const TInt2DArray& SrcArray, int Col, int Row) {
  RequireDense("CopyFromArray");
  // A nullopt from PasteArray raises. On success each stored cell notifies once, and no Changed
  // call follows, unlike CopyFrom.
  const std::optional<size_t> stored = column_major::PasteArray(FCells, SrcArray, Col, Row);
  if (!stored) RaiseError("ragged array passed to CopyFromArray");
  NotifyCells(*stored);
}

// ---------------------------------------------------------------------------------------------
// Statistics and search
// ---------------------------------------------------------------------------------------------

int TIntMatrix::Sum(int LoC, int LoR, int HiC, int HiR) const {
  // The arguments come as (LoC, LoR, HiC, HiR), in a different order from RangeCells, and are
  // clamped before summing. A sum outside int32 raises.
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
  // A non-square matrix returns a trace of 0 instead of raising.
  if (NrOfColumns() != NrOfRows()) return 0;
  int64_t sum = 0;
  if (FIsSparse) {
    for (const TSpMatElemInt& e : FSpMat)
      if (e.colidx == e.rowidx) sum += e.value;
  } else {
    sum = FCells.Trace();
  }
  if (!FitsInt32(sum)) RaiseError("Trace: result exceeds the integer range");
  return static_cast<int>(sum);
}

void TIntMatrix::MinMax(int LowCol, int LowRow, int HighCol, int HighRow, int& Minimum,
                        int& Maximum) const {
  // RangeCells takes (LowCol, HighCol, LowRow, HighRow), so the arguments are reordered here.
  // Because RangeCells reads sparse entries, these four statistics also accept sparse matrices.
  column_major::PutMinMax(stats::MinMax(RangeCells(LowCol, HighCol, LowRow, HighRow)), Minimum,
                          Maximum);
}

void TIntMatrix::MeanVar(int LowCol, int LowRow, int HighCol, int HighRow, double& Mean,
                         double& Variance) const {
  column_major::PutMeanVar(stats::MeanVar(RangeCells(LowCol, HighCol, LowRow, HighRow)), Mean,
                           Variance);
}

void TIntMatrix::SkewKurt(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness,
                          double& Kurtosis) const {
  column_major::PutSkewKurt(stats::SkewKurt(RangeCells(LowCol, HighCol, LowRow, HighRow)), Skewness,
                            Kurtosis);
}

void TIntMatrix::SkewKurtSample(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness,
                                double& Kurtosis) const {
  column_major::PutSkewKurt(stats::SkewKurtSample(RangeCells(LowCol, HighCol, LowRow, HighRow)),
                            Skewness, Kurtosis);
}

double TIntMatrix::GeometricMean(int LowCol, int LowRow, int HighCol, int HighRow) const {
  // RangeBlock only covers dense cells, so this routine and those below it require dense storage.
  RequireDense("GeometricMean");
  return column_major::CheckedMean(
      *this, stats::GeometricMean(RangeBlock(LowCol, HighCol, LowRow, HighRow)),
      "negative argument passed to GeometricMean");
}

double TIntMatrix::HarmonicMean(int LowCol, int LowRow, int HighCol, int HighRow) const {
  RequireDense("HarmonicMean");
  return column_major::CheckedMean(
      *this, stats::HarmonicMean(RangeBlock(LowCol, HighCol, LowRow, HighRow)),
      "negative or zero argument passed to HarmonicMean");
}

bool TIntMatrix::Quartiles(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2,
                           double& Q3) const {
  RequireDense("Quartiles");
  return OnHeap([&] {
    return column_major::PutQuartiles(RangeBlock(LowCol, HighCol, LowRow, HighRow), Q1, Q2, Q3);
  });
}

double TIntMatrix::Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow) const {
  // The short form passes a SampleSize of 0.
  return Percentile(prob, LowCol, LowRow, HighCol, HighRow, 0);
}

double TIntMatrix::Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow,
                              int SampleSize) const {
  RequireDense("Percentile");
  return column_major::RangePercentile(*this, RangeBlock(LowCol, HighCol, LowRow, HighRow), prob,
                                       SampleSize);
}

void TIntMatrix::MeanVec(TDims Dim, TVector* Means) const {
  if (Means == nullptr || (Dim != dimX && Dim != dimY)) return;
  RequireDense("MeanVec");
  column_major::StoreInVector(*Means, column_major::LineMeans(FCells, Dim == dimY));
}

void TIntMatrix::EdgeVector(TOrientation Orient, TEdgeOp EdgeOp, TVector* DestVec) const {
  if (DestVec == nullptr) return;
  RequireDense("EdgeVector");
  column_major::StoreInVector(*DestVec,
                              column_major::LineReductions(FCells, Orient == orVert, EdgeOp));
}

int TIntMatrix::CountValues(int LowCol, int HighCol, int LowRow, int HighRow, int RangeLow,
                            int RangeHigh) const {
  RequireDense("CountValues");
  return FCells.CountValues(LowCol, HighCol, LowRow, HighRow, RangeLow, RangeHigh);
}

int TIntMatrix::CountMaskedZeros(int LowCol, int HighCol, int LowRow, int HighRow,
                                 uint32_t Bitmask) const {
  RequireDense("CountMaskedZeros");
  // A cell counts when none of the Bitmask bits are set in its 32-bit pattern, with negative
  // values reinterpreted as unsigned. For example, with mask 3, the value 4 counts and 6 does not.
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
  FCells.Find(LowCol, HighCol, LowRow, HighRow, Value, ColIx, RowIx);
}

int TIntMatrix::FindInSortedColumn(int Col, bool ColIsAscending, int Value) const {
  RequireDense("FindInSortedColumn");
  // The column must already be sorted in the direction given by ColIsAscending.
  return FindInSorted<int32_t>(Column(Col), ColIsAscending, Value);
}

int TIntMatrix::Dichotomize(int Threshold, TBool2DArray& ResultArray) const {
  RequireDense("Dichotomize");
  return OnHeap([&] { return FCells.Dichotomize(Threshold, ResultArray); });
}

std::string TIntMatrix::CRCofData() const {
  RequireDense("CRCofData");
  // Only the cell values in column-major order are hashed, not the shape, so matrices of different
  // dimensions with the same cell sequence give the same string.
  TCRCFingerprint crc(4);
  crc.AddAll(std::span<const int32_t>(FCells.Data(), CellCount()));
  return crc.Hex();
}

// ---------------------------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------------------------

void TIntMatrix::SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol,
                          int HighRow) {
  RequireDense("SortRows");
  // true sorts rows by the values in column SortColIx; SortCols passes false and sorts columns by
  // row SortRowIx.
  column_major::SortLines(*this, FCells, true, SortColIx, Ascending, LowCol, LowRow, HighCol,
                          HighRow);
}

void TIntMatrix::SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol,
                          int HighRow) {
  RequireDense("SortCols");
  column_major::SortLines(*this, FCells, false, SortRowIx, Ascending, LowCol, LowRow, HighCol,
                          HighRow);
}

}  // namespace zeb
