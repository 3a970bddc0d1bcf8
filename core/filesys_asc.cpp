// The ASC text format: header reading and checking, the writers' line layouts, and the body
// reader shared by the importers.
#include <algorithm>
#include <deque>
#include <filesystem>

#include "core/filesys.h"
#include "core/stringl.h"
#include "platform/ascii.h"

namespace zeb {

namespace {

// How a physical line ended.
enum class TLineEnd { leCR, leLF, leNone };  // leCR: CR LF or a lone CR; leNone: end of input

// Reads one physical line into Line and reports its ending: LF, CR with an optional LF behind it,
// or the end of input. For example, "a\r\nb" yields "a" and leCR, and the next Get returns 'b'.
template <class Source>
TLineEnd ReadPhysicalLine(Source& In, std::string& Line) {
  Line.clear();
  for (int c = In.Get(); c >= 0; c = In.Get()) {
    if (c == '\n') return TLineEnd::leLF;
    if (c == '\r') {
      const int next = In.Get();
      // A lone CR must not swallow the first byte of the next line, so that byte goes back. At the
      // end of input nothing was taken, so nothing is pushed back.
      if (next >= 0 && next != '\n') In.Unget();
      return TLineEnd::leCR;
    }
    Line += static_cast<char>(c);
  }
  return TLineEnd::leNone;
}

// Delivers the header lines. In a file whose lines end with CR, a bare LF cannot end a line, so
// it belongs to the comment, and line 1 runs up to the first CR among the first four physical
// lines; with no CR there, every LF ends a line.
template <class Source>
class THeaderLines {
 public:
  // Reads up to four physical lines ahead. For "c1\nc2\r\n2\r\n…" the line "c1" ends with LF and
  // stays pending, "c2" ends with CR, and the comment becomes "c1\nc2". For LF-only files all four
  // lines stay pending. The comment is the first of them, and the other three are served by Next.
  explicit THeaderLines(Source& In) : FIn(In) {
    std::string line;
    for (int n = 0; n < 4; ++n) {
      const TLineEnd end = ReadPhysicalLine(FIn, line);
      FPending.push_back(line);
      // The first CR-terminated line closes the comment. Every line read so far joins it, and
      // later lines come straight from the source.
      if (end == TLineEnd::leCR) {
        FComment = JoinWithLineFeeds(FPending);
        FPending.clear();
        return;
      }
      // At the end of input, reading stops. Each pending line still counts, and at least one line
      // was always pushed, so front() below has a line.
      if (end == TLineEnd::leNone) break;
    }
    FComment = FPending.front();
    FPending.pop_front();
  }

  const std::string& Comment() const { return FComment; }

  // Read-ahead lines come first, then fresh lines from the source. Past the end an empty line
  // results, and its count reads as 0, which the count checks reject.
  std::string Next() {
    std::string line;
    if (FPending.empty()) {
      ReadPhysicalLine(FIn, line);
    } else {
      line = std::move(FPending.front());
      FPending.pop_front();
    }
    return line;
  }

 private:
  static std::string JoinWithLineFeeds(const std::deque<std::string>& Lines) {
    std::string joined = Lines.front();
    for (size_t i = 1; i < Lines.size(); ++i) joined += '\n' + Lines[i];
    return joined;
  }

  Source& FIn;
  std::string FComment;
  std::deque<std::string> FPending;  // physical lines read ahead
};

// A string as a byte source for ScanDecimalFrom.
class TStringSource {
 public:
  explicit TStringSource(std::string_view Text) : FText(Text) {}
  int Get() { return FPos < FText.size() ? static_cast<unsigned char>(FText[FPos++]) : -1; }

