// The file and stream forms of TMatrix: ASC text, binary matrix files, XML fragments, the plain
// text block file and the binary block stream.
//
// Every reader treats its input as untrusted: counts and indices are checked against the bytes
// the input has before anything is allocated, and the matrix is changed only once the input has
// been read (or, for XML, found complete).
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>

#include "core/filesys.h"
#include "core/streams.h"
#include "core/stringl.h"
#include "numerics/column_major.h"
#include "numerics/math1.h"
#include "numerics/matrix.h"

namespace zeb {

namespace {

constexpr std::string_view kClassName = "TMatrix";
constexpr std::string_view kXmlTag = "matrix";
constexpr std::string_view kXmlVersion = "1.0";
constexpr std::string_view kASCDefaultComment = "Exported by ZEB TMatrix component: ";

// ---------------------------------------------------------------------------------------------
// Numbers as text

// The shortest decimal text that reads back to the same double; NAN, INF and -INF for the
// values no decimal text stands for.
std::string ExactNumberText(double x) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

// NAN, INF, +INF and -INF (any case) as the values ExactNumberText writes them for.
std::optional<double> SpecialNumber(std::string_view text) {
  if (EqualAnsiStrings(text, "NAN")) return std::numeric_limits<double>::quiet_NaN();
  if (EqualAnsiStrings(text, "INF") || EqualAnsiStrings(text, "+INF"))
    return std::numeric_limits<double>::infinity();
  if (EqualAnsiStrings(text, "-INF")) return -std::numeric_limits<double>::infinity();
  return std::nullopt;
}

// A whole token as a number: a special value or a decimal number within the double range.
std::optional<double> ParseNumberToken(std::string_view token) {
  if (auto special = SpecialNumber(token)) return special;
  double value = 0;
  bool overflow = false;
  if (!DecimalTextToDouble(token, value, overflow) || overflow) return std::nullopt;
  return value;
}

bool IsWhite(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// The items of a line separated by white space (bytes up to 32).
std::vector<std::string_view> SplitAtWhiteSpace(std::string_view line) {
  std::vector<std::string_view> items;
  size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && IsWhite(line[pos])) ++pos;
    const size_t start = pos;
    while (pos < line.size() && !IsWhite(line[pos])) ++pos;
    if (pos > start) items.push_back(line.substr(start, pos - start));
  }
  return items;
}

std::optional<int> ParseWholeInt(std::string_view token) {
  int value = 0;
  const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
  if (result.ec != std::errc() || result.ptr != token.data() + token.size()) return std::nullopt;
  return value;
}

// ---------------------------------------------------------------------------------------------
// Input sizes and budgets

// The size of a file in bytes, 0 when it cannot be determined.
int64_t FileSizeOf(const std::string& FileName) {
  std::error_code error;
  const auto size = std::filesystem::file_size(FileName, error);
  return error ? 0 : static_cast<int64_t>(size);
}

bool IsExistingFile(const std::string& FileName) {
  std::error_code error;
  return std::filesystem::is_regular_file(FileName, error);
}

int64_t CellsOf(int Cols, int Rows) {
  return int64_t{std::max(Cols, 0)} * std::max(Rows, 0);
}

// Whether a loader may make a matrix of Cells cells from an input of InputBytes bytes.
bool WithinAdjustBudget(int64_t Cells, int64_t InputBytes) {
  return Cells <= std::max(TMatrix::MaxAdjustCells,
                           TMatrix::MaxAdjustCellsPerByte * std::max<int64_t>(InputBytes, 0));
}

// ---------------------------------------------------------------------------------------------
// Blocks of cells (the plain text file and the binary stream)

struct TCellBlock {
  int LoC = 1, LoR = 1, HiC = 0, HiR = 0;

