/*
 * Checks the stream helpers against fixed byte images and texts: binary values, including the
 * 10-byte extended format, and line reading in several end-of-line modes. It also covers number
 * scanning, a tag scanner for simple XML, header extraction and search-and-replace. Most tests
 * fill one TMemoryStream per case through the test_support helpers, call the routine under test,
 * then compare both the result and the stream position it leaves. TMixedFStream, TTextFile and
 * scratch files cover the same routines on real files. The one piece of global state is the XML
 * contents bound, which the test that changes it restores at its end.
 */
#include "core/streams.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/univconst.h"
#include "tests/support/memory_stream.h"
#include "tests/support/scratch.h"

namespace zeb {
namespace {

using test_support::Content;
using test_support::Fill;
using test_support::TScratchFile;

// Lowercase, two digits per byte, high nibble first, e.g. 0xE4 gives "e4"; the byte images then
// compare as readable text.
std::string Hex(std::string_view Bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char b : Bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// Reads two hex digits at a time; a trailing odd digit is ignored.
std::string Unhex(std::string_view Hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < Hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(std::string(Hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

// ---------------------------------------------------------------------------------------------
// Binary values

// Writes each value, compares the bytes with the expected ones and reads the value back.
template <class T, class Write, class Read>
void ExpectEncodings(std::initializer_list<std::pair<T, const char*>> Cases, Write write,
                     Read read) {
  TMemoryStream s;
  for (const auto& [value, hex] : Cases) {
    // One stream serves every case, so it is cleared before each write and the content holds only
    // this value.
    s.Clear();
    write(s, value);
    EXPECT_EQ(Hex(Content(s)), hex) << value;
    s.SetPosition(0);
    // ioError starts as true, so the check below proves the read sets it to false.
    bool ioError = true;
    const auto back = read(s, ioError);
    EXPECT_EQ(back, value);
    // Equality cannot tell -0.0 from 0.0, so the sign bit is compared as well.
    EXPECT_EQ(std::signbit(back), std::signbit(value)) << value;
    EXPECT_FALSE(ioError);
  }
}

// Expected bytes from Python's struct.pack('<i' / '<f' / '<d', value).
TEST(StreamValues, EncodingsMatchPythonStruct) {
  ExpectEncodings<int32_t>({{0, "00000000"},
                            {1, "01000000"},
                            {-1, "ffffffff"},
                            {INT32_MAX, "ffffff7f"},
                            {INT32_MIN, "00000080"},
                            {305419896, "78563412"}},
                           WriteLongintToStream, ReadLongintFromStream);
  ExpectEncodings<float>({{1.0f, "0000803f"},
                          {-2.5f, "000020c0"},
                          {0.1f, "cdcccc3d"},
                          {FLT_MAX, "ffff7f7f"},
                          {1e-45f, "01000000"},
                          {INFINITY, "0000807f"}},
                         WriteSingleToStream, ReadSingleFromStream);
  ExpectEncodings<double>({{1.0, "000000000000f03f"},
                           {-2.5, "00000000000004c0"},
                           {0.1, "9a9999999999b93f"},
                           {DBL_MAX, "ffffffffffffef7f"},
                           {5e-324, "0100000000000000"},
                           {-0.0, "0000000000000080"}},
                          WriteDoubleToStream, ReadDoubleFromStream);
}

TEST(StreamValues, ExtendedBytePatterns) {
  // 2^-16445 is the smallest denormal and 2^-16382 the smallest normal of the 10-byte format.
  const long double kMinDenormal = 0x1p-16445L;
  const long double kMinNormal = 0x1p-16382L;
  const struct {
    // Bytes 0 to 7 hold the significand with its explicit integer bit as bit 63, and bytes 8 and 9
    // hold the 15-bit biased exponent with the sign on top. So 1.0 has the top significand bit set
    // and exponent 0x3FFF.
    const char* hex;  // bytes 0..9
    long double value;
    bool isNaN;
  } cases[] = {
      {"0000000000000080ff3f", 1.0L, false},
      {"000000000000008000c0", -2.0L, false},
      {"00000000000000000000", 0.0L, false},
      {"00000000000000000080", -0.0L, false},
      {"0100000000000000"
       "0000",
       kMinDenormal, false},
      {"ffffffffffffff7f"
       "0000",
       kMinNormal - kMinDenormal, false},  // largest denormal
      {"0000000000000080"
       "0100",
       kMinNormal, false},
      {"0000000000000080"
       "0000",
       kMinNormal, false},  // pseudo-denormal reads as its value
      {"ffffffffffffffff"
       "fe7f",
       LDBL_MAX, false},
      {"0000000000000080"
       "ff7f",
       INFINITY, false},
      {"0000000000000080"
       "ffff",
       -INFINITY, false},
      {"00000000000000c0"
       "ff7f",
       0, true},  // quiet NaN
      {"0100000000000080"
       "ff7f",
       0, true},  // signalling NaN
      {"0000000000000000"
       "ff7f",
       0, true},  // pseudo-infinity
      {"0000000000000040"
       "ff3f",
       0, true},  // unnormal
  };
  for (const auto& c : cases) {
    TExtendedBytes bytes;
    const std::string raw = Unhex(c.hex);
    std::memcpy(bytes.data(), raw.data(), bytes.size());
    const long double value = DecodeExtended(bytes);
    if (c.isNaN) {
      EXPECT_TRUE(std::isnan(value)) << c.hex;
      continue;
    }
    EXPECT_EQ(value, c.value) << c.hex;
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.hex;
    // Every canonical pattern is written back as it was read.
    if (std::string_view(c.hex) !=
        "0000000000000080"
        "0000") {
      const TExtendedBytes back = EncodeExtended(value);
      EXPECT_EQ(Hex(std::string_view(reinterpret_cast<const char*>(back.data()), back.size())),
                c.hex);
    }
  }
  // Encoding NAN gives the quiet-NaN pattern of the cases above.
  EXPECT_EQ(Hex(std::string_view(reinterpret_cast<const char*>(EncodeExtended(NAN).data()), 10)),
            "00000000000000c0ff7f");
}

// On x86-64 long double is the x87 format itself, so its memory image is the reference.
TEST(StreamValues, ExtendedMatchesNativeMemoryImage) {
  // Only where the native long double has a 64-bit significand and a maximum exponent of 16384 can
  // its memory image serve as the reference.
  if (LDBL_MANT_DIG != 64 || LDBL_MAX_EXP != 16384) GTEST_SKIP() << "long double is not x87";
  // A fixed seed keeps the 2000 random values the same on every run.
  std::mt19937_64 random(20240611);
  std::vector<long double> values = {1.0L,     -1.0L,         0.1L,     1.0L / 3,  uc_MaxExtended,
                                     LDBL_MIN, LDBL_TRUE_MIN, LDBL_MAX, -LDBL_MAX, 1e-4940L};
  for (int i = 0; i < 2000; ++i) {
    // Random sign, exponent over the whole range (denormals included) and significand.
    const uint64_t significand = random() | (i % 7 ? uint64_t{1} << 63 : 0);
    const int exponent = static_cast<int>(random() % 0x7FFF);
    // Scaling by 2^(exponent - 16446) gives a value whose biased exponent is the one drawn: 2^63 *
    // 2^(e - 16446) = 2^(e - 16383). The draw never exceeds 0x7FFE, so no infinity comes out.
    long double x = std::ldexp(static_cast<long double>(significand), exponent - 16446);
    // Biased exponent 0 is the denormal range: at most 63 significant bits, scaled by 2^-16445,
    // stays below the smallest normal.
    if (exponent == 0) x = std::ldexp(static_cast<long double>(significand >> 1), -16445);
    values.push_back(random() & 1 ? -x : x);
  }
  TMemoryStream s;
  for (const long double x : values) {
    TExtendedBytes native{};
    // Only the first 10 bytes are compared; any padding of the native type is ignored.
    std::memcpy(native.data(), &x, native.size());
    EXPECT_EQ(EncodeExtended(x), native) << static_cast<double>(x);
    EXPECT_EQ(DecodeExtended(native), x);
    s.Clear();
    WriteExtendedToStream(s, x);
    s.SetPosition(0);
    bool ioError = true;
    EXPECT_EQ(ReadExtendedFromStream(s, ioError), x);
    EXPECT_FALSE(ioError);
  }
}

TEST(StreamValues, ShortReadsSetIOErrorWithoutReadingPastTheData) {
  TMemoryStream s;
  bool ioError = false;
  auto expectShort = [&](auto read, size_t need) {
    // One byte fewer than the value needs, all 0x7F and so not zero, so the 0 returned is clearly
    // not built from the partial bytes.
    Fill(s, std::string(need - 1, '\x7f'));
    ioError = false;
    EXPECT_EQ(read(), 0);
    EXPECT_TRUE(ioError) << need;
    // The partial bytes are consumed but nothing more, so the position is exactly the number of
    // bytes there were.
    EXPECT_EQ(s.Position(), static_cast<int64_t>(need - 1));
  };
  expectShort([&] { return ReadExtendedFromStream(s, ioError); }, 10);
  expectShort([&] { return ReadDoubleFromStream(s, ioError); }, 8);
  expectShort([&] { return ReadSingleFromStream(s, ioError); }, 4);
  expectShort([&] { return static_cast<long double>(ReadLongintFromStream(s, ioError)); }, 4);
  expectShort([&] { return static_cast<long double>(ReadByteFromStream(s, ioError)); }, 1);
}

// ---------------------------------------------------------------------------------------------
// Lines

// A real stored index is rounded halves to even and must then be an Integer; the bounds are
// INT_MIN and INT_MAX themselves.
TEST(StreamValues, StreamImageIndices) {
  const struct {
    long double stored;
    std::optional<int> index;
  } cases[] = {
      {2.5L, 2},
      {3.5L, 4},
      {-2.5L, -2},
      {-0.4L, 0},
      {INT_MAX, INT_MAX},
      {INT_MAX + 0.5L, std::nullopt},
      {INT_MIN - 0.5L, INT_MIN},
      {INT_MIN - 1.0L, std::nullopt},
      {1e300L, std::nullopt},
      {NAN, std::nullopt},
      {-INFINITY, std::nullopt},
  };
  // Each value is first written as a 10-byte extended image, so Index is tested on the same bytes
  // a stream would hold. Halves round to even: 3.5 gives 4, INT_MIN - 0.5 gives the even INT_MIN,
  // and INT_MAX + 0.5 rounds to 2^31, which is out of range.
  for (const auto& c : cases) {
    EXPECT_EQ(TStreamImage<double>::Index(EncodeExtended(c.stored).data()), c.index)
        << static_cast<double>(c.stored);
  }
}

TEST(StreamLines, WriteStringsAsTheirBytes) {
  TMemoryStream s;
  // WriteLnStream appends CR LF, giving "0d0a" in the image.
  WriteLnStream(s, "\xE4");           // the 8-bit text byte of a-umlaut
  WriteStringStream(s, "\xC3\xA4z");  // UTF-8 text goes out as it is
  // Neither call recodes the text: the single byte and the UTF-8 bytes appear as they were given.
  EXPECT_EQ(Hex(Content(s)), "e40d0ac3a47a");
}

TEST(StreamLines, ReadLnStreamModes) {
  struct Line {
    std::string text;
    bool end;
  };
  // The cases show each mode's line ends. Mode 0 ends at LF and drops one CR before it; mode 1
  // ends at CR and leaves the LF; mode 2 ends at CR or LF alone. Mode 3 ends at LF followed by CR,
  // mode 4 only at CR LF, and mode 7 never.
  const struct {
    int mode;
    std::string input;
    std::vector<Line> lines;
  } cases[] = {
      {4, "ab\r\ncd", {{"ab", false}, {"cd", true}}},
      {0, "ab\r\n", {{"ab", false}, {"", true}}},
      {1, "ab\r\ncd\r", {{"ab", false}, {"\ncd", false}, {"", true}}},
      {2, "a\r\nb", {{"a", false}, {"", false}, {"b", true}}},
      {3, "x\n\ry\n", {{"x", false}, {"y\n", true}}},
      {3, "a\rb\n\rc", {{"a\rb", false}, {"c", true}}},
      {4, "a\nb\r\n", {{"a\nb", false}, {"", true}}},
      {0, "a\x01\tb\r\r\n", {{"a\x01\tb\r", false}, {"", true}}},
      {7, "a\r\nb\n", {{"a\r\nb\n", true}}},
      {0, "", {{"", true}}},
      // Line ends split across the reader's blocks.
      {4, std::string(255, 'x') + "\r\nz", {{std::string(255, 'x'), false}, {"z", true}}},
      {3, std::string(511, 'y') + "\n\r", {{std::string(511, 'y'), false}, {"", true}}},
      {0, std::string(100000, 'q') + "\n", {{std::string(100000, 'q'), false}, {"", true}}},
  };
  TMemoryStream s;
  for (const auto& c : cases) {
    Fill(s, c.input);
    for (const Line& expected : c.lines) {
      // eos starts as the opposite of the expectation, so every call must set it. It is true only
      // when the line was ended by the end of the stream.
      bool eos = !expected.end;
      EXPECT_EQ(ReadLnStream(s, eos, c.mode), expected.text) << "mode " << c.mode;
      EXPECT_EQ(eos, expected.end) << "mode " << c.mode;
    }
    // Every case must leave the stream at its end after the last line.
    EXPECT_EQ(s.Position(), s.Size());
  }
}

TEST(StreamLines, ReadLnStreamStopsJustBehindTheLineEnd) {
  TMemoryStream s;
  Fill(s, "ab\r\ncd");
  bool eos = false;
  ReadLnStream(s, eos, 4);
  // The two bytes of the CR LF are consumed and "cd" starts at position 4.
  EXPECT_EQ(s.Position(), 4);
}

TEST(StreamLines, CountLinesAndFindByte) {
  TMemoryStream s;
  Fill(s, "a\nb\r\nc;d");
  // Counts line ends from the current position to the end, and leaves the stream at its end.
  // "a\nb\r\nc;d" has LFs at bytes 1 and 4, and only the second lies after position 2.
  EXPECT_EQ(CountLinesInStream(s), 2);
  EXPECT_EQ(s.Position(), s.Size());
  s.SetPosition(2);
  EXPECT_EQ(CountLinesInStream(s), 1);
  s.SetPosition(0);
  EXPECT_TRUE(FindInStream(s, ';'));
  // The ';' is byte 6, and the stream stops right after it.
  EXPECT_EQ(s.Position(), 7);
  EXPECT_FALSE(FindInStream(s, ';'));
  // When the byte is not found the stream is left at its end.
  EXPECT_EQ(s.Position(), s.Size());
}

TEST(StreamLines, MixedFileStreamRoundTrip) {
  TScratchFile file;
  {
    TMixedFStream f(file.Path, fmCreate);
    f.WriteLn("hdr");
    f.WriteByte(7);
    f.WriteInteger(-2);
    f.WriteDouble(1.5);
    WriteExtendedToStream(f, 2.5L);
    f.WriteLn(
        "a\tb\x01"
        "c");
    f.Write("a\tb\r\n  42 3.5e1");
  }
  EXPECT_EQ(file.Read().substr(0, 5), "hdr\r\n");
  TMixedFStream f(file.Path, fmOpenRead);
  bool ioError = true;
  // The line is read in mode 4, so the CR LF written by WriteLn ends it, and the binary values
  // follow at once.
  EXPECT_EQ(f.ReadLn(4), "hdr");
  EXPECT_EQ(f.ReadByte(ioError), 7);
  EXPECT_EQ(f.ReadInteger(ioError), -2);
  EXPECT_EQ(f.ReadDouble(ioError), 1.5);
  EXPECT_EQ(f.ReadExtended(ioError), 2.5L);
  EXPECT_FALSE(ioError);
  EXPECT_EQ(f.ReadLn(4), "a\tbc");  // control characters other than tab are dropped
  EXPECT_EQ(f.ReadLn(2), "a\tb");   // ends at the CR, the LF is left ...
  EXPECT_EQ(f.ReadLn(2), "");       // ... for the next line
  // The two blanks before 42 are skipped, and the blank after it is consumed.
  EXPECT_EQ(f.ReadDecimal(), 42);
  EXPECT_FALSE(f.Eos());
  // Separator mode 1 accepts '.', so "3.5e1" scans as 35, and the scan ends at the end of the
  // file.
  EXPECT_EQ(f.ReadFPNum(true, 1), 35.0);
  EXPECT_TRUE(f.Eos());
  f.ReadByte(ioError);
  // Reading past the end sets ioError.
  EXPECT_TRUE(ioError);
}

// ---------------------------------------------------------------------------------------------
// Number scanning

TEST(StreamScanning, ScanStreamDecimal) {
  const struct {
    std::string input;
    int value;
    bool overflow;
    int64_t position;  // after the scan
  } cases[] = {
      {"  \r\n-42x9", -42, false, 8},
      {"+7", 7, false, 2},
      {"abc", 0, false, 1},
      {"\t5", 0, false, 1},  // tab is not skipped
      {"- 5", 0, false, 2},
      {"2147483647 ", INT_MAX, false, 11},
      {"2147483648", INT_MAX, true, 10},
      {"-2147483648", INT_MIN, false, 11},
      {"-99999999999999999999999 7", INT_MIN, true, 25},
      {"", 0, false, 0},
  };
  TMemoryStream s;
  for (const auto& c : cases) {
    Fill(s, c.input);
    // Preset to the opposite of the expectation, so the scanner must set overflow itself.
    bool overflow = !c.overflow;
    EXPECT_EQ(ScanStreamDecimal(s, overflow), c.value) << c.input;
    EXPECT_EQ(overflow, c.overflow) << c.input;
    // Blanks, CR and LF before the number are skipped, and one character after it is consumed: "
    // \r\n-42x9" ends at 8, just after the 'x'. On overflow the value saturates and all the
    // remaining digits are consumed, so the 24 characters of the sign and digits plus the blank
    // give 25.
    EXPECT_EQ(s.Position(), c.position) << c.input;
  }
}

TEST(StreamScanning, ScanStreamFPNum) {
  const struct {
    std::string input;
    int decPChar;
    bool allowExp;
    double value;
    int64_t position;
  } cases[] = {
      {"  -12.5e3;", 3, true, -12500, 10},
      {"3,25 ", 3, true, 3.25, 5},
      {"7.", 3, true, 7, 2},
      {"abc", 3, true, 0, 1},
      {"12,5", 1, true, 12, 3},
      {"12,5", 2, true, 12.5, 4},
      {"1.5", 0, true, 1, 2},  // no separator at all
      {"", 3, true, 0, 0},
      {"1e5", 3, false, 1, 2},
      {"+.5x", 3, true, 0.5, 4},
      {".", 3, true, 0, 1},
      {"1E+", 3, true, 0, 3},
      {"-", 3, true, 0, 1},
      {"1.2.3", 3, true, 0, 4},  // a second separator fails the scan
      {"12-3", 3, true, 12, 3},
      {"\t\r\n 42 ", 3, true, 42, 7},
      {"1e0000000000000005", 3, true, 1e5, 18},
      // The whole double range is kept; beyond it the value saturates, below it becomes 0.
      {"1.7976931348623157e308", 3, true, DBL_MAX, 22},
      {"1.75e308", 3, true, 1.75e308, 8},
      {"4.9406564584124654e-324", 3, true, 4.9406564584124654e-324, 23},
      {"1E5000", 3, true, DBL_MAX, 6},
      {"-1.8e308", 3, true, -DBL_MAX, 8},
      {"1e-5000", 3, true, 0, 7},
      {"0.0000000000000000000000000000001e-300", 3, true, 0, 38},
  };
  TMemoryStream s;
  for (const auto& c : cases) {
    Fill(s, c.input);
    // decPChar selects the separator the cases show: 0 for none, 1 for '.', 2 for ',' and 3 for
    // either. One character after the number is consumed. A second separator or an exponent
    // without digits gives 0.
    EXPECT_EQ(ScanStreamFPNum(s, c.allowExp, c.decPChar), c.value) << c.input;
    EXPECT_EQ(s.Position(), c.position) << c.input;
  }
}

TEST(StreamScanning, DecimalTextToDouble) {
  const struct {
    std::string text;
    bool ok;
    double value;
    bool overflow;
  } cases[] = {
      {"+1.5e-3", true, 1.5e-3, false}, {"-.5", true, -0.5, false},
      {"7.", true, 7, false},           {"1e999", true, DBL_MAX, true},
      {"-1E999", true, -DBL_MAX, true}, {"1e-999", true, 0, false},
      {"inf", false, 0, false},         {"-nan", false, 0, false},
      {"0x10", false, 0, false},        {" 1", false, 0, false},
      {"1 ", false, 0, false},          {"+", false, 0, false},
      {"++1", false, 0, false},         {"", false, 0, false},
  };
  for (const auto& c : cases) {
    double value = -7;
    bool overflow = !c.overflow;
    // The whole text must be a number: blanks, inf, nan and hex are rejected. Overflow saturates
    // at +-DBL_MAX and sets the flag, while underflow gives 0 without it.
    EXPECT_EQ(DecimalTextToDouble(c.text, value, overflow), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(overflow, c.overflow) << c.text;
  }
}

TEST(StreamScanning, ReadStreamUntil) {
  TMemoryStream s;
  Fill(s, "abc end xyz");
  int status = 1;
  // The delimiter is matched without regard to case. The result includes the delimiter, and the
  // stream stops right behind it.
  EXPECT_EQ(ReadStreamUntil(s, "END", status), "abc end");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(s.Position(), 7);  // the next byte is the blank before "xyz"

  s.SetPosition(2);
  EXPECT_EQ(ReadStreamUntil(s, "nothing", status), "");
  EXPECT_EQ(status, -1);
  EXPECT_EQ(s.Position(), 2);  // unchanged when not found

  // A delimiter across the reader's block boundaries, and text beyond 256 bytes.
  const std::string text = std::string(254, '.') + "MaRk" + std::string(1000, '.');
  Fill(s, text);
  // The delimiter occupies bytes 254 to 257, so it crosses the 256-byte mark. The result is those
  // 258 bytes, delimiter included.
  EXPECT_EQ(ReadStreamUntil(s, "mark", status), text.substr(0, 258));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(s.Position(), 258);
}

// Searching only the new bytes keeps this linear; searching the whole buffer again after every
// block would need about 10^11 byte comparisons here.
TEST(StreamScanning, ReadStreamUntilOnMegabytes) {
  const std::string text = std::string(8 << 20, 'a') + "<END>tail";
  TMemoryStream s;
  Fill(s, text);
  int status = -1;
  // Everything up to and including "<END>" comes back, so the result is 4 bytes shorter than the
  // text, the length of "tail".
  EXPECT_EQ(ReadStreamUntil(s, "<end>", status).size(), text.size() - 4);
  EXPECT_EQ(status, 0);
}

TEST(StreamScanning, StreamAsStringDecodesUtf16) {
  // 'A', U+00E4, U+20AC, U+1F600 (pair), lone high surrogate, 'A', lone low surrogate, odd byte.
  const std::string bytes = Unhex(
      "5858"
      "4100"
      "e400"
      "ac20"
      "3dd800de"
      "00d8"
      "4100"
      "00dc"
      "42");
  TMemoryStream s;
  Fill(s, bytes);
  // Decoding starts at byte 2, so the two bytes before it are not part of the text.
  s.SetPosition(2);  // from the current position on
  // The text is decoded as UTF-16 little-endian into UTF-8. A pair of surrogates becomes one
  // four-byte character, each lone surrogate becomes U+FFFD, and the odd last byte gives nothing.
  EXPECT_EQ(StreamAsString(s),
            "A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD"
            "A\xEF\xBF\xBD");
  EXPECT_EQ(s.Position(), s.Size());
  s.SetPosition(16);
  // From byte 16 the raw bytes come back unchanged: the lone low surrogate and the odd byte.
  EXPECT_EQ(StreamAsByteString(s), bytes.substr(16));
}

// ---------------------------------------------------------------------------------------------
// XML

const std::vector<std::string> kABList = {"a", "b", "dummy"};

struct TagResult {
  int index;
  std::string attributes, contents;
};

// Returns the index in the list. An unknown tag, or none at all, gives the last index, which is
// why these lists end in "dummy", and an empty list gives -1.
TagResult NextTag(TStream& s, const std::vector<std::string>& list = kABList) {
  TagResult r;
  r.index = ReadNextTagInStream(s, list, r.attributes, r.contents);
  return r;
}

TEST(XmlTags, ScannerCases) {
  const struct {
    std::string input;
    std::vector<std::string> list;
    int index;
    std::string attributes, contents;
  } cases[] = {
      {"<!-- c --><B x=\"1\">text</b>", kABList, 1, "x=\"1\"", "text"},
      {"<c/>", kABList, 2, "", ""},
      {"<br/><a>1</a>", {"br", "dummy"}, 0, "", ""},
      {"<posxy x=1 y=2 /><a>1</a>", {"posxy", "dummy"}, 0, "x=1 y=2", ""},
      {"</a>", {"a", "/a", "dummy"}, 1, "", ""},
      {"<a><a>in</a>out</a>", kABList, 0, "", "<a>in"},  // nesting of one name is not seen
      {"<a>x<b>y</b>z</A >w</a>", kABList, 0, "", "x<b>y</b>z</A >w"},
      {"<!-- a > b --><a>x</a>", kABList, 0, "", "x"},
      {"<!---->\n<!-- -> --><a>x</a>", kABList, 0, "", "x"},
      {"<![CDATA[ <a>no</a> ]]><b>y</b>", kABList, 1, "", "y"},
      {"<!DOCTYPE x><a>y</a>", kABList, 0, "", "y"},
      {"<?xml version=\"1.0\"?>\n<a>1</a>", kABList, 2, "version=\"1.0\"", ""},
      {"<?xml version=\"1.0\"?><a>1</a>", {"?xml", "dummy"}, 0, "version=\"1.0\"", ""},
      {"<?pi a > b ?><a>1</a>", {"?pi", "dummy"}, 0, "a > b", ""},
      {"<a\n  x=\"1\"\ty=2>v</a>", kABList, 0, "x=\"1\"\ty=2", "v"},
      {"<a>abc", kABList, 0, "", "abc"},  // a missing closing tag at the end keeps the rest
      {"no tags at all", kABList, 2, "", ""},
      {"", {}, -1, "", ""},
  };
  TMemoryStream s;
  // The cases show that names match without regard to case and that a self-closing tag has no
  // contents. Comments, CDATA and DOCTYPE are passed over, and the contents end at the first
  // closing tag of the same name. A closing tag with a blank before its '>' does not end them.
  for (const auto& c : cases) {
    Fill(s, c.input);
    const TagResult r = NextTag(s, c.list);
    EXPECT_EQ(r.index, c.index) << c.input;
    EXPECT_EQ(r.attributes, c.attributes) << c.input;
    EXPECT_EQ(r.contents, c.contents) << c.input;
  }
}

// Every XML file of the suite starts with a declaration; it must not swallow the document.
TEST(XmlTags, DeclarationThenEnvelope) {
  TMemoryStream s;
  Fill(s,
       "<?xml version=\"1.0\"?>\r\n\r\n<!-- TX / ZEB Component Suite -->\r\n"
       "<a sig=\"ZEBCSuite\" vers=\"1.0\" id=\"one\">\r\n  <b>2</b>\r\n</a>\r\n");
  // The declaration comes back as the catch-all index 2; then a is read with its attributes, and
  // finally the trailing CR LF yields 2 again with the stream at its end.
  EXPECT_EQ(NextTag(s).index, 2);
  const TagResult a = NextTag(s);
  EXPECT_EQ(a.index, 0);
  // Attribute names are matched without regard to case, so "ID" finds id.
  EXPECT_EQ(ScanForXMLAttrib(a.attributes, "ID"), "one");
  EXPECT_EQ(a.contents, "\r\n  <b>2</b>\r\n");
  EXPECT_EQ(NextTag(s).index, 2);
  EXPECT_EQ(s.Position(), s.Size());
}

TEST(XmlTags, MissingClosingTagStopsAtTheBound) {
  // The bound is process-wide, so it is saved here and restored at the end of the test.
  const int64_t saved = MaxXMLContentsLength();
  SetMaxXMLContentsLength(100);
  TMemoryStream s;
  Fill(s, "<a k=1>" + std::string(1000, 'x') + "</a><b>z</b>");
  const TagResult r = NextTag(s);
  EXPECT_EQ(r.index, 2);
  EXPECT_EQ(r.attributes, "k=1");
  EXPECT_EQ(r.contents, "");
  // Without a closing tag within 100 bytes, the scanner gives the catch-all index and empty
  // contents but keeps the attributes, and stops 100 bytes past the 7-byte opening tag.
  EXPECT_EQ(s.Position(), 7 + 100);
  // The scan goes on from there: the closing tag, then b.
  EXPECT_EQ(NextTag(s, {"a", "/a", "b", "dummy"}).index, 1);
  EXPECT_EQ(NextTag(s).contents, "z");
  // A tag text without '>' is bounded as well.
  Fill(s, "<a " + std::string(1000, 'y'));
  EXPECT_EQ(NextTag(s).index, 2);
  SetMaxXMLContentsLength(saved);
}

TEST(XmlTags, ContentsOfMegabytesInLinearTime) {
  std::string body;
  for (int i = 0; i < (1 << 20); ++i) body += "<x>1</x>";
  TMemoryStream s;
  // 2^20 elements of 8 bytes each give 8 MiB of contents.
  Fill(s, "<a>" + body + "</a><b>z</b>");
  EXPECT_EQ(NextTag(s).contents, body);
  EXPECT_EQ(NextTag(s).contents, "z");
}

TEST(XmlTags, TextFileVariant) {
  TScratchFile file("<?xml version=\"1.0\"?>\r\n<!-- a>b --><B x=\"1\">te\r\nxt</b><a>abc>def");
  TTextFile f(file.Path);
  // The text file must be reset before the first read.
  f.Reset();
  std::string attributes, contents;
  EXPECT_EQ(ReadNextTagInTextFile(f, kABList, attributes, contents), 2);
  EXPECT_EQ(attributes, "version=\"1.0\"");
  EXPECT_EQ(ReadNextTagInTextFile(f, kABList, attributes, contents), 1);
  EXPECT_EQ(attributes, "x=\"1\"");
  EXPECT_EQ(contents, "te\r\nxt");
  // The characters after the last '>' before the end of the file are dropped.
  EXPECT_EQ(ReadNextTagInTextFile(f, kABList, attributes, contents), 0);
  EXPECT_EQ(contents, "abc>");
  EXPECT_EQ(ReadNextTagInTextFile(f, kABList, attributes, contents), 2);
  // After the trailing characters are dropped, one more call gives the catch-all index and the
  // file is at its end.
  EXPECT_TRUE(f.Eof());
}

TEST(XmlTags, ScanForXMLAttrib) {
  const struct {
    std::string attributes, name, value;
  } cases[] = {
      {"x=1 y=\"a b\"", "Y", "a b"},
      {"x=1", "z", ""},
      {"x=\"1=2\" y=3", "x", "1=2"},
      {"x = \"v\"", "X", "v"},
      {"sig=\"ZEBCSuite\" vers=\"1.0\" id=\"Label1\"", "id", "Label1"},
      {"x=\"open", "x", "open"},  // the end of the text completes the pair
      {"a\"b=1 c=2", "c", ""},    // a quote in a name stops the search
      {"x=1=2 y=3", "y", ""},     // so does a second '=' in a plain value
      {"x==1", "x", ""},
      {"x=1\ny=2", "y", "2"},
  };
  // The cases show that a value may be quoted and contain '=', that blanks around '=' are allowed
  // and that the end of the text closes an open quote. A quote in a name, or a second '=' in a
  // plain value, ends the search with an empty result.
  for (const auto& c : cases)
    EXPECT_EQ(ScanForXMLAttrib(c.attributes, c.name), c.value) << c.attributes;
}

TEST(XmlTags, SearchHelpers) {
  TMemoryStream s;
  Fill(s, "<doc><x>1</x><!-- <y> --><y a=\"2\">v</y><p><x k=1>z</x></p></doc>");
  std::string attributes, contents;
  // The "<y>" inside the comment is skipped, so the real y element is found.
  EXPECT_TRUE(ScanStreamForXMLTag(s, "Y", attributes, contents));
  EXPECT_EQ(attributes, "a=\"2\"");
  EXPECT_EQ(contents, "v");
  // Nested elements are found because other elements are passed over without their contents.
  int ix = 5;
  ReadStreamUntilTagList(s, std::vector<std::string>{"x", "dummy"}, ix);
  EXPECT_EQ(ix, 0);
  // ReadStreamUntilTagList leaves the stream before the tag it found, so the next scan reads that
  // tag.
  EXPECT_EQ(NextTag(s, {"x", "dummy"}).attributes, "k=1");
  EXPECT_FALSE(ScanStreamForXMLTag(s, "y", attributes, contents));
  EXPECT_EQ(s.Position(), s.Size());
  s.SetPosition(0);
  ReadStreamUntilTagList(s, std::vector<std::string>{"q", "dummy"}, ix);
  EXPECT_EQ(ix, -1);
  // When no tag of the list is found, ix is -1 and the stream is at its end.
  EXPECT_EQ(s.Position(), s.Size());
}

// ---------------------------------------------------------------------------------------------
// Extracting and replacing

TEST(StreamEditing, ExtractFromStream) {
  TMemoryStream in, mem;
  TStringList lines;
  Fill(in, std::string("H1: a\r\nH2: b\n\r\nBODY\0\x01", 21));
  // Header lines end at LF or CR LF until a blank line. The bytes after it, zeros included, go
  // into mem, which is rewound to 0, and Text() joins the lines with CR LF.
  ExtractFromStream(in, mem, lines);
  EXPECT_EQ(lines.Text(), "H1: a\r\nH2: b\r\n");
  EXPECT_EQ(Content(mem), std::string("BODY\0\x01", 6));
  EXPECT_EQ(mem.Position(), 0);

  Fill(in, "a\nb");
  // Without a blank line every line counts as a header and mem stays empty.
  ExtractFromStream(in, mem, lines);
  EXPECT_EQ(lines.Count(), 2);
  EXPECT_EQ(mem.Size(), 0);
  Fill(in, "a\r\n\r\n");
  ExtractFromStream(in, mem, lines);
  EXPECT_EQ(lines.Count(), 1);
  EXPECT_EQ(mem.Size(), 0);
}

TEST(StreamEditing, SearchAndReplace) {
  auto upper = [](const std::string& command, std::string& text) {
    // Only the modifier "up" is handled; it upper-cases the matched text in place.
    if (command != "up") return;
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  };
  const struct {
    std::string input, find, replace;
    bool ignoreCase;
    int first, max;
    std::string brackets;
    bool handler;
    std::string output;
    int count;
  } cases[] = {
      {"aXbxc", "x", "[{match}{N}]", true, 1, 0, "{}", false, "a[X1]b[x2]c", 2},
      {"aXbxc", "x", "-", false, 0, 0, "", false, "aXb-c", 1},
      {"x x x x", "x", "Y", false, 2, 2, "", false, "x Y Y x", 2},
      {"ab ab", "ab", "%up%!", false, 1, 0, "%", true, "AB! AB!", 2},
      {"ab", "ab", "{up}{", false, 1, 0, "{}", false, "{up}{", 1},
      {"abc", "", "z", false, 1, 0, "", false, "abc", 0},
      {"aaaa", "aa", "b", false, 1, 0, "", false, "bb", 2},  // no overlapping matches
  };
  TMemoryStream in, out;
  // The cases show that {match} inserts the text as found and {N} the running number of the
  // replacement. first skips earlier matches, where 0 acts like 1, and max limits the count, with
  // 0 meaning no limit. A single bracket character serves for both sides. Without a handler an
  // unknown modifier is copied as text, and an empty search string replaces nothing.
  for (const auto& c : cases) {
    Fill(in, c.input);
    EXPECT_EQ(SearchAndReplace(in, out, c.find, c.replace, c.ignoreCase, c.first, c.max, c.brackets,
                               c.handler ? TSRUnknownModifierEvent(upper) : nullptr),
              c.count)
        << c.input;
    EXPECT_EQ(Content(out), c.output) << c.input;
    // The input stream's content is left unchanged.
    EXPECT_EQ(Content(in), c.input);
  }
}

}  // namespace
}  // namespace zeb
