/*
 * Tests that TMatrix is written and read back in six forms: a binary file, an XML stream, an XML
 * file, a plain text block file, a binary block stream and ASC text. Helpers build a matrix from
 * cells listed column by column, compare cells bit by bit, and take a Snapshot of shape and CRC so
 * that a refused read can be checked to leave its target unchanged. A table of forms drives round
 * trips over awkward doubles, non-finite values and cell-less shapes. Later tests fix the exact
 * byte or text image of each writer and the result codes of each reader.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/streams.h"
#include "numerics/matrix.h"
#include "tests/support/memory_stream.h"
#include "tests/support/scratch.h"

namespace zeb {
namespace {

using test_support::Content;
using test_support::Fill;
using test_support::TScratchFile;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Cells given column by column.
std::unique_ptr<TMatrix> MakeMatrix(int nc, int nr, const std::vector<double>& colMajor) {
  auto m = std::make_unique<TMatrix>(nullptr);
  m->Resize(nc, nr);
  // Cell i goes to column i / nr + 1 and row i % nr + 1; with nr = 4, i = 5 lands in column 2, row
  // 2. Cells past the end of the list keep whatever Resize left in them.
  for (size_t i = 0; i < colMajor.size(); ++i)
    m->SetVal(static_cast<int>(i) / nr + 1, static_cast<int>(i) % nr + 1, colMajor[i]);
  return m;
}

// Reads in the same column-major order MakeMatrix takes, so the result can be compared with the
// list a matrix was built from.
std::vector<double> Cells(const TMatrix& m) {
  std::vector<double> cells;
  for (int c = 1; c <= m.NrOfColumns(); ++c)
    for (int r = 1; r <= m.NrOfRows(); ++r) cells.push_back(m.GetVal(c, r));
  return cells;
}

// Same size and the same bits in every cell (any NaN matching any NaN).
void ExpectSameCells(const TMatrix& expected, const TMatrix& actual) {
  // ASSERT rather than EXPECT, so that a shape mismatch stops before the loop indexes cells the
  // actual matrix lacks.
  ASSERT_EQ(expected.NrOfColumns(), actual.NrOfColumns());
  ASSERT_EQ(expected.NrOfRows(), actual.NrOfRows());
  for (int c = 1; c <= expected.NrOfColumns(); ++c) {
    for (int r = 1; r <= expected.NrOfRows(); ++r) {
      const double e = expected.GetVal(c, r), a = actual.GetVal(c, r);
      // Comparing bit images instead of values tells -0.0 apart from 0.0, which an ordinary double
      // comparison treats as equal.
      if (std::isnan(e))
        EXPECT_TRUE(std::isnan(a)) << "cell " << c << ", " << r;
      else
        EXPECT_EQ(std::bit_cast<uint64_t>(e), std::bit_cast<uint64_t>(a))
            << "cell " << c << ", " << r << ": " << e << " read as " << a;
    }
  }
}

// What "unchanged" compares.
struct Snapshot {
  int Cols, Rows;
  // CRCofData stands for the cell contents, so equal snapshots mean equal shape and, as far as the
  // CRC can tell, equal cells.
  std::string CRC;
  explicit Snapshot(const TMatrix& m)
      : Cols(m.NrOfColumns()), Rows(m.NrOfRows()), CRC(m.CRCofData()) {}
  bool operator==(const Snapshot&) const = default;
};

// The fixed 2 x 2 starting point of the refusal tests: its cells are 7, 8 in column 1 and 9, 10 in
// column 2.
std::unique_ptr<TMatrix> Untouched() {
  return MakeMatrix(2, 2, {7, 8, 9, 10});
}

std::vector<uint8_t> Bytes(const std::string& hex) {
  std::vector<uint8_t> bytes;
  // Takes two hex digits per byte; a trailing odd digit is dropped because the loop needs both
  // characters of a pair.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::string BytesOf(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// ---------------------------------------------------------------------------------------------
// Round trips

// Values whose text or binary image is easy to get wrong: signed zero, denormals, the extremes of
// the double range, fractions without a finite binary form, integers beyond 2^53.
const std::vector<double> kHardValues = {1.5,
                                         -0.0,
                                         1e308,
                                         5e-324,
                                         0.1,
                                         -2.25,
                                         2.2250738585072014e-308,
                                         1.0 / 3,
                                         DBL_MAX,
                                         -4.9406564584124654e-324,
                                         123456789012345678.0,
                                         -1e-300};

struct Form {
  const char* Name;
  // False only for ASC, which cannot carry NaN or infinities.
  bool CarriesNonFinite;
  // Writes src, reads it into dst and returns whether the reader reported success; stream forms
  // ignore the scratch path.
  std::function<bool(const TMatrix& src, TMatrix& dst, const std::string& path)> RoundTrip;
};

const std::vector<Form>& Forms() {
  static const std::vector<Form> forms = {
      {"binary file", true,
       [](const TMatrix& src, TMatrix& dst, const std::string& path) {
         src.SaveBinary(path);
         // LoadBinary signals success with 0 and failure with a negative code (see the refusal
         // tests below).
         return dst.LoadBinary(path) == 0;
       }},
      {"XML stream", true,
       [](const TMatrix& src, TMatrix& dst, const std::string&) {
         TMemoryStream s;
         src.WriteToXMLStream(s, true, "m1");
         // Writing leaves the stream at its end, so it is rewound before reading.
         s.SetPosition(0);
         // Written as "m1" and read as "M1": the reader matches the id without regard to case.
         return dst.ReadFromXMLStream(s, "M1");
       }},
      {"XML file", true,
       [](const TMatrix& src, TMatrix& dst, const std::string& path) {
         src.SaveAsXMLFile(path, "m1");
         return dst.LoadFromXMLFile(path, "m1");
       }},
      {"text block file", true,
       [](const TMatrix& src, TMatrix& dst, const std::string& path) {
         // All-zero block indices store the whole matrix, as the round trips require; true lets
         // the reader resize dst.
         return src.StoreOnFile(0, 0, 0, 0, path) && dst.LoadFromFile(path, true);
       }},
      {"binary block stream", true,
       [](const TMatrix& src, TMatrix& dst, const std::string&) {
         TMemoryStream s;
         src.SaveToStream(&s, 0, 0, 0, 0);
         s.SetPosition(0);
         return dst.LoadFromStream(&s, true);
       }},
      {"ASC, exact precision", false,
       [](const TMatrix& src, TMatrix& dst, const std::string& path) {
         std::string comment;
         // Precision -1 is the exact form; the ASC reader reports its comment line through the
         // second argument.
         return src.ExportAsASC(path, -1, "c") == 0 && dst.ImportASC(path, comment) == 0;
       }},
  };
  return forms;
}

TEST(MatrixIO, EveryFormReadsBackEveryBit) {
  const auto src = MakeMatrix(3, 4, kHardValues);
  for (const Form& form : Forms()) {
    SCOPED_TRACE(form.Name);
    TScratchFile file;
    // dst starts as a 1 x 1 holding 7, so a reader that fails to resize or to overwrite every cell
    // is caught.
    auto dst = MakeMatrix(1, 1, {7});
    ASSERT_TRUE(form.RoundTrip(*src, *dst, file.Path));
    ExpectSameCells(*src, *dst);
  }
}

TEST(MatrixIO, NonFiniteValuesSurviveAllButASC) {
  const auto src = MakeMatrix(1, 3, {kNaN, kInf, -kInf});
  for (const Form& form : Forms()) {
    SCOPED_TRACE(form.Name);
    TScratchFile file;
    auto dst = MakeMatrix(1, 1, {7});
    ASSERT_TRUE(form.RoundTrip(*src, *dst, file.Path));
    if (form.CarriesNonFinite)
      ExpectSameCells(*src, *dst);
    else  // the ASC format knows only NAN, which it reads as 0
      EXPECT_EQ(Cells(*dst), (std::vector<double>{0, 0, 0}));
  }
}

TEST(MatrixIO, MatricesWithoutCellsKeepTheirShape) {
  for (const Form& form : Forms()) {
    // ExportAsASC refuses a matrix without cells with -2, so ASC cannot take part here.
    if (std::string(form.Name).starts_with("ASC")) continue;  // ASC needs a cell
    SCOPED_TRACE(form.Name);
    TScratchFile file;
    // Zero columns but five rows: the row count must survive even though no cell is written.
    auto src = MakeMatrix(0, 5, {});
    auto dst = MakeMatrix(1, 1, {7});
    ASSERT_TRUE(form.RoundTrip(*src, *dst, file.Path));
    EXPECT_EQ(dst->NrOfColumns(), 0);
    EXPECT_EQ(dst->NrOfRows(), 5);
  }
}

// ---------------------------------------------------------------------------------------------
// Binary files

// The 2 x 3 matrix of the byte images below: cell (c, r).
std::unique_ptr<TMatrix> Matrix2x3() {
  // Column 1 holds 1.5, 1e308, 0.1 and column 2 holds -0.0, 5e-324, -2.25.
  auto m = MakeMatrix(2, 3, {1.5, 1e308, 0.1, -0.0, 5e-324, -2.25});
  // The data id goes into the file header and must come back through LoadBinary.
  m->SetDataID("test2x3");
  return m;
}

TEST(MatrixIO, BinaryFileMatchesStructImage) {
  // struct.pack('<iiii', 2, 3, 0, 0) + length-prefixed "test2x3"; '<i' 1 at offset 272; the
  // cells '<6d' row by row (column index fastest) at 4096; zero padding to 8192 bytes.
  std::vector<uint8_t> expected(8192, 0);
  // Copies the bytes of a hex string into the zero-filled expected image at the given offset.
  auto put = [&](size_t offset, const std::string& hex) {
    const std::vector<uint8_t> b = Bytes(hex);
    std::copy(b.begin(), b.end(), expected.begin() + static_cast<ptrdiff_t>(offset));
  };
  put(0, "020000000300000000000000000000000774657374327833");
  put(272, "01000000");
  put(4096,
      "000000000000f83f0000000000000080a0c8eb85f3cce17f01000000000000009a9999999999b93f0000"
      "0000000002c0");

  TScratchFile file;
  Matrix2x3()->SaveBinary(file.Path);
  // The whole file is compared, padding included, so its size is checked as well.
  EXPECT_EQ(file.Read(), BytesOf(expected));

  auto back = MakeMatrix(1, 1, {7});
  ASSERT_EQ(back->LoadBinary(file.Path), 0);
  ExpectSameCells(*Matrix2x3(), *back);
  EXPECT_EQ(back->DataID(), "test2x3");
}

// A header image and Values further bytes.
std::string BinaryFile(int cols, int rows, int layers, int slots, int format, size_t values) {
  // The header carries the id "hdr"; each value adds 8 bytes of 0x01, the room of one double.
  TMemoryStream s;
  WriteMatrixFileHeader(s, {cols, rows, layers, slots, "hdr", format});
  std::string bytes = Content(s);
  bytes.append(8 * values, '\x01');
  return bytes;
}

TEST(MatrixIO, ReadBinaryHeaderAcceptsOnly2DDoubleFiles) {
  struct Case {
    int cols, rows, layers, slots, format;
    bool accepted;
  } cases[] = {
      {2, 3, 0, 0, 1, true},  {2, 3, 0, 0, 2, false},  {2, 3, 1, 0, 1, false},
      {2, 3, 0, 1, 1, false}, {-2, 3, 0, 0, 1, false}, {0, 0, 0, 0, 1, true},
  };
  const TMatrix m(nullptr);
  for (const Case& c : cases) {
    TScratchFile file(BinaryFile(c.cols, c.rows, c.layers, c.slots, c.format, 0));
    // The outputs start at -1 because the header's values must be handed out even when the header
    // is refused.
    int cols = -1, rows = -1, format = -1;
    std::string id;
    EXPECT_EQ(m.ReadBinaryHeader(file.Path, cols, rows, id, format), c.accepted)
        << c.cols << " " << c.layers << " " << c.slots << " " << c.format;
    EXPECT_EQ(cols, c.cols);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(id, "hdr");
    EXPECT_EQ(format, c.format);
  }
  int cols = -1, rows = -1, format = -1;
  std::string id = "kept";
  // 100 zero bytes, shorter than a header: like a missing file, it must leave every output as it
  // was.
  TScratchFile shortFile(std::string(100, '\0'));
  for (const std::string& path : {std::string("/nonexistent/m.bin"), shortFile.Path}) {
    EXPECT_FALSE(m.ReadBinaryHeader(path, cols, rows, id, format));
    EXPECT_EQ(cols, -1);
    EXPECT_EQ(id, "kept");
  }
}

TEST(MatrixIO, LoadBinaryRefusesWhatTheFileCannotHold) {
  struct Case {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"shorter than the header", std::string(100, '\0'), -2},
      {"integer format", BinaryFile(2, 3, 0, 0, 2, 6), -2},
      {"3-D file", BinaryFile(2, 3, 1, 0, 1, 6), -2},
      {"negative rows", BinaryFile(2, -3, 0, 0, 1, 6), -2},
      {"2^31-1 columns in 5 KB", BinaryFile(INT32_MAX, 2, 0, 0, 1, 100), -3},
      {"huge square", BinaryFile(INT32_MAX, INT32_MAX, 0, 0, 1, 100), -3},
      {"one value short", BinaryFile(2, 3, 0, 0, 1, 5), -3},
      {"unpadded but whole", BinaryFile(2, 3, 0, 0, 1, 6), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TScratchFile file(c.bytes);
    auto m = Untouched();
    const Snapshot before(*m);
    EXPECT_EQ(m->LoadBinary(file.Path), c.code);
    // Only refused loads must leave the matrix unchanged; a successful load replaces it.
    if (c.code != 0) {
      EXPECT_TRUE(Snapshot(*m) == before);
    }
  }
  auto m = Untouched();
  EXPECT_EQ(m->LoadBinary("/nonexistent/m.bin"), -1);
}

// ---------------------------------------------------------------------------------------------
// XML

TEST(MatrixIO, XmlTextIsTheEnvelopeWithCountsAndOneCellPerLine) {
  TMemoryStream s;
  MakeMatrix(1, 2, {0.1, -0.0})->WriteToXMLStream(s, true, "m<1>");
  // The id is escaped ("<" and ">" as entities), -0.0 is written as "-0", each cell is on its own
  // line, and every line ends in CRLF.
  EXPECT_EQ(Content(s),
            "<?xml version=\"1.0\"?>\r\n"
            "\r\n"
            "<!-- TMatrix / ZEB Component Suite -->\r\n"
            "<matrix sig=\"ZEBCSuite\" vers=\"1.0\" id=\"m&lt;1&gt;\">\r\n"
            "  <numcols>1</numcols>\r\n"
            "  <numrows>2</numrows>\r\n"
            "  <cell ix=\"1\" iy=\"1\">0.1</cell>\r\n"
            "  <cell ix=\"1\" iy=\"2\">-0</cell>\r\n"
            "</matrix>\r\n");
}

TEST(MatrixIO, ProcessXmlTagFollowsTheFragmentRules) {
  TMatrix m(nullptr);
  int changes = 0;
  m.OnChange = [&](TObject*) { ++changes; };
  // ProcessXmlTag is then fed one tag at a time: 0 means go on, -1 an invalid tag and 1 the
  // closing tag.
  m.BeginXmlRead(-1);
  EXPECT_EQ(m.ProcessXmlTag(xmlMatBegin, "sig=\"ZEBCSuite\"", ""), 0);
  // A leading space before the count is accepted.
  EXPECT_EQ(m.ProcessXmlTag(xmlMatNumCols, "", " 3"), 0);
  EXPECT_EQ(m.ProcessXmlTag(xmlMatNumRows, "", "4"), 0);
  // An unknown count is accepted and has no effect on the shape, which stays 3 x 4.
  EXPECT_EQ(m.ProcessXmlTag(xmlMatNumLayers, "", "7"), 0);
  // Counts are only held; the matrix keeps its old 1 x 1 shape and raises no change until a cell
  // arrives.
  EXPECT_EQ(m.NrOfColumns(), 1);  // the storage follows at the first cell
  EXPECT_EQ(changes, 0);

  // The first cell resizes to the held 3 x 4 and then stores 1.5E2 = 150, one change each.
  EXPECT_EQ(m.ProcessXmlTag(xmlMatCell, "ix=\"2\" iy=\"3\"", "1.5E2"), 0);
  EXPECT_EQ(m.NrOfColumns(), 3);
  EXPECT_EQ(m.NrOfRows(), 4);
  EXPECT_EQ(m.GetVal(2, 3), 150.0);
  EXPECT_EQ(changes, 2);  // resize, cell

  EXPECT_EQ(m.ProcessXmlTag(xmlMatCell, "ix=\"4\" iy=\"1\"", "5"), 0);   // outside: ignored
  // Unquoted attributes are read too, and the number is taken from the front of "-2.5e-3xyz".
  EXPECT_EQ(m.ProcessXmlTag(xmlMatCell, "ix=1 iy=1", "-2.5e-3xyz"), 0);  // plain attributes
  EXPECT_EQ(m.ProcessXmlTag(xmlMatCell, "ix=\"1\" iy=\"2\"", "8"), 0);
  // A value that does not parse stores 0, overwriting the 8 just set at the same cell.
  EXPECT_EQ(m.ProcessXmlTag(xmlMatCell, "ix=\"1\" iy=\"2\"", "1.2.3"), 0);  // broken: 0
  EXPECT_EQ(m.ProcessXmlTag(xmlMatCell, "ix=\"3\" iy=\"4\"", "-INF"), 0);
  EXPECT_EQ(m.ProcessXmlTag(xmlInvalid, "", ""), -1);
  EXPECT_EQ(m.ProcessXmlTag(xmlMatEnd, "", ""), 1);
  // Column by column: column 1 holds -2.5e-3 and three zeros, column 2 holds 150 in row 3, column
  // 3 ends in -Inf at row 4; the ix=4 cell left nothing.
  EXPECT_EQ(Cells(m), (std::vector<double>{-2.5e-3, 0, 0, 0, 0, 0, 150, 0, 0, 0, 0, -kInf}));
}

TEST(MatrixIO, XmlReadersRefuseCountsTheBodyCannotHold) {
  // Declares 100000 x 100000 = 1e10 cells while the body holds one, so both readers must refuse
  // before resizing.
  const std::string body =
      "<matrix sig=\"ZEBCSuite\" vers=\"1.0\" id=\"\">\r\n"
      "  <numcols>100000</numcols>\r\n"
      "  <numrows>100000</numrows>\r\n"
      "  <cell ix=\"1\" iy=\"1\">1</cell>\r\n"
      "</matrix>\r\n";
  auto m = Untouched();
  const Snapshot before(*m);
  TMemoryStream s;
  Fill(s, body);
  EXPECT_FALSE(m->ReadFromXMLStream(s, ""));
  TScratchFile file(body);
  EXPECT_FALSE(m->LoadFromXMLFile(file.Path, ""));
  EXPECT_TRUE(Snapshot(*m) == before);
}

TEST(MatrixIO, XmlReadersIgnoreTruncatedFragments) {
  TMemoryStream full;
  MakeMatrix(2, 2, {1, 2, 3, 4})->WriteToXMLStream(full, false, "");
  const std::string text = Content(full);
  // The text ends just before the closing tag, so the envelope never closes.
  const std::string truncated = text.substr(0, text.find("</matrix>"));

  auto m = Untouched();
  const Snapshot before(*m);
  TMemoryStream s;
  // The two leading bytes put the fragment at position 2, so the test can see that a refused read
  // returns the stream to where it started rather than to 0.
  Fill(s, "xx" + truncated);
  s.SetPosition(2);
  EXPECT_FALSE(m->ReadFromXMLStream(s, ""));
  EXPECT_EQ(s.Position(), 2);
  TScratchFile file(truncated);
  EXPECT_FALSE(m->LoadFromXMLFile(file.Path, ""));
  EXPECT_TRUE(Snapshot(*m) == before);
}

// With several envelopes, the id picks one, ignoring case and surrounding spaces (" sECOND "
// matches "Second"); an empty id takes the first, and an id that matches none fails.
TEST(MatrixIO, XmlReadersPickTheEnvelopeByIdIgnoringCase) {
  TMemoryStream s;
  MakeMatrix(1, 1, {1})->WriteToXMLStream(s, true, "first");
  MakeMatrix(1, 2, {2, 3})->WriteToXMLStream(s, false, "Second");
  TScratchFile file(Content(s));
  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "file" : "stream");
    TMatrix m(nullptr);
    // Each stream read advances the position, so it is rewound before every attempt.
    s.SetPosition(0);
    ASSERT_TRUE(fromFile ? m.LoadFromXMLFile(file.Path, " sECOND ")
                         : m.ReadFromXMLStream(s, " sECOND "));
    EXPECT_EQ(Cells(m), (std::vector<double>{2, 3}));
    s.SetPosition(0);
    ASSERT_TRUE(fromFile ? m.LoadFromXMLFile(file.Path, "") : m.ReadFromXMLStream(s, ""));
    EXPECT_EQ(Cells(m), (std::vector<double>{1}));
    EXPECT_FALSE(fromFile ? m.LoadFromXMLFile(file.Path, "third")
                          : m.ReadFromXMLStream(s, "third"));
  }
}

// ---------------------------------------------------------------------------------------------
// ASC

TEST(MatrixIO, ExportAsASCWritesHeaderAndTabSeparatedFixedPointRows) {
  TScratchFile file;
  const auto m = MakeMatrix(2, 2, {1.5, -2.25, 0.125, 1000});
  // The newline in the comment becomes a space; the counts and flags follow with labels after a
  // tab; cells are right-aligned in width 12 with two decimals, so 0.125 prints as 0.12.
  ASSERT_EQ(m->ExportAsASC(file.Path, 2, "two\nlines"), 0);
  EXPECT_EQ(file.Read(),
            "two lines\r\n"
            "2\t;nr. of columns\r\n"
            "2\t;nr. of rows\r\n"
            "FALSE FALSE FALSE FALSE\t;row attributes, column names, row names, nominal "
            "variables\r\n"
            "        1.50\t        0.12\r\n"
            "       -2.25\t     1000.00\r\n");
  // An empty comment is replaced by a line naming the exported path.
  ASSERT_EQ(m->ExportAsASC(file.Path, 2, ""), 0);
  EXPECT_TRUE(file.Read().starts_with("Exported by ZEB TMatrix component: " + file.Path + "\r\n"));

  // -2 for a matrix without cells, -1 for a file that cannot be created.
  EXPECT_EQ(MakeMatrix(0, 3, {})->ExportAsASC(file.Path, 2, ""), -2);
  EXPECT_EQ(m->ExportAsASC("/nonexistent/dir/m.asc", 2, ""), -1);
}

TEST(MatrixIO, ImportASCSkipsNamesAndAttributes) {
  // The three TRUE flags announce row attributes, column names and row names: the name line and
  // the leading attribute and quoted row name of each row are skipped, even a name holding a
  // space.
  TScratchFile file(
      "a table\r\n2\r\n3\r\nTRUE TRUE TRUE\r\n"
      "\"x\" \"y\"\r\n"
      "1 \"r1\" 1.5 2\r\n"
      "2 \"r 2\" NAN 4e2\r\n"
      "3 \"r3\" ### -0.5\r\n");
  TMatrix m(nullptr);
  std::string comment;
  ASSERT_EQ(m.ImportASC(file.Path, comment), 0);
  EXPECT_EQ(comment, "a table");
  // Column 1 reads 1.5, then 0 for both NAN and ###; column 2 reads 2, 400 and -0.5.
  EXPECT_EQ(Cells(m), (std::vector<double>{1.5, 0, 0, 2, 400, -0.5}));
}

TEST(MatrixIO, ASCCarriesATextTableAfterTheNumbers) {
  TScratchFile file;
  const auto m = MakeMatrix(2, 2, {1, 2, 3, 4});
  // The outer index is the column and the inner one the row: "a" and "c" make up row 1.
  const TStr2DArray texts = {{"a", "b \"q\""}, {"c"}};  // the second column lacks row 2
  ASSERT_EQ(m->ExportAsASC(file.Path, 0, "t", texts), 0);
  // A fourth TRUE flag and a count line announce the text columns; each row carries its texts
  // after the numbers, quotes are doubled inside quotes, and a missing text is written as "".
  EXPECT_EQ(file.Read(),
            "t\r\n2\t;nr. of columns\r\n2\t;nr. of rows\r\n"
            "FALSE FALSE FALSE TRUE\t;row attributes, column names, row names, nominal "
            "variables\r\n"
            "2\r\n"
            "           1\t           3\t\"a\"\t\"c\"\r\n"
            "           2\t           4\t\"b \"\"q\"\"\"\t\"\"\r\n");

  TMatrix back(nullptr);
  std::string comment;
  TStr2DArray read;
  ASSERT_EQ(back.ImportASC(file.Path, comment, read), 0);
  ExpectSameCells(*m, back);
  // The text that was missing comes back as an empty string, so the second column now has both
  // rows.
  EXPECT_EQ(read, (TStr2DArray{{"a", "b \"q\""}, {"c", ""}}));
  TMatrix numbersOnly(nullptr);
  // Without a text argument the reader still skips the text columns and reads the same numbers.
  ASSERT_EQ(numbersOnly.ImportASC(file.Path, comment), 0);
  ExpectSameCells(*m, numbersOnly);
}

TEST(MatrixIO, ImportASCResultCodes) {
  const std::string head2x2 = "c\r\n2\r\n2\r\nFALSE FALSE FALSE\r\n";
  const std::string nominal2x2 = "c\r\n2\r\n2\r\nFALSE FALSE FALSE TRUE\r\n";
  struct Case {
    const char* what;
    std::string text;
    int code;
  } cases[] = {
      {"no column count", "c\r\n0\r\n3\r\nFALSE FALSE FALSE\r\n1\r\n", -1},
      {"bad value", head2x2 + "1 2\r\n3 x\r\n", -6},
      {"bad attribute", "c\r\n1\r\n2\r\nTRUE FALSE FALSE\r\nq 1\r\n2 3\r\n", -5},
      {"ends inside a row", head2x2 + "1 2\r\n3\r\n", -6},
      {"text count not a number", nominal2x2 + "x\r\n1 2 \"a\"\r\n3 4 \"b\"\r\n", -7},
      {"negative text count", nominal2x2 + "-1\r\n1 2\r\n3 4\r\n", -7},
      {"fractional text count", nominal2x2 + "1.5\r\n1 2 \"a\"\r\n3 4 \"b\"\r\n", -7},
      {"text count beyond the file", nominal2x2 + "1000000\r\n1 2 \"a\"\r\n3 4 \"b\"\r\n", -9},
      {"counts beyond the file", "c\r\n1000\r\n1000\r\nFALSE FALSE FALSE\r\n1 2\r\n", -9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TScratchFile file(c.text);
    auto m = Untouched();
    const Snapshot before(*m);
    std::string comment;
    TStr2DArray texts = {{"kept"}};
    EXPECT_EQ(m->ImportASC(file.Path, comment, texts), c.code);
    EXPECT_TRUE(Snapshot(*m) == before);
    // A refusal leaves the caller's text table as it was, not just the matrix.
    EXPECT_EQ(texts, TStr2DArray{{"kept"}});
  }
  auto m = Untouched();
  std::string comment;
  EXPECT_EQ(m->ImportASC("/nonexistent/m.asc", comment), -8);

  // A file ending at a row boundary gives the rows read.
  TScratchFile shortFile("c\r\n2\r\n3\r\nFALSE FALSE FALSE\r\n1 2\r\n3 4\r\n");
  // Three rows are declared but two are present: the result is 2 x 2, read column by column as 1,
  // 3, 2, 4.
  ASSERT_EQ(m->ImportASC(shortFile.Path, comment), 0);
  EXPECT_EQ(m->NrOfRows(), 2);
  EXPECT_EQ(Cells(*m), (std::vector<double>{1, 3, 2, 4}));
}

// ---------------------------------------------------------------------------------------------
// Plain text block file

TEST(MatrixIO, TextBlockFileStoresABlockAtItsIndices) {
  TScratchFile file;
  const auto src = MakeMatrix(2, 2, {1, 2, 0.5, -0.0});
  // The block runs from column 2, row 1 to column 2, row 2: its indices go on the first line, then
  // its cells one per line.
  ASSERT_TRUE(src->StoreOnFile(2, 1, 2, 2, file.Path));
  EXPECT_EQ(file.Read(), "2 1 2 2\r\n0.5\r\n-0\r\n");

  auto small = MakeMatrix(1, 1, {7});
  // Without resizing, a 1 x 1 cannot take column 2, so the load is refused and the cell keeps 7.
  EXPECT_FALSE(small->LoadFromFile(file.Path, false));  // does not fit
  EXPECT_EQ(small->GetVal(1, 1), 7.0);
  // With resizing the matrix becomes 2 x 2; its new cells read as 0 before the block fills column
  // 2.
  ASSERT_TRUE(small->LoadFromFile(file.Path, true));
  EXPECT_EQ(Cells(*small), (std::vector<double>{7, 0, 0.5, -0.0}));

  // An unreadable value leaves its cell as it was.
  TScratchFile garbled("1 1 1 2\r\nfoo\r\n3\r\n");
  // The block covers column 1, rows 1 and 2: "foo" leaves 7 in place and 3 goes to row 2.
  ASSERT_TRUE(small->LoadFromFile(garbled.Path, false));
  EXPECT_EQ(Cells(*small), (std::vector<double>{7, 3, 0.5, -0.0}));
}

TEST(MatrixIO, TextBlockFileRefusesBadBlocks) {
  const char* cases[] = {
      "1 1 2147483647 2147483647\r\n1\r\n",  // a block far beyond the input
      "5000 5000 5000 5000\r\n1\r\n",        // a matrix far beyond the input
      "0 1 1 1\r\n1\r\n",                    // index 0
      "3 3 1 1\r\n",                         // reversed block
      "1 1 1\r\n1\r\n",                      // three indices
      "1 1 x 1\r\n1\r\n",                    // not a number
      "1 1 99999999999 1\r\n1\r\n",          // beyond int
      "1 1 2 2\r\n1\r\n2\r\n3\r\n",          // one value short
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    TScratchFile file(text);
    auto m = Untouched();
    const Snapshot before(*m);
    EXPECT_FALSE(m->LoadFromFile(file.Path, true));
    EXPECT_TRUE(Snapshot(*m) == before);
  }
  EXPECT_FALSE(Untouched()->LoadFromFile("/nonexistent/m.txt", true));
}

TEST(MatrixIO, StoreOnFileReportsWriteErrors) {
  const auto m = MakeMatrix(2, 2, {1, 2, 3, 4});
  EXPECT_FALSE(m->StoreOnFile(0, 0, 0, 0, "/nonexistent/dir/m.txt"));
  // /dev/full opens but fails on write, so this checks that write errors are reported, not only
  // open errors.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_FALSE(m->StoreOnFile(0, 0, 0, 0, "/dev/full"));
  }
}

TEST(MatrixIO, AutoDetectReadsAPlainTable) {
  TScratchFile file(
      "# values of a run, no digit here\r\n"
      "1 2 3\r\n"
      "4.5   nan\r\n"
      "x 7\t8 9\r\n"
      "\r\n"
      "-1e3\r\n");
  TMatrix m(nullptr);
  // The third argument reads a free-form table: lines without a digit and empty lines are dropped,
  // the widest row gives 4 columns, short rows are padded with 0, "x" reads 0 and "nan" reads NaN.
  ASSERT_TRUE(m.LoadFromFile(file.Path, true, true));
  ASSERT_EQ(m.NrOfColumns(), 4);
  ASSERT_EQ(m.NrOfRows(), 4);
  EXPECT_TRUE(std::isnan(m.GetVal(2, 2)));
  EXPECT_EQ(m.GetVal(1, 1), 1);
  EXPECT_EQ(m.GetVal(3, 1), 3);
  EXPECT_EQ(m.GetVal(1, 2), 4.5);
  EXPECT_EQ(m.GetVal(1, 3), 0);  // "x"
  EXPECT_EQ(m.GetVal(4, 3), 9);
  EXPECT_EQ(m.GetVal(1, 4), -1000);
  EXPECT_EQ(m.GetVal(4, 4), 0);

  auto fixed = MakeMatrix(2, 2, {5, 5, 5, 5});
  // Without resizing the fixed 2 x 2 takes the top-left part of the table and ignores the rest.
  ASSERT_TRUE(fixed->LoadFromFile(file.Path, false, true));
  EXPECT_EQ(fixed->GetVal(2, 1), 2);
  EXPECT_EQ(fixed->GetVal(1, 2), 4.5);
  EXPECT_TRUE(std::isnan(fixed->GetVal(2, 2)));
}

// ---------------------------------------------------------------------------------------------
// Binary block stream

TEST(MatrixIO, BlockStreamMatchesExtendedImage) {
  // numpy.longdouble images (10 bytes each) of 1, 2, 2, 3 and of the cells (1,2), (1,3), (2,2),
  // (2,3) of Matrix2x3.
  const std::string expected =
      "0000000000000080ff3f000000000000008000400000000000000080004000000000000000c00040"
      "0000455e2f9c678efe4300d0ccccccccccccfb3f0000000000000080cd3b000000000000009000c0";
  TMemoryStream* s = nullptr;
  // A null stream pointer makes SaveToStream allocate the stream, which the caller then owns and
  // frees. The block runs from column 1, row 2 to column 2, row 3.
  Matrix2x3()->SaveToStream(s, 1, 2, 2, 3);
  ASSERT_NE(s, nullptr);
  const std::unique_ptr<TMemoryStream> owned(s);
  EXPECT_EQ(Content(*s), BytesOf(Bytes(expected)));

  // Resize leaves zeros, so row 1, outside the block, reads 0 afterwards.
  auto m = MakeMatrix(2, 3, {});
  s->SetPosition(0);
  ASSERT_TRUE(m->LoadFromStream(s, false));
  EXPECT_EQ(Cells(*m), (std::vector<double>{0, 1e308, 0.1, 0, 5e-324, -2.25}));
  // The reader consumes the whole image, indices and cells.
  EXPECT_EQ(s->Position(), s->Size());
}

TEST(MatrixIO, LoadFromStreamRefusesBadBlocks) {
  // Builds a block image from extended-precision values: four block indices followed by the cells.
  auto image = [](std::vector<long double> items) {
    TMemoryStream s;
    for (const long double x : items) WriteExtendedToStream(s, x);
    return Content(s);
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"NaN index", image({kNaN, 1, 1, 1, 5})},
      {"index beyond int", image({1, 1, 1e10L, 1, 5})},
      {"index 0", image({0, 1, 1, 1, 5})},
      {"block beyond the stream", image({1, 1, 1000, 1000, 5})},
      {"one value short", image({1, 1, 2, 1, 5})},
      {"matrix far beyond the stream", image({5000, 5000, 5000, 5000, 5})},
      {"indices cut off", image({1, 1}).append("abc")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = Untouched();
    const Snapshot before(*m);
    TMemoryStream s;
    Fill(s, "ab" + c.bytes);
    // The stream starts at 2 so the test can see that each refusal returns it to that position.
    s.SetPosition(2);
    EXPECT_FALSE(m->LoadFromStream(&s, true));
    EXPECT_EQ(s.Position(), 2);
    EXPECT_TRUE(Snapshot(*m) == before);
  }
  EXPECT_FALSE(Untouched()->LoadFromStream(nullptr, true));

  // Without adjusting, a block beyond the matrix is refused; with adjusting the matrix grows.
  TMemoryStream s;
  Fill(s, image({3, 1, 3, 1, 2.5}));
  auto m = Untouched();
  // This refusal must also rewind, since the next call reads the same stream. With resizing the
  // matrix becomes exactly 3 x 1, the extent the block names: 7 and 9 stay from row 1 and 2.5
  // fills column 3.
  EXPECT_FALSE(m->LoadFromStream(&s, false));
  ASSERT_TRUE(m->LoadFromStream(&s, true));
  EXPECT_EQ(Cells(*m), (std::vector<double>{7, 9, 2.5}));
}

}  // namespace
}  // namespace zeb
