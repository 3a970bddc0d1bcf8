// Tests of the number texts of the string unit: the scientific layout with four exponent digits,
// the shortest round-trip text, the exponent split and the whole-token parsers. The expected
// texts of the first two come from Python (tools/gen_number_text_reference.py), limits from
// std::numeric_limits.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/streams.h"
#include "core/stringl.h"

namespace zeb {
namespace {

// One row of the shortest-text reference table: a double and the exact text it must give.
struct TShortestRow {
  double Value;
  std::string_view Text;
};

// One row of the scientific reference table. As the cases below show, the text is right-aligned in
// the width: "NAN" in width 13 has ten blanks in front of it.
struct TScientificRow {
  double Value;
  int Width;
  std::string_view Text;
};

#include "tests/core/stringl_numbers_reference.inc"

// Non-finite test values; numeric_limits members are constexpr, so these can be too.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every row is checked. A failure prints the value in hexfloat, which shows its exact bits where a
// decimal print could round them.
TEST(StringlNumbers, ScientificLayoutMatchesPythonsCorrectlyRoundedDigits) {
  for (const TScientificRow& row : kScientific)
    EXPECT_EQ(ScientificText(row.Value, row.Width), row.Text)
        << std::hexfloat << row.Value << " width " << row.Width;
}

TEST(StringlNumbers, ScientificLayoutOfLongDoublesAndNonFiniteValues) {
  // Only the long double range needs all four exponent digits; the shortened layout of strff
  // cannot hold them.
  EXPECT_EQ(ScientificText(1e4000L, 14), " 1.00000E+4000");
  EXPECT_EQ(ScientificText(-1e-4000L, 14), "-1.00000E-4000");
  // In width 10 with this layout the value does not fit, so every position of the field is filled
  // with '*'.
  EXPECT_EQ(strff(1e4000L, 10, -2), "**********");
  EXPECT_EQ(ScientificText(kNaN, 13), "          NAN");
  EXPECT_EQ(ScientificText(kInf, 13), "          INF");
  // Width 2 is narrower than "-INF", yet all four characters come back, so a small width never
  // cuts the word.
  EXPECT_EQ(ScientificText(-kInf, 2), "-INF");
}

TEST(StringlNumbers, ShortestTextIsPythonsReprInTheLayoutOfToChars) {
  // Every row is checked with both word sets. A finite value must give the same text with either
  // set. The text is then read back with from_chars and compared bit for bit, so -0.0 and 0.0
  // count as different where == would treat them as equal.
  for (const TShortestRow& row : kShortest) {
    for (const TNonFiniteWords& words : {UpperNonFiniteWords, LowerNonFiniteWords}) {
      const std::string text = ShortestNumberText(row.Value, words);
      EXPECT_EQ(text, row.Text) << std::hexfloat << row.Value;
      double back = 0;
      std::from_chars(text.data(), text.data() + text.size(), back);
      EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(row.Value)) << text;
    }
  }
}

TEST(StringlNumbers, NonFiniteValuesTakeTheCallersWords) {
  struct Case {
    double Value;
    std::string_view Upper, Lower;
  };
  // The sign of a NaN is not written, while infinity keeps its minus: -kNaN gives "NAN", but -kInf
  // gives "-INF".
  for (const Case& c : {Case{kNaN, "NAN", "nan"}, Case{-kNaN, "NAN", "nan"},
                        Case{kInf, "INF", "inf"}, Case{-kInf, "-INF", "-inf"}}) {
    EXPECT_EQ(ShortestNumberText(c.Value, UpperNonFiniteWords), c.Upper);
    EXPECT_EQ(ShortestNumberText(c.Value, LowerNonFiniteWords), c.Lower);
  }
}

TEST(StringlNumbers, NonFiniteWordsOfEitherSpellingAreRead) {
  struct Case {
    std::string_view Token;
    std::optional<double> Value;
  };
  // Accepted tokens are at most one sign followed by NAN or INF in any letter case. Rejected
  // tokens are the empty one, a lone sign, a leading blank, trailing characters, the long
  // spelling, a bracketed payload, two signs, a cut-off word and non-ASCII bytes.
  const Case cases[] = {{"NAN", kNaN},   {"nan", kNaN},   {"NaN", kNaN},     {"-nan", -kNaN},
                        {"+NAN", kNaN},  {"INF", kInf},   {"inf", kInf},     {"+INF", kInf},
                        {"-INF", -kInf}, {"-inf", -kInf}, {"", {}},          {"-", {}},
                        {" NAN", {}},    {"NANX", {}},    {"Infinity", {}},  {"nan(0x1)", {}},
                        {"+-INF", {}},   {"IN", {}},      {"\xC4\xB1nf", {}}};
  for (const Case& c : cases) {
    const std::optional<double> value = ParseNonFiniteWord(c.Token);
    // ASSERT ends the test at the first mismatch, before *value could be read from an empty
    // optional.
    ASSERT_EQ(value.has_value(), c.Value.has_value()) << c.Token;
    if (!value) continue;
    // A NaN never equals itself, so NaNs are compared by isnan and signbit only. "-nan" must still
    // come back as a negative NaN.
    EXPECT_EQ(std::isnan(*value), std::isnan(*c.Value)) << c.Token;
    EXPECT_EQ(std::signbit(*value), std::signbit(*c.Value)) << c.Token;
    if (!std::isnan(*value)) {
      EXPECT_EQ(*value, *c.Value) << c.Token;
    }
  }
}

TEST(StringlNumbers, ExponentIsSplitOffToCharsAndScannedTexts) {
  struct Case {
    std::string_view Text, Mantissa;
    int Exponent;
  };
  // The exponent letter may be e or E, with an optional sign and leading zeros ("E-0007" gives
  // -7). Without an exponent, the whole text is the mantissa and the exponent is 0. A bare "e" or
  // "e+" is cut from the mantissa and gives 0. Digits end at the first non-digit ("4E-1x" gives
  // -1). An exponent too large for int saturates at INT_MAX or -INT_MAX, never INT_MIN.
  const Case cases[] = {{"1.5e+05", "1.5", 5},
                        {"2e-123", "2", -123},
                        {"-3.25E-0007", "-3.25", -7},
                        {"1.5E5", "1.5", 5},
                        {"7", "7", 0},
                        {"", "", 0},
                        {"1e", "1", 0},
                        {"1e+", "1", 0},
                        {"4E-1x", "4", -1},
                        {"1e2147483647", "1", INT_MAX},  // the largest exponent that fits
                        {"1e99999999999", "1", INT_MAX},
                        {"1e-99999999999", "1", -INT_MAX}};
  for (const Case& c : cases) {
    const TMantissaAndExponent parts = SplitExponent(c.Text);
    EXPECT_EQ(parts.Mantissa, c.Mantissa) << c.Text;
    EXPECT_EQ(parts.Exponent, c.Exponent) << c.Text;
  }
}

// The range check of the decimal reader judges a number by its exponent, even one beyond every
// integer type: a tiny value is 0, not an overflow.
TEST(StringlNumbers, DecimalReaderTellsUnderflowFromOverflowAtAnyExponent) {
  struct Case {
    std::string_view Text;
    double Value;
    bool Overflow;
  };
  constexpr double kMax = std::numeric_limits<double>::max();
  // "0.0001e-400" is 1e-404, which is below the smallest subnormal, so it reads as 0 without
  // overflow. "1234e306" is 1.234e309, which is above max, so it gives max with overflow set. An
  // overflowing result is ±max, not an infinity.
  for (const Case& c :
       {Case{"1e-99999999999999999999", 0.0, false}, Case{"-1e-99999999999999999999", -0.0, false},
        Case{"0.0001e-400", 0.0, false}, Case{"1e99999999999999999999", kMax, true},
        Case{"-1e+99999999999999999999", -kMax, true}, Case{"1234e306", kMax, true}}) {
    // Both outputs start opposite to the expected result, so a reader that leaves them untouched
    // fails.
    double value = 1;
    bool overflow = !c.Overflow;
    ASSERT_TRUE(DecimalTextToDouble(c.Text, value, overflow)) << c.Text;
    EXPECT_EQ(value, c.Value) << c.Text;
    EXPECT_EQ(std::signbit(value), std::signbit(c.Value)) << c.Text;
    EXPECT_EQ(overflow, c.Overflow) << c.Text;
  }
}

// Value is empty when the parse must fail. Base defaults to 10.
template <class T>
struct TIntegerCase {
  std::string_view Token;
  std::optional<T> Value;
  int Base = 10;
};

// Token and base are both printed, since together they decide the result.
template <class T>
void ExpectIntegerTokens(std::initializer_list<TIntegerCase<T>> cases) {
  for (const TIntegerCase<T>& c : cases)
    EXPECT_EQ(ParseIntegerToken<T>(c.Token, c.Base), c.Value)
        << "'" << c.Token << "' base " << c.Base;
}

TEST(StringlNumbers, WholeTokensAreReadAsIntegersWithinTheirType) {
  using I32 = std::numeric_limits<int32_t>;
  using I64 = std::numeric_limits<int64_t>;
  // In int32, one sign and leading zeros are allowed, and the exact limits pass while one past
  // them fails. A blank, trailing text, an exponent, a prefix or a point all fail. In base 16,
  // "7f" is 7*16+15 = 127, but any sign is rejected there. Bases 1 and 37 give no value.
  ExpectIntegerTokens<int32_t>({
      {"0", 0},
      {"-0", 0},
      {"+5", 5},
      {"-17", -17},
      {"007", 7},
      {"2147483647", I32::max()},
      {"-2147483648", I32::min()},
      {"2147483648", {}},
      {"-2147483649", {}},
      {"", {}},
      {"+", {}},
      {"-", {}},
      {" 5", {}},
      {"5 ", {}},
      {"5x", {}},
      {"+-5", {}},
      {"--5", {}},
      {"++5", {}},
      {"1e3", {}},
      {"0x10", {}},
      {"1.0", {}},
      {"7f", 127, 16},
      {"-7f", {}, 16},
      {"+7f", {}, 16},
      {"5", {}, 1},
      {"5", {}, 37},
  });
  // 9223372036854775808 fits only with a minus sign, as the minimum.
  ExpectIntegerTokens<int64_t>({
      {"9223372036854775807", I64::max()},
      {"-9223372036854775808", I64::min()},
      {"9223372036854775808", {}},
      {"-9223372036854775809", {}},
  });
  ExpectIntegerTokens<uint32_t>({{"4294967295", 4294967295u}, {"4294967296", {}}});
  // Unsigned types take '+' but reject every '-', even "-0". Hex digits may mix case, and 17 hex
  // digits overflow. The "0x" prefix is not read. In base 2, "101" is 4+0+1 = 5, and the digit 2
  // is invalid.
  ExpectIntegerTokens<uint64_t>({
      {"18446744073709551615", std::numeric_limits<uint64_t>::max()},
      {"18446744073709551616", {}},
      {"+7", 7},
      {"-1", {}},
      {"-0", {}},
      {"FfFfFfFfFfFfFfFf", std::numeric_limits<uint64_t>::max(), 16},
      {"10000000000000000", {}, 16},
      {"0x1f", {}, 16},
      {"101", 5, 2},
      {"102", {}, 2},
  });
}

}  // namespace
}  // namespace zeb
