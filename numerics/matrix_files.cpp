// The non-template parts of the forms shared by the matrix classes: number texts, the ASC table
// reader and writer, the XML fragment reader, the block file start and the budget of the loaders
// that resize to what they read.
//
// Every reader treats its input as untrusted: counts and indices are checked against the bytes
// the input has before anything is allocated.
#include "numerics/detail/matrix_files.h"

#include <climits>
#include <cmath>
#include <filesystem>

#include "core/filesys.h"
#include "platform/ascii.h"

namespace zeb::column_major {

namespace {

constexpr std::string_view kXmlTag = "matrix";
constexpr std::string_view kXmlVersion = "1.0";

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

TMatXmlTag XmlTagOfName(std::string_view Name) {
  const int ix = XMLNameIndex(MatXmlTagNames, Name);
  return ix < 0 ? xmlInvalid : static_cast<TMatXmlTag>(ix);
}

// The readers stop at a refused tag: -1 from any tag but an unknown one.
bool IsRefusal(TMatXmlTag Tag, int Result) {
  return Result < 0 && Tag != xmlInvalid;
}

// Hands the children of an envelope body to Target, then the end of the fragment: true when
// Target took the whole fragment. The counts may declare as many cells as the body can hold.
bool ApplyXmlBody(const std::optional<std::string>& Body, const TXmlFragmentTarget& Target) {
  if (!Body) return false;
  Target.Begin(static_cast<int64_t>(Body->size()));
  bool refused = false;
  ForEachXMLChild(*Body,
                  [&](std::string_view Name, std::string_view Attributes, std::string_view Value) {
                    if (refused) return;
                    const TMatXmlTag tag = XmlTagOfName(Name);
                    refused = IsRefusal(tag, Target.Process(tag, Attributes, Value));
                  });
  return !refused && Target.Process(xmlMatEnd, {}, {}) == 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Numbers

std::string ExactNumberText(double x) {
  return ShortestNumberText(x, UpperNonFiniteWords);
}

std::optional<double> ParseNumberToken(std::string_view Token) {
  if (auto word = ParseNonFiniteWord(Token)) return word;
  double value = 0;
  bool overflow = false;
  if (!DecimalTextToDouble(Token, value, overflow) || overflow) return std::nullopt;
  return value;
}

std::vector<std::string_view> SplitAtWhiteSpace(std::string_view Line) {
  std::vector<std::string_view> items;
  size_t pos = 0;
  while (pos < Line.size()) {
    while (pos < Line.size() && IsAsciiBlankOrControl(Line[pos])) ++pos;
    const size_t start = pos;
    while (pos < Line.size() && !IsAsciiBlankOrControl(Line[pos])) ++pos;
    if (pos > start) items.push_back(Line.substr(start, pos - start));
  }
  return items;
}

double TCellForm<double>::FromXml(std::string_view Content) {
  if (auto word = ParseNonFiniteWord(StripLTBlanks(Content))) return *word;
  int pos = 1;
  return ScanFPNum(Content, true, 1, pos);
}

int32_t TCellForm<int32_t>::FromXml(std::string_view Content) {
  int pos = 1;
  return ScanDecimal(Content, pos);
}

// ---------------------------------------------------------------------------------------------
// Files and budgets

int64_t FileSizeOf(const std::string& FileName) {
  std::error_code error;
  const auto size = std::filesystem::file_size(FileName, error);
  return error ? 0 : static_cast<int64_t>(size);
}

bool IsExistingFile(const std::string& FileName) {
  std::error_code error;
  return std::filesystem::is_regular_file(FileName, error);
}

bool WithinAdjustBudget(int64_t Cells, int64_t InputBytes) {
  return Cells <= std::max(TMatrix::MaxAdjustCells,
                           TMatrix::MaxAdjustCellsPerByte * std::max<int64_t>(InputBytes, 0));
}

std::optional<TSize> BlockTarget(TSize Current, const TCellBlock& Block, bool Adjust,
                                 int64_t InputBytes) {
  TSize size = Current;
  if (Adjust) {
    if (!WithinAdjustBudget(int64_t{Block.HiC} * Block.HiR, InputBytes)) return std::nullopt;
    size = {Block.HiC, Block.HiR};
  }
  if (Block.Cells() > 0 && (Block.HiC > size.Cols || Block.HiR > size.Rows)) return std::nullopt;
  return size;
}

std::optional<TBlockFileStart> StartBlockFile(TTextFile& f, int64_t FileBytes, TSize Current,
                                              bool Adjust) {
  const std::string firstLine = f.ReadLn();
  const std::vector<std::string_view> items = SplitAtWhiteSpace(firstLine);
  std::array<std::optional<int>, 4> bounds;
  for (size_t i = 0; i < bounds.size() && i < items.size(); ++i)
    bounds[i] = ParseIntegerToken<int32_t>(items[i]);
  if (!std::ranges::all_of(bounds, [](const auto& b) { return b.has_value(); }))
    return std::nullopt;
  const TCellBlock block{*bounds[0], *bounds[1], *bounds[2], *bounds[3]};
  // Every value takes a character and a line end.
  if (!block.IsValid() || block.Cells() > (FileBytes + 1) / 2) return std::nullopt;
  const std::optional<TSize> target = BlockTarget(Current, block, Adjust, FileBytes);
  if (!target) return std::nullopt;
  return TBlockFileStart{block, *target};
}

// ---------------------------------------------------------------------------------------------
// ASC

int WriteASCTable(const std::string& FName, const std::string& Comment,
                  const std::string& DefaultComment, int NrCols, int NrRows,
                  const TStr2DArray& CustData, const std::function<std::string(int)>& RowValues) {
  if (NrCols == 0 || NrRows == 0) return -2;
  TASCHeader header;
  header.Comment = Comment;
  header.DefaultComment = DefaultComment;
  header.NrColumns = NrCols;
  header.NrRows = NrRows;
  header.NominalVars = !CustData.empty();
  try {
    TTextFile f(FName);
    f.Rewrite();
    WriteASCHeader(f, header);
    if (header.NominalVars) f.WriteLn(std::to_string(CustData.size()));
    for (int r = 1; r <= NrRows; ++r) {
      std::string line = RowValues(r);
      const auto row = static_cast<size_t>(r - 1);
      for (const TStrArray& column : CustData)
        line += '\t' + ASCQuotedName(row < column.size() ? column[row] : std::string());
      f.WriteLn(line);
    }
    f.Close();
  } catch (const EInOutError&) {
    return -1;
  }
  return 0;
}

int ReadASCTable(const std::string& FName, std::string& Comment, TASCTable& Table,
                 const std::function<std::vector<double>(size_t)>& Allocate) {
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
    std::vector<double> cells = Allocate(static_cast<size_t>(nc) * static_cast<size_t>(nr));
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
      KeepFirstRows(cells, nc, nr, rowsRead);
      for (TStrArray& column : texts) column.resize(static_cast<size_t>(rowsRead));
    }
    Table = {nc, rowsRead, std::move(cells), std::move(texts)};
  } catch (const EInOutError&) {
    return ascFileNotFound;
  }
  return ascOK;
}

// ---------------------------------------------------------------------------------------------
// XML

void WriteXmlEnvelopeLines(std::string_view ClassName, bool CreateHeader, std::string_view DataID,
                           int Indent, const std::function<void(std::string_view)>& WriteLine) {
  for (const std::string& line :
       XMLEnvelopeBeginLines(CreateHeader, ClassName, kXmlTag, kXmlVersion, DataID, Indent))
    WriteLine(line);
}

int XmlAttributeInt(std::string_view Attributes, std::string_view Name) {
  int pos = 1;
  return ScanDecimal(ScanForXMLAttrib(Attributes, Name), pos);
}

bool ReadXmlFragment(TStream& InStream, std::string_view DataID, const TXmlFragmentTarget& Target) {
  return ApplyXmlBody(ReadXMLEnvelopeBody(InStream, kXmlTag, DataID), Target);
}

bool ReadXmlFragment(TTextFile& f, std::string_view DataID, const TXmlFragmentTarget& Target) {
  return ApplyXmlBody(ReadXMLEnvelopeBody(f, kXmlTag, DataID), Target);
}

bool LoadXmlFile(const std::string& FName, std::string_view DataID,
                 const TXmlFragmentTarget& Target) {
  if (!IsExistingFile(FName)) return false;
  TTextFile f(FName);
  f.Reset();
  return ReadXmlFragment(f, DataID, Target);
}

}  // namespace zeb::column_major
