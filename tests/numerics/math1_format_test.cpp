// Number notations, bit images and angle conversions of the elementary math unit. Bit images
// were taken from Python's struct (Double, Single) and numpy.longdouble (the 10-byte Extended
// format); exponent notation digits from Python's '%.*e' formatting.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numerics/math1.h"

namespace zeb {
namespace {

// Pairs of a routine's text and the expected one.
void ExpectTexts(const std::vector<std::pair<std::string, std::string_view>>& cases) {
  // Each pair is checked separately, so one wrong text does not hide the others.
  for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

template <class E>
void ExpectMessage(E&& call, std::string_view message) {
  // Fails if call returns normally; an Exception must carry exactly message, and any other type
  // escapes to the test runner as a failure.
  try {
    call();
    ADD_FAILURE() << "no exception, expected: " << message;
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

TEST(Math1Format, DigitTexts) {
  // Width pads with zeros or keeps only the lowest digits. Decimal keeps its sign outside the
  // width (-0042), while Hex, Octal and Bin show the 32-bit two's complement, capped at 8, 11 and
  // 32 digits, and a width of 0 keeps one digit.
  ExpectTexts({
      {Decimal(-42, 4), "-0042"},
      {Decimal(12345, 3), "345"},
      {Decimal(7, 0), "7"},
      {Decimal(5, 12), "000000000005"},
      {Decimal(INT_MIN, 10), "-2147483648"},
      {Decimal(INT_MAX, 10), "2147483647"},
      {Hex(-1, 4), "FFFF"},
      {Hex(255, 0), "F"},
      {Hex(255, 9), "000000FF"},
      {Hex(INT_MIN, 8), "80000000"},
      {Hex(0x2BADF00D, 8), "2BADF00D"},
      {Octal(-1, 11), "37777777777"},
      {Octal(8, 0), "0"},
      {Octal(511, 20), "00000000777"},
      {Bin(5, 8), "00000101"},
      {Bin(2, 0), "0"},
      {Bin(-1, 40), std::string(32, '1')},
  });
}

TEST(Math1Format, RomanNumerals) {
  // 1 to 29999 convert, with thousands as repeated M past 3999; 0, negatives and 30000 give an
  // empty string.
  ExpectTexts({
      {Roman(1994), "MCMXCIV"},
      {Roman(1), "I"},
      {Roman(4), "IV"},
      {Roman(10), "X"},
      {Roman(40), "XL"},
      {Roman(50), "L"},
      {Roman(100), "C"},
      {Roman(500), "D"},
      {Roman(1000), "M"},
      {Roman(2024), "MMXXIV"},
      {Roman(3999), "MMMCMXCIX"},
      {Roman(5000), "MMMMM"},
      {Roman(10000), std::string(10, 'M')},
      {Roman(29999), std::string(29, 'M') + "CMXCIX"},
      {Roman(0), ""},
      {Roman(-5), ""},
      {Roman(30000), ""},
  });
}

TEST(Math1Format, FixedAndScientificText) {
  // Negative decimals select exponent notation, padded to the width; 1e150 in 12 places gives a
  // field of 12 asterisks.
  ExpectTexts({
      {strf(3.14159, 8, 3), "   3.142"},
      {strf(-2.5, 1, 0), "-2"},  // halves to even
      {strf(23456.78, 10, -2), " 2.346E+04"},
      {strf(-0.001, 10, -2), "-1.000E-03"},
      {strf(1e150, 12, -2), "************"},
  });
}

TEST(Math1Format, EngineeringNotation) {
  // With negative digits the prefix letter replaces the decimal point (4k7, 1m00); with positive
  // digits the count is significant digits (1.00k). Values beyond the prefixes keep the smallest
  // or largest one.
  ExpectTexts({
      {EEngStr(4700, -2), "4k7"},
      {EEngStr(0.000012, 3), "12.0u"},
      {EEngStr(0, 3), "0.00"},
      {EEngStr(0, -2), "0.0"},
      {EEngStr(1000, 3), "1.00k"},
      {EEngStr(1e-6, 3), "1.00u"},
      {EEngStr(1e-9, 2), "1.0n"},
      {EEngStr(-4700, 3), "-4.70k"},
      {EEngStr(123456, 4), "123.5k"},
      {EEngStr(0.001, -3), "1m00"},
      {EEngStr(12345, -2), "12k"},  // no decimal point left to replace
      {EEngStr(47, -2), "47"},
      {EEngStr(5, 1), "5"},
      {EEngStr(2.5e-20, 2), "0.025a"},      // below the smallest prefix
      {EEngStr(1e20, 3), "100000000T"},     // above the largest prefix
      {EEngStr(3.3e9, 12), "3.30000000G"},  // Digits limited to 9
  });
}

TEST(Math1Format, ExponentNotation) {
  // The mantissa is scaled to at least 0.1 and below 1, with the exponent adjusted. One blank is
  // always kept before a positive mantissa, so the text can run past TotalWidth. More than 15
  // decimals are cut to 15, and 0.125 at two decimals gives 0.12.
  ExpectTexts({
      {MakeEFormat(2345.678, 12, 4), "  0.2346E+04"},
      {MakeEFormat(0, 8, 2), " 0.00E+00"},  // longer than TotalWidth, not cut
      {MakeEFormat(1e-6, 10, 3), " 0.100E-05"},
      {MakeEFormat(-9.9996, 12, 4), " -0.1000E+02"},  // rounding carries into the exponent
      {MakeEFormat(1e100, 8, 2), " 0.10E+101"},
      {MakeEFormat(1.5e-300, 10, 2), " 0.15E-299"},
      {MakeEFormat(1.0 / 3, 8, 20), " 0.333333333333333E+00"},
      {MakeEFormat(123, 50, 3), "                               0.123E+03"},
      {MakeEFormat(-0.000123456, 14, 6), " -0.123456E-03"},
      {MakeEFormat(0.125, 8, 2), " 0.12E+00"},
      {MakeEFormat(9.5, 8, 1), " 0.95E+01"},
  });
}

TEST(Math1Format, DegreeNotation) {
  // dfNumeric shows at most 8 decimals even when 12 are asked for, and a negative angle keeps its
  // sign on the degrees even when they are 0, as long as it does not round to zero.
  ExpectTexts({
      {DegreeToStr(12.5, dfDeg, 2), "12.50\u00B0"},
      {DegreeToStr(-12.5, dfNumeric, 1), "-12.5"},
      {DegreeToStr(12.5, dfNumeric, 12), "12.50000000"},
      {DegreeToStr(-0.5, dfDegMin, 0), "-0\u00B0  30'"},
      {DegreeToStr(10.508333333333333, dfDegMin, 1), "10\u00B0 30.5'"},
      {DegreeToStr(-10.5, dfDegMin, 2), "-10\u00B0 30.00'"},
      {DegreeToStr(12.504166666666666, dfDegMinSec, 1), "12\u00B0 30' 15.0\""},
      {DegreeToStr(5 + 5.0 / 60 + 3.0 / 3600, dfDegMinSec, 0), "5\u00B0  5'   3\""},
      {DegreeToStr(-0.0001, dfDegMinSec, 0), "0\u00B0  0'   0\""},  // rounds to zero
      // Rounding carries through seconds and minutes into the degrees.
      {DegreeToStr(29.999999999, dfDegMinSec, 2), "30\u00B0  0'  0.00\""},
      {DegreeToStr(59.99999, dfDegMin, 2), "60\u00B0  0.00'"},
      {DegreeToStr(std::numeric_limits<double>::quiet_NaN(), dfDegMin, 2), "NAN"},
  });
}

// The number at the start of text (after blanks).
double LeadingNumber(std::string_view text) {
  // Blanks are skipped so the padded minute and second fields parse.
  const size_t first = text.find_first_not_of(' ');
  // Stays -1 when no number can be parsed.
  double value = -1;
  std::from_chars(text.data() + first, text.data() + text.size(), value);
  return value;
}

TEST(Math1Format, DegreeFieldsNeverShowSixty) {
  // Angles whose seconds lie just below a whole minute, so that they round up to it.
  for (int decimals = 0; decimals <= 8; ++decimals) {
    for (double degrees : {359.0, 123.0, 1.0, 0.0}) {
      // The seconds fall 0.4 units of the last decimal short of 60; at 2 decimals that is 59.996,
      // which rounds to 60.00 and must carry into the minutes and degrees.
      const double x = degrees + 59.0 / 60 + (60 - 0.4 * std::pow(10.0, -decimals)) / 3600;
      const std::string text = DegreeToStr(x, dfDegMinSec, decimals);
      // Steps past the degree sign and the blank after it to the minutes field.
      const size_t minutes = text.find("\u00B0 ") + 3;
      const size_t seconds = text.find("' ") + 2;
      // Each carry must yield one more degree, with minutes and seconds shown as 0.
      EXPECT_EQ(LeadingNumber(text), degrees + 1) << text;
      EXPECT_EQ(LeadingNumber(std::string_view(text).substr(minutes)), 0) << text;
      EXPECT_EQ(LeadingNumber(std::string_view(text).substr(seconds)), 0) << text;
    }
  }
}

// A double and its big-endian image in upper-case hex.
struct DoubleImage {
  double value;
  std::string_view image;
};

// Python: struct.pack('>d', value).hex().upper()
constexpr DoubleImage kDoubleImages[] = {
    {1.0, "3FF0000000000000"},
    {-2.5, "C004000000000000"},
    {0.1, "3FB999999999999A"},
    {1e308, "7FE1CCF385EBC8A0"},
    {5e-324, "0000000000000001"},
    {-0.0, "8000000000000000"},
    {123456.789, "40FE240C9FBE76C9"},
    {2.2250738585072014e-308, "0010000000000000"},
    {1.7976931348623157e308, "7FEFFFFFFFFFFFFF"},
    {1.0 / 3, "3FD5555555555555"},
    {std::numeric_limits<double>::infinity(), "7FF0000000000000"},
    {-std::numeric_limits<double>::infinity(), "FFF0000000000000"},
};

struct SingleImage {
  float value;
  std::string_view image;
};

// Python: struct.pack('>f', value).hex().upper()
constexpr SingleImage kSingleImages[] = {
    {1.0f, "3F800000"},
    {0.1f, "3DCCCCCD"},
    {-3.5f, "C0600000"},
    {3.4028234663852886e38f, "7F7FFFFF"},
    {1.401298464324817e-45f, "00000001"},
    {65504.0f, "477FE000"},
    {-std::numeric_limits<float>::infinity(), "FF800000"},
};

// long double with the 10-byte image of the 80-bit format, most significant byte first.
struct ExtendedImageCase {
  long double value;
  std::string_view image;
};

// numpy: np.longdouble(text).tobytes()[:10][::-1].hex().upper()
const ExtendedImageCase kExtendedImages[] = {
    {1.0L, "3FFF8000000000000000"},
    {0.1L, "3FFBCCCCCCCCCCCCCCCD"},
    {-2.5L, "C000A000000000000000"},
    {1e4000L, "73E6D1BA8323FE558C61"},
    {-1e-4940L, "80000000000663278E62"},  // denormal
    {LDBL_TRUE_MIN, "00000000000000000001"},
    {LDBL_MIN, "00018000000000000000"},
    {LDBL_MAX, "7FFEFFFFFFFFFFFFFFFF"},
    {0.0L, "00000000000000000000"},
    {-0.0L, "80000000000000000000"},
    {std::numeric_limits<long double>::infinity(), "7FFF8000000000000000"},
};

template <class T>
bool SameBits(T a, T b) {
  // Compares bit images, so -0.0 and 0.0 differ. A 16-byte long double is compared only on its
  // first 10 bytes, those of the 80-bit format, leaving the padding out.
  return std::memcmp(&a, &b, sizeof(T) == 16 ? 10 : sizeof(T)) == 0;
}

TEST(Math1Format, DoubleAndSingleImages) {
  // FPNumToHex gives the big-endian image, and the reverse reading must restore the same bits.
  for (const DoubleImage& c : kDoubleImages) {
    EXPECT_EQ(FPNumToHex(c.value), c.image);
    EXPECT_TRUE(SameBits(HexToDouble(c.image), c.value)) << c.image;
  }
  for (const SingleImage& c : kSingleImages) {
    EXPECT_EQ(FPNumToHex(c.value), c.image);
    EXPECT_TRUE(SameBits(HexToSingle(c.image), c.value)) << c.image;
  }
  // Lower-case digits read the same as upper-case.
  EXPECT_EQ(HexToDouble("3ff0000000000000"), 1.0);  // either letter case
  EXPECT_TRUE(std::isnan(HexToDouble("7FF8000000000001")));
  EXPECT_TRUE(std::isnan(HexToSingle("7fc00000")));
}

TEST(Math1Format, ExtendedImages) {
  for (const ExtendedImageCase& c : kExtendedImages) {
    EXPECT_EQ(FPNumToHex(c.value), c.image);
    const long double back = HexToExtended(c.image);
    // Equality alone would accept -0.0 for 0.0, so the sign bit is compared too.
    EXPECT_TRUE(back == c.value && std::signbit(back) == std::signbit(c.value)) << c.image;
  }
  EXPECT_EQ(FPNumToHex(std::numeric_limits<long double>::quiet_NaN()), "7FFFC000000000000000");
  EXPECT_TRUE(std::isnan(HexToExtended("FFFFC000000000000001")));
  EXPECT_EQ(HexToExtended("fFFf8000000000000000"), -std::numeric_limits<long double>::infinity());
  // A pseudo-denormal (field 0 with the integer bit) has the value it denotes on x87.
  EXPECT_EQ(HexToExtended("00008000000000000000"), LDBL_MIN);
}

TEST(Math1Format, ExtendedImageMatchesMemoryOnThisMachine) {
  // Runs only where long double has a 64-bit significand, the 10-byte layout.
  if constexpr (std::numeric_limits<long double>::digits == 64) {
    const long double values[] = {1.0L, -0.1L, 3.0L / 7, 1e-4945L, 1e4931L, 12345.678L};
    for (long double x : values) {
      unsigned char bytes[sizeof(long double)];
      std::memcpy(bytes, &x, sizeof bytes);
      std::string raw;
      for (int k = 9; k >= 0; --k) {  // little endian: the sign and exponent come last
        static constexpr char kDigits[] = "0123456789ABCDEF";
        raw += kDigits[bytes[k] >> 4];
        raw += kDigits[bytes[k] & 15];
      }
      EXPECT_EQ(FPNumToHex(x), raw);
      EXPECT_TRUE(SameBits(HexToExtended(raw), x)) << raw;
    }
  } else {
    GTEST_SKIP() << "long double is not the 10-byte format here";
  }
}

TEST(Math1Format, InvalidHexImages) {
  // Images need exactly 16, 8 or 20 hex digits; a wrong length, sign, blank or non-hex letter
  // raises with the input quoted in the message.
  ExpectMessage([] { HexToDouble("3FF"); }, "HexToDouble: invalid hex string \"3FF\"");
  ExpectMessage([] { HexToDouble("3FF000000000000G"); },
                "HexToDouble: invalid hex string \"3FF000000000000G\"");
  ExpectMessage([] { HexToDouble("-3FF000000000000"); },
                "HexToDouble: invalid hex string \"-3FF000000000000\"");
  ExpectMessage([] { HexToSingle("3F80000"); }, "HexToSingle: invalid hex string \"3F80000\"");
  ExpectMessage([] { HexToSingle(" 3F80000"); }, "HexToSingle: invalid hex string \" 3F80000\"");
  ExpectMessage([] { HexToExtended("3FFF800000000000000"); },
                "HexToExtended: invalid hex string \"3FFF800000000000000\"");
  ExpectMessage([] { HexToExtended("3FFX8000000000000000"); },
                "HexToExtended: invalid hex string \"3FFX8000000000000000\"");
  // The empty string raises as well.
  EXPECT_THROW(HexToDouble(""), EZEBError);
}

TEST(Math1Format, StrToIntDefault) {
  struct Case {
    std::string_view text;
    int expected;
  };
  constexpr int kDefault = 99;
  // Leading blanks, + and leading zeros are accepted. Empty or blank text, any trailing character
  // including a blank, a value outside 32 bits and a $ prefix all return the default.
  const Case cases[] = {
      {"123", 123},
      {"  -45", -45},
      {"+5", 5},
      {"0007", 7},
      {"", kDefault},
      {"  ", kDefault},
      {"12a", kDefault},
      {"5 ", kDefault},
      {"-", kDefault},
      {"2147483647", INT_MAX},
      {"2147483648", kDefault},
      {"-2147483648", INT_MIN},
      {"-2147483649", kDefault},
      {"99999999999", kDefault},
      {"$1F", kDefault},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToIntDefault(c.text, kDefault), c.expected) << c.text;
}

TEST(Math1Format, GrayCodeIsAOneBitStepBijection) {
  std::set<uint16_t> seen;
  // A 32-bit counter is needed to stop after 0xFFFF; a 16-bit one would wrap to 0 and loop
  // forever.
  for (uint32_t w = 0; w <= 0xFFFF; ++w) {
    const uint16_t g = GrayCode(static_cast<uint16_t>(w));
    seen.insert(g);
    if (w > 0) {
      EXPECT_EQ(std::popcount(unsigned(g ^ GrayCode(static_cast<uint16_t>(w - 1)))), 1);
    }
  }
  EXPECT_EQ(seen.size(), 65536u);
  EXPECT_EQ(GrayCode(0), 0);
  // 2 XOR (2 >> 1) = 3, and 0xFFFF XOR 0x7FFF = 0x8000.
  EXPECT_EQ(GrayCode(2), 3);
  EXPECT_EQ(GrayCode(0xFFFF), 0x8000);
}

struct DegreeTriple {
  double deg, min, sec;
};

TEST(Math1Format, ConvertDegrees) {
  struct Case {
    DegreeTriple in;
    TDegreeFormat from, to;
    DegreeTriple expected;
  };
  // A negative angle keeps its sign on the degrees only, so -0.0 with 30 minutes gives -0.5.
  // 10.2625 splits into 15.75 minutes, so 15 minutes and 45 seconds. Converting to the same format
  // drops fields it has no use for, and dfNumeric leaves all three fields untouched.
  const Case cases[] = {
      {{10, 30.5, 0}, dfDegMin, dfDegMinSec, {10, 30, 30}},
      {{10.5, 0, 0}, dfDeg, dfDegMin, {10, 30, 0}},
      {{-10.5, 0, 0}, dfDeg, dfDegMinSec, {-10, 30, 0}},
      {{10.2625, 0, 0}, dfDeg, dfDegMinSec, {10, 15, 45}},
      {{-10, 30, 0}, dfDegMin, dfDeg, {-10.5, 0, 0}},
      {{-0.0, 30, 0}, dfDegMinSec, dfDeg, {-0.5, 0, 0}},
      {{10, 30.75, 36}, dfDegMinSec, dfDeg, {10.51, 0, 0}},  // whole minutes only
      {{10, 30, 30}, dfDegMinSec, dfDegMin, {10, 30.5, 0}},
      {{10.5, 20, 30}, dfDeg, dfDeg, {10.5, 0, 0}},
      {{10, 20, 30}, dfDegMin, dfDegMin, {10, 20, 0}},
      {{10, 20, 30}, dfDegMinSec, dfDegMinSec, {10, 20, 30}},
      {{10.5, 20, 30}, dfNumeric, dfDegMin, {10.5, 20, 30}},
      {{10.5, 20, 30}, dfDeg, dfNumeric, {10.5, 20, 30}},
  };
  for (const Case& c : cases) {
    DegreeTriple v = c.in;
    ConvertDegrees(v.deg, v.min, v.sec, c.from, c.to);
    EXPECT_NEAR(v.deg, c.expected.deg, 1e-12) << c.in.deg << " " << c.from << "->" << c.to;
    EXPECT_NEAR(v.min, c.expected.min, 1e-10) << c.in.deg << " " << c.from << "->" << c.to;
    EXPECT_NEAR(v.sec, c.expected.sec, 1e-8) << c.in.deg << " " << c.from << "->" << c.to;
  }
}

TEST(Math1Format, ConvertDegreesRejectsFieldsOutOfRange) {
  // 61 minutes is refused first.
  double deg = 1, min = 61, sec = -1;
  ExpectMessage([&] { ConvertDegrees(deg, min, sec, dfDegMin, dfDeg); },
                "ConvertDegrees: invalid range of minutes");
  // 60 passes the minute check, so the negative seconds are reported next.
  min = 60;
  ExpectMessage([&] { ConvertDegrees(deg, min, sec, dfDegMin, dfDeg); },
                "ConvertDegrees: invalid range of seconds");
  sec = std::numeric_limits<double>::quiet_NaN();
  // NaN seconds raise even when both formats are dfNumeric.
  EXPECT_THROW(ConvertDegrees(deg, min, sec, dfNumeric, dfNumeric), EZEBMath1Error);
}

TEST(Math1Format, RoundDegrees) {
  struct Case {
    int deg, min, sec;
    bool up;
    int eDeg, eMin, eSec;
  };
  // 400 is held to 360 in either direction, up from 359°59'59" gives 360, and negative fields give
  // all zeros.
  const Case cases[] = {
      {7, 0, 0, true, 10, 0, 0},    {7, 0, 0, false, 5, 0, 0},     {1, 30, 0, false, 1, 0, 0},
      {1, 30, 0, true, 2, 0, 0},    {2, 0, 1, true, 3, 0, 0},      {359, 59, 59, true, 360, 0, 0},
      {400, 0, 0, true, 360, 0, 0}, {400, 0, 0, false, 360, 0, 0}, {0, 0, 45, true, 0, 1, 0},
      {0, 0, 45, false, 0, 0, 30},  {0, 0, 4, true, 0, 0, 5},      {0, 0, 0, true, 0, 0, 0},
      {0, 7, 30, true, 0, 10, 0},   {0, 7, 30, false, 0, 5, 0},    {0, 45, 0, true, 1, 0, 0},
      {0, 75, 0, false, 0, 30, 0},  {0, 0, 99, false, 0, 0, 30},   {-1, 5, 5, true, 0, 0, 0},
      {3, -1, 0, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int deg = c.deg, min = c.min, sec = c.sec;
    RoundDegrees(deg, min, sec, c.up);
    EXPECT_EQ(deg, c.eDeg) << c.deg << " " << c.min << " " << c.sec << " up " << c.up;
    EXPECT_EQ(min, c.eMin) << c.deg << " " << c.min << " " << c.sec << " up " << c.up;
    EXPECT_EQ(sec, c.eSec) << c.deg << " " << c.min << " " << c.sec << " up " << c.up;
  }
}

}  // namespace
}  // namespace zeb
