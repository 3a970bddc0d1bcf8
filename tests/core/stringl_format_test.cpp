/*
 * Checks the text formatters of core/stringl.h against fixed expected strings. It covers fixed and
 * scientific number layouts with width, zero fill, forced plus and clamping, as well as list,
 * boolean, tri-state and time texts, and the rendering of variant scalars and nested arrays. Most
 * tests build a table that pairs formatter output with expected text and hand it to ExpectTexts.
 * The rounding tests compare against exact reference digits, and the long double test also
 * compares with snprintf over chosen and random values. IntArray, Grid and Cube build TVariant
 * arrays with known contents, so the expected array dumps can be written by hand.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/stringl.h"

namespace zeb {
namespace {

// Non-finite inputs for the tests that expect the words NAN and INF instead of digits.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One table row: actual is the owned text a formatter produced; expected views a string literal,
// which lives for the whole program.
struct TextCase {
  std::string actual;
  std::string_view expected;
};

// Compares row by row with EXPECT rather than ASSERT, so every mismatch in a table is reported,
// each tagged with its index in the table.
void ExpectTexts(const std::vector<TextCase>& cases) {
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
}

// std::from_chars yields the double nearest the decimal text; if parsing fails, value keeps its 0,
// so callers pass well-formed text such as "1e-5".
double ParseDouble(std::string_view text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// A negative width asks for zero fill, as in "-0003.50". Decimals of -2 ask for scientific layout,
// where the mantissa gets width minus 7 decimals: a width of 10 gives 3. When the exponent would
// need three digits, asterisks fill the width, as 1e150 shows.
TEST(StringlFormat, WidthPrecisionAndNotationOfEachFormatter) {
  ExpectTexts({
      {strff(-3.5, -8, 2), "-0003.50"},
      {strff(3.14159, 8, 3), "   3.142"},
      {strff(1e150, 12, -2), "************"},
      {strff(23456.78, 10, -2), " 2.346E+04"},
      {strff(-0.001, 10, -2), "-1.000E-03"},
      {strffForcePlus(3.5, 6, 2), " +3.50"},
      {strffForcePlus(3.5, -6, 2), "+03.50"},
      {strffForcePlus(0.5, 4, 2), "+0.50"},
      {FormatData(2345.6789, 10, 2), "   2345.68"},
      {FormatData(0.001, 8, 2), " 1.0000000E-03"},
      {FormatData(0, 6, 2), "  0.00"},
      {FormatData(1e9, 12, 0), " 1.00000000000E+09"},
      {FormatData(999999999, 12, 0), "   999999999"},
      {SigDigStr(123.456, 8, 4), "   123.5"},
      {SigDigStr(234567.8, 8, 4), "  234568"},
      {SigDigStr(0.0123, 8, 3), "  0.0123"},
      {SigDigStr(0.00023456, 8, 3), " 2.35E-04"},
      {AutoFormatData(123.456, 4), "123.5"},
      {AutoFormatData(0.5, 3), "0.50"},
      {AutoFormatData(0.0123, 4), "1.230E-02"},
      {AutoFormatData(23456.7, 4), "2.346E+04"},
      {AutoFormatData(0, 3), "0.00"},
      {AutoFormatData(99.99, 3), "100.0"},
  });
}

// Correctly rounded digits of the exact binary value, from Python's format(x, '.{d}f').
TEST(StringlFormat, FixedLayoutMatchesReferenceRounding) {
  // Each row holds the value, the decimals asked for and the reference text.
  const struct {
    double x;
    int decimals;
    std::string text;
  } cases[] = {
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {2.675, 2, "2.67"},
      {1.005, 2, "1.00"},
      {0.045, 2, "0.04"},
      {1.45, 1, "1.4"},
      {0.5, 0, "0"},
      {1.5, 0, "2"},
      {2.5, 0, "2"},
      {-2.5, 0, "-2"},
      {8.5, 0, "8"},
      {9.5, 0, "10"},
      {0.30000000000000004, 17, "0.30000000000000004"},
      {0.30000000000000004, 1, "0.3"},
      {1e+22, 0, "10000000000000000000000"},
      {1e+23, 0, "99999999999999991611392"},
      {5e-324, 330, "0." + std::string(323, '0') + "4940656"},
      {9.9999995, 6, "9.999999"},
      {9.9999995, 7, "9.9999995"},
      {999999.9999995, 6, "999999.999999"},
      {0.9999999999, 9, "1.000000000"},
      {1e-06, 6, "0.000001"},
      {1e-06, 7, "0.0000010"},
      {4503599627370495.5, 0, "4503599627370496"},
      {1.7976931348623157e+308, 0,
       "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589"
       "558632766878171540458953514382464234321326889464182768467546703537516986049910576551282"
       "076245490090389328944075868508455133942304583236903222948165808559332123348274797826204"
       "144723168738177180919299881250404026184124858368"},
      {0.3, 20, "0.29999999999999998890"},
      {0.3333333333333333, 16, "0.3333333333333333"},
      {0.6666666666666666, 16, "0.6666666666666666"},
      {1000000000000000.2, 1, "1000000000000000.2"},
      {-0.0005, 3, "-0.001"},
      {123456789.125, 2, "123456789.12"},
      {-1234.5675, 3, "-1234.568"},
      {9.5367431640625e-07, 20, "0.00000095367431640625"},
      {0.1, 30, "0.100000000000000005551115123126"},
  };
  // A width of 1 is narrower than any of these texts, so no padding is added and the digits are
  // compared alone; the second check widens the field by three to confirm right alignment with
  // spaces.
  for (const auto& c : cases) {
    EXPECT_EQ(strff(c.x, 1, c.decimals), c.text) << c.x << " with " << c.decimals;
    // Right-aligned in a wider field.
    EXPECT_EQ(strff(c.x, static_cast<int>(c.text.size()) + 3, c.decimals), "   " + c.text);
  }
}

// Mantissa digits from Python's '%.{n}E' % x; strff(x, n + 7, -2) shows n mantissa decimals
// behind a sign column, with two exponent digits, or asterisks when the exponent needs three.
TEST(StringlFormat, ScientificLayoutMatchesReferenceRounding) {
  // Each row holds the value, the mantissa decimals n and the reference text, which has no sign
  // column.
  const struct {
    double x;
    int mantissaDecimals;
    std::string_view text;
  } cases[] = {
      {2.675, 2, "2.67E+00"},
      {1e+22, 3, "1.000E+22"},
      {9.9999995, 6, "9.999999E+00"},
      {9.9999995, 5, "1.00000E+01"},
      {0.30000000000000004, 16, "3.0000000000000004E-01"},
      {1.5e-05, 0, "2E-05"},
      {2.5, 0, "2E+00"},
      {3.5, 0, "4E+00"},
      {12500000000.0, 1, "1.2E+10"},
      {1.2345678901234568e+17, 17, "1.23456789012345680E+17"},
      {99.99, 2, "1.00E+02"},
      {99.995, 3, "1.000E+02"},
      {0.00023456, 2, "2.35E-04"},
      {9.995e+99, 2, "1.00E+100"},
      {9.994e+99, 2, "9.99E+99"},
      {1e-99, 3, "1.000E-99"},
      {-0.001, 3, "-1.000E-03"},
      {23456.78, 3, "2.346E+04"},
      {0.3333333333333333, 20, "3.33333333333333314830E-01"},
      {5e-324, 3, "4.941E-324"},
      {1.7976931348623157e+308, 3, "1.798E+308"},
      {0.5, 0, "5E-01"},
      {0.15, 1, "1.5E-01"},
      {-9.5, 0, "-1E+01"},
  };
  for (const auto& c : cases) {
    // The width that yields n mantissa decimals; for example, 2 decimals need 9 columns.
    const int width = c.mantissaDecimals + 7;
    // The distance from 'E' to the end is 4 for "E+dd". "2.67E+00" has E at index 4 and size 8,
    // while "1.00E+100" gives 5.
    const bool twoExponentDigits = c.text.size() - c.text.find('E') == 4;
    // Positive values get a leading space for the sign column; negative ones already carry '-'.
    std::string expected = (c.x < 0 ? "" : " ") + std::string(c.text);
    // Left-pads when the text is shorter than the width. For -9.5 with 0 decimals the width is 7
    // and "-1E+01" is 6 long, so one space is added.
    expected.insert(0, width - std::min<int>(width, expected.size()), ' ');
    // Two exponent digits would be one character fewer than the reference's three.
    if (!twoExponentDigits) expected.assign(std::max<size_t>(width, expected.size() - 1), '*');
    // For 9.995e+99 with 2 decimals the expected text is nine asterisks: the width is 9, and the
    // padded " 1.00E+100" has 10 characters, less one.
    EXPECT_EQ(strff(c.x, width, -2), expected) << c.x;
  }
}

// Values that a double cannot hold take the exact long double path; digits from an exact
// decimal expansion of the 80-bit values (Python fractions and decimal).
TEST(StringlFormat, LongDoubleKeepsItsOwnDigits) {
  // 1.0L / 3.0L is evaluated in long double, so the digits past the seventeenth come from the
  // longer significand, not from a double.
  EXPECT_EQ(strff(1.0L / 3.0L, 1, 25), "0.3333333333333333333423684");
  EXPECT_EQ(strff(0.1L, 1, 25), "0.1000000000000000000013553");
  // Adding 0x1p-62 lifts 2.5 just above the tie, so it rounds up to 3, while plain 2.5 ties to the
  // even 2.
  EXPECT_EQ(strff(2.5L + 0x1p-62L, 1, 0), "3");  // just above the tie
  EXPECT_EQ(strff(2.5L, 1, 0), "2");
  // 1e4000L is beyond the range of a double. Its nearest long double lies below 10^4000, so it
  // prints with exactly 4000 integer digits, beginning with nines.
  const std::string huge = strff(1e4000L, 1, 0);
  EXPECT_EQ(huge.size(), 4000u);
  EXPECT_EQ(huge.substr(0, 30), "999999999999999999996546387309");
  // Both exponents need four digits, so the scientific layout fills the whole width with asterisks
  // and keeps no sign for the negative value.
  EXPECT_EQ(strff(1e4000L, 14, -2), "**************");
  EXPECT_EQ(strff(-1e-4000L, 10, -2), "**********");
}

// The fixed layout of long doubles against glibc's printf "%.*Lf", which also rounds the exact
// binary value to even; the test program runs in the C locale, so its point is '.'.
std::string PrintfFixed(long double x, int decimals) {
  // snprintf with a null buffer and size 0 returns the length the text needs without writing
  // anything; the string is sized to that length.
  std::string text(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*Lf", decimals, x)), '\0');
  // The size passed counts the terminating null, which lands on the string's own terminator slot,
  // so the text is written in full and no character is cut.
  std::snprintf(text.data(), text.size() + 1, "%.*Lf", decimals, x);
  return text;
}

// Compares strff's fixed layout with PrintfFixed. It first tries hand-picked values around ties,
// around the 128-bit limits named in the comments and among subnormals, each with both signs and
// several decimal counts, and then 20000 random values.
TEST(StringlFormat, LongDoubleFixedLayoutMatchesPrintf) {
  // 2^64 - 1 has all 64 significand bits set; scaled by powers of two, it reaches the ends of the
  // integer and fraction ranges.
  const long double kTop = 0x1p64L - 1;  // the largest 64-bit significand
  const long double values[] = {
      // Ties at the last decimal (of 0 or 2 decimals) that a double cannot hold: the even digit
      // wins, and a bit more or less decides.
      0x1p60L + 1.5L, 0x1p60L + 2.5L, 0x1p55L + 0.125L, 0x1p55L + 0.375L, 2.5L + 0x1p-62L,
      2.5L - 0x1p-62L, 0.125L + 0x1p-66L, 0.125L - 0x1p-66L, 1.0L / 3, 2.0L / 3, 0.1L,
      1e-3L + 0x1p-75L, 999.9995L, 0.9999999999999999999L,
      // Whole numbers up to and beyond 2^128, where the integer conversion hands over.
      kTop, 0x1p64L + 0x1p12L, kTop * 0x1p63L, kTop * 0x1p64L, kTop * 0x1p65L, 1e30L / 3,
      1e4000L / 3,
      // Tiny values: shifts below and at 2^-128, a subnormal and the smallest normal.
      kTop * 0x1p-127L, kTop * 0x1p-128L, kTop * 0x1p-129L, 0x1p-129L + 0x1p-180L, 1e-30L / 3,
      LDBL_MIN, LDBL_TRUE_MIN * 3};
  // Every magnitude is tried positive and negative, with decimal counts clustered around 18 to 20,
  // where the digits of a 64-bit significand run out.
  for (const long double magnitude : values)
    for (const long double x : {magnitude, -magnitude})
      for (const int decimals : {0, 1, 2, 3, 10, 18, 19, 20, 25}) {
        // Above 1e40 a long double has no fraction bits, so further decimals would only append
        // zeros to texts that are already very long.
        if (std::fabs(x) > 1e40L && decimals > 3) continue;  // thousands of digits say no more
        ASSERT_EQ(strff(x, 1, decimals), PrintfFixed(x, decimals))
            << std::hexfloat << x << " with " << decimals;
      }
  // Random significands over the binary exponents where the digits fit into 128 bits and past
  // either end of them.
  std::mt19937_64 generator(1213);
  // Draws binary exponents from -140 to 80 and 0 to 21 decimals; the fixed seed makes each run
  // draw the same 20000 values.
  std::uniform_int_distribution<int> exponents(-140, 80), decimalCounts(0, 21);
  for (int i = 0; i < 20000; ++i) {
    // The | 1 makes the significand odd, so it is nonzero and its lowest set bit sits exactly at
    // 2^exponent, which fixes how many binary fraction digits the value has.
    const long double x =
        std::ldexp(static_cast<long double>(generator() | 1), exponents(generator));
    const int decimals = decimalCounts(generator);
    ASSERT_EQ(strff(x, 1, decimals), PrintfFixed(x, decimals))
        << std::hexfloat << x << " with " << decimals;
  }
  // Where the layout differs from printf's by design: no sign for -0, words for the rest.
  ExpectTexts({
      {strff(-0.0L, 1, 3), "0.000"},
      {strff(-0x1p-70L, 1, 3), "-0.000"},
      {strff(std::numeric_limits<long double>::quiet_NaN(), 5, 3), "  NAN"},
      {strff(std::numeric_limits<long double>::infinity(), 5, 3), "  INF"},
      {strff(-std::numeric_limits<long double>::infinity(), 5, 3), " -INF"},
      {strff(1.0L / 3, -10, 3), "000000.333"},
  });
}

// With width 7 the scientific mantissa has no decimals and no point, and a width that is too small
// still prints the whole text. Zero fill goes after the sign, -0.0 prints without its sign, and
// -0.001 rounded to 0.00 keeps it.
TEST(StringlFormat, ShortScientificAndZeroFilling) {
  ExpectTexts({
      // Fewer than one mantissa decimal: no point; a text longer than the width is not cut.
      {strff(123.0, 7, -2), "  1E+02"},
      {strff(123.0, 6, -2), " 1E+02"},
      {strff(123.0, 3, -2), " 1E+02"},
      {strff(-123.0, 3, -2), "-1E+02"},
      {strff(1.5e150, 3, -2), "******"},
      {strff(0.0, 10, -2), " 0.000E+00"},
      {strff(-0.0, 10, -2), " 0.000E+00"},
      {strff(23456.78, -10, -2), "02.346E+04"},
      {strff(-23456.78, -10, -2), "-2.346E+04"},
      {strff(-123.0, -7, -2), "-01E+02"},
      {strff(-0.0, 6, 2), "  0.00"},
      {strff(-0.001, 6, 2), " -0.00"},
      {strff(-0.001, -7, 2), "-000.00"},
      {strff(42, -2, 0), "42"},
  });
}

// A plus takes the sign column for zero, positive values and -0.0, and zero fill goes between the
// sign and the digits. Where the digits already fill the width, the text grows by one, as "+0.50"
// does for width 4.
TEST(StringlFormat, ForcePlusKeepsTheDigitOfZero) {
  ExpectTexts({
      {strffForcePlus(0, 1, 0), "+0"},
      {strffForcePlus(0, -1, 0), "+0"},
      {strffForcePlus(0, -3, 0), "+00"},
      {strffForcePlus(0, -4, 1), "+0.0"},
      {strffForcePlus(0.4, 1, 0), "+0"},
      {strffForcePlus(5, -3, 0), "+05"},
      {strffForcePlus(12.5, 2, 1), "+12.5"},
      {strffForcePlus(-3.5, 6, 2), " -3.50"},
      {strffForcePlus(-0.0, 3, 0), " +0"},
      {strffForcePlus(0.0, 10, -2), "+0.000E+00"},
      {strffForcePlus(0.0, -10, -2), "+0.000E+00"},
      {strffForcePlus(23456.78, -10, -2), "+2.346E+04"},
      {strffForcePlus(1e150, 6, -2), "+******"},
  });
}

// NAN and INF are right-aligned, and zero fill turns into spaces. A forced plus signs INF but not
// NAN. FormatData pads NAN to Width + 6, ten columns for width 4, and SigDigStr with its last
// argument true drops the padding.
TEST(StringlFormat, NonFiniteValuesAreNamed) {
  ExpectTexts({
      {strff(kNaN, 6, 2), "   NAN"},
      {strff(-kInf, -6, 2), "  -INF"},
      {strff(kInf, 5, -2), "  INF"},
      {strff(kInf, 1, 0), "INF"},
      {strffForcePlus(kInf, 5, 2), " +INF"},
      {strffForcePlus(kNaN, 5, 2), "  NAN"},
      {FormatData(kNaN, 4, 2), "       NAN"},
      {SigDigStr(kInf, 8, 3), "      INF"},
      {SigDigStr(-kInf, 8, 3, true), "-INF"},
      {AutoFormatData(kNaN, 3), "NAN"},
      {AutoFormatData(-kInf, 3), "-INF"},
  });
}

// Widths beyond the limit yield 1024 characters, decimal counts stop at 1024, and fixed decimals
// of -1 or -7 print no decimals, as the table at the end shows.
TEST(StringlFormat, ExtremeWidthsAndDecimalsAreClamped) {
  EXPECT_EQ(strff(1.5, INT_MAX, 2).size(), 1024u);
  const std::string zeroFilled = strff(-1.5, INT_MIN, 2);
  EXPECT_EQ(zeroFilled.size(), 1024u);
  EXPECT_EQ(zeroFilled.substr(0, 3), "-00");
  EXPECT_EQ(strff(1.5, 4, INT_MAX).size(), 1026u);  // "1." and 1024 decimals
  EXPECT_EQ(strff(1.5, INT_MIN, -2).size(), 1024u);
  EXPECT_EQ(FormatData(1.5, INT_MAX, 2).size(), 1024u);
  EXPECT_EQ(FormatData(1.5, INT_MIN, INT_MIN).size(), 1018u);  // zero filled, Width + 6
  EXPECT_EQ(SigDigStr(1.5, INT_MAX, INT_MAX).size(), 1024u);
  // With both arguments at INT_MIN, SigDigStr falls back to one significant digit in scientific
  // form.
  EXPECT_EQ(SigDigStr(1.5, INT_MIN, INT_MIN), "  2E+00");
  // At INT_MAX AutoFormatData stops at sixteen significant digits, while at INT_MIN it gives the
  // shortest text.
  EXPECT_EQ(AutoFormatData(1.5, INT_MAX), "1.500000000000000");
  EXPECT_EQ(AutoFormatData(1.5, INT_MIN), "1.5");
  ExpectTexts({
      {strff(1.5, 4, -1), "   2"},
      {strff(2.5, 4, -7), "   2"},
      {strff(2.5, 0, 1), "2.5"},
      {SigDigStr(1.5, 8, 0), "       2"},
      {SigDigStr(0, 8, 0), "       0"},
  });
}

// The digits before the point are counted on the number a double stands for, so that powers of
// ten (whose doubles may lie just below them) are not misjudged.
TEST(StringlFormat, PowersOfTenCountExactly) {
  ExpectTexts({
      {SigDigStr(1000, 8, 4), "    1000"},
      {SigDigStr(1e-6, 12, 3), "  0.00000100"},
      {SigDigStr(1e22, 23, 2), " 1.0000000000000000E+22"},
      {SigDigStr(99.99, 8, 3), "   100.0"},
      {SigDigStr(-0.001, 8, 2, true), "-0.0010"},
      {FormatData(1e-6, 10, 6), "  0.000001"},
      {FormatData(9.9e-7, 10, 6), " 9.900000000E-07"},
      {FormatData(0.01, 6, 2), "  0.01"},
      {FormatData(9999.9999, 10, 4), " 9999.9999"},
      {FormatData(10000, 10, 4), " 1.000000000E+04"},
      {AutoFormatData(1000, 4), "1.000E+03"},
      {AutoFormatData(999.9, 4), "999.9"},
      {AutoFormatData(100, 3), "1.00E+02"},
      {AutoFormatData(0.1, 3), "1.00E-01"},
      {AutoFormatData(0.1000001, 3), "0.10"},
      {AutoFormatData(1e-6, 3), "1.00E-06"},
      {AutoFormatData(1e15, 16), "1.000000000000000E+15"},
      {AutoFormatData(-2.5, 2, true), "-2,5"},
  });
  // 10^k for every negative k a double reaches: one significant digit needs exactly -k decimals.
  for (int k = -323; k <= -1; ++k) {
    // Parsed from text, x is the double nearest 10^k, which may lie on either side of it; at -323
    // it is a subnormal.
    const double x = ParseDouble("1e" + std::to_string(k));
    // For k = -3 this expects "0.001": "0.", two zeros, then the digit. The last argument true
    // leaves out the padding to width 400.
    EXPECT_EQ(SigDigStr(x, 400, 1, true), "0." + std::string(-k - 1, '0') + "1") << k;
  }
  // The smallest subnormal, about 4.94e-324, rounds to a single 5 in its 324th decimal place.
  EXPECT_EQ(SigDigStr(5e-324, 400, 1, true), "0." + std::string(323, '0') + "5");
  // 10^k for positive k: its k + 1 integer digits do not fit a width of k + 1, they do fit k + 2
  // (the digits shown are those of the double, 99999999999999991611392 for 1e23).
  for (int k = 1; k <= 308; ++k) {
    // A width of k + 1 must force scientific layout or asterisks, and k + 2 must give plain
    // digits; for k = 3, "1000" fails in width 4 and fits in width 5.
    const double x = ParseDouble("1e" + std::to_string(k));
    const std::string narrow = SigDigStr(x, k + 1, 2);
    EXPECT_NE(narrow.find_first_of("E*"), std::string::npos) << k << ": " << narrow;
    const std::string wide = SigDigStr(x, k + 2, 2);
    EXPECT_EQ(wide.find_first_of("E*"), std::string::npos) << k << ": " << wide;
  }
  // Three significant digits of 1e-300: 299 zeros after the point, then "100".
  EXPECT_EQ(SigDigStr(1e-300, 310, 3, true), "0." + std::string(299, '0') + "100");
}

// Each case pairs an input text, its decimal separator and a width with the right-aligned result;
// empty input yields only spaces.
TEST(StringlFormat, SortableNumericString) {
  ExpectTexts({
      {SortableNumericString(" 12.5 ", '.', 4), " 12.5"},
      {SortableNumericString("12", '.', 3), "   12"},
      {SortableNumericString("123.4", '.', 2), "123.4"},
      {SortableNumericString("1,5", ',', 2), "1,5"},
      {SortableNumericString("", '.', 2), "  "},
  });
}

// As the cases show, a true second argument adds a trailing comma, a positive count below the
// length cuts the list with "...", and a count of 0, a negative count or one past the length shows
// all. The last flag adds brackets, and the double overload takes a digit count before it.
TEST(StringlFormat, CreateParList) {
  const TIntArray ints = {1, 2, 3};
  const TIntArray none;
  const TBoolArray bools = {true, false};
  const bool boolValues[] = {false, true, true};
  const TDoubleArray doubles = {0.5, 123.456, 0.0123, 0};
  const int intValues[] = {-7, 8};
  ExpectTexts({
      {CreateParList(ints, false, 0, true), "[1,2,3]"},
      {CreateParList(ints, false, 2, true), "[1,2,...]"},
      {CreateParList(ints, true, 0, false), "1,2,3,"},
      {CreateParList(ints, false, 3, false), "1,2,3"},
      {CreateParList(ints, false, 9, false), "1,2,3"},
      {CreateParList(ints, false, -1, false), "1,2,3"},
      {CreateParList(ints, true, 1, false), "1,...,"},
      {CreateParList(none, false, 0, true), "[]"},
      {CreateParList(none, false, 0, false), ""},
      {CreateParList(none, true, 0, false), ","},
      {CreateParList(std::span<const int>(intValues), false, 0, true), "[-7,8]"},
      {CreateParList(bools, false, 0, true), "[TRUE,FALSE]"},
      {CreateParList(std::span<const bool>(boolValues), false, 2, false), "FALSE,TRUE,..."},
      {CreateParList(doubles, false, 0, 3, true), "[0.50,1.23E+02,1.23E-02,0.00]"},
      {CreateParList(std::span<const double>(doubles), true, 1, 4, false), "0.500,...,"},
  });
}

TEST(StringlFormat, BooleanAndTriStateTexts) {
  // The expected words for BoolToStr modes 0 through 7, in mode order.
  const std::string_view words[][2] = {{"TRUE", "FALSE"}, {"T", "F"},     {".T.", ".F."},
                                       {"1", "0"},        {"-1", "0"},    {"FF", "00"},
                                       {"YES", "NO"},     {"GOOD", "BAD"}};
  for (int mode = 0; mode < 8; ++mode) {
    EXPECT_EQ(BoolToStr(true, mode), words[mode][0]);
    EXPECT_EQ(BoolToStr(false, mode), words[mode][1]);
  }
  // Modes outside 0 to 7 fall back to TRUE and FALSE, as 8 and -1 show.
  EXPECT_EQ(BoolToStr(true, 8), "TRUE");
  EXPECT_EQ(BoolToStr(false, -1), "FALSE");
  EXPECT_EQ(BinString(true, "on", "off"), "on");
  EXPECT_EQ(BinString(false, "on", "off"), "off");

  // Mode 1 writes false as -1 and undefined as 0; an unknown mode such as 7 uses the mode 0 words.
  ExpectTexts({
      {TriStateToStr(tsTrue, 0), "true"},
      {TriStateToStr(tsFalse, 0), "false"},
      {TriStateToStr(tsUndefined, 0), ""},
      {TriStateToStr(tsTrue, 1), "1"},
      {TriStateToStr(tsFalse, 1), "-1"},
      {TriStateToStr(tsUndefined, 1), "0"},
      {TriStateToStr(tsTrue, 2), "yes"},
      {TriStateToStr(tsFalse, 2), "no"},
      {TriStateToStr(tsUndefined, 2), "unknown"},
      {TriStateToStr(tsFalse, 7), "false"},
  });

  // StrToTriState ignores case and surrounding spaces but not a tab, and accepts +1 and -1; "0",
  // empty text and unknown words give tsUndefined.
  const struct {
    std::string_view text;
    TTriState state;
  } parsed[] = {{" YES ", tsTrue},     {"True", tsTrue},      {"1", tsTrue},
                {"+1", tsTrue},        {"FALSE", tsFalse},    {" -1", tsFalse},
                {"No", tsFalse},       {"0", tsUndefined},    {"", tsUndefined},
                {"ye s", tsUndefined}, {"\tyes", tsUndefined}};
  for (const auto& p : parsed) EXPECT_EQ(StrToTriState(p.text), p.state) << p.text;
}

// TimeString modes 0 to 5 each have their own layout, and 6 gives empty text. Negative and NaN
// input reads as zero, and hundredths are cut rather than rounded, so 59.999 shows 59.99. Mode 5
// uses 12-hour time with a or p, hours are not limited to 16 bits, and infinity and 1e300 give the
// same capped hour count.
TEST(StringlFormat, TimeString) {
  // 65536 hours plus 61.5 seconds, which is expected as 65536:01:01.50.
  const double wrapped = 65536.0 * 3600 + 61.5;  // one hour beyond a 16-bit hour count
  ExpectTexts({
      {TimeString(3723.25, 0), "01:02:03.25"},
      {TimeString(3723.25, 1), "01:02:03"},
      {TimeString(3723.25, 2), " 1h02"},
      {TimeString(3723.25, 3), " 1h02'03\""},
      {TimeString(3723.25, 4), "01:02"},
      {TimeString(3723.25, 5), " 1:02a"},
      {TimeString(3723.25, 6), ""},
      {TimeString(0, 0), "00:00:00.00"},
      {TimeString(-5, 0), "00:00:00.00"},
      {TimeString(kNaN, 0), "00:00:00.00"},
      {TimeString(0.29, 0), "00:00:00.29"},
      {TimeString(60.29, 0), "00:01:00.29"},
      {TimeString(59.999, 0), "00:00:59.99"},
      {TimeString(100 * 3600, 2), "100h00"},
      {TimeString(wrapped, 0), "65536:01:01.50"},
      {TimeString(wrapped, 3), "65536h01'01\""},
      {TimeString(0, 5), "12:00a"},
      {TimeString(12 * 3600, 5), "12:00p"},
      {TimeString(13.5 * 3600, 5), " 1:30p"},
      {TimeString(25 * 3600, 5), " 1:00a"},
      {TimeString(kInf, 1), "277777777777:46:40"},
      {TimeString(1e300, 1), "277777777777:46:40"},
  });
}

// Builds a one-dimensional variant array of ints whose first index is low; for low 5 and two
// elements, the dump shows the bounds Array[5,6].
TVariant IntArray(std::vector<int> values, int low = 0) {
  std::vector<TVariant> elements(values.begin(), values.end());
  return TVariant::MakeArray(std::move(elements), low);
}

// Two levels, element [i][j] = 100 i + j.
TVariant Grid(int ni, int nj) {
  // Each outer element is itself an IntArray of nj ints, which gives a two-level array.
  std::vector<TVariant> outer;
  for (int i = 0; i < ni; ++i) {
    std::vector<int> inner;
    for (int j = 0; j < nj; ++j) inner.push_back(100 * i + j);
    outer.push_back(IntArray(inner));
  }
  return TVariant::MakeArray(std::move(outer));
}

// Three levels, element [i][j][k] = 100 i + 10 j + k.
TVariant Cube(int ni, int nj, int nk) {
  // Like Grid one level deeper: the outer elements are arrays of IntArrays.
  std::vector<TVariant> outer;
  for (int i = 0; i < ni; ++i) {
    std::vector<TVariant> middle;
    for (int j = 0; j < nj; ++j) {
      std::vector<int> inner;
      for (int k = 0; k < nk; ++k) inner.push_back(100 * i + 10 * j + k);
      middle.push_back(IntArray(inner));
    }
    outer.push_back(TVariant::MakeArray(std::move(middle)));
  }
  return TVariant::MakeArray(std::move(outer));
}

// Integers of every width print exactly, including the int64 minimum and the uint64 maximum. Float
// and double print in a ten-column scientific layout, Null prints NULL, and kinds without a text
// form print their type number.
TEST(StringlFormat, ConvertVariantScalars) {
  ExpectTexts({
      {ConvertVariant(TVariant(TVariant::Null{})), "NULL"},
      {ConvertVariant(TVariant(int8_t{-5})), "-5"},
      {ConvertVariant(TVariant(uint8_t{200})), "200"},
      {ConvertVariant(TVariant(int16_t{-300})), "-300"},
      {ConvertVariant(TVariant(uint16_t{65535})), "65535"},
      {ConvertVariant(TVariant(int32_t{-70000})), "-70000"},
      {ConvertVariant(TVariant(uint32_t{4000000000u})), "4000000000"},
      {ConvertVariant(TVariant(std::numeric_limits<int64_t>::min())), "-9223372036854775808"},
      {ConvertVariant(TVariant(std::numeric_limits<uint64_t>::max())), "18446744073709551615"},
      {ConvertVariant(TVariant(0.5f)), " 5.000E-01"},
      {ConvertVariant(TVariant(23456.78)), " 2.346E+04"},
      {ConvertVariant(TVariant(true)), "TRUE"},
      {ConvertVariant(TVariant(false)), "FALSE"},
      {ConvertVariant(TVariant("text")), "text"},
      {ConvertVariant(TVariant()), "(unknown type: 0)"},
      {ConvertVariant(TVariant(TCurrency{12345})), "(unknown type: 6)"},
      {ConvertVariant(TVariant(TVarDate{1.5})), "(unknown type: 7)"},
  });
}

// Dumps begin with the bounds of each level. An empty array with low 0, or one with a negative
// low, reads "undefined array", and past twelve elements a line ends in "...". Two levels print
// one line per second index, listing elements across the first index. Three levels print a layer
// per third index, and Cube(2, 2, 4) shows three of its four layers before " ... more layers".
TEST(StringlFormat, ConvertVariantArrays) {
  std::vector<int> thirteen;
  for (int i = 0; i < 13; ++i) thirteen.push_back(i);
  // Four nested levels; the expected dump treats the innermost array as one element and prints its
  // type number.
  const TVariant deepest = TVariant::MakeArray(
      {TVariant::MakeArray({TVariant::MakeArray({IntArray({1})})})});  // a fourth level
  ExpectTexts({
      {ConvertVariant(IntArray({})), "undefined array"},
      {ConvertVariant(IntArray({1, 2}, -5)), "undefined array"},
      {ConvertVariant(IntArray({}, 3)), "Array[3,2]:\r\n"},
      {ConvertVariant(IntArray({1, 2, 3})), "Array[0,2]:\r\n1,2,3"},
      {ConvertVariant(IntArray({7, 8}, 5)), "Array[5,6]:\r\n7,8"},
      {ConvertVariant(IntArray(thirteen)), "Array[0,12]:\r\n0,1,2,3,4,5,6,7,8,9,10,11..."},
      {ConvertVariant(TVariant::MakeArray({1.5, "a", TVariant(TVariant::Null{})})),
       "Array[0,2]:\r\n 1.500E+00,a,NULL"},
      {ConvertVariant(Grid(2, 3)), "Array[0,1][0,2]:\r\n0,100\r\n1,101\r\n2,102\r\n"},
      {ConvertVariant(Cube(2, 2, 4)),
       "Array[0,1][0,1][0,3]:\r\nlayer 0:\r\n0,100\r\n10,110\r\nlayer 1:\r\n1,101\r\n11,"
       "111\r\nlayer 2:\r\n2,102\r\n12,112\r\n ... more layers"},
      {ConvertVariant(Cube(2, 11, 1)),
       "Array[0,1][0,10][0,0]:\r\nlayer 0:\r\n0,100\r\n10,110\r\n20,120\r\n30,130\r\n40,"
       "140\r\n50,150\r\n60,160\r\n70,170\r\n80,180\r\n90,190\r\n ......\r\n"},
      // Ragged arrays: what is missing is written as nothing.
      {ConvertVariant(TVariant::MakeArray({IntArray({1, 2}), IntArray({3})})),
       "Array[0,1][0,1]:\r\n1,3\r\n2,\r\n"},
      {ConvertVariant(TVariant::MakeArray({IntArray({1, 2}), 5})),
       "Array[0,1][0,1]:\r\n1,\r\n2,\r\n"},
      {ConvertVariant(deepest), "Array[0,0][0,0][0,0]:\r\nlayer 0:\r\n(unknown type: 8192)\r\n"},
  });

  // Thirteen columns and eleven lines: twelve elements per line, ten lines, then the marks.
  const std::string cut = ConvertVariant(Grid(13, 11));
  // The bounds of Grid(13, 11): the first index runs from 0 to 12 and the second from 0 to 10.
  const std::string header = "Array[0,12][0,10]:\r\n";
  ASSERT_EQ(cut.substr(0, header.size()), header);
  // The first line lists the elements with second index 0 across the first twelve outer indices,
  // then "..." in place of the thirteenth.
  const std::string firstLine = "0,100,200,300,400,500,600,700,800,900,1000,1100...\r\n";
  EXPECT_EQ(cut.substr(header.size(), firstLine.size()), firstLine);
  // The line for second index 9 is the tenth and last; " ......" follows it with no line break.
  const std::string tail = "9,109,209,309,409,509,609,709,809,909,1009,1109...\r\n ......";
  EXPECT_EQ(cut.substr(cut.size() - tail.size()), tail);
  size_t lines = 0;
  // Each search restarts two characters after the last "\r\n" found, so each pair is counted once;
  // the expected 11 is the header plus ten lines.
  for (size_t p = cut.find("\r\n"); p != std::string::npos; p = cut.find("\r\n", p + 2)) ++lines;
  EXPECT_EQ(lines, 11u);
}

}  // namespace
}  // namespace zeb
