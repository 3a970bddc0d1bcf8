// File and directory helpers of the suite.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/streams.h"
#include "platform/stream.h"
#include "platform/textfile.h"

namespace zeb {

// ---------------------------------------------------------------------------------------------
// ASC text format of tables of numbers
//
// Line 1 a comment (no line feed), line 2 the number of columns, line 3 the number of rows
// (each a positive decimal number, the rest of the line ignored), line 4 three or four flag
// words TRUE/FALSE (any case): row attributes, column names, row names, nominal variables. Then,
// with the column-names flag, one line of names (quoted as ParseQuotedName reads them), and one
// line per row: the row attribute (a number) if flagged, the row name if flagged, the values.
// Items are separated by white space. Writers end every line with CR LF; readers accept CR LF,
// LF and CR.
// ---------------------------------------------------------------------------------------------

// Result codes of ReadHeaderOfASC and of the ASC importers.
inline constexpr int ascOK = 0;
inline constexpr int ascBadColumnCount = -1;      // line 2 is not a positive integer
inline constexpr int ascBadRowCount = -2;         // line 3 is not a positive integer
inline constexpr int ascBadFlag = -3;             // one of the first three flags is not TRUE/FALSE
inline constexpr int ascCommentHasLineFeed = -4;  // line 1 contains a line feed
inline constexpr int ascBadAttribute = -5;        // a row attribute is not a number (importer)
inline constexpr int ascBadValue = -6;            // a value is not a number (importer)
inline constexpr int ascUnsuitable = -7;          // the file does not fit the importer
inline constexpr int ascFileNotFound = -8;        // the file does not exist (importer)
// Columns x rows more than the data can hold: every value takes at least one character and one
// separator, so NrColumns * NrRows must not exceed (bytes + 1) / 2, where bytes is the size of
// the file (file form) or the number of bytes left in the stream once the count lines have been
// read (stream form). Refusing such counts keeps an importer from allocating memory for a table
// that is not there.
inline constexpr int ascCountsExceedData = -9;

// Reads and checks the four header lines of the named file and closes it; EInOutError when it
// cannot be opened. The checks in order, the first failing one deciding (later outputs keep
// their values): Comment := line 1; NrColumns := the number at the start of line 2 (0 if none),
// not positive: -1; Comment holds a line feed: -4; NrRows from line 3, not positive: -2; counts
// beyond the data: -9; the four flags := false and line 4, upper-cased, tabs made blanks, is
// read word by word: the first three words must be TRUE or FALSE (else -3), the fourth flag is
// true only if a fourth word TRUE follows. Result 0.
//
// A comment line holding a line feed is recognised when the header lines end with CR (CR LF or a
// lone CR): a bare LF before the first CR-terminated line among the first four is part of the
// comment. Without any CR-terminated line there, every LF ends a line (LF-only files).
int ReadHeaderOfASC(const std::string& FName, std::string& Comment, int& NrColumns, int& NrRows,
                    bool& RowAttributes, bool& ColumnNames, bool& RowNames, bool& NominalVars);
// The same from the stream's position, except that tabs in line 4 are not made blanks (the flag
// words must be separated by blanks). The stream is left just behind line 4 when the header is
// valid, ready for TASCBodyReader.
int ReadHeaderOfASC(TStream& Stream, std::string& Comment, int& NrColumns, int& NrRows,
                    bool& RowAttributes, bool& ColumnNames, bool& RowNames, bool& NominalVars);

// Writing. A header as the writers of the suite produce it.
struct TASCHeader {
  std::string Comment;         // written with LF and CR replaced by blanks
  std::string DefaultComment;  // written instead when Comment is empty
  int NrColumns = 0;
  int NrRows = 0;
  bool RowAttributes = false;
  bool ColumnNames = false;
  bool RowNames = false;
  bool NominalVars = false;
  bool WriteNominalFlag = true;  // false: the three-flag form of line 4
};

// Lines 1 to 4 without line ends: the comment; NrColumns TAB ";nr. of columns"; NrRows TAB
// ";nr. of rows"; the flags TAB ";row attributes, column names, row names, nominal variables"
// (or, three flags, TAB ";row attributes, column names, row names").
std::array<std::string, 4> ASCHeaderLines(const TASCHeader& Header);
void WriteASCHeader(TTextFile& f, const TASCHeader& Header);
void WriteASCHeader(TStream& Stream, const TASCHeader& Header);

// Name in double quotes, quotes inside doubled (ParseQuotedName reads them back as one), CR and
// LF replaced by blanks so the name stays on its line.
std::string ASCQuotedName(std::string_view Name);
// The quoted names separated by blanks.
std::string ASCColumnNamesLine(std::span<const std::string> Names);

// How a row writes its numbers: strff(x, Width, Decimals) each, Separator between the items.
struct TASCNumberFormat {
  int Width = 12;
  int Decimals = 3;
  char Separator = '\t';
};
// One row without line end: the attribute (if given, formatted like the values), the quoted row
// name (if given), the values.
std::string ASCRowLine(std::optional<double> Attribute, std::optional<std::string_view> RowName,
                       std::span<const double> Values, const TASCNumberFormat& Format);

// Reading the body behind the header, item by item across line ends.
class TASCBodyReader {
 public:
  // A text file opened and moved past the header (SkipASCHeader), or a stream as
  // ReadHeaderOfASC left it; a stream is left just behind the last item read.
  explicit TASCBodyReader(TTextFile& f);
  explicit TASCBodyReader(TStream& Stream);

  // The next name, quoted or plain, as ParseQuotedName reads it; false when the input ends
  // before a name begins.
  bool ReadName(std::string& Name);
  // The next number, separated by white space: "NAN" (any case) and texts made only of '#'
  // (such as "###") read as 0. ascOK, or ascBadAttribute / ascBadValue (also at the end).
  int ReadAttribute(double& Value) { return ReadNumber(Value, ascBadAttribute); }
  int ReadValue(double& Value) { return ReadNumber(Value, ascBadValue); }
  // True when nothing but white space is left.
  bool AtEnd();

 private:
  int Get();
  void Unget();
  int SkipWhite();
  int ReadNumber(double& Value, int ErrorCode);

  std::optional<TBufferedStreamReader> FStreamIn;
  std::optional<TTextFileReader> FFileIn;
};

// Reads past the four header lines of an ASC file opened for reading.
void SkipASCHeader(TTextFile& f);

}  // namespace zeb
