/*
 * Tests the ASC routines: ReadHeaderOfASC on streams and files, the writer's line builders, a
 * round trip through both readers, and TASCBodyReader's parsing of numbers and names. A Header
 * bundles the return code with every output of the header reader, preset to marker values so that
 * outputs the reader leaves alone show in comparisons. Most cases are table-driven, with the input
 * text as the failure message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/filesys.h"
#include "tests/support/memory_stream.h"
#include "tests/support/scratch.h"

namespace zeb {
namespace {

using test_support::Content;
using test_support::Fill;
using test_support::TScratchFile;

// No header announces this count, so an expected entry that omits columns or rows asserts the
// reader never wrote it.
constexpr int kUntouched = -77;

struct Header {
  int code;
  std::string comment = "?";
  int columns = kUntouched, rows = kUntouched;
  // Flags start true so that "left as they were" shows.
  bool rowAttributes = true, columnNames = true, rowNames = true, nominalVars = true;
};

Header ReadFromStream(const std::string& text) {
  TMemoryStream s;
  Fill(s, text);
  // Value-initialising sets code to zero and leaves the other members at their initializers; the
  // reader then overwrites code.
  Header h{};
  h.code = ReadHeaderOfASC(s, h.comment, h.columns, h.rows, h.rowAttributes, h.columnNames,
                           h.rowNames, h.nominalVars);
  return h;
}

Header ReadFromFile(const std::string& text) {
  TScratchFile file(text);
  Header h{};
  h.code = ReadHeaderOfASC(file.Path, h.comment, h.columns, h.rows, h.rowAttributes, h.columnNames,
                           h.rowNames, h.nominalVars);
  return h;
}

void ExpectHeader(const Header& actual, const Header& expected, const std::string& what) {
  EXPECT_EQ(actual.code, expected.code) << what;
  EXPECT_EQ(actual.comment, expected.comment) << what;
  EXPECT_EQ(actual.columns, expected.columns) << what;
  EXPECT_EQ(actual.rows, expected.rows) << what;
  EXPECT_EQ(actual.rowAttributes, expected.rowAttributes) << what;
  EXPECT_EQ(actual.columnNames, expected.columnNames) << what;
  EXPECT_EQ(actual.rowNames, expected.rowNames) << what;
  EXPECT_EQ(actual.nominalVars, expected.nominalVars) << what;
}

const std::string kBody(200, ' ');  // room for the values the headers announce

// Expected codes as the table sets them: 0 accepted; -1 column count missing, non-numeric or not
// positive; -2 the same for rows; -3 a bad flag line; -4 a comment holding a bare LF, reported
// after the columns are read; -9 counts beyond what the remaining bytes could hold.
TEST(ASCHeader, Cases) {
  // The "+4 x" case accepts a sign and trailing text in a count, while a tab before 7 fails. Flags
  // may be run together and in any case. Three flags set nominalVars false, while two are refused,
  // and a stream refuses tabs between flags.
  const struct {
    std::string text;
    Header expected;
  } cases[] = {
      {"Cmt\r\n12\t;nr. of columns\r\n3\t;nr. of rows\r\n"
       "TRUE FALSE TRUE FALSE\t;row attributes, column names, row names, nominal variables\r\n" +
           kBody,
       {0, "Cmt", 12, 3, true, false, true, false}},
      {"c\r\n2\r\n3\r\ntrue false FALSE\r\n" + kBody, {0, "c", 2, 3, true, false, false, false}},
      {"c\r\n2\r\n3\r\nFALSE FALSE FALSE TRUE\r\n" + kBody,
       {0, "c", 2, 3, false, false, false, true}},
      {"c\r\n2\r\n3\r\nTRUEFALSEFALSETRUE\r\n" + kBody, {0, "c", 2, 3, true, false, false, true}},
      {"c\n2\n3\nFALSE TRUE FALSE\n" + kBody, {0, "c", 2, 3, false, true, false, false}},
      {"c\r2\r3\rFALSE TRUE FALSE\r" + kBody, {0, "c", 2, 3, false, true, false, false}},
      {"c\r\n  +4 x\r\n\t7\r\nFALSE FALSE FALSE\r\n", {-2, "c", 4, 0}},  // tab before 7
      {"c\r\n0\r\n3\r\nFALSE FALSE FALSE\r\n", {-1, "c", 0}},
      {"c\r\n-5\r\n3\r\n", {-1, "c", -5}},
      {"c\r\nfive\r\n3\r\n", {-1, "c", 0}},
      {"", {-1, "", 0}},
      {"a\nb\r\n5\r\n3\r\nFALSE FALSE FALSE\r\n" + kBody, {-4, "a\nb", 5}},
      {"a\nb\r\n0\r\n3\r\nFALSE FALSE FALSE\r\n", {-1, "a\nb", 0}},
      {"c\r\n5\r\n-3\r\n", {-2, "c", 5, -3}},
      {"c\r\n5\r\n", {-2, "c", 5, 0}},
      {"c\r\n2\r\n3\r\nTRUE maybe FALSE FALSE\r\n" + kBody,
       {-3, "c", 2, 3, true, false, false, false}},
      {"c\r\n2\r\n3\r\nTRUE\tFALSE\tFALSE\r\n" + kBody, {-3, "c", 2, 3, true, false, false, false}},
      {"c\r\n2\r\n3\r\nFALSE FALSE\r\n" + kBody, {-3, "c", 2, 3, false, false, false, false}},
      // Counts the data cannot hold: after line 3 come 19 bytes of flags and the body, and
      // 10 x 2 values need at least 2 * 20 - 1 bytes.
      {"c\r\n10\r\n2\r\nFALSE FALSE FALSE\r\n" + std::string(20, '1'),
       {0, "c", 10, 2, false, false, false, false}},
      {"c\r\n10\r\n2\r\nFALSE FALSE FALSE\r\n" + std::string(19, '1'), {-9, "c", 10, 2}},
      {"c\r\n2147483647\r\n1000\r\nFALSE FALSE FALSE\r\n" + kBody, {-9, "c", INT32_MAX, 1000}},
      {"c\r\n99999999999\r\n1\r\n", {-9, "c", INT32_MAX, 1}},  // saturated, then refused
  };
  // The input text labels each failure, so a failing case names itself.
  for (const auto& c : cases) ExpectHeader(ReadFromStream(c.text), c.expected, c.text);
}

TEST(ASCHeader, FileFormDiffersOnlyInTabsAndSizeBound) {
  const std::string tabs = "c\r\n2\r\n3\r\nTRUE\tFALSE\tTRUE\r\n" + kBody;
  ExpectHeader(ReadFromFile(tabs), {0, "c", 2, 3, true, false, true, false}, "tabs from a file");
  ExpectHeader(ReadFromFile("c\n2\n3\nFALSE TRUE FALSE\n" + kBody),
               {0, "c", 2, 3, false, true, false, false}, "LF-only file");
  ExpectHeader(ReadFromFile("a\nb\r\n5\r\n3\r\nFALSE FALSE FALSE\r\n" + kBody), {-4, "a\nb", 5},
               "line feed in the comment");
  ExpectHeader(ReadFromFile("c\r\n0\r\n"), {-1, "c", 0}, "no columns");
  // The bound is the file size: 60 bytes hold at most 30 values.
  const std::string small = "c\r\n3\r\n10\r\nFALSE FALSE FALSE\r\n" + std::string(31, ' ');
  // Guards the arithmetic behind the bound: 3 x 10 = 30 values just fit in 60 bytes.
  ASSERT_EQ(small.size(), 60u);
  EXPECT_EQ(ReadFromFile(small).code, 0);
  // This file is 29 header bytes plus 30 blanks, 59 in all, too small for 31 values.
  EXPECT_EQ(ReadFromFile("c\r\n31\r\n1\r\nFALSE FALSE FALSE\r\n" + std::string(30, ' ')).code, -9);
  std::string comment;
  int columns = 0, rows = 0;
  bool ra = false, cn = false, rn = false, nv = false;
  // An unopenable file throws rather than returning a code.
  EXPECT_THROW(ReadHeaderOfASC("/nonexistent/zeb.asc", comment, columns, rows, ra, cn, rn, nv),
               EInOutError);
}

// For each line-end style, the reader must consume the four header lines and the fourth line's
// end, leaving the position at the first body line.
TEST(ASCHeader, StreamIsLeftBehindTheHeader) {
  for (const std::string eol : {"\r\n", "\n", "\r"}) {
    TMemoryStream s;
    Fill(s, "c" + eol + "1" + eol + "2" + eol + "FALSE FALSE FALSE" + eol + "\"n\" 7" + eol);
    Header h{};
    ASSERT_EQ(ReadHeaderOfASC(s, h.comment, h.columns, h.rows, h.rowAttributes, h.columnNames,
                              h.rowNames, h.nominalVars),
              0);
    const std::string next = "\"n\" 7" + eol;
    // The eol length labels which style failed.
    EXPECT_EQ(s.Position(), s.Size() - static_cast<int64_t>(next.size())) << eol.size();
  }
}

// ---------------------------------------------------------------------------------------------
// Writing

TEST(ASCWriter, HeaderAndRowLayouts) {
  TASCHeader header;
  header.Comment = "two\nlines\r";
  header.NrColumns = 12;
  header.NrRows = 3;
  header.ColumnNames = true;
  const std::array<std::string, 4> four = ASCHeaderLines(header);
  // CR and LF in the comment become blanks so the comment stays on one line.
  EXPECT_EQ(four[0], "two lines ");
  EXPECT_EQ(four[1], "12\t;nr. of columns");
  EXPECT_EQ(four[2], "3\t;nr. of rows");
  EXPECT_EQ(four[3],
            "FALSE TRUE FALSE FALSE\t;row attributes, column names, row names, nominal variables");
  header.Comment.clear();
  // DefaultComment is used because Comment is empty.
  header.DefaultComment = "Exported by ZEB TVector component: x.asc";
  // Without the nominal flag, the fourth flag and its label are dropped.
  header.WriteNominalFlag = false;
  header.RowAttributes = true;
  const std::array<std::string, 4> three = ASCHeaderLines(header);
  EXPECT_EQ(three[0], "Exported by ZEB TVector component: x.asc");
  EXPECT_EQ(three[3], "TRUE TRUE FALSE\t;row attributes, column names, row names");

  // Names are always quoted, and an embedded quote is doubled.
  EXPECT_EQ(ASCColumnNamesLine(std::vector<std::string>{"x", "two words", "a\"b"}),
            "\"x\" \"two words\" \"a\"\"b\"");
  const std::vector<double> values = {1.5, -2};
  // The format is width, decimals and separator: 1.0 becomes "  1.00" (6 wide, 2 decimals), and
  // the name's LF becomes a blank.
  EXPECT_EQ(ASCRowLine(1.0, "r\n1", values, {6, 2, '\t'}), "  1.00\t\"r 1\"\t  1.50\t -2.00");
  // Width 1 and no decimals print 1.5 as "2"; with no attribute and no name, only values appear.
  EXPECT_EQ(ASCRowLine(std::nullopt, std::nullopt, values, {1, 0, ' '}), "2 -2");
}

// What the writers produce, the header reader and the body reader read back, from a stream and
// from a file.
TEST(ASCWriter, RoundTripThroughStreamAndFile) {
  TASCHeader header;
  header.Comment = "round trip";
  header.NrColumns = 2;
  header.NrRows = 2;
  header.RowAttributes = header.ColumnNames = header.RowNames = true;
  const std::vector<std::string> names = {"col \"A\"", "col B"};
  const std::vector<std::vector<double>> rows = {{1.25, -3}, {1e-3, 42}};
  // Every value is exact at 4 decimals, so the exact EXPECT_EQ comparisons on read-back hold.
  const TASCNumberFormat format{12, 4, '\t'};

  TMemoryStream s;
  WriteASCHeader(s, header);
  WriteLnStream(s, ASCColumnNamesLine(names));
  for (size_t r = 0; r < rows.size(); ++r)
    WriteLnStream(
        s, ASCRowLine(static_cast<double>(r + 1), "row " + std::to_string(r + 1), rows[r], format));
  // The file gets the same bytes as the stream, so both readers see one input.
  TScratchFile file(Content(s));

  // Body order as written: all column names, then per row its attribute, its name and its values.
  auto readBody = [&](TASCBodyReader& body) {
    std::string name;
    for (const std::string& expected : names) {
      ASSERT_TRUE(body.ReadName(name));
      EXPECT_EQ(name, expected);
    }
    for (size_t r = 0; r < rows.size(); ++r) {
      double value = 0;
      ASSERT_EQ(body.ReadAttribute(value), ascOK);
      EXPECT_EQ(value, r + 1.0);
      ASSERT_TRUE(body.ReadName(name));
      EXPECT_EQ(name, "row " + std::to_string(r + 1));
      for (const double expected : rows[r]) {
        ASSERT_EQ(body.ReadValue(value), ascOK);
        EXPECT_EQ(value, expected);
      }
    }
    EXPECT_TRUE(body.AtEnd());
  };

  // Writing left the position at the end, so the stream is rewound before reading.
  s.SetPosition(0);
  Header h{};
  ASSERT_EQ(ReadHeaderOfASC(s, h.comment, h.columns, h.rows, h.rowAttributes, h.columnNames,
                            h.rowNames, h.nominalVars),
            0);
  ExpectHeader(h, {0, "round trip", 2, 2, true, true, true, false}, "stream");
  {
    // The block ends the reader's life before the stream position is checked.
    TASCBodyReader body(s);
    readBody(body);
  }
  EXPECT_EQ(s.Position(), s.Size());

  ExpectHeader(ReadFromFile(Content(s)), {0, "round trip", 2, 2, true, true, true, false}, "file");
  TTextFile f(file.Path);
  f.Reset();
  // SkipASCHeader moves the text file past the header so the body reader starts at the names.
  SkipASCHeader(f);
  TASCBodyReader body(f);
  readBody(body);
}

TEST(ASCBody, NumbersNamesAndErrors) {
  TMemoryStream s;
  // NAN, nan and runs of # read as 0, as does the underflowing 1e-999. "abc" and the overflowing
  // 1e999 are bad values, and "x" is a bad attribute. Each failed read still moves past its token,
  // since the next read sees the following one.
  Fill(s, "1.5 NAN nan ### ######## -2e3\r\n+4 1e-999 abc 1e999 x \"a\"\"b\" plain \"end\"");
  TASCBodyReader body(s);
  double value = -1;
  for (const double expected : {1.5, 0.0, 0.0, 0.0, 0.0, -2000.0, 4.0, 0.0}) {
    ASSERT_EQ(body.ReadValue(value), ascOK) << expected;
    EXPECT_EQ(value, expected);
  }
  EXPECT_EQ(body.ReadValue(value), ascBadValue);
  EXPECT_EQ(body.ReadValue(value), ascBadValue);  // beyond the double range
  EXPECT_EQ(body.ReadAttribute(value), ascBadAttribute);
  std::string name;
  for (const char* expected : {"a\"b", "plain", "end"}) {
    ASSERT_TRUE(body.ReadName(name));
    EXPECT_EQ(name, expected);
  }
  EXPECT_TRUE(body.AtEnd());
  // At the end, ReadName returns false and ReadValue reports a bad value.
  EXPECT_FALSE(body.ReadName(name));
  EXPECT_EQ(body.ReadValue(value), ascBadValue);
}

}  // namespace
}  // namespace zeb
