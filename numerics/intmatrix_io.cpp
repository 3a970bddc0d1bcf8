// The file forms of TIntMatrix: ASC text, binary matrix files (format 2) and the sparse entry
// file. Every reader treats its input as untrusted: counts are checked against the bytes the
// input has before anything is allocated, and the matrix changes only once the input was read.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

#include "core/filesys.h"
#include "numerics/column_major.h"
#include "numerics/matrix.h"

namespace zeb {

namespace {

using column_major::GetLE;
using column_major::PutLE;

constexpr std::string_view kASCDefaultComment = "Exported by ZEB TIntMatrix component: ";
constexpr std::string_view kSparseMagic = "ZEBSPINT";
constexpr int kSparseHeaderBytes = 8 + 4 * 4;
constexpr int kSparseEntryBytes = 3 * 4;

bool IsExistingFile(const std::string& FileName) {
  std::error_code error;
  return std::filesystem::is_regular_file(FileName, error);
}

// A value read from text as the integer nearest to it (halves to even); nothing for a value
// outside the 32-bit range.
std::optional<int32_t> NearestInt32(double x) {
  const double r = std::nearbyint(x);
  if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
    return std::nullopt;
  return static_cast<int32_t>(r);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ASC

int TIntMatrix::ExportAsASC(const std::string& FName, const std::string& Comment) const {
  RequireDense("ExportAsASC");
  if (FNCol == 0 || FNRow == 0) return -2;
  TASCHeader header;
  header.Comment = Comment;
  header.DefaultComment = std::string(kASCDefaultComment) + FName;
  header.NrColumns = FNCol;
  header.NrRows = FNRow;
  try {
    TTextFile f(FName);
    f.Rewrite();
    WriteASCHeader(f, header);
    std::string line;
    for (int r = 1; r <= FNRow; ++r) {
      line.clear();
      for (int c = 1; c <= FNCol; ++c) {
        if (c > 1) line += '\t';
        line += std::to_string(FMat[CellIndex(c, r)]);
      }
      f.WriteLn(line);
    }
    f.Close();
  } catch (const EInOutError&) {
    return -1;
  }
  return 0;
}

int TIntMatrix::ImportASC(const std::string& FName, std::string& Comment) {
  if (!IsExistingFile(FName)) return ascFileNotFound;
  try {
    int nc = 0, nr = 0;
    bool attributes = false, columnNames = false, rowNames = false, nominal = false;
    const int header =
        ReadHeaderOfASC(FName, Comment, nc, nr, attributes, columnNames, rowNames, nominal);
    if (header != ascOK) return header;
    if (nominal) return ascUnsuitable;

    TTextFile f(FName);
    f.Reset();
    SkipASCHeader(f);
    TASCBodyReader body(f);
    std::string name;
    for (int c = 0; columnNames && c < nc; ++c)
      if (!body.ReadName(name)) return ascBadValue;

    // ReadHeaderOfASC has checked that nc x nr values fit the file.
    std::vector<int32_t> cells = AllocateCells(static_cast<size_t>(nc) * static_cast<size_t>(nr));
    int rowsRead = 0;
    double value = 0;
    for (; rowsRead < nr && !body.AtEnd(); ++rowsRead) {
      if (attributes && body.ReadAttribute(value) != ascOK) return ascBadAttribute;
      if (rowNames && !body.ReadName(name)) return ascBadValue;
      for (int c = 0; c < nc; ++c) {
        if (body.ReadValue(value) != ascOK) return ascBadValue;
        const std::optional<int32_t> cell = NearestInt32(value);
        if (!cell) return ascBadValue;
        cells[static_cast<size_t>(c) * nr + rowsRead] = *cell;
      }
    }
    if (rowsRead < nr) {
      // The file ended at a row boundary: keep the rows read.
      column_major::KeepFirstRows(cells, nc, nr, rowsRead);
    }
    TakeCells(nc, rowsRead, std::move(cells));
  } catch (const EInOutError&) {
    return ascFileNotFound;
  }
  Changed();
  return ascOK;
}

// ---------------------------------------------------------------------------------------------
// Binary files

bool TIntMatrix::ReadBinaryHeader(const std::string& FName, int& NrColumns, int& NrRows,
                                  std::string& DataID, int& Format) const {
  return column_major::ReadBinaryHeaderOf(FName, MatrixFileFormatInteger, NrColumns, NrRows, DataID,
                                          Format);
}

void TIntMatrix::SaveBinary(const std::string& FName) const {
  RequireDense("SaveBinary");
  TFileStream file(FName, fmCreate);
  WriteMatrixFileHeader(file, {FNCol, FNRow, 0, 0, FDataID, MatrixFileFormatInteger});
  column_major::WriteCellRecords(file, FMat.data(), FNCol, FNRow);
}

int TIntMatrix::LoadBinary(const std::string& FName) {
  std::unique_ptr<TFileStream> file;
  try {
    file = std::make_unique<TFileStream>(FName, fmOpenRead);
  } catch (const EStreamError&) {
    return -1;
  }
  TMatrixFileHeader header;
  if (!ReadMatrixFileHeader(*file, header) ||
      !column_major::Is2DMatrixHeader(header, MatrixFileFormatInteger))
    return -2;
  const int nc = header.NrColumns, nr = header.NrRows;
  const int64_t cells = int64_t{nc} * nr;
  if (cells > (file->Size() - MatrixFileHeaderSize) / 4) return -3;

  std::vector<int32_t> data = AllocateCells(static_cast<size_t>(cells));
  try {
    column_major::ReadCellRecords(*file, data.data(), nc, nr);
  } catch (const EStreamError&) {
    return -3;
  }
  TakeCells(nc, nr, std::move(data));
  FDataID = header.DataID;
  Changed();
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Sparse entry file

bool TIntMatrix::StoreSparseMat(const std::string& FileName) const {
  if (!FIsSparse) return false;
  std::vector<uint8_t> bytes(kSparseHeaderBytes + FSpMat.size() * kSparseEntryBytes);
  std::copy(kSparseMagic.begin(), kSparseMagic.end(), bytes.begin());
  uint8_t* p = bytes.data() + kSparseMagic.size();
  for (const int32_t v : {FNCol, FNRow, FAllocBy, SparseNumElem()}) {
    PutLE<int32_t>(p, v);
    p += 4;
  }
  for (const TSpMatElemInt& e : FSpMat) {
    for (const int32_t v : {e.colidx, e.rowidx, e.value}) {
      PutLE<int32_t>(p, v);
      p += 4;
    }
  }
  try {
    TFileStream file(FileName, fmCreate);
    file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

bool TIntMatrix::LoadSparseMat(const std::string& FileName) {
  std::vector<uint8_t> bytes;
  try {
    TFileStream file(FileName, fmOpenRead);
    const int64_t size = file.Size();
    if (size < kSparseHeaderBytes) return false;
    bytes = OnHeap([&] { return std::vector<uint8_t>(static_cast<size_t>(size)); });
    file.ReadBuffer(bytes.data(), size);
  } catch (const EStreamError&) {
    return false;
  }
  if (!std::equal(kSparseMagic.begin(), kSparseMagic.end(), bytes.begin())) return false;
  const uint8_t* p = bytes.data() + kSparseMagic.size();
  const int32_t nc = GetLE<int32_t>(p), nr = GetLE<int32_t>(p + 4), allocBy = GetLE<int32_t>(p + 8),
                count = GetLE<int32_t>(p + 12);
  const int64_t room =
      (static_cast<int64_t>(bytes.size()) - kSparseHeaderBytes) / kSparseEntryBytes;
  if (nc < 0 || nr < 0 || allocBy < 1 || count < 0 || count > room) return false;

  std::vector<TSpMatElemInt> entries(static_cast<size_t>(count));
  p = bytes.data() + kSparseHeaderBytes;
  for (TSpMatElemInt& e : entries) {
    e = {GetLE<int32_t>(p), GetLE<int32_t>(p + 4), GetLE<int32_t>(p + 8)};
    p += kSparseEntryBytes;
    if (!IsValidIndex(e.colidx, nc) || !IsValidIndex(e.rowidx, nr)) return false;
  }
  // One entry per cell, in storage order: the search relies on it.
  for (size_t i = 1; i < entries.size(); ++i)
    if (!EntryBefore(entries[i - 1], entries[i].colidx, entries[i].rowidx)) return false;

  FMat = {};
  FIsSparse = true;
  FNCol = nc;
  FNRow = nr;
  FAllocBy = allocBy;
  const int64_t steps = std::max<int64_t>((int64_t{count} + allocBy - 1) / allocBy, 1);
  FNumAllocated = static_cast<int>(std::min<int64_t>(steps * allocBy, INT32_MAX));
  FSpMat = std::move(entries);
  RecomputeBox();
  Changed();
  return true;
}

}  // namespace zeb
