// The ASCII classes against the classic "C" locale of the standard library, byte by byte.
#include "platform/ascii.h"

#include <gtest/gtest.h>

#include <locale>
#include <string>
#include <string_view>

namespace zeb {
namespace {

static_assert(HexDigitValue('f') == 15 && AsciiToUpper('q') == 'Q' && IsAsciiSpace('\v'),
              "the classes are usable in constant expressions");

// The value of c as a hexadecimal digit: its place among the digits after the classic locale's
// lower-casing, or -1.
int ReferenceHexValue(char c) {
  const size_t place =
      std::string_view("0123456789abcdef").find(std::tolower(c, std::locale::classic()));
  return place == std::string_view::npos ? -1 : static_cast<int>(place);
}

TEST(PlatformAscii, EveryByteIsClassifiedAsInTheClassicLocale) {
  const std::locale& classic = std::locale::classic();
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    SCOPED_TRACE(code);
    EXPECT_EQ(IsAsciiUpper(c), std::isupper(c, classic));
    EXPECT_EQ(IsAsciiLower(c), std::islower(c, classic));
    EXPECT_EQ(IsAsciiLetter(c), std::isalpha(c, classic));
    EXPECT_EQ(IsAsciiDigit(c), std::isdigit(c, classic));
    EXPECT_EQ(IsAsciiHexDigit(c), std::isxdigit(c, classic));
    EXPECT_EQ(IsAsciiBlank(c), std::isblank(c, classic));
    EXPECT_EQ(IsAsciiSpace(c), std::isspace(c, classic));
    // Every control character but DEL, which sorts above the blank.
    EXPECT_EQ(IsAsciiBlankOrControl(c), c == ' ' || (std::iscntrl(c, classic) && code != 127));
    EXPECT_EQ(AsciiToLower(c), std::tolower(c, classic));
    EXPECT_EQ(AsciiToUpper(c), std::toupper(c, classic));
    EXPECT_EQ(HexDigitValue(c), ReferenceHexValue(c));
  }
}

TEST(PlatformAscii, TextsCompareAndLowerOnlyTheirAsciiLetters) {
  struct Case {
    std::string_view A, B;
    bool Equal;
  };
  // "Ä" and "ä" in UTF-8 differ in bytes above 127, which no ASCII mapping touches.
  for (const Case& c :
       {Case{"Matrix", "mATRIX", true}, Case{"", "", true}, Case{"ab", "abc", false},
        Case{"\xC3\x84", "\xC3\xA4", false}, Case{"[", "{", false}, Case{"@", "`", false}}) {
    EXPECT_EQ(EqualIgnoringAsciiCase(c.A, c.B), c.Equal) << c.A << " / " << c.B;
    EXPECT_EQ(EqualIgnoringAsciiCase(c.B, c.A), c.Equal) << c.B << " / " << c.A;
  }
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("AM/PM clock", "am/pm"));
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("a", ""));
  EXPECT_FALSE(StartsWithIgnoringAsciiCase("am", "am/pm"));
  EXPECT_EQ(AsciiLowerCase("MiXeD \xC3\x84\xC3\x96 123 Z@["), "mixed \xC3\x84\xC3\x96 123 z@[");
}

}  // namespace
}  // namespace zeb
