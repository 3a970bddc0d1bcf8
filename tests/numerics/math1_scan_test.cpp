// Number scanners and validity tests of the elementary math unit, the angle scanner against the
// texts of DegreeToStr, and the date/time scanner in several languages. Day numbers of dates
// were taken from Python's datetime (days since 1899-12-30).
#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/math1.h"
#include "platform/locale.h"

namespace zeb {
namespace {

// This is the saturation value that ScanFPNum is expected to return for numbers too large for a
// double.
const double kMaxDouble = std::numeric_limits<double>::max();

// Positions are 1-based, and end is the position just after the last character consumed.
struct IntScanCase {
  std::string_view text;
  int start;
  int value;
  int end;
  bool overflow;
};

using IntegerScanner = int (*)(std::string_view, int&, bool&);

void ExpectIntScans(IntegerScanner scan, const std::vector<IntScanCase>& cases) {
  for (const IntScanCase& c : cases) {
    int pos = c.start;
    // The flag is preset to the opposite of the expected result, so a scanner that leaves it
    // untouched fails the check.
    bool overflow = !c.overflow;
    EXPECT_EQ(scan(c.text, pos, overflow), c.value) << '"' << c.text << "\" from " << c.start;
    EXPECT_EQ(pos, c.end) << '"' << c.text << "\" from " << c.start;
    EXPECT_EQ(overflow, c.overflow) << '"' << c.text << "\" from " << c.start;
  }
}

TEST(Math1Scan, ScanDecimal) {
  // The overload without the flag gives the same value and position.
  const IntegerScanner scan = [](std::string_view s, int& pos, bool& overflow) {
    // Both overloads are run on their own copies of the position, and they must agree on both
    // value and position.
    int plainPos = pos;
    const int plain = ScanDecimal(s, plainPos);
    const int value = ScanDecimal(s, pos, overflow);
    EXPECT_EQ(plain, value);
    EXPECT_EQ(plainPos, pos);
    return value;
  };
  // Leading blanks are skipped except one in the last position, as in "5 " from 2. Out-of-range
  // values consume all their digits, saturate at INT_MIN or INT_MAX, and set the flag. A start
  // below 1 behaves as 1, and a start beyond the text yields 0 with the position at length + 1.
  ExpectIntScans(scan, {
                           {"123", 1, 123, 4, false},
                           {"  -42abc", 1, -42, 6, false},
                           {"+7", 1, 7, 3, false},
                           {"-", 1, 0, 2, false},  // the sign is consumed
                           {"abc", 1, 0, 1, false},
                           {"", 1, 0, 1, false},
                           {"12 34", 3, 34, 6, false},
                           {"5 ", 2, 0, 2, false},  // a blank in the last position stays
                           {"2147483647", 1, INT_MAX, 11, false},
                           {"-2147483648", 1, INT_MIN, 12, false},
                           {"-0", 1, 0, 3, false},
                           {"000000000000000000042", 1, 42, 22, false},
                           // Out of range: saturated, never wrapped.
                           {"2147483648", 1, INT_MAX, 11, true},
                           {"-2147483649", 1, INT_MIN, 12, true},
                           {"4294967296", 1, INT_MAX, 11, true},
                           {"-4294967297", 1, INT_MIN, 12, true},
                           {"99999999999999999999x", 1, INT_MAX, 21, true},
                           // Positions outside the text.
                           {"12", 0, 12, 3, false},
                           {"12", -5, 12, 3, false},
                           {"12", 100, 0, 3, false},
                           {"12", 3, 0, 3, false},
                       });
}

TEST(Math1Scan, ScanHexOctalBin) {
  // The '$' prefix is accepted only where the scan starts, before any blank. Too many digits keep
  // the low 32 bits and set the flag, so 0x1FFFFFFFF gives 0xFFFFFFFF, which is -1. Leading zeros
  // do not count as overflow.
  ExpectIntScans(ScanHex, {
                              {"FF", 1, 255, 3, false},
                              {"ffg", 1, 255, 3, false},
                              {"$1a", 1, 26, 4, false},
                              {" $1A", 1, 0, 2, false},  // '$' only in position 1
                              {"x$1A", 2, 0, 2, false},
                              {"  7fffFFFF", 1, INT_MAX, 11, false},
                              {"FFFFFFFF", 1, -1, 9, false},
                              {"80000000", 1, INT_MIN, 9, false},
                              {"1FFFFFFFF", 1, -1, 10, true},  // the low 32 bits
                              {"123456789", 1, 0x23456789, 10, true},
                              {"0000000000FF", 1, 255, 13, false},
                          });
  // 37777777777 in octal is 2^32 - 1, which reads as -1. One more gives 2^32, whose low 32 bits
  // are 0, and the flag is set.
  ExpectIntScans(ScanOctal, {
                                {"777", 1, 511, 4, false},
                                {"78", 1, 7, 2, false},
                                {"$7", 1, 0, 1, false},
                                {"37777777777", 1, -1, 12, false},
                                {"40000000000", 1, 0, 12, true},
                            });
  // Thirty-two ones are 2^32 - 1, which is -1. A one followed by 32 zeros is 2^32, which keeps 0
  // and sets the flag.
  const std::string ones(32, '1');
  const std::string bit32 = "1" + std::string(32, '0');
  ExpectIntScans(ScanBin, {
                              {"1011", 1, 11, 5, false},
                              {"102", 1, 2, 3, false},
                              {ones, 1, -1, 33, false},
                              {bit32, 1, 0, 34, true},
                          });
  // These calls use the overloads without an overflow flag.
  int pos = 1;
  EXPECT_EQ(ScanHex("FFFFFFFF", pos), -1);
  pos = 1;
  EXPECT_EQ(ScanOctal("17", pos), 15);
  pos = 1;
  EXPECT_EQ(ScanBin("11", pos), 3);
}

// By the cases, mode sets the accepted decimal separators: 0 accepts none, 1 accepts '.', 2
// accepts ',' and 3 accepts both.
struct FPScanCase {
  std::string_view text;
  bool expAllowed;
  int mode;
  int start;
  double value;
  int end;
};

// Values above the double range saturate at ±kMaxDouble, and values below it become 0. A malformed
// number yields 0 with the position left at the character that broke it, as in "1.5.3" and "1e x".
// Some broken exponents instead keep the mantissa, such as "1e" and "1e+x".
TEST(Math1Scan, ScanFPNum) {
  const FPScanCase cases[] = {
      {"  -12,5e3x", true, 3, 1, -12500, 10},
      {"  -12,5e3x", true, 1, 1, -12, 6},
      {"1E5000", true, 1, 1, kMaxDouble, 7},  // read as 1E500
      {"1E4200", true, 1, 1, kMaxDouble, 7},
      {"1E-5000", true, 1, 1, 0, 8},
      {"1.7976931348623157e308", true, 1, 1, kMaxDouble, 23},  // the largest double itself
      {"1.75e308", true, 1, 1, 1.75e308, 9},                   // not cut at 1.7e308
      {"-1e309", true, 1, 1, -kMaxDouble, 7},
      {"1.5", false, 1, 1, 1.5, 4},
      {"1.5e3", false, 1, 1, 1.5, 4},
      {"1.5.3", true, 1, 1, 0, 4},  // a second separator breaks the number
      {"1e+x", true, 1, 1, 1, 4},
      {"1e", true, 1, 1, 1, 3},
      {"1e x", true, 1, 1, 0, 3},
      {"1e+-5", true, 1, 1, 0, 4},
      {"1e+ 5", true, 1, 1, 0, 4},
      {"1e.5", true, 1, 1, 0, 3},
      {"1eE", true, 1, 1, 0, 3},
      {"1e5e", true, 1, 1, 1e5, 4},
      {"1.e2", true, 1, 1, 100, 5},
      {".E5", true, 1, 1, 0, 4},
      {"-", true, 1, 1, 0, 2},
      {"-x", true, 1, 1, 0, 2},
      {"x", true, 1, 1, 0, 1},
      {"e5", true, 1, 1, 0, 1},
      {".", true, 1, 1, 0, 2},
      {"-.5", true, 1, 1, -0.5, 4},
      {"+5.", true, 1, 1, 5, 4},
      {"12 ", true, 1, 1, 12, 3},
      {"  ", true, 1, 1, 0, 2},  // the last blank is not skipped and breaks the number
      {"1,5", true, 2, 1, 1.5, 4},
      {"1.5", true, 2, 1, 1, 2},
      {"1.5", true, 0, 1, 1, 2},  // mode 0 accepts no separator
      {"0.1", true, 3, 1, 0.1, 4},
      {"2.2250738585072011e-308", true, 1, 1, 2.2250738585072011e-308, 24},
      {"4.9406564584124654e-324", true, 1, 1, 5e-324, 24},
      {"1e-00000000000000000000000007", true, 1, 1, 1e-7, 30},
      {"ab12.5", true, 1, 3, 12.5, 7},
      {"12.5", true, 1, 0, 12.5, 5},
      {"12.5", true, 1, 99, 0, 5},
      {"", true, 1, 1, 0, 1},
  };
  for (const FPScanCase& c : cases) {
    int pos = c.start;
    const double value = ScanFPNum(c.text, c.expAllowed, c.mode, pos);
    // The exact comparison requires correct rounding, including the smallest normal and denormal
    // values.
    EXPECT_EQ(value, c.value) << '"' << c.text << "\" mode " << c.mode;
    EXPECT_EQ(pos, c.end) << '"' << c.text << "\" mode " << c.mode;
  }
}

// The exact decimal digits of 5^1075, which are those of 2^-1075 = 5^1075 * 10^-1075, half the
// smallest denormal double.
std::string DigitsOfFivePower1075() {
  // Multiplying by 5 is done digit by digit, with a carry, 1075 times. 5^1075 has ⌈1075·log10 5⌉ =
  // 752 digits.
  std::vector<int> digits = {1};  // least significant first
  for (int k = 0; k < 1075; ++k) {
    int carry = 0;
    for (int& d : digits) {
      const int v = d * 5 + carry;
      d = v % 10;
      carry = v / 10;
    }
    // The leftover carry can exceed 9, so it is split into as many new high digits as it needs.
    for (; carry > 0; carry /= 10) digits.push_back(carry % 10);
  }
  std::string text;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) text += static_cast<char>('0' + *it);
  return text;
}

TEST(Math1Scan, ScanFPNumRoundsLongMantissasExactly) {
  const std::string half = DigitsOfFivePower1075();  // 752 digits
  const auto scan = [](const std::string& mantissa, int exponent, bool comma) {
    std::string text = mantissa.substr(0, 1) + (comma ? "," : ".") + mantissa.substr(1) + "E" +
                       std::to_string(exponent);
    int pos = 1;
    const double value = ScanFPNum(text, true, 3, pos);
    EXPECT_EQ(pos, static_cast<int>(text.size()) + 1);
    return value;
  };
  // The text is d.ddd…E-324: 752 digits with one before the separator, and -1075 + 751 = -324. Its
  // value is therefore 5^1075·10^-1075 = 2^-1075.
  const int exponent = -1075 + static_cast<int>(half.size()) - 1;
  // Exactly half way between 0 and the smallest denormal: ties to even give 0.
  EXPECT_EQ(scan(half, exponent, false), 0.0);
  EXPECT_EQ(scan(half + std::string(500, '0'), exponent, true), 0.0);
  // Anything above half rounds up, even a digit far beyond the kept ones.
  EXPECT_EQ(scan(half + std::string(500, '0') + "1", exponent, true), 5e-324);
  EXPECT_EQ(scan(half + std::string(5000, '0') + "1", exponent, false), 5e-324);
  // Long integer parts keep their magnitude.
  for (const std::string& text :
       {"1" + std::string(2000, '0') + "E-1999", "3" + std::string(1000, '3') + ",5E-1000"}) {
    int pos = 1;
    // "1" followed by 2000 zeros, times 10^-1999, is 10. The second text has 1001 threes before
    // ",5" and exponent -1000, giving 3.333…35, whose nearest double is that of 10/3.
    EXPECT_EQ(ScanFPNum(text, true, 3, pos), text[0] == '1' ? 10.0 : 3.3333333333333335);
    EXPECT_EQ(pos, static_cast<int>(text.size()) + 1);
  }
}

// Text after a complete number is accepted, as in "12 ab", "1,5" with dsDot, and "1E 5" when no
// exponent is allowed. A second accepted separator, a blank or doubled sign in an exponent, or an
// exponent above 4200 makes the text invalid. Leading zeros in the exponent do not count toward
// that limit.
TEST(Math1Scan, IsValidDouble) {
  struct Case {
    std::string_view text;
    bool expAllowed;
    TDecPSep sep;
    bool valid;
  };
  const Case cases[] = {
      {"", true, dsDot, false},       {"1", true, dsDot, true},
      {"1E", true, dsDot, true},      {"1E+", true, dsDot, true},
      {".", true, dsDot, true},       {"12 ab", true, dsDot, true},
      {"-", true, dsDot, false},      {"+.", true, dsDot, true},
      {"1E 5", true, dsDot, false},   {"1E+-5", true, dsDot, false},
      {"1E4200", true, dsDot, true},  {"1E04200", true, dsDot, true},
      {"1E4201", true, dsDot, false}, {"1E5000", true, dsDot, false},
      {" 5", true, dsDot, true},      {"  ", true, dsDot, false},
      {"1,5", true, dsDot, true},     {"1.5.", true, dsDot, false},
      {"1,5,", true, dsComma, false}, {"1,5.", true, dsBoth, false},
      {"1E5", false, dsDot, true},    {"1E 5", false, dsDot, true},
      {"E5", true, dsDot, false},     {"x", true, dsDot, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsValidDouble(c.text, c.expAllowed, c.sep), c.valid)
        << '"' << c.text << "\" sep " << static_cast<int>(c.sep);
}

// Unlike IsValidDouble, the whole text must be the number: no blanks, no exponent, and at most one
// separator even with dsBoth. A lone "+" or "." still counts as valid.
TEST(Math1Scan, IsValidFPNum) {
  struct Case {
    std::string_view text;
    TDecPSep sep;
    bool valid;
  };
  const Case cases[] = {
      {"", dsDot, false},      {"+", dsDot, true},     {".", dsDot, true},
      {"5.", dsDot, true},     {"-1.25", dsDot, true}, {"+.5", dsDot, true},
      {"1.2.3", dsDot, false}, {"1e5", dsDot, false},  {" 1", dsDot, false},
      {"1 ", dsDot, false},    {"+-1", dsDot, false},  {"1,5", dsComma, true},
      {"1,5", dsDot, false},   {"1,5", dsBoth, true},  {"1.5", dsBoth, true},
      {"1.5,", dsBoth, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsValidFPNum(c.text, c.sep), c.valid)
        << '"' << c.text << "\" sep " << static_cast<int>(c.sep);
}

TEST(Math1Scan, SystemSeparatorFollowsTheLocale) {
  const char saved = DecimalSeparator();
  // dsSystem follows DecimalSeparator(). The setting is restored at the end, and since EXPECT_*
  // never returns early, the restore always runs.
  SetDecimalSeparator(',');
  EXPECT_TRUE(IsValidFPNum("1,5", dsSystem));
  EXPECT_FALSE(IsValidFPNum("1.5", dsSystem));
  EXPECT_FALSE(IsValidDouble("1,5,", true, dsSystem));
  SetDecimalSeparator('.');
  EXPECT_TRUE(IsValidFPNum("1.5", dsSystem));
  EXPECT_FALSE(IsValidDouble("1.5.", true, dsSystem));
  SetDecimalSeparator(saved);
}

TEST(Math1Scan, IsValidIntegers) {
  struct Case {
    std::string_view text;
    bool dec, hex, oct, bin;
  };
  // Only the decimal check accepts a sign, and it also enforces the int range. The hex check still
  // accepts "2147483648". Leading zeros are accepted by all four checks.
  const Case cases[] = {
      {"", false, false, false, false},
      {"0", true, true, true, true},
      {"-", false, false, false, false},
      {"+", false, false, false, false},
      {"+12", true, false, false, false},
      {"-0", true, false, false, false},
      {"1-2", false, false, false, false},
      {" 12", false, false, false, false},
      {"12a", false, true, false, false},
      {"0101", true, true, true, true},
      {"789", true, true, false, false},
      {"DeadBeef", false, true, false, false},
      {"$FF", false, false, false, false},
      {"2147483647", true, true, false, false},
      {"2147483648", false, true, false, false},  // beyond the range of int
      {"-2147483648", true, false, false, false},
      {"-2147483649", false, false, false, false},
      {"00000000000000000000012", true, true, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidDecInt(c.text), c.dec) << '"' << c.text << '"';
    EXPECT_EQ(IsValidHex(c.text), c.hex) << '"' << c.text << '"';
    EXPECT_EQ(IsValidOct(c.text), c.oct) << '"' << c.text << '"';
    EXPECT_EQ(IsValidBin(c.text), c.bin) << '"' << c.text << '"';
    // A valid decimal text scans whole, to the value std::from_chars gives it.
    if (c.dec) {
      int pos = 1;
      bool overflow = true;
      const int value = ScanDecimal(c.text, pos, overflow);
      // std::from_chars rejects a leading '+', so it is stripped before the reference value is
      // computed.
      const std::string_view digits = c.text.substr(c.text[0] == '+' ? 1 : 0);
      int expected = 0;
      std::from_chars(digits.data(), digits.data() + digits.size(), expected);
      EXPECT_EQ(value, expected) << c.text;
      EXPECT_EQ(pos, static_cast<int>(c.text.size()) + 1) << c.text;
      EXPECT_FALSE(overflow) << c.text;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Angles

TEST(Math1Scan, ScanDegreesReadsDegreeToStr) {
  const double angles[] = {0, 12.5, -0.5, -10.508333, 359.99999, 123.456789, -0.0001, 45};
  const TDegreeFormat formats[] = {dfDeg, dfDegMin, dfDegMinSec, dfNumeric};
  for (double x : angles) {
    for (TDegreeFormat format : formats) {
      for (int decimals : {0, 2, 5}) {
        // " rest" is appended so that the scan must stop on the blank. That blank is at the
        // 1-based position size() - 4.
        const std::string text = DegreeToStr(x, format, decimals) + " rest";
        int pos = 1, readFormat = -2;
        const double value = ScanDegrees(text, pos, false, readFormat);
        // Half a unit of the last field, in degrees.
        const double unit = std::pow(10.0, -decimals) / (format == dfDegMin      ? 60
                                                         : format == dfDegMinSec ? 3600
                                                                                 : 1);
        // With dfDegMin and 2 decimals, the last field's unit is 0.01′ = 1/6000°. The allowed
        // error is half of that, plus a relative slack of 1e-9.
        EXPECT_NEAR(value, x, unit / 2 * (1 + 1e-9)) << text;
        // readFormat is preset to -2, so a scanner that never writes it fails this check.
        EXPECT_EQ(readFormat, format) << text;
        EXPECT_EQ(pos, static_cast<int>(text.size()) - 4) << text;  // on the blank
      }
    }
  }
}

TEST(Math1Scan, ScanDegreesGrammar) {
  struct Case {
    std::string_view text;
    bool acceptComma;
    double value;
    int format;
    int end;
  };
  // 12°30′15″ = 12 + 0.5 + 0.0041666… = 12.5041666… degrees.
  const double dms = 12 + 30.0 / 60 + 15.0 / 3600;
  // End positions count bytes. In UTF-8, "12° 30′ 15″" is 2 + 2 + 1 + 2 + 3 + 1 + 2 + 3 = 16
  // bytes, so it ends at 17. A fraction in a field ends the angle after that field. Minutes or
  // seconds of 60 or more make the whole scan fail.
  const Case cases[] = {
      {"12d 30' 15\"", false, dms, dfDegMinSec, 12},
      {"12D30'15\"", false, dms, dfDegMinSec, 10},
      {"12 30 15", false, dms, dfDegMinSec, 9},
      {"12\u00B0 30\u2032 15\u2033", false, dms, dfDegMinSec, 17},
      {"12\u00B030'15''", false, dms, dfDegMinSec, 12},
      {"12\xB0 30'", false, 12.5, dfDegMin, 8},  // Latin-1 degree sign
      {"12 30", false, 12.5, dfDegMin, 6},
      {"-0\u00B0  30'", false, -0.5, dfDegMin, 10},
      {"  +12.5\u00B0", false, 12.5, dfDeg, 10},
      {"12.5 30", false, 12.5, dfNumeric, 5},  // a fraction ends the angle
      {"12\u00B0 30.5' 15\"", false, 12 + 30.5 / 60, dfDegMin, 11},
      {"45 degrees", false, 45, dfNumeric, 3},
      {"12\u00B0x", false, 12, dfDeg, 5},
      {"12,5\u00B0", true, 12.5, dfDeg, 7},
      {"12,5\u00B0", false, 12, dfNumeric, 3},
      {".5", false, 0.5, dfNumeric, 3},
      // Failures: nothing read, Format -1, CurPos unchanged.
      {"12\u00B0 60'", false, 0, -1, 1},
      {"12 30 75", false, 0, -1, 1},
      {"1.2.3\u00B0", false, 0, -1, 1},
      {"abc", false, 0, -1, 1},
      {"-", false, 0, -1, 1},
      {"", false, 0, -1, 1},
  };
  for (const Case& c : cases) {
    int pos = 1, format = -2;
    const double value = ScanDegrees(c.text, pos, c.acceptComma, format);
    EXPECT_NEAR(value, c.value, 1e-12) << c.text;
    EXPECT_EQ(format, c.format) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

// ---------------------------------------------------------------------------------------------
// Dates and times

constexpr double kMarch12th2024 = 45363;  // a Tuesday

double Hours(int h, int n = 0, int s = 0, int ms = 0) {
  // This is the fraction of a day. Even 23:59:59.999 is 86399999 ms, which still fits in an int.
  return (((h * 60 + n) * 60 + s) * 1000 + ms) / 86400000.0;
}

TEST(Math1Scan, ScanDateTimeInSeveralLanguages) {
  struct Case {
    std::string_view text, pattern;
    TLanguage language;
    double expected;
  };
  // Day numbers count from 1899-12-30, with the time as a fraction. "12 fév 2024" is 29 days
  // before 12 March, because 2024 is a leap year. A missing day means day 1. "1850-06-01 06:00" is
  // day -18109 with the 6 hours written as -0.25, so before day 0 the fraction moves away from
  // zero.
  const Case cases[] = {
      {"12-Mar-2024 14:05:09", "dd-mmm-yyyy hh:nn:ss", lgEnglish, kMarch12th2024 + Hours(14, 5, 9)},
      {"Tuesday, 12 March 2024", "dddd, d mmmm yyyy", lgEnglish, kMarch12th2024},
      {"tue 12 MAR 2024", "ddd d mmm yyyy", lgEnglish, kMarch12th2024},
      {"2024-03-12 14:05", "yyyy-mm-dd hh:nn", lgEnglish, kMarch12th2024 + Hours(14, 5)},
      {"2024-03-12T14:05:09.250", "yyyy-mm-dd'T'hh:nn:ss.zzz", lgEnglish,
       kMarch12th2024 + Hours(14, 5, 9, 250)},
      {"Dienstag, 12. März 2024", "dddd, d. mmmm yyyy", lgGerman, kMarch12th2024},
      {"12. M\u00C4RZ 2024", "d. mmmm yyyy", lgGerman, kMarch12th2024},
      {"Di 12.03.24 8:05", "ddd dd.mm.yy h:nn", lgGerman, kMarch12th2024 + Hours(8, 5)},
      {"mardi 12 mars 2024 \u00E0 14h05", "dddd d mmmm yyyy '\u00E0' hh'h'nn", lgFrench,
       kMarch12th2024 + Hours(14, 5)},
      {"12 f\u00E9v 2024", "d mmm yyyy", lgFrench, kMarch12th2024 - 29},
      {"martes, 12 de marzo de 2024", "dddd, d 'de' mmmm 'de' yyyy", lgSpanish, kMarch12th2024},
      {"12-Mar-99", "dd-mmm-yy", lgEnglish, 36231},
      {"March 2024", "mmmm yyyy", lgEnglish, kMarch12th2024 - 11},  // day 1
      {"14:05", "hh:nn", lgEnglish, Hours(14, 5)},
      {"  2:05 PM", "h:nn ampm", lgEnglish, Hours(14, 5)},
      {"12:00 am", "h:nn am/pm", lgEnglish, 0},
      {"12:30 p", "h:nn a/p", lgEnglish, Hours(12, 30)},
      {"3/12/2024", "", lgUnknown, kMarch12th2024},
      {"3/12/2024 2:05:09 PM", "", lgUnknown, kMarch12th2024 + Hours(14, 5, 9)},
      {"1850-06-01 06:00", "yyyy-mm-dd hh:nn", lgEnglish, -18109.25},
  };
  for (const Case& c : cases) {
    int pos = 1;
    // valid is preset to false and must be set by a successful scan. The position must end just
    // past the text.
    bool valid = false;
    const TDateTime value = ScanDateTime(c.text, c.pattern, c.language, pos, valid);
    EXPECT_TRUE(valid) << c.text;
    EXPECT_NEAR(value, c.expected, 1e-9) << c.text;
    EXPECT_EQ(pos, static_cast<int>(c.text.size()) + 1) << c.text;
  }
}

TEST(Math1Scan, ScanDateTimeRejectsInvalidDates) {
  struct Case {
    std::string_view text, pattern;
  };
  // The cases cover impossible calendar dates, year 0, hours or minutes out of range, 0 or 13 on a
  // 12-hour clock, a weekday that contradicts the date, a missing year, and a separator that does
  // not match the pattern.
  const Case cases[] = {
      {"30-Feb-2024", "dd-mmm-yyyy"},
      {"29-Feb-2023", "dd-mmm-yyyy"},
      {"2024-13-01", "yyyy-mm-dd"},
      {"0000-01-01", "yyyy-mm-dd"},
      {"25:00", "hh:nn"},
      {"12:60", "hh:nn"},
      {"0:30 am", "h:nn am/pm"},
      {"13:30 pm", "h:nn am/pm"},
      {"Monday, 12 March 2024", "dddd, d mmmm yyyy"},  // 12 March 2024 is a Tuesday
      {"12 March", "d mmmm"},                          // no year
      {"12 Mars 2024", "d mmmm yyyy"},
      {"2024-3-12", "yyyy-mm-dd"},  // mm needs two digits
      {"12-Mar-2024", "dd/mmm/yyyy"},
      {"", "hh:nn"},
  };
  for (const Case& c : cases) {
    int pos = 1;
    // On failure the result is 0, valid is cleared and the position is left at the start.
    bool valid = true;
    EXPECT_EQ(ScanDateTime(c.text, c.pattern, lgEnglish, pos, valid), 0) << c.text;
    EXPECT_FALSE(valid) << c.text;
    EXPECT_EQ(pos, 1) << c.text;
  }
}

TEST(Math1Scan, ScanDateTimePositionsAndRoundTrip) {
  // The scan starts at position 4, after "xx ". On success it stops on the blank before "rest". On
  // failure it returns 0 and leaves the position at 4.
  int pos = 4;
  EXPECT_EQ(ScanDateTime("xx 12-Mar-2024 rest", "dd-mmm-yyyy", lgEnglish, pos), kMarch12th2024);
  EXPECT_EQ(pos, 15);
  pos = 4;
  EXPECT_EQ(ScanDateTime("xx 12-Xyz-2024", "dd-mmm-yyyy", lgEnglish, pos), 0);
  EXPECT_EQ(pos, 4);

  // What FormatDateTime writes with the platform's names reads back with lgUnknown.
  struct Moment {
    double day;
    int h, n, s, ms;
  };
  // Day 2 is 1900-01-01 and day 36231 is 1999-03-12.
  const Moment moments[] = {{kMarch12th2024, 14, 5, 9, 250},
                            {36231, 0, 0, 1, 0},
                            {2958465, 23, 59, 59, 999},  // 9999-12-31
                            {2, 12, 0, 0, 0}};
  for (const char* pattern : {"dddd, mmmm d, yyyy hh:nn:ss.zzz", "c", "ddddd tt", "yyyymmddhhnnss",
                              "d-mmm-yyyy h:n:s am/pm"}) {
    // Patterns without 'z' write no milliseconds, so the expected value drops them too.
    const bool keepsMSec = std::string_view(pattern).find('z') != std::string_view::npos;
    for (const Moment& m : moments) {
      const std::string text = FormatDateTime(pattern, m.day + Hours(m.h, m.n, m.s, m.ms));
      int p = 1;
      bool valid = false;
      EXPECT_NEAR(ScanDateTime(text, pattern, lgUnknown, p, valid),
                  m.day + Hours(m.h, m.n, m.s, keepsMSec ? m.ms : 0), 1e-9)
          << pattern << ": " << text;
      EXPECT_TRUE(valid) << pattern << ": " << text;
    }
  }
}

}  // namespace
}  // namespace zeb
