// The file forms of TIntMatrix: ASC text, binary matrix files (format 2), the sparse entry file,
// and the XML, plain text and stream forms it shares with TMatrix (numerics/detail/matrix_files.h).
// Every reader treats its input as untrusted: counts are checked against the bytes the input
// has before anything is allocated, and the matrix changes only once the input was read.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

#include "core/byteorder.h"
#include "core/filesys.h"
#include "numerics/detail/matrix_files.h"
#include "numerics/matrix.h"

namespace zeb {

namespace {

// Reads and writes a TIntMatrix in several file forms: tab-separated ASC tables, the integer
// binary matrix format, a little-endian sparse entry file, and XML, block text and stream forms
// handled by column_major helpers. Dense-only operations call RequireDense first, while the sparse
// entry file works only on sparse storage. Each reader builds cells in a local buffer and installs
// them with TakeCells, or by assigning the sparse fields, only after the whole input has passed
// its checks. It then calls Changed. Buffers sized from input are created through OnHeap or
// AllocateCells.
constexpr std::string_view kASCDefaultComment = "Exported by ZEB TIntMatrix component: ";
constexpr std::string_view kSparseMagic = "ZEBSPINT";
// The header is the 8-byte magic followed by four int32 values: columns, rows, allocation step and
// entry count.
constexpr int kSparseHeaderBytes = 8 + 4 * 4;
// Each entry is three int32 values: column index, row index and value.
constexpr int kSparseEntryBytes = 3 * 4;

}  // namespace

// ---------------------------------------------------------------------------------------------
// ASC

int TIntMatrix::ExportAsASC(const std::string& FName, const std::string& Comment) const {
  return ExportAsASC(FName, Comment, TStr2DArray{});
}

int TIntMatrix::ExportAsASC(const std::string& FName, const std::string& Comment,
                            const TStr2DArray& CustData) const {
  RequireDense("ExportAsASC");
  // The lambda builds row r from columns 1 to NrOfColumns joined by tabs, so a row holding 3 and
  // -7 becomes "3\t-7". The default comment text has FName appended.
  return column_major::WriteASCTable(FName, Comment, std::string(kASCDefaultComment) + FName,
                                     NrOfColumns(), NrOfRows(), CustData, [&](int r) {
                                       std::string line;
                                       for (int c = 1; c <= NrOfColumns(); ++c) {
                                         if (c > 1) line += '\t';
                                         line += std::to_string(FCells.At(c, r));
                                       }
                                       return line;
                                     });
}

int TIntMatrix::ImportASC(const std::string& FName, std::string& Comment) {
  TStr2DArray texts;
  return ImportASC(FName, Comment, texts);
}

int TIntMatrix::ImportASC(const std::string& FName, std::string& Comment, TStr2DArray& CustData) {
  column_major::TASCTable table;
  // The table is read as doubles. The allocator always returns at least one element, even when n
  // is 0.
  const int code = column_major::ReadASCTable(FName, Comment, table, [this](size_t n) {
    return OnHeap([n] { return std::vector<double>(std::max<size_t>(n, 1), 0.0); });
  });
  if (code != ascOK) return code;
  std::vector<int32_t> cells = AllocateCells(table.Cells.size());
  for (size_t i = 0; i < table.Cells.size(); ++i) {
    // A cell that NearestInt32 cannot turn into an int32 aborts the import with ascBadValue,
    // before TakeCells, so the matrix and CustData keep their old contents.
    const std::optional<int32_t> cell = column_major::NearestInt32(table.Cells[i]);
    if (!cell) return ascBadValue;
    cells[i] = *cell;
  }
  // Columns and rows come from the parsed table, and the cells are moved in without a copy.
  TakeCells(table.NrCols, table.NrRows, std::move(cells));
  CustData = std::move(table.Texts);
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
  WriteMatrixFileHeader(file, {NrOfColumns(), NrOfRows(), 0, 0, FDataID, MatrixFileFormatInteger});
  // The cells are written as records directly from FCells.Data, after the header that carries the
  // dimensions and FDataID.
  column_major::WriteCellRecords(file, FCells.Data(), NrOfColumns(), NrOfRows());
}

int TIntMatrix::LoadBinary(const std::string& FName) {
  TMatrixFileHeader header;
  std::vector<int32_t> data;
  const int result =
      column_major::ReadBinaryMatrixFile(FName, MatrixFileFormatInteger, header, data,
                                         [this](size_t Cells) { return AllocateCells(Cells); });
  // A nonzero result is passed through unchanged. The header dimensions and DataID are applied
  // only on success.
  if (result != 0) return result;
  TakeCells(header.NrColumns, header.NrRows, std::move(data));
  FDataID = header.DataID;
  Changed();
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Sparse entry file

bool TIntMatrix::StoreSparseMat(const std::string& FileName) const {
  // A dense matrix returns false and writes nothing.
  if (!FIsSparse) return false;
  // The whole file is built in memory first: 24 + 12·n bytes, so 3 entries give 60 bytes.
  std::vector<uint8_t> bytes(kSparseHeaderBytes + FSpMat.size() * kSparseEntryBytes);
  std::copy(kSparseMagic.begin(), kSparseMagic.end(), bytes.begin());
  uint8_t* p = bytes.data() + kSparseMagic.size();
  // The header values are written in the order the loader reads them: columns, rows, allocation
  // step, entry count.
  for (const int32_t v : {FSparseNCol, FSparseNRow, FAllocBy, SparseNumElem()}) {
    StoreLittleEndian(p, v);
    p += 4;
  }
  for (const TSpMatElemInt& e : FSpMat) {
    for (const int32_t v : {e.colidx, e.rowidx, e.value}) {
      StoreLittleEndian(p, v);
      p += 4;
    }
  }
  // A stream error while creating or writing the file is reported as false instead of propagating.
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
    // Files shorter than the header are rejected before any buffer is allocated. This also
    // guarantees that the magic comparison and the four header reads stay inside bytes.
    if (size < kSparseHeaderBytes) return false;
    bytes = OnHeap([&] { return std::vector<uint8_t>(static_cast<size_t>(size)); });
    file.ReadBuffer(bytes.data(), size);
  } catch (const EStreamError&) {
    return false;
  }
  if (!std::equal(kSparseMagic.begin(), kSparseMagic.end(), bytes.begin())) return false;
  const uint8_t* p = bytes.data() + kSparseMagic.size();
  const int32_t nc = LoadLittleEndian<int32_t>(p), nr = LoadLittleEndian<int32_t>(p + 4),
                allocBy = LoadLittleEndian<int32_t>(p + 8),
                count = LoadLittleEndian<int32_t>(p + 12);
  // room is the number of whole entries that fit after the header. A 60-byte file gives (60 - 24)
  // / 12 = 3. Rejecting count > room keeps every entry read inside the buffer; bytes after the
  // last counted entry are ignored.
  const int64_t room =
      (static_cast<int64_t>(bytes.size()) - kSparseHeaderBytes) / kSparseEntryBytes;
  // An allocation step below 1 is rejected because the step count below divides by it.
  if (nc < 0 || nr < 0 || allocBy < 1 || count < 0 || count > room) return false;

  std::vector<TSpMatElemInt> entries(static_cast<size_t>(count));
  p = bytes.data() + kSparseHeaderBytes;
  for (TSpMatElemInt& e : entries) {
    e = {LoadLittleEndian<int32_t>(p), LoadLittleEndian<int32_t>(p + 4),
         LoadLittleEndian<int32_t>(p + 8)};
    p += kSparseEntryBytes;
    // Each index is checked with IsValidIndex against the declared column or row count. The first
    // bad index abandons the load with the matrix untouched.
    if (!IsValidIndex(e.colidx, nc) || !IsValidIndex(e.rowidx, nr)) return false;
  }
  // One entry per cell, in storage order: the search relies on it.
  for (size_t i = 1; i < entries.size(); ++i)
    if (!EntryBefore(entries[i - 1], entries[i].colidx, entries[i].rowidx)) return false;

  // Only from here on is the matrix modified. The dense cells are dropped and the sparse fields
  // replaced.
  FCells = {};
  FIsSparse = true;
  FSparseNCol = nc;
  FSparseNRow = nr;
  FAllocBy = allocBy;
  // Capacity is rounded up to whole allocation steps, with at least one step, and capped at
  // INT32_MAX. With count 10 and allocBy 4 this gives 3 steps and 12 slots; with count 0 it gives
  // 4.
  const int64_t steps = std::max<int64_t>((int64_t{count} + allocBy - 1) / allocBy, 1);
  FNumAllocated = static_cast<int>(std::min<int64_t>(steps * allocBy, INT32_MAX));
  FSpMat = std::move(entries);
  // The bounding box is recomputed only after FSpMat holds the new entries.
  RecomputeBox();
  Changed();
  return true;
}

// ---------------------------------------------------------------------------------------------
// XML, plain text block file and binary block stream

void TIntMatrix::WriteToXMLStream(TStream& OutStream, bool CreateHeader,
                                  const std::string& DataID) const {
  RequireDense("WriteToXMLStream");
  column_major::WriteXmlToStream(*this, OutStream, CreateHeader, DataID);
}

void TIntMatrix::WriteToOpenXMLFile(TTextFile& f, bool CreateHeader, const std::string& DataID,
                                    int Indent) const {
  RequireDense("WriteToOpenXMLFile");
  column_major::WriteXmlToFile(*this, f, CreateHeader, DataID, Indent);
}

void TIntMatrix::SaveAsXMLFile(const std::string& FName, const std::string& DataID) const {
  RequireDense("SaveAsXMLFile");
  column_major::SaveXmlFile(*this, FName, DataID);
}

bool TIntMatrix::ReadFromXMLStream(TStream& InStream, const std::string& DataID) {
  return column_major::ReadXmlFragment(InStream, DataID, column_major::XmlTargetOf(*this));
}

bool TIntMatrix::ReadFromOpenXMLFile(TTextFile& f, const std::string& DataID) {
  return column_major::ReadXmlFragment(f, DataID, column_major::XmlTargetOf(*this));
}

bool TIntMatrix::LoadFromXMLFile(const std::string& FName, const std::string& DataID) {
  return column_major::LoadXmlFile(FName, DataID, column_major::XmlTargetOf(*this));
}

void TIntMatrix::BeginXmlRead(int64_t InputBytes) {
  // The current dimensions and the input size are recorded in FXmlRead, which the following
  // ProcessXmlTag calls read and update. BeginXmlRead must therefore run before the first tag.
  FXmlRead = column_major::StartXmlRead(NrOfColumns(), NrOfRows(), InputBytes);
}

int TIntMatrix::ProcessXmlTag(TMatXmlTag xmltag, std::string_view attribs,
                              std::string_view content) {
  return OnHeap([&] {
    // Completed cells reach the matrix only through the TakeCells callback.
    return column_major::ProcessXmlTag(
        *this, FXmlRead,
        [this](TColumnMajorStore<int32_t>&& Cells) { TakeCells(std::move(Cells)); }, xmltag,
        attribs, content);
  });
}

bool TIntMatrix::StoreOnFile(int LoC, int LoR, int HiC, int HiR,
                             const std::string& FileName) const {
  RequireDense("StoreOnFile");
  return column_major::StoreBlockFile(*this, LoC, LoR, HiC, HiR, FileName);
}

bool TIntMatrix::LoadFromFile(const std::string& FileName, bool AdjustMatrixSize) {
  RequireDense("LoadFromFile");
  return OnHeap(
      [&] { return column_major::LoadBlockFile(*this, FCells, FileName, AdjustMatrixSize); });
}

bool TIntMatrix::LoadFromFile(const std::string& FileName, bool AdjustMatrixSize, bool AutoDetect) {
  // Without AutoDetect this is exactly the block-file overload.
  if (!AutoDetect) return LoadFromFile(FileName, AdjustMatrixSize);
  RequireDense("LoadFromFile");
  auto table =
      OnHeap([&] { return column_major::LoadTableFile(FCells, FileName, AdjustMatrixSize); });
  // On an empty result the method returns false and skips TakeCells and Changed.
  if (!table) return false;
  TakeCells(std::move(*table));
  Changed();
  return true;
}

void TIntMatrix::SaveToStream(TStream* OutStream, int LoC, int LoR, int HiC, int HiR) const {
  RequireDense("SaveToStream");
  column_major::SaveBlockStream(*this, OutStream, LoC, LoR, HiC, HiR);
}

void TIntMatrix::SaveToStream(TMemoryStream*& OutStream, int LoC, int LoR, int HiC, int HiR) const {
  RequireDense("SaveToStream");
  column_major::SaveBlockStream(*this, OutStream, LoC, LoR, HiC, HiR);
}

bool TIntMatrix::LoadFromStream(TStream* InStream, bool AdjustMatrixSize) {
  RequireDense("LoadFromStream");
  return OnHeap(
      [&] { return column_major::LoadBlockStream(*this, FCells, InStream, AdjustMatrixSize); });
}

}  // namespace zeb