 private:
  std::string_view FText;
  size_t FPos = 0;
};

// The overflow flag is not looked at. Only the returned number decides the count checks.
int LeadingNumber(std::string_view Line) {
  TStringSource in(Line);
  bool overflow = false;
  return ScanDecimalFrom(in, overflow);
}

// True when Words starts with Word; Word is then removed along with the blanks around the rest.
bool TakeWord(std::string& Words, std::string_view Word) {
  // Matches a prefix only. What follows Word is not checked here and becomes the start of the next
  // word.
  if (!Words.starts_with(Word)) return false;
  Words = StripLTBlanks(std::string_view(Words).substr(Word.size()));
  return true;
}

int ReadFlags(std::string Line, bool TabsAreBlanks, bool& RowAttributes, bool& ColumnNames,
              bool& RowNames, bool& NominalVars) {
  // Every flag is reset before parsing. On ascBadFlag the flags already read keep the values they
  // were given.
  RowAttributes = ColumnNames = RowNames = NominalVars = false;
  // Upper-casing makes the flag words case-insensitive. When tabs are not made blanks, a tab
  // between words is left for StripLTBlanks to handle.
  std::transform(Line.begin(), Line.end(), Line.begin(), [&](char c) {
    if (c == '\t' && TabsAreBlanks) return ' ';
    return AsciiToUpper(c);
  });
  Line = StripLTBlanks(Line);
  for (bool* flag : {&RowAttributes, &ColumnNames, &RowNames}) {
    if (TakeWord(Line, "TRUE"))
      *flag = true;
    else if (!TakeWord(Line, "FALSE"))
      return ascBadFlag;
  }
  // The fourth flag is optional. If it is missing or is not TRUE, NominalVars stays false and no
  // error is reported.
  NominalVars = Line.starts_with("TRUE");
  return ascOK;
}

// The common algorithm of both forms. DataBytes() gives the number of bytes the values must fit
// in, asked once both counts are known.
template <class Source, class DataBytesFn>
int ReadHeader(Source& In, bool TabsAreBlanks, DataBytesFn DataBytes, std::string& Comment,
               int& NrColumns, int& NrRows, bool& RowAttributes, bool& ColumnNames, bool& RowNames,
               bool& NominalVars) {
  THeaderLines<Source> lines(In);
  Comment = lines.Comment();
  // The column count is checked before the comment, so a bad count (-1) wins over a comment
  // holding a line feed (-4).
  NrColumns = LeadingNumber(lines.Next());
  if (NrColumns <= 0) return ascBadColumnCount;
  if (Comment.find('\n') != std::string::npos) return ascCommentHasLineFeed;
  NrRows = LeadingNumber(lines.Next());
  if (NrRows <= 0) return ascBadRowCount;
  const int64_t values = int64_t{NrColumns} * NrRows;
  // The product is taken in 64 bits so that two large int counts cannot overflow. For 100 data
  // bytes at most (100 + 1) / 2 = 50 values fit, so 10 columns and 6 rows (60 values) give -9. A
  // negative byte count is clamped to 0, and then every positive product fails.
  if (values > (std::max<int64_t>(DataBytes(), 0) + 1) / 2) return ascCountsExceedData;
  return ReadFlags(lines.Next(), TabsAreBlanks, RowAttributes, ColumnNames, RowNames, NominalVars);
}

std::string CountLine(int Count, std::string_view What) {
  return std::to_string(Count) + "\t;nr. of " + std::string(What);
}

std::string FlagWord(bool Flag) {
  return Flag ? "TRUE" : "FALSE";
}

std::string WithoutLineBreaks(std::string_view Text) {
  std::string result(Text);
  std::replace_if(
      result.begin(), result.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return result;
}

}  // namespace

int ReadHeaderOfASC(const std::string& FName, std::string& Comment, int& NrColumns, int& NrRows,
                    bool& RowAttributes, bool& ColumnNames, bool& RowNames, bool& NominalVars) {
  TTextFile f(FName);
  f.Reset();
  TTextFileReader in(f);
  // Called only once both counts have passed. If the file size cannot be read it counts as 0
  // bytes, which makes the header fail with -9.
  auto fileSize = [&]() -> int64_t {
    std::error_code error;
    const auto size = std::filesystem::file_size(FName, error);
    return error ? 0 : static_cast<int64_t>(size);
  };
  return ReadHeader(in, true, fileSize, Comment, NrColumns, NrRows, RowAttributes, ColumnNames,
                    RowNames, NominalVars);
}

int ReadHeaderOfASC(TStream& Stream, std::string& Comment, int& NrColumns, int& NrRows,
                    bool& RowAttributes, bool& ColumnNames, bool& RowNames, bool& NominalVars) {
  TBufferedStreamReader in(Stream);
  // The bytes behind the reader's position, once the count lines have been read.
  auto bytesLeft = [&] { return Stream.Size() - in.Position(); };
  return ReadHeader(in, false, bytesLeft, Comment, NrColumns, NrRows, RowAttributes, ColumnNames,
                    RowNames, NominalVars);
}

std::array<std::string, 4> ASCHeaderLines(const TASCHeader& Header) {
  std::string flags = FlagWord(Header.RowAttributes) + ' ' + FlagWord(Header.ColumnNames) + ' ' +
                      FlagWord(Header.RowNames);
  if (Header.WriteNominalFlag)
    flags += ' ' + FlagWord(Header.NominalVars) +
             "\t;row attributes, column names, row names, nominal variables";
  else
    flags += "\t;row attributes, column names, row names";
  return {WithoutLineBreaks(Header.Comment.empty() ? Header.DefaultComment : Header.Comment),
          CountLine(Header.NrColumns, "columns"), CountLine(Header.NrRows, "rows"), flags};
}

void WriteASCHeader(TTextFile& f, const TASCHeader& Header) {
  for (const std::string& line : ASCHeaderLines(Header)) f.WriteLn(line);
}

void WriteASCHeader(TStream& Stream, const TASCHeader& Header) {
  for (const std::string& line : ASCHeaderLines(Header)) WriteLnStream(Stream, line);
}

// Every quote inside is doubled, so a"b becomes "a""b".
std::string ASCQuotedName(std::string_view Name) {
  std::string quoted = "\"";
  for (const char c : WithoutLineBreaks(Name)) {
    quoted += c;
    if (c == '"') quoted += c;
  }
  return quoted + '"';
}

std::string ASCColumnNamesLine(std::span<const std::string> Names) {
  std::string line;
  for (const std::string& name : Names) {
    if (!line.empty()) line += ' ';
    line += ASCQuotedName(name);
  }
  return line;
}

std::string ASCRowLine(std::optional<double> Attribute, std::optional<std::string_view> RowName,
                       std::span<const double> Values, const TASCNumberFormat& Format) {
  std::string line;
  // The separator goes only between items, never before the first one.
  auto add = [&](const std::string& item) {
    if (!line.empty()) line += Format.Separator;
    line += item;
  };
  if (Attribute) add(strff(*Attribute, Format.Width, Format.Decimals));
  if (RowName) add(ASCQuotedName(*RowName));
  for (const double x : Values) add(strff(x, Format.Width, Format.Decimals));
  return line;
}

// ---------------------------------------------------------------------------------------------
// TASCBodyReader

TASCBodyReader::TASCBodyReader(TTextFile& f) {
  // Exactly one of the two readers is set. Get and Unget choose the reader by whether FStreamIn is
  // set.
  FFileIn.emplace(f);
}

TASCBodyReader::TASCBodyReader(TStream& Stream) {
  FStreamIn.emplace(Stream);
}

int TASCBodyReader::Get() {
  return FStreamIn ? FStreamIn->Get() : FFileIn->Get();
}

void TASCBodyReader::Unget() {
  if (FStreamIn)
    FStreamIn->Unget();
  else
    FFileIn->Unget();
}

// The first byte after white space (bytes up to 32), or -1.
int TASCBodyReader::SkipWhite() {
  // Every byte from 0 to 32 counts as white space, control characters included.
  int c = Get();
  while (c >= 0 && c <= ' ') c = Get();
  return c;
}

bool TASCBodyReader::AtEnd() {
  // Leading white space is consumed either way. Only the first non-white byte is pushed back.
  if (SkipWhite() < 0) return true;
  Unget();
  return false;
}

bool TASCBodyReader::ReadName(std::string& Name) {
  Name.clear();
  TQuotedStrState state = vsStart;
  // ParseQuotedName returns true once a name is complete, and the byte that completed it is
  // consumed.
  for (int c = Get(); c >= 0; c = Get())
    if (ParseQuotedName(static_cast<char>(c), '"', Name, state)) return true;
  // The input ended inside the name or behind its closing quote: a blank completes it.
  if (state != vsStart && ParseQuotedName(' ', '"', Name, state)) return true;
  Name.clear();
  return false;
}

int TASCBodyReader::ReadNumber(double& Value, int ErrorCode) {
  std::string token;
  // The token ends at the first byte up to 32 or at the end of input. That ending byte is consumed
  // and not pushed back.
  for (int c = SkipWhite(); c > ' '; c = Get()) token += static_cast<char>(c);
  if (token.empty()) return ErrorCode;
  // The empty case has already returned, so allHashes means at least one '#'.
  const bool allHashes = token.find_first_not_of('#') == std::string::npos;
  if (allHashes || EqualAnsiStrings(token, "NAN")) {
    Value = 0;
    return ascOK;
  }
  bool overflow = false;
  double value = 0;
  // A number that overflows is rejected like text that is not a number. In both cases Value is
  // left untouched.
  if (!DecimalTextToDouble(token, value, overflow) || overflow) return ErrorCode;
  Value = value;
  return ascOK;
}

void SkipASCHeader(TTextFile& f) {
  // Counts lines as ReadLn ends them, and stops early at the end of the file.
  for (int line = 0; line < 4 && !f.Eof(); ++line) f.ReadLn();
}

}  // namespace zeb