  int Cols() const { return HiC - LoC + 1; }
  int Rows() const { return HiR - LoR + 1; }
  int64_t Cells() const { return CellsOf(Cols(), Rows()); }
  // Low bounds from 1, an empty dimension written as High = Low - 1.
  bool IsValid() const { return LoC >= 1 && LoR >= 1 && HiC >= LoC - 1 && HiR >= LoR - 1; }
  std::string Text() const {
    return std::to_string(LoC) + ' ' + std::to_string(LoR) + ' ' + std::to_string(HiC) + ' ' +
           std::to_string(HiR);
  }
};

TCellBlock NormalizedBlock(const TMatrix& m, int LoC, int LoR, int HiC, int HiR) {
  m.MakeValidColRange(LoC, HiC);
  m.MakeValidRowRange(LoR, HiR);
  return {LoC, LoR, HiC, HiR};
}

// The matrix size a block loader ends with: the block's far corner when adjusting (within the
// budget of the input), the current size otherwise; nullopt when the block does not fit it.
struct TSize {
  int Cols, Rows;
};
std::optional<TSize> BlockTarget(const TMatrix& m, const TCellBlock& b, bool Adjust,
                                 int64_t InputBytes) {
  TSize size{m.NrOfColumns(), m.NrOfRows()};
  if (Adjust) {
    if (!WithinAdjustBudget(CellsOf(b.HiC, b.HiR), InputBytes)) return std::nullopt;
    size = {b.HiC, b.HiR};
  }
  if (b.Cells() > 0 && (b.HiC > size.Cols || b.HiR > size.Rows)) return std::nullopt;
  return size;
}

// ---------------------------------------------------------------------------------------------
// Binary files

// ---------------------------------------------------------------------------------------------
// ASC

// One row line: values (non-finite ones as NAN, the format's only word for them) by Precision,
// then the quoted texts of the row.
std::string ASCLine(std::vector<double>& Row, int Precision, const TStr2DArray& Texts,
                    size_t RowIx) {
  for (double& x : Row)
    if (!std::isfinite(x)) x = std::numeric_limits<double>::quiet_NaN();
  std::string line;
  if (Precision >= 0) {
    line = ASCRowLine(std::nullopt, std::nullopt, Row, TASCNumberFormat{12, Precision, '\t'});
  } else {
    for (const double x : Row) {
      if (!line.empty()) line += '\t';
      line += ExactNumberText(x);
    }
  }
  for (const TStrArray& column : Texts)
    line += '\t' + ASCQuotedName(RowIx < column.size() ? column[RowIx] : std::string());
  return line;
}

// The count of text columns on the line behind the header: ascOK, ascUnsuitable when it is not
// a whole number >= 0, ascCountsExceedData when that many texts per row cannot be in the file
// (each takes at least its two quotes and a separator).
int ReadTextColumnCount(TASCBodyReader& Body, int NrRows, int64_t FileBytes, int& Count) {
  double value = 0;
  if (Body.ReadValue(value) != ascOK || !(value >= 0) || value > INT_MAX ||
      value != std::floor(value))
    return ascUnsuitable;
  Count = static_cast<int>(value);
  if (int64_t{Count} * NrRows > (FileBytes + 1) / 3) return ascCountsExceedData;
  return ascOK;
}

// ---------------------------------------------------------------------------------------------
// XML

const std::array<std::string, 8>& XmlTagList() {
  static const std::array<std::string, 8> list = [] {
    std::array<std::string, 8> names;
    std::copy(MatXmlTagNames.begin(), MatXmlTagNames.end(), names.begin());
    return names;
  }();
  return list;
}

TMatXmlTag XmlTagOfName(std::string_view Name) {
  const int ix = XMLNameIndex(MatXmlTagNames, Name);
  return ix < 0 ? xmlInvalid : static_cast<TMatXmlTag>(ix);
}

// The readers stop at a refused tag: -1 from any tag but an unknown one.
bool IsRefusal(TMatXmlTag Tag, int Result) {
  return Result < 0 && Tag != xmlInvalid;
}

// An opening tag text "<matrix ...>" of an envelope of the suite whose id matches DataID.
bool IsWantedEnvelope(std::string_view OpeningTag, std::string_view DataID) {
  std::string lower(OpeningTag);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
  if (lower.find("zebcsuite") == std::string::npos) return false;
  if (DataID.empty()) return true;
  std::string_view attributes = OpeningTag.substr(1 + kXmlTag.size());
  if (attributes.ends_with('>')) attributes.remove_suffix(1);
  const std::string id = XMLUnescape(ScanForXMLAttrib(StripLTBlanks(attributes), "id"));
  return EqualAnsiStrings(StripLTBlanks(id), StripLTBlanks(DataID));
}

int AttributeInt(std::string_view Attributes, std::string_view Name) {
  int pos = 1;
  return ScanDecimal(ScanForXMLAttrib(Attributes, Name), pos);
}

double XmlCellValue(std::string_view Content) {
  if (auto special = SpecialNumber(StripLTBlanks(Content))) return *special;
  int pos = 1;
  return ScanFPNum(Content, true, 1, pos);
}

// Writes the envelope and body of a matrix, line by line, through WriteLine.
template <class LineSink>
void WriteXmlFragment(const TMatrix& m, bool CreateHeader, std::string_view DataID, int Indent,
                      LineSink&& WriteLine) {
  for (const std::string& line :
       XMLEnvelopeBeginLines(CreateHeader, kClassName, kXmlTag, kXmlVersion, DataID, Indent))
    WriteLine(line);
  const std::string outer(static_cast<size_t>(std::max(Indent, 0)), ' ');
  const std::string inner = outer + "  ";
  WriteLine(inner + "<numcols>" + std::to_string(m.NrOfColumns()) + "</numcols>");
  WriteLine(inner + "<numrows>" + std::to_string(m.NrOfRows()) + "</numrows>");
  std::string line;
  for (int c = 1; c <= m.NrOfColumns(); ++c) {
    const std::span<const double> column = m.Column(c);
    const std::string ix = inner + "<cell ix=\"" + std::to_string(c) + "\" iy=\"";
    for (size_t r = 0; r < column.size(); ++r) {
      line = ix;
      line += std::to_string(r + 1);
      line += "\">";
      line += ExactNumberText(column[r]);
      line += "</cell>";
      WriteLine(line);
    }
  }
  WriteLine(outer + "</" + std::string(kXmlTag) + ">");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared state

void TMatrix::TakeCells(int Nc, int Nr, std::vector<double>&& Cells) {
  FMat = std::move(Cells);
  FNCol = Nc;
  FNRow = Nr;
}

// ---------------------------------------------------------------------------------------------
// ASC

int TMatrix::ExportAsASC(const std::string& FName, int Precision,
                         const std::string& Comment) const {
  return ExportAsASC(FName, Precision, Comment, TStr2DArray{});
}

int TMatrix::ExportAsASC(const std::string& FName, int Precision, const std::string& Comment,
                         const TStr2DArray& CustData) const {
  if (FNCol == 0 || FNRow == 0) return -2;
  TASCHeader header;
  header.Comment = Comment;
  header.DefaultComment = std::string(kASCDefaultComment) + FName;
  header.NrColumns = FNCol;
  header.NrRows = FNRow;
  header.NominalVars = !CustData.empty();
  try {
    TTextFile f(FName);
    f.Rewrite();
    WriteASCHeader(f, header);
    if (header.NominalVars) f.WriteLn(std::to_string(CustData.size()));
    std::vector<double> row(static_cast<size_t>(FNCol));
    for (int r = 1; r <= FNRow; ++r) {
      for (int c = 1; c <= FNCol; ++c) row[c - 1] = FMat[CellIndex(c, r)];
      f.WriteLn(ASCLine(row, Precision, CustData, static_cast<size_t>(r - 1)));
    }
    f.Close();
  } catch (const EInOutError&) {
    return -1;
  }
  return 0;
}

int TMatrix::ImportASC(const std::string& FName, std::string& Comment) {
  TStr2DArray texts;
  return ImportASC(FName, Comment, texts);
}

int TMatrix::ImportASC(const std::string& FName, std::string& Comment, TStr2DArray& CustData) {
  if (!IsExistingFile(FName)) return ascFileNotFound;
  try {
    int nc = 0, nr = 0;
    bool attributes = false, columnNames = false, rowNames = false, nominal = false;
    const int header =
        ReadHeaderOfASC(FName, Comment, nc, nr, attributes, columnNames, rowNames, nominal);
    if (header != ascOK) return header;

    TTextFile f(FName);
    f.Reset();
    SkipASCHeader(f);
    TASCBodyReader body(f);
    int textCols = 0;
    if (nominal) {
      const int code = ReadTextColumnCount(body, nr, FileSizeOf(FName), textCols);
      if (code != ascOK) return code;
    }
    std::string name;
    if (columnNames) {
      for (int c = 0; c < nc + textCols; ++c)
        if (!body.ReadName(name)) return ascBadValue;
    }

    // ReadHeaderOfASC has checked that nc x nr values fit the file.
    std::vector<double> cells = AllocateCells(static_cast<size_t>(CellsOf(nc, nr)));
    TStr2DArray texts(static_cast<size_t>(textCols), TStrArray(static_cast<size_t>(nr)));
    int rowsRead = 0;
    double value = 0;
    for (; rowsRead < nr && !body.AtEnd(); ++rowsRead) {
      if (attributes && body.ReadAttribute(value) != ascOK) return ascBadAttribute;
      if (rowNames && !body.ReadName(name)) return ascBadValue;
      for (int c = 0; c < nc; ++c) {
        if (body.ReadValue(value) != ascOK) return ascBadValue;
        cells[static_cast<size_t>(c) * nr + rowsRead] = value;
      }
      for (TStrArray& column : texts)
        if (!body.ReadName(column[rowsRead])) return ascBadValue;
    }
    if (rowsRead < nr) {
      // The file ended at a row boundary: keep the rows read.
      column_major::KeepFirstRows(cells, nc, nr, rowsRead);
      for (TStrArray& column : texts) column.resize(static_cast<size_t>(rowsRead));
    }
    TakeCells(nc, rowsRead, std::move(cells));
    CustData = std::move(texts);
  } catch (const EInOutError&) {
    return ascFileNotFound;
  }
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
  WriteMatrixFileHeader(file, {FNCol, FNRow, 0, 0, FDataID, MatrixFileFormatDouble});
  column_major::WriteCellRecords(file, FMat.data(), FNCol, FNRow);
}

int TMatrix::LoadBinary(const std::string& FName) {
  std::unique_ptr<TFileStream> file;
  try {
    file = std::make_unique<TFileStream>(FName, fmOpenRead);
  } catch (const EStreamError&) {
    return -1;
  }
  TMatrixFileHeader header;
  if (!ReadMatrixFileHeader(*file, header) ||
      !column_major::Is2DMatrixHeader(header, MatrixFileFormatDouble))
    return -2;
  const int nc = header.NrColumns, nr = header.NrRows;
  const int64_t cells = CellsOf(nc, nr);
  if (cells > (file->Size() - MatrixFileHeaderSize) / 8) return -3;

  std::vector<double> data = AllocateCells(static_cast<size_t>(cells));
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
// XML

void TMatrix::WriteToXMLStream(TStream& OutStream, bool CreateHeader,
                               const std::string& DataID) const {
  WriteXmlFragment(*this, CreateHeader, DataID, 0,
                   [&](std::string_view line) { WriteLnStream(OutStream, line); });
}

void TMatrix::WriteToOpenXMLFile(TTextFile& f, bool CreateHeader, const std::string& DataID,
                                 int Indent) const {
  WriteXmlFragment(*this, CreateHeader, DataID, Indent,
                   [&](std::string_view line) { f.WriteLn(line); });
}

void TMatrix::SaveAsXMLFile(const std::string& FName, const std::string& DataID) const {
  TTextFile f(FName);
  f.Rewrite();
  WriteToOpenXMLFile(f, true, DataID);
  f.Close();
}

bool TMatrix::ReadFromXMLStream(TStream& InStream, const std::string& DataID) {
  const int64_t start = InStream.Position();
  const std::array<std::string, 1> envelopeTag = {std::string(kXmlTag)};
  const std::string closingTag = "</" + std::string(kXmlTag) + ">";
  std::string body;
  for (;;) {
    int ix = -1, status = 0;
    ReadStreamUntilTagList(InStream, envelopeTag, ix);
    if (ix < 0) break;
    const std::string opening = ReadStreamUntil(InStream, ">", status);
    if (status != 0) break;
    if (!IsWantedEnvelope(opening, DataID)) continue;
    body = ReadStreamUntil(InStream, closingTag, status);
    // The tag scanner counts positions in an int.
    if (status != 0 || body.size() >= static_cast<size_t>(INT_MAX)) break;

    BeginXmlRead(static_cast<int64_t>(body.size()));
    int pos = 1;
    std::string attributes, content;
    while (pos <= static_cast<int>(body.size())) {
      const auto tag = static_cast<TMatXmlTag>(
          ReadNextTagInString(body, pos, XmlTagList(), attributes, content));
      const int result = ProcessXmlTag(tag, attributes, content);
      if (result == 1) return true;
      if (IsRefusal(tag, result)) return false;
    }
    return false;
  }
  InStream.SetPosition(start);
  return false;
}

bool TMatrix::ReadFromOpenXMLFile(TTextFile& f, const std::string& DataID) {
  BeginXmlRead(FileSizeOf(f.FileName()));
  bool refused = false;
  const bool found = ReadXMLEnvelope(
      f, kXmlTag, DataID,
      [&](std::string_view Name, std::string_view Attributes, std::string_view Value) {
        if (refused) return;
        const TMatXmlTag tag = XmlTagOfName(Name);
        refused = IsRefusal(tag, ProcessXmlTag(tag, Attributes, Value));
      });
  if (!found || refused) return false;
  return ProcessXmlTag(xmlMatEnd, {}, {}) == 1;
}

bool TMatrix::LoadFromXMLFile(const std::string& FName, const std::string& DataID) {
  if (!IsExistingFile(FName)) return false;
  TTextFile f(FName);
  f.Reset();
  return ReadFromOpenXMLFile(f, DataID);
}

void TMatrix::BeginXmlRead(int64_t InputBytes) {
  FXmlNumCols = FNCol;
  FXmlNumRows = FNRow;
  FFirstCell = true;
  FXmlCellLimit = InputBytes < 0 ? -1 : InputBytes / XmlMinCellBytes;
}

int TMatrix::ProcessXmlTag(TMatXmlTag xmltag, std::string_view attribs, std::string_view content) {
  // At the first cell (or at the end of a fragment without cells) the storage takes the counts.
  auto applyCounts = [&] {
    const int64_t cells = CellsOf(FXmlNumCols, FXmlNumRows);
    if (FXmlCellLimit >= 0 && cells > FXmlCellLimit) return false;
    TakeCells(FXmlNumCols, FXmlNumRows, AllocateCells(static_cast<size_t>(cells)));
    FFirstCell = false;
    Changed();
    return true;
  };
  auto count = [&] {
    int pos = 1;
    return std::max(ScanDecimal(content, pos), 0);
  };
  switch (xmltag) {
    case xmlMatNumCols:
      FXmlNumCols = count();
      return 0;
    case xmlMatNumRows:
      FXmlNumRows = count();
      return 0;
    case xmlMatNumLayers:
    case xmlMatNumTimeSlots:
    case xmlMatBegin:
      return 0;
    case xmlMatCell:
      if (FFirstCell && !applyCounts()) return -1;
      SetVal(AttributeInt(attribs, "ix"), AttributeInt(attribs, "iy"), XmlCellValue(content));
      return 0;
    case xmlMatEnd:
      if (FFirstCell && !applyCounts()) return -1;
      FFirstCell = true;  // ready for the next fragment
      return 1;
    default:
      return -1;
  }
}

// ---------------------------------------------------------------------------------------------
// Plain text block file

bool TMatrix::StoreOnFile(int LoC, int LoR, int HiC, int HiR, const std::string& FileName) const {
  const TCellBlock block = NormalizedBlock(*this, LoC, LoR, HiC, HiR);
  try {
    TTextFile f(FileName);
    f.Rewrite();
    f.WriteLn(block.Text());
    for (int c = block.LoC; c <= block.HiC; ++c)
      for (int r = block.LoR; r <= block.HiR; ++r) f.WriteLn(ExactNumberText(GetVal(c, r)));
    f.Close();
  } catch (const EInOutError&) {
    return false;
  }
  return true;
}

bool TMatrix::LoadFromFile(const std::string& FileName, bool AdjustMatrixSize) {
  if (!IsExistingFile(FileName)) return false;
  const int64_t fileBytes = FileSizeOf(FileName);
  try {
    TTextFile f(FileName);
    f.Reset();
    const std::string firstLine = f.ReadLn();
    const std::vector<std::string_view> items = SplitAtWhiteSpace(firstLine);
    std::array<std::optional<int>, 4> bounds;
    for (size_t i = 0; i < bounds.size() && i < items.size(); ++i)
      bounds[i] = ParseWholeInt(items[i]);
    if (!std::ranges::all_of(bounds, [](const auto& b) { return b.has_value(); })) return false;
    const TCellBlock block{*bounds[0], *bounds[1], *bounds[2], *bounds[3]};
    // Every value takes a character and a line end.
    if (!block.IsValid() || block.Cells() > (fileBytes + 1) / 2) return false;
    const std::optional<TSize> target = BlockTarget(*this, block, AdjustMatrixSize, fileBytes);
    if (!target) return false;

    std::vector<std::optional<double>> values(static_cast<size_t>(block.Cells()));
    for (auto& value : values) {
      if (f.Eof()) return false;
      value = ParseNumberToken(StripLTBlanks(f.ReadLn()));
    }
    if (AdjustMatrixSize) Resize(target->Cols, target->Rows);
    auto value = values.begin();
    for (int c = block.LoC; c <= block.HiC; ++c)
      for (int r = block.LoR; r <= block.HiR; ++r, ++value)
        if (*value) FMat[CellIndex(c, r)] = **value;
  } catch (const EInOutError&) {
    return false;
  }
  Changed();
  return true;
}

bool TMatrix::LoadFromFile(const std::string& FileName, bool AdjustMatrixSize, bool AutoDetect) {
  if (!AutoDetect) return LoadFromFile(FileName, AdjustMatrixSize);
  if (!IsExistingFile(FileName)) return false;
  try {
    TTextFile f(FileName);
    f.Reset();
    auto isRow = [](const std::string& line) { return StringContains(line, "//dig"); };
    int rows = 0;
    size_t cols = 0;
    while (!f.Eof()) {
      const std::string line = f.ReadLn();
      if (!isRow(line)) continue;
      ++rows;
      cols = std::max(cols, SplitAtWhiteSpace(line).size());
    }
    // Items are separated, so a line cannot hold more than INT_MAX of them in any real file.
    const int nc = static_cast<int>(std::min<size_t>(cols, INT_MAX));
    TSize size{FNCol, FNRow};
    std::vector<double> cells;
    if (AdjustMatrixSize) {
      if (!WithinAdjustBudget(CellsOf(nc, rows), FileSizeOf(FileName))) return false;
      size = {nc, rows};
      cells = AllocateCells(static_cast<size_t>(CellsOf(nc, rows)));
    } else {
      cells = AllocateCells(FMat.size());
      std::copy(FMat.begin(), FMat.end(), cells.begin());
    }

    f.Reset();
    for (int r = 0; r < size.Rows && !f.Eof();) {
      const std::string line = f.ReadLn();
      if (!isRow(line)) continue;
      const std::vector<std::string_view> items = SplitAtWhiteSpace(line);
      const size_t n = std::min(items.size(), static_cast<size_t>(size.Cols));
      for (size_t c = 0; c < n; ++c)
        if (const auto value = ParseNumberToken(items[c]))
          cells[c * static_cast<size_t>(size.Rows) + static_cast<size_t>(r)] = *value;
      ++r;
    }
    TakeCells(size.Cols, size.Rows, std::move(cells));
  } catch (const EInOutError&) {
    return false;
  }
  Changed();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Binary block stream

void TMatrix::SaveToStream(TStream* OutStream, int LoC, int LoR, int HiC, int HiR) const {
  if (OutStream == nullptr) return;
  const TCellBlock block = NormalizedBlock(*this, LoC, LoR, HiC, HiR);
  for (const int index : {block.LoC, block.LoR, block.HiC, block.HiR})
    WriteExtendedToStream(*OutStream, index);
  std::vector<uint8_t> column;
  column.reserve(static_cast<size_t>(std::max(block.Rows(), 0)) * sizeof(TExtendedBytes));
  for (int c = block.LoC; c <= block.HiC; ++c) {
    column.clear();
    for (int r = block.LoR; r <= block.HiR; ++r) {
      const TExtendedBytes bytes = EncodeExtended(FMat[CellIndex(c, r)]);
      column.insert(column.end(), bytes.begin(), bytes.end());
    }
    OutStream->WriteBuffer(column.data(), static_cast<int64_t>(column.size()));
  }
}

void TMatrix::SaveToStream(TMemoryStream*& OutStream, int LoC, int LoR, int HiC, int HiR) const {
  if (OutStream == nullptr) OutStream = new TMemoryStream();
  SaveToStream(static_cast<TStream*>(OutStream), LoC, LoR, HiC, HiR);
}

bool TMatrix::LoadFromStream(TStream* InStream, bool AdjustMatrixSize) {
  if (InStream == nullptr) return false;
  const int64_t start = InStream->Position();
  auto fail = [&] {
    InStream->SetPosition(start);
    return false;
  };
  std::array<int, 4> bounds{};
  for (int& bound : bounds) {
    bool ioError = false;
    const long double index = std::nearbyint(ReadExtendedFromStream(*InStream, ioError));
    if (ioError || !(index >= INT_MIN && index <= INT_MAX)) return fail();
    bound = static_cast<int>(index);
  }
  const TCellBlock block{bounds[0], bounds[1], bounds[2], bounds[3]};
  const int64_t bytesLeft = InStream->Size() - InStream->Position();
  constexpr int64_t kValueBytes = sizeof(TExtendedBytes);
  if (!block.IsValid() || block.Cells() > bytesLeft / kValueBytes) return fail();
  const std::optional<TSize> target = BlockTarget(*this, block, AdjustMatrixSize, bytesLeft);
  if (!target) return fail();

  std::vector<double> values(static_cast<size_t>(block.Cells()));
  TExtendedBytes bytes;
  for (double& value : values) {
    if (InStream->Read(bytes.data(), kValueBytes) != kValueBytes) return fail();
    value = static_cast<double>(DecodeExtended(bytes));
  }
  if (AdjustMatrixSize) Resize(target->Cols, target->Rows);
  auto value = values.begin();
  for (int c = block.LoC; c <= block.HiC; ++c)
    for (int r = block.LoR; r <= block.HiR; ++r) FMat[CellIndex(c, r)] = *value++;
  Changed();
  return true;
}

}  // namespace zeb
