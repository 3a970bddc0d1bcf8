// The file and stream forms of TMatrix: ASC text, binary matrix files, XML fragments, the plain
// text block file and the binary block stream. The forms are shared with the integer matrix
// (numerics/detail/matrix_files.h); this file binds them to the double cells.
//
// Every reader treats its input as untrusted: counts and indices are checked against the bytes
// the input has before anything is allocated, and the matrix is changed only once the input has
// been read (or, for XML, found complete).
#include <cmath>
#include <limits>
#include <memory>

#include "core/filesys.h"
#include "numerics/detail/matrix_files.h"
#include "numerics/matrix.h"

namespace zeb {

namespace {

constexpr std::string_view kASCDefaultComment = "Exported by ZEB TMatrix component: ";

// One row of values by Precision: strff(x, 12, Precision) for Precision >= 0, the exact text
// otherwise; non-finite values as NAN, the format's only word for them.
std::string ASCValues(std::vector<double>& Row, int Precision) {
  // The caller's row buffer is rewritten in place, infinities included, so both paths below print
  // the same single word for every non-finite cell.
  for (double& x : Row)
    if (!std::isfinite(x)) x = std::numeric_limits<double>::quiet_NaN();
  // Zero or more goes through the fixed format of width 12 with that many decimals. A negative
  // Precision writes each value by ExactNumberText instead.
  if (Precision >= 0)
    return ASCRowLine(std::nullopt, std::nullopt, Row, TASCNumberFormat{12, Precision, '\t'});
  std::string line;
  for (const double x : Row) {
    // Tabs go only between values, so a row has no leading or trailing separator.
    if (!line.empty()) line += '\t';
    line += column_major::ExactNumberText(x);
  }
  return line;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ASC

int TMatrix::ExportAsASC(const std::string& FName, int Precision,
                         const std::string& Comment) const {
  // With an empty text table WriteASCTable marks no nominal variables and writes no text-column
  // count line.
  return ExportAsASC(FName, Precision, Comment, TStr2DArray{});
}

int TMatrix::ExportAsASC(const std::string& FName, int Precision, const std::string& Comment,
                         const TStr2DArray& CustData) const {
  // One buffer serves every row. The lambda refills all its cells before ASCValues overwrites the
  // non-finite ones, so nothing carries over from the previous row.
  std::vector<double> row(static_cast<size_t>(NrOfColumns()));
  // WriteASCTable returns -2 when there are no columns or no rows and -1 on an I/O error. It asks
  // for rows 1 .. NrOfRows in that order, so the shared buffer is safe to reuse.
  return column_major::WriteASCTable(FName, Comment, std::string(kASCDefaultComment) + FName,
                                     NrOfColumns(), NrOfRows(), CustData, [&](int r) {
                                       // FCells.At takes the column first and the row second, both
                                       // counted from 1.
                                       for (int c = 1; c <= NrOfColumns(); ++c)
                                         row[c - 1] = FCells.At(c, r);
                                       return ASCValues(row, Precision);
                                     });
}

int TMatrix::ImportASC(const std::string& FName, std::string& Comment) {
  TStr2DArray texts;
  // The text columns are read and checked as in the full form, then dropped.
  return ImportASC(FName, Comment, texts);
}

int TMatrix::ImportASC(const std::string& FName, std::string& Comment, TStr2DArray& CustData) {
  column_major::TASCTable table;
  // The cell buffer comes from AllocateCells. The matrix is not touched until ReadASCTable has
  // returned ascOK.
  const int code = column_major::ReadASCTable(FName, Comment, table,
                                              [this](size_t n) { return AllocateCells(n); });
  if (code != ascOK) return code;
  // NrRows can be smaller than the header declared when the file ended at a row boundary, and Take
  // adopts that shorter column-major buffer as it is.
  FCells.Take(table.NrCols, table.NrRows, std::move(table.Cells));
  CustData = std::move(table.Texts);
  Changed();
  return ascOK;
}

// ---------------------------------------------------------------------------------------------
// Binary files

bool TMatrix::ReadBinaryHeader(const std::string& FName, int& NrColumns, int& NrRows,
                               std::string& DataID, int& Format) const {
  return column_major::ReadBinaryHeaderOf(FName, MatrixFileFormatDouble, NrColumns, NrRows, DataID,
                                          Format);
}

void TMatrix::SaveBinary(const std::string& FName) const {
  TFileStream file(FName, fmCreate);
  WriteMatrixFileHeader(file, {NrOfColumns(), NrOfRows(), 0, 0, FDataID, MatrixFileFormatDouble});
  column_major::WriteCellRecords(file, FCells.Data(), NrOfColumns(), NrOfRows());
}

int TMatrix::LoadBinary(const std::string& FName) {
  TMatrixFileHeader header;
  std::vector<double> data;
  const int result =
      column_major::ReadBinaryMatrixFile(FName, MatrixFileFormatDouble, header, data,
                                         [this](size_t Cells) { return AllocateCells(Cells); });
  if (result != 0) return result;
  // The cells and the data ID change only after ReadBinaryMatrixFile returned 0. Any other result
  // leaves the matrix as it was.
  FCells.Take(header.NrColumns, header.NrRows, std::move(data));
  FDataID = header.DataID;
  Changed();
  return 0;
}

// ---------------------------------------------------------------------------------------------
// XML

void TMatrix::WriteToXMLStream(TStream& OutStream, bool CreateHeader,
                               const std::string& DataID) const {
  column_major::WriteXmlToStream(*this, OutStream, CreateHeader, DataID);
}

void TMatrix::WriteToOpenXMLFile(TTextFile& f, bool CreateHeader, const std::string& DataID,
                                 int Indent) const {
  column_major::WriteXmlToFile(*this, f, CreateHeader, DataID, Indent);
}

void TMatrix::SaveAsXMLFile(const std::string& FName, const std::string& DataID) const {
  column_major::SaveXmlFile(*this, FName, DataID);
}

bool TMatrix::ReadFromXMLStream(TStream& InStream, const std::string& DataID) {
  return column_major::ReadXmlFragment(InStream, DataID, column_major::XmlTargetOf(*this));
}

bool TMatrix::ReadFromOpenXMLFile(TTextFile& f, const std::string& DataID) {
  return column_major::ReadXmlFragment(f, DataID, column_major::XmlTargetOf(*this));
}

bool TMatrix::LoadFromXMLFile(const std::string& FName, const std::string& DataID) {
  return column_major::LoadXmlFile(FName, DataID, column_major::XmlTargetOf(*this));
}

void TMatrix::BeginXmlRead(int64_t InputBytes) {
  // The read state starts from the current size and the byte count of the input, against which the
  // declared counts are checked. ProcessXmlTag then advances it tag by tag.
  FXmlRead = column_major::StartXmlRead(NrOfColumns(), NrOfRows(), InputBytes);
}

int TMatrix::ProcessXmlTag(TMatXmlTag xmltag, std::string_view attribs, std::string_view content) {
  // New cells reach the matrix only through the callback, which moves a whole store into FCells. A
  // negative result for a known tag makes the fragment reader stop at that tag.
  return OnHeap([&] {
    return column_major::ProcessXmlTag(
        *this, FXmlRead, [this](TColumnMajorStore<double>&& Cells) { FCells = std::move(Cells); },
        xmltag, attribs, content);
  });
}

// ---------------------------------------------------------------------------------------------
// Plain text block file and binary block stream

bool TMatrix::StoreOnFile(int LoC, int LoR, int HiC, int HiR, const std::string& FileName) const {
  return column_major::StoreBlockFile(*this, LoC, LoR, HiC, HiR, FileName);
}

bool TMatrix::LoadFromFile(const std::string& FileName, bool AdjustMatrixSize) {
  return OnHeap(
      [&] { return column_major::LoadBlockFile(*this, FCells, FileName, AdjustMatrixSize); });
}

bool TMatrix::LoadFromFile(const std::string& FileName, bool AdjustMatrixSize, bool AutoDetect) {
  // Without AutoDetect the file must open with the four-number bounds line of the block file form.
  if (!AutoDetect) return LoadFromFile(FileName, AdjustMatrixSize);
  auto table =
      OnHeap([&] { return column_major::LoadTableFile(FCells, FileName, AdjustMatrixSize); });
  // LoadTableFile only reads, and FCells is replaced whole here, so a failed read leaves the
  // matrix unchanged.
  if (!table) return false;
  FCells = std::move(*table);
  Changed();
  return true;
}

void TMatrix::SaveToStream(TStream* OutStream, int LoC, int LoR, int HiC, int HiR) const {
  column_major::SaveBlockStream(*this, OutStream, LoC, LoR, HiC, HiR);
}

void TMatrix::SaveToStream(TMemoryStream*& OutStream, int LoC, int LoR, int HiC, int HiR) const {
  column_major::SaveBlockStream(*this, OutStream, LoC, LoR, HiC, HiR);
}

bool TMatrix::LoadFromStream(TStream* InStream, bool AdjustMatrixSize) {
  // Like the file forms, loading runs inside OnHeap, and AdjustMatrixSize lets the block resize
  // the matrix only within the adjust budget.
  return OnHeap(
      [&] { return column_major::LoadBlockStream(*this, FCells, InStream, AdjustMatrixSize); });
}

}  // namespace zeb
