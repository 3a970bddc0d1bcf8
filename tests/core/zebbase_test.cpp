/*
 * Checks the foundation unit of the component suite. Its progress globals must start cleared, each
 * enumeration must line up with its name table or with fixed numeric values, and the language and
 * HTML tables must hold the expected words. The exception classes must nest under EZEBError, and
 * the XML helpers must convert values both ways. The XMLEnvelope fixture writes envelopes into a
 * scratch file with WriteXMLEnvelopeBegin, WriteXMLChild and WriteXMLEnvelopeEnd, then reads them
 * back through ReadXMLEnvelope, either from a TTextFile after Reset or from a TMemoryStream
 * holding the same bytes. Each child read is collected as one string, so a whole result compares
 * in one expectation.
 */
#include "core/zebbase.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/memory_stream.h"
#include "tests/support/scratch.h"

namespace zeb {
namespace {

// Read by the test program's own static initialisation, i.e. after the library was loaded and
// before any test could touch the counter.
const double kProcStatAtLoad = ProcStat.load();

// Compares with kProcStatAtLoad rather than reading ProcStat here, so the order in which tests run
// cannot change the result for the counter; the abort flag and MathFeedBackProc are read as they
// are now.
TEST(ZebBase, ProgressStateStartsCleared) {
  EXPECT_EQ(kProcStatAtLoad, 0.0);
  EXPECT_FALSE(AbortMathProc.load());
  EXPECT_FALSE(MathFeedBackProc);
}

// The names of the tables follow the enumerations' order, so each name at its value's index
// checks both.
TEST(ZebBase, EnumerationOrderMatchesNameTables) {
  // Each case pairs a table entry, looked up by an enumerator, with the text expected there;
  // string_view makes EXPECT_EQ compare contents rather than pointers.
  const struct {
    std::string_view actual, expected;
  } cases[] = {
      {xmlVerticalAlignment[vaBottom], "vaBottom"},
      {xmlBkgFill[bfTile], "bfTile"},
      {xmlBoundingBox[bbFaces], "bbFaces"},
      {xmlColorScheme[csSystem], "csSystem"},
      {xmlFigType[ftNum], "ftNum"},
      {xmlFigType[ftUserText], "ftUserText"},
      {xmlScaleType[sctYR], "sctYR"},
      {xmlYearLength[ylYYYY], "ylYYYY"},
      {xmlDateOrder[doYYMMDD], "doYYMMDD"},
      {xmlDateForTime[dtAllTicks], "dtAllTicks"},
      {xmlShadowStyle[ssBox], "ssBox"},
      {xmlFrameStyle[fsRaised], "fsRaised"},
      {xmlFrameStyle[fsEngraved], "fsEngraved"},
      {xmlTimeFormat[tfAMPM], "tfAMPM"},
      {xmlDirection[dirRightward], "dirRightward"},
      {xmlLanguage[lgSpanish], "lgSpanish"},
      {xmlVarKind[Bool], "bool"},
      {xmlVarKind[strg], "strg"},
      {xmlMouseBoxState[msFinished], "msFinished"},
      {xmlMouseActMode[maZoom], "maZoom"},
      {xmlMouseActMode[maZoomPanColors], "maZoomPanColors"},
      {xmlZoomState[zsDrawWin], "zsDrawWin"},
      {xmlCrossHMode[chCrossBox], "chCrossBox"},
      {xmlTxtLblMode[tlsimple], "tlsimple"},
      {xmlTxtLblMode[tlShadow], "tlShadow"},
      {xmlTxtLblAttachMode[tlamBoth], "tlamBoth"},
      {DistModeId[dmEuclidSqr], "squared Euclidean"},
      {DistModeId[dmUserDef], "user defined"},
      {CSVDELIMITERIDS[csvTab], "tab"},
      {ISO639_2Char[lgFrench], "fr"},
      {ISO639_3Char[lgGerman], "ger"},
  };
  // EXPECT_EQ does not stop the loop, so every mismatching entry is reported in one run.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// These enumerations have no name table to check against, so the values of chosen enumerators, and
// the one-byte size of TMouseActMode, are pinned directly.
TEST(ZebBase, EnumerationsWithoutNameTablesKeepTheirOrder) {
  EXPECT_EQ(sizeof(TMouseActMode), 1u);
  EXPECT_EQ(dsBoth, 3);  // number scanners map dsDot, dsComma, dsBoth to 1, 2, 3
  EXPECT_EQ(dmUserDef, 5);
  EXPECT_EQ(orHoriz, 1);
  EXPECT_EQ(eopMean, 3);
  EXPECT_EQ(atZAxis, 2);
  EXPECT_EQ(dimT, 3);
  EXPECT_EQ(tsUndefined, 2);
  EXPECT_EQ(dfNumeric, 3);
  EXPECT_EQ(zpmColZoomRight, 2);
}

// Five characters map to their delimiter; every other character, including NUL, a letter, a pipe
// and a line feed, gives csvUnknown.
TEST(ZebBase, ResolveCSVDelimiter) {
  const struct {
    char c;
    TCSVDelimiters expected;
  } cases[] = {{' ', csvBlank},   {';', csvSemicolon}, {',', csvComma},
               {':', csvColon},   {'\t', csvTab},      {'\0', csvUnknown},
               {'a', csvUnknown}, {'|', csvUnknown},   {'\n', csvUnknown}};
  // The character is streamed as an int, so a failing tab, NUL or line feed shows its code rather
  // than an invisible byte.
  for (const auto& c : cases) EXPECT_EQ(ResolveCSVDelimiter(c.c), c.expected) << int(c.c);
}

// Counts UTF-8 code points by counting every byte that is not a continuation byte (bit pattern
// 10xxxxxx). For "Jän", the 'ä' takes two bytes of which only the first counts, so the result is
// 3, not 4.
size_t Utf8Length(std::string_view s) {
  size_t count = 0;
  for (unsigned char c : s) count += (c & 0xC0) != 0x80;
  return count;
}

// No cell is empty, none has blanks around it, and each fits its fixed width in characters.
template <size_t N>
void ExpectCellsFit(const TLanguageTable<N>& table, size_t width, const char* name) {
  for (const auto& row : table) {
    for (std::string_view cell : row) {
      EXPECT_FALSE(cell.empty()) << name;
      // Width is counted in characters rather than bytes, so accented words such as "miércoles"
      // are measured with Utf8Length.
      EXPECT_LE(Utf8Length(cell), width) << name << ": " << cell;
      EXPECT_TRUE(cell.front() != ' ' && cell.back() != ' ') << name << ": '" << cell << "'";
    }
  }
}

TEST(ZebBase, LanguageTablesFitTheirWidths) {
  ExpectCellsFit(MonthShort, 4, "MonthShort");
  ExpectCellsFit(MonthLong, 10, "MonthLong");
  ExpectCellsFit(WeekDayShort, 3, "WeekDayShort");
  ExpectCellsFit(WeekDayLong, 10, "WeekDayLong");
  ExpectCellsFit(NumWords, 6, "NumWords");
  ExpectCellsFit(LanguageID, 15, "LanguageID");
}

// The first index is the language and the second the item, counted from 0: MonthShort[lgGerman][0]
// is January and index 6 of a week table is the seventh day.
TEST(ZebBase, LanguageTablesAreIndexedByLanguageFirst) {
  EXPECT_EQ(MonthShort[lgGerman][0], "Jän");
  EXPECT_EQ(MonthLong[lgEnglish][11], "December");
  EXPECT_EQ(MonthShort[lgFrench][7], "aoû");
  // The lgUnknown row holds placeholder tokens such as "D07" instead of words.
  EXPECT_EQ(WeekDayShort[lgUnknown][6], "D07");
  EXPECT_EQ(WeekDayLong[lgSpanish][2], "miércoles");
  EXPECT_EQ(NumWords[lgGerman][12], "zwölf");
  // LanguageID is indexed by two languages: the language the word is written in, then the language
  // it names.
  EXPECT_EQ(LanguageID[lgGerman][lgFrench], "französisch");
  EXPECT_EQ(LanguageID[lgSpanish][lgEnglish], "inglés");
  EXPECT_EQ(LanguageID[lgUnknown][lgEnglish], "???");
}

// Cells whose text was plainly wrong: Spanish May, French "one" and French February.
TEST(ZebBase, LanguageTablesCarryTheCorrectedWords) {
  EXPECT_EQ(MonthLong[lgSpanish][4], "mayo");
  EXPECT_EQ(NumWords[lgFrench][1], "un");
  EXPECT_EQ(MonthLong[lgFrench][1], "février");
}

// HTMLLat1Entities holds one entity per character code from HTMLLat1First upward, so code c sits
// at index c - HTMLLat1First; for example, code 169 gives "&copy;".
TEST(ZebBase, HTMLLatin1EntitiesAreInCodeOrder) {
  EXPECT_EQ(HTMLLat1Entities[160 - HTMLLat1First], "&nbsp;");
  EXPECT_EQ(HTMLLat1Entities[169 - HTMLLat1First], "&copy;");
  EXPECT_EQ(HTMLLat1Entities[215 - HTMLLat1First], "&times;");
  EXPECT_EQ(HTMLLat1Entities[223 - HTMLLat1First], "&szlig;");
  EXPECT_EQ(HTMLLat1Entities[247 - HTMLLat1First], "&divide;");
  EXPECT_EQ(HTMLLat1Entities[255 - HTMLLat1First], "&yuml;");
}

// TRectDouble is built from four values. The first two form TopLeft and the last two BottomRight,
// and SetBottomRight replaces only the last two, leaving the first corner as it was.
TEST(ZebBase, RectDoubleCornerViews) {
  TRectDouble r{1, 2, 3, 4};
  EXPECT_EQ(r.TopLeft(), (TPointDouble{1, 2}));
  EXPECT_EQ(r.BottomRight(), (TPointDouble{3, 4}));
  r.SetBottomRight({7, 8});
  EXPECT_EQ(r, (TRectDouble{1, 2, 7, 8}));
}

// A class of the suite that derives from Exception directly (as the straight-line unit's does).
class EDirectError : public Exception {
 public:
  using Exception::Exception;
};

// Throws E and reports whether the EZEBError handler took it with its message intact. The
// EZEBError handler is listed first, so it gets the first chance at each throw; a class outside
// that branch falls through to the Exception handler and gives false.
template <class E>
bool CaughtAsZEBError() {
  try {
    throw E("boom");
  } catch (const EZEBError& e) {
    return e.Message() == "boom";
  } catch (const Exception&) {
    return false;
  }
}

// Each foundation error class must be catchable as EZEBError, while EDirectError, derived from
// Exception alone, must not be.
TEST(ZebBase, EZEBErrorCatchesTheFoundationErrorsOnly) {
  EXPECT_TRUE(CaughtAsZEBError<EZEBError>());
  EXPECT_TRUE(CaughtAsZEBError<EZEBColArrayError>());
  EXPECT_TRUE(CaughtAsZEBError<EZEBStringlError>());
  EXPECT_TRUE(CaughtAsZEBError<EZEBDStructError>());
  EXPECT_TRUE(CaughtAsZEBError<EZEBFileSysError>());
  EXPECT_TRUE(CaughtAsZEBError<EZEBCpuIdError>());
  EXPECT_FALSE(CaughtAsZEBError<EDirectError>());
}

// The component name is put in double quotes, and the message follows after a colon and a blank.
TEST(ZebBase, ComponentErrorMessageFrame) {
  EXPECT_EQ(ComponentErrorMessage("Matrix1", "not enough memory on heap"),
            "Component \"Matrix1\": not enough memory on heap");
}

// Only the four characters <, >, & and " are replaced by entities, and XMLUnescape turns back
// exactly those four.
TEST(ZebBase, XMLValuesAreEscapedAndUnescaped) {
  EXPECT_EQ(XMLEscape("a<b> & \"c\""), "a&lt;b&gt; &amp; &quot;c&quot;");
  // Unescaping makes a single pass, so a decoded "&amp;" is not joined with the text after it:
  // "&amp;lt;" ends as "&lt;", not "<".
  EXPECT_EQ(XMLUnescape("a&lt;b&gt; &amp; &quot;c&quot;"), "a<b> & \"c\"");
  // Entities other than the four are left as they are, as is a lone '&'.
  EXPECT_EQ(XMLUnescape("&nbsp;&amp;lt;&"), "&nbsp;&lt;&");
}

TEST(ZebBase, XMLColorsAndBooleans) {
  const struct {
    TColor color;
    std::string_view text;
  } colors[] = {{0x000000, "$000000"},
                {0x0000FF, "$0000FF"},
                {0xABCDEF, "$ABCDEF"},
                {0x8000000F, "$8000000F"}};  // a system colour keeps its high byte
  // Each colour is written as '$' and upper-case hex digits, at least six of them, or eight when
  // the high byte is set, and it must read back to the same value.
  for (const auto& c : colors) {
    EXPECT_EQ(XMLColorStr(c.color), c.text);
    EXPECT_EQ(XMLStrToColor(c.text), c.color);
  }
  // Reading trims surrounding blanks and accepts lower-case hex digits.
  EXPECT_EQ(XMLStrToColor(" $abcdef "), 0xABCDEFu);
  // Rejected inputs are an empty text, a '$' without digits, digits without '$', a non-hex digit,
  // nine digits (more than 32 bits) and the '#' form. Each gives std::nullopt rather than a
  // default colour.
  for (std::string_view bad : {"", "$", "FF", "$G0", "$123456789", "#FFFFFF"}) {
    EXPECT_EQ(XMLStrToColor(bad), std::nullopt) << bad;
  }

  // Booleans are written as "1" and "0". Reading trims blanks and line breaks around the value,
  // also accepts "FALSE", and gives std::nullopt for other text such as "2".
  EXPECT_EQ(XMLBoolStr(true), "1");
  EXPECT_EQ(XMLBoolStr(false), "0");
  EXPECT_EQ(XMLStrToBool(" 1"), true);
  EXPECT_EQ(XMLStrToBool("\r\n\t0\r\n"), false);  // a value spread over lines
  EXPECT_EQ(XMLStrToBool("FALSE"), false);
  EXPECT_EQ(XMLStrToBool("2"), std::nullopt);
}

// Looks the text up in a name table, ignoring case and surrounding blanks, and returns the
// enumerator's index. A longer name or an empty text gives -1, so only whole names match.
TEST(ZebBase, XMLNameIndexIgnoresCase) {
  EXPECT_EQ(XMLNameIndex(xmlFrameStyle, "FSRAISED"), fsRaised);
  EXPECT_EQ(XMLNameIndex(xmlVarKind, "Bool"), Bool);
  EXPECT_EQ(XMLNameIndex(xmlMouseActMode, " maZoomPanColors "), maZoomPanColors);
  EXPECT_EQ(XMLNameIndex(xmlFrameStyle, "fsRaisedX"), -1);
  EXPECT_EQ(XMLNameIndex(xmlFrameStyle, ""), -1);
}

// A file of its own per test; the children read are kept as "name|attributes|value".
class XMLEnvelope : public ::testing::Test {
 protected:
  // Writes bytes exactly as given, so foreign or damaged files can be set up without the writer's
  // framing.
  void WriteRaw(std::string_view content) const { test_support::WriteFileBytes(FPath, content); }
  std::string ReadRaw() const { return FFile.Read(); }

  // Found is ReadXMLEnvelope's result; Children holds one entry per callback call, in the order
  // the children were met.
  struct TReadResult {
    bool Found;
    std::vector<std::string> Children;
  };
  // Serves both a TTextFile and a TMemoryStream, since the input is passed straight to
  // ReadXMLEnvelope. The callback gets a child's name, attribute text and unescaped value, which
  // are joined with '|' so an empty part still shows as an empty field.
  template <class Input>
  static TReadResult Read(Input& f, std::string_view tag, std::string_view dataID) {
    TReadResult result{false, {}};
    result.Found = ReadXMLEnvelope(f, tag, dataID, [&](auto name, auto attributes, auto value) {
      result.Children.push_back(std::string(name) + "|" + std::string(attributes) + "|" +
                                std::string(value));
    });
    return result;
  }
  // Opens the scratch file afresh and calls Reset before reading, so each call starts at the top
  // of the file.
  TReadResult ReadOnce(std::string_view tag, std::string_view dataID) const {
    TTextFile f(FPath);
    f.Reset();
    return Read(f, tag, dataID);
  }
  // The same from a stream holding the file's bytes.
  TReadResult ReadOnceFromStream(std::string_view tag, std::string_view dataID) const {
    // The stream is filled with the file's bytes as written, so the file and stream readers are
    // compared on identical content.
    TMemoryStream s;
    test_support::Fill(s, ReadRaw());
    return Read(s, tag, dataID);
  }

  // Writes a complete envelope with one Caption child. The header flag decides whether the XML
  // declaration and comment lines come first, and indent shifts the whole envelope.
  void WriteLabel(TTextFile& f, bool header, std::string_view id, std::string_view caption,
                  int indent) const {
    WriteXMLEnvelopeBegin(f, header, "TCustomTextLabel", "custtextlbl", "1.0", id, indent);
    WriteXMLChild(f, indent, "Caption", caption);
    WriteXMLEnvelopeEnd(f, "custtextlbl", indent);
  }

  // FPath refers to FFile's Path. It must be declared after FFile, because members are initialised
  // in declaration order and the reference needs a constructed FFile.
  const test_support::TScratchFile FFile;
  const std::string& FPath = FFile.Path;
};

TEST_F(XMLEnvelope, WritesTheFrameAndReadsItBack) {
  {
    // Kept in its own block, so f goes out of scope before ReadRaw reads the file.
    TTextFile f(FPath);
    f.Rewrite();
    WriteXMLEnvelopeBegin(f, true, "TCustomTextLabel", "custtextlbl", "1.0", "Label1", 4);
    WriteXMLChild(f, 4, "Caption", "a<b> & \"c\"");
    WriteXMLChild(f, 4, "Visible", XMLBoolStr(true));
    WriteXMLChild(f, 4, "Color", XMLColorStr(0x0000FF));
    WriteXMLEnvelopeEnd(f, "custtextlbl", 4);
  }
  // Every line ends in CR LF. The header lines and the envelope's tags take the indent of 4 and
  // the children 2 more. The opening tag carries the sig, vers and id attributes, and the
  // caption's value is escaped.
  EXPECT_EQ(ReadRaw(),
            "    <?xml version=\"1.0\"?>\r\n"
            "\r\n"
            "    <!-- TCustomTextLabel / ZEB Component Suite -->\r\n"
            "    <custtextlbl sig=\"ZEBCSuite\" vers=\"1.0\" id=\"Label1\">\r\n"
            "      <Caption>a&lt;b&gt; &amp; &quot;c&quot;</Caption>\r\n"
            "      <Visible>1</Visible>\r\n"
            "      <Color>$0000FF</Color>\r\n"
            "    </custtextlbl>\r\n");

  // The id is matched regardless of case, so "label1" finds "Label1"; each child's attribute field
  // is empty, and values come back unescaped.
  const auto result = ReadOnce("custtextlbl", "label1");
  EXPECT_TRUE(result.Found);
  EXPECT_EQ(result.Children,
            (std::vector<std::string>{"Caption||a<b> & \"c\"", "Visible||1", "Color||$0000FF"}));
}

TEST_F(XMLEnvelope, SelectsTheEnvelopeById) {
  {
    TTextFile f(FPath);
    f.Rewrite();
    WriteLabel(f, true, "Other", "first", 0);
    // This id is written with blanks around it and in upper case; the lookups below show that both
    // are ignored when matching.
    WriteLabel(f, false, " LABEL1 ", "second", 2);
    WriteLabel(f, false, "a\"b", "third", 0);
  }
  EXPECT_EQ(ReadOnce("custtextlbl", "label1").Children,
            std::vector<std::string>{"Caption||second"});
  // An id holding a quote character survives writing and reading, and it is matched regardless of
  // case.
  EXPECT_EQ(ReadOnce("custtextlbl", "A\"B").Children, std::vector<std::string>{"Caption||third"});
  EXPECT_FALSE(ReadOnce("custtextlbl", "label2").Found);
  // A tag that appears nowhere gives false, even with an empty id.
  EXPECT_FALSE(ReadOnce("rotlabel", "").Found);

  // An empty id takes the first envelope; reading on from the same file takes the next ones.
  TTextFile f(FPath);
  f.Reset();
  EXPECT_EQ(Read(f, "custtextlbl", "").Children, std::vector<std::string>{"Caption||first"});
  EXPECT_EQ(Read(f, "custtextlbl", "").Children, std::vector<std::string>{"Caption||second"});
  EXPECT_EQ(Read(f, "custtextlbl", "").Children, std::vector<std::string>{"Caption||third"});
  // After the third envelope nothing is left, so a fourth read reports false.
  EXPECT_FALSE(Read(f, "custtextlbl", "").Found);
}

TEST_F(XMLEnvelope, ToleratesForeignAndDamagedFiles) {
  // The cases pin these rules. The opening tag needs a sig attribute equal to ZEBCSuite regardless
  // of case, and its name must match in full. The envelope ends at its closing tag, which may
  // carry a blank or lack its '>' at the end of the data, while a missing closing tag means
  // nothing is found. Comments, loose text and blank lines are skipped. An envelope closed by "/>"
  // is found but empty, without taking a later one's children.
  const struct {
    const char* what;
    std::string_view content;
    bool found;
    std::vector<std::string> children;
    // An empty dataID takes the first envelope with the tag.
    std::string_view dataID = "";
  } cases[] = {
      {"empty file", "", false, {}},
      {"closing tag missing", "<lbl sig=\"ZEBCSuite\">\r\n  <x>1</x>\r\n", false, {}},
      {"cut in the middle of a line", "<lbl sig=\"ZEBCSuite\">\n<x>1</x", false, {}},
      {"no signature", "<lbl sig=\"other\">\n<x>1</x>\n</lbl>\n", false, {}},
      {"longer tag name", "<lblx sig=\"ZEBCSuite\">\n<x>1</x>\n</lblx>\n", false, {}},
      {"case, attributes, comments, LF lines",
       "<LBL SIG=\"zebcsuite\" VERS=\"1.0\" ID=\"A\">\n<x a=\"1\"/>\n<!-- note -->\n\n  <y>v "
       "w</y>\n"
       "text\n</LBL >",
       true,
       {"x|a=\"1\"|", "y||v w"}},
      {"CR lines", "<lbl sig=\"ZEBCSuite\">\r<x>1</x>\r</lbl>", true, {"x||1"}},
      {"empty body on the opening line", "<lbl sig=\"ZEBCSuite\"></lbl>\n<x>1</x>", true, {}},
      {"whole envelope on one line",
       "<lbl sig=\"ZEBCSuite\"><x>1</x><y a=\"2\"/> <z>&lt;3</z></lbl>\n<w>4</w>",
       true,
       {"x||1", "y|a=\"2\"|", "z||<3"}},
      {"children beside the envelope's tags",
       "<lbl sig=\"ZEBCSuite\"> <x>1</x>\n<y>2</y><z>3</z>\n<w>4</w></lbl>",
       true,
       {"x||1", "y||2", "z||3", "w||4"}},
      // Inputs that reading by lines and reading a stream by tags used to treat differently.
      {"opening tag over two lines, plain id",
       "<lbl id=A\r\n  sig=\"ZEBCSuite\">\r\n<x>1</x>\r\n</lbl>",
       true,
       {"x||1"},
       "a"},
      {"value over two lines",
       "<lbl sig=\"ZEBCSuite\">\n<x>two\r\nlines</x>\n</lbl>",
       true,
       {"x||two\r\nlines"}},
      {"element in a comment",
       "<lbl sig=\"ZEBCSuite\">\n<!-- <x>1</x> -->\n<y>2</y></lbl>",
       true,
       {"y||2"}},
      {"blank before the closing '>'", "<lbl sig=\"ZEBCSuite\"><x>1</x></lbl >", true, {"x||1"}},
      {"closing tag cut before its '>'", "<lbl sig=\"ZEBCSuite\"><x>1</x></lbl", true, {"x||1"}},
      {"signature beside the opening tag", "<lbl id=\"a\"> ZEBCSuite <x>1</x></lbl>", false, {}},
      {"opening tag in a comment", "<!-- <lbl sig=\"ZEBCSuite\"> -->\n<x>1</x>\n</lbl>", false, {}},
      {"empty envelope before a full one",
       "<lbl sig=\"ZEBCSuite\"/>\n<lbl sig=\"ZEBCSuite\"><x>2</x></lbl>",
       true,
       {}},
  };
  for (const auto& c : cases) {
    WriteRaw(c.content);
    // Both readers must agree on Found and on the children for every case.
    for (const bool fromStream : {false, true}) {
      const auto result =
          fromStream ? ReadOnceFromStream("lbl", c.dataID) : ReadOnce("lbl", c.dataID);
      EXPECT_EQ(result.Found, c.found) << c.what << (fromStream ? " (stream)" : " (file)");
      EXPECT_EQ(result.Children, c.children) << c.what << (fromStream ? " (stream)" : " (file)");
    }
  }
}

// A stream stops just behind the closing tag, or where it was when nothing is read; a text file
// goes on at the line after the closing tag.
TEST_F(XMLEnvelope, ReadingStopsBehindTheClosingTag) {
  // The envelope starts two bytes in, and "rest" follows on the next line, so the expected stop
  // position is found by searching for "\r\nrest".
  WriteRaw("ab<lbl sig=\"ZEBCSuite\"><x>1</x></lbl>\r\nrest\r\n");
  TMemoryStream s;
  test_support::Fill(s, ReadRaw());
  s.SetPosition(2);
  ASSERT_TRUE(Read(s, "lbl", "").Found);
  // The stream stops right after "</lbl>", before its CR LF.
  EXPECT_EQ(s.Position(), static_cast<int64_t>(ReadRaw().find("\r\nrest")));
  EXPECT_FALSE(Read(s, "lbl", "").Found);
  EXPECT_EQ(s.Position(), static_cast<int64_t>(ReadRaw().find("\r\nrest")));

  TTextFile f(FPath);
  f.Reset();
  ASSERT_TRUE(Read(f, "lbl", "").Found);
  EXPECT_EQ(f.ReadLn(), "rest");
}

// A caption of 1 << 20 = 1,048,576 characters on a single line must come back in one piece, with
// no line-length limit cutting it while writing or reading.
TEST_F(XMLEnvelope, KeepsLongValuesWhole) {
  const std::string caption(1 << 20, 'x');
  {
    TTextFile f(FPath);
    f.Rewrite();
    WriteLabel(f, false, "", caption, 0);
  }
  const auto result = ReadOnce("custtextlbl", "");
  ASSERT_EQ(result.Children.size(), 1u);
  EXPECT_EQ(result.Children[0], "Caption||" + caption);
}

}  // namespace
}  // namespace zeb
