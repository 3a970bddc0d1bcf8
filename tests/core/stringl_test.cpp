// Tests of the string utilities (searching, editing, splitting, scrambler, small parsers).
// Inputs that a routine could read beyond are passed in buffers of exactly their length, so the
// Sanitize build reports any such read.
#include "core/stringl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "platform/random.h"

namespace zeb {
namespace {

// A copy of text in a heap block of exactly its size (no terminating zero behind it).
class ExactBuffer {
 public:
  // Exactly text.size() bytes are allocated, so a read past the view's end leaves the block
  // instead of meeting a terminating zero. An empty text gives a zero-size block.
  explicit ExactBuffer(std::string_view text)
      : FData(std::make_unique<char[]>(text.size())), FSize(text.size()) {
    std::copy(text.begin(), text.end(), FData.get());
  }
  // The view covers the whole block and is valid only while the buffer lives. A temporary
  // ExactBuffer passed into a call lives to the end of the full expression, so the call reads
  // valid memory.
  operator std::string_view() const { return {FData.get(), FSize}; }

 private:
  // Owns the bytes, which makes ExactBuffer move-only.
  std::unique_ptr<char[]> FData;
  size_t FSize;
};

// Actual is run lazily inside ExpectAll, so every result is checked under its own What.
struct TextCase {
  const char* What;
  std::function<std::string()> Actual;
  std::string Expected;
};

// Cases run in order, once each. Cases that share captured state (tokens, before, after) see that
// state as the previous case left it.
void ExpectAll(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) EXPECT_EQ(c.Actual(), c.Expected) << c.What;
}

// Joins with '|': {"a","","b"} gives "a||b". Both an empty array and one empty token give "", so
// the tests also compare the count.
std::string Joined(const TOpenStringArray& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "|" : "") + parts[i];
  return out;
}

// ---------------------------------------------------------------------------------------------
// An empty search text, delimiter or trigger never matches (find("") would match everywhere).

TEST(StringlEmptyDelimiter, IsNeverFound) {
  // The lambdas capture these by reference. before and after start as "x", so SplitString must
  // overwrite both for "|" to result.
  TOpenStringArray tokens;
  std::string before = "x", after = "x";
  // An empty delimiter leaves the text whole. Tokenize gives one token, shown with its count in
  // front ("1a;b"). ExtractSubString gives the whole text as item 0 and "" for any later item.
  // ReplaceStringInString returns its input. Both trigger extractors give "". ExtractParam gives
  // all of the bracket contents as parameter 1.
  const std::vector<TextCase> cases = {
      {"NumberedPos", [] { return std::to_string(NumberedPos("", "abc", 1, 1, false)); }, "0"},
      {"NumberedPosBw", [] { return std::to_string(NumberedPosBw("", "abc", 3, 1, true)); }, "0"},
      {"PosLast", [] { return std::to_string(PosLast("", "abc")); }, "0"},
      {"CountStringInString", [] { return std::to_string(CountStringInString("", "abc", true)); },
       "0"},
      {"ReplaceStringInString", [] { return ReplaceStringInString("abc", "", "x", false); }, "abc"},
      {"Tokenize",
       [&] {
         const int count = Tokenize("a;b", "", tokens);
         return std::to_string(count) + Joined(tokens);
       },
       "1a;b"},
      {"Tokenize with escape",
       [&] {
         // With an empty delimiter there is no escaped delimiter to undo, so the backslash stays
         // in the token.
         const int count = Tokenize("a\\;b", "", '\\', tokens);
         return std::to_string(count) + Joined(tokens);
       },
       "1a\\;b"},
      {"ExtractSubString item 0", [] { return ExtractSubString("a;b", 0, ""); }, "a;b"},
      {"ExtractSubString item 1", [] { return ExtractSubString("a;b", 1, ""); }, ""},
      {"ExtractBeforeTrigger", [] { return ExtractBeforeTrigger("abc", "", false); }, ""},
      {"ExtractAfterTrigger", [] { return ExtractAfterTrigger("abc", "", false); }, ""},
      {"SplitString",
       [&] {
         SplitString("abc", "", false, before, after);
         return before + "|" + after;
       },
       "|"},
      {"ExtractParam", [] { return ExtractParam("f(a,b)", 1, '(', ')', ""); }, "a,b"},
  };
  ExpectAll(cases);
}

// ---------------------------------------------------------------------------------------------
// Searching and testing

TEST(StringlSearch, PositionsAndCounts) {
  struct Case {
    const char* What;
    int Actual;
    int Expected;
  };
  // Positions are 1-based and 0 means not found. NumberedPos counts non-overlapping matches from
  // the start position, and a start below 1 counts as 1. In "aaaa" the second "aa" is at 3, not 2.
  // NumberedPosBw takes an end position and only counts matches that end by it; an end past the
  // text is clamped. Its flag means ignore case, but for CountStringInString and CountCharInString
  // true means match with case. StringIx returns the 1-based index of the list entry.
  const Case cases[] = {
      {"2nd ab", NumberedPos("ab", "xxabyyab", 1, 2, false), 7},
      {"from 4", NumberedPos("ab", "xxabyyab", 4, 1, false), 7},
      {"start below 1", NumberedPos("ab", "xxabyyab", -5, 1, false), 3},
      {"ignore case", NumberedPos("AB", "xxabyyab", 1, 1, true), 3},
      {"case differs", NumberedPos("AB", "xxabyyab", 1, 1, false), 0},
      {"too few", NumberedPos("ab", "xxabyyab", 1, 3, false), 0},
      {"number 0", NumberedPos("ab", "xxabyyab", 1, 0, false), 0},
      {"non-overlapping", NumberedPos("aa", "aaaa", 1, 2, false), 3},
      {"start beyond", NumberedPos("a", "aaaa", 9, 1, false), 0},
      {"bw ends after 4", NumberedPosBw("ab", "abcab", 4, 1, false), 1},
      {"bw last", NumberedPosBw("ab", "abcab", 5, 1, false), 4},
      {"bw 2nd", NumberedPosBw("ab", "abcab", 5, 2, false), 1},
      {"bw clamped", NumberedPosBw("ab", "abcab", 99, 1, false), 4},
      {"bw none", NumberedPosBw("ab", "abcab", 1, 1, false), 0},
      {"bw non-overlapping", NumberedPosBw("aa", "aaaa", 4, 2, false), 1},
      {"bw ignore case", NumberedPosBw("AB", "abcab", 5, 1, true), 4},
      {"PosLast", PosLast("ab", "abab"), 3},
      {"PosLast non-overlapping", PosLast("aa", "aaa"), 1},
      {"PosLast none", PosLast("x", "abc"), 0},
      {"count", CountStringInString("aa", "aaaa", true), 2},
      {"count ignoring case", CountStringInString("AB", "abAB", false), 2},
      {"count with case", CountStringInString("AB", "abAB", true), 1},
      {"chars ignoring case", CountCharInString('a', "AaA", false), 3},
      {"chars with case", CountCharInString('a', "AaA", true), 1},
      {"StringIx", StringIx("b", {"a", "b"}), 2},
      {"StringIx exact", StringIx("B", {"a", "b"}), 0},
      {"StringIx folded", StringIx("B", false, {"a", "b"}), 2},
      {"StringIx not found", StringIx("c", true, {"a", "b"}), 0},
      {"first non-blank", FindFirstNonBlank("  \tx"), 3},
      {"all blank", FindFirstNonBlank("   "), 0},
      {"first digit", FindFirstDigit("ab7c1"), 3},
      {"no digit", FindFirstDigit("abc"), 0},
  };
  // Every Actual was computed when the array was built, before the first EXPECT runs.
  for (const Case& c : cases) EXPECT_EQ(c.Actual, c.Expected) << c.What;
  // The vector overload behaves like the brace-list form: "y" finds "Y" only when false is passed,
  // and the two-argument form matches exactly.
  const std::vector<std::string> list = {"x", "Y"};
  EXPECT_EQ(StringIx("y", false, list), 2);
  EXPECT_EQ(StringIx("y", list), 0);
}

TEST(StringlSearch, CharacterSetsWithMacros) {
  // Sets can name groups through macros, and macros can be chained ("//128up//31dwn"). \x01 falls
  // in //31dwn and the lead byte \xc3 falls in //128up, but 0x7f falls in neither.
  EXPECT_FALSE(StringContains("abc", "//dig"));
  EXPECT_TRUE(StringContains("a1", "//dig"));
  EXPECT_TRUE(StringContains("a\x01", "//31dwn"));
  EXPECT_TRUE(StringContains("\xc3\xa4", "//128up"));
  EXPECT_FALSE(StringContains("a\x7f", "//128up//31dwn"));
  // An empty set contains nothing, and an empty text contains nothing outside any set.
  EXPECT_FALSE(StringContains("abc", ""));
  EXPECT_FALSE(StringContainsOtherThan("abc", "//lc"));
  EXPECT_TRUE(StringContainsOtherThan("abC", "//lc"));
  EXPECT_FALSE(StringContainsOtherThan("abC", "//lc//uc"));
  EXPECT_FALSE(StringContainsOtherThan("1/2", "///dig"));  // a '/' of its own, then //dig
  EXPECT_TRUE(StringContainsOtherThan("d", "//dig"));      // the macro's letters are not in it
  EXPECT_FALSE(StringContainsOtherThan("", "abc"));
}

TEST(StringlSearch, CharacterTests) {
  EXPECT_TRUE(TestAllChar("xxx", 'x'));
  EXPECT_FALSE(TestAllChar("xxy", 'x'));
  // An empty text has no character that could pass, so the result is false.
  EXPECT_FALSE(TestAllChar("", 'x'));
  EXPECT_TRUE(IsHexChar('f') && IsHexChar('F') && IsHexChar('9'));
  EXPECT_FALSE(IsHexChar('g'));
  EXPECT_TRUE(IsDigitLetter('z') && IsDigitLetter('0'));
  // '\xc3' is a UTF-8 lead byte, not an ASCII letter. '[' follows 'Z' in ASCII and is not a letter
  // either.
  EXPECT_FALSE(IsLetter('\xc3') || IsDigit('a') || IsLetter('['));
  // IsUmlaut works on code points. The seven letters pass, while 'é' and U+1E9E do not.
  for (char32_t c : std::u32string_view(U"äöüÄÖÜß")) EXPECT_TRUE(IsUmlaut(c));
  EXPECT_FALSE(IsUmlaut(U'a') || IsUmlaut(U'é') || IsUmlaut(0x1E9E));
  // WordSeps is a set over byte values with exactly 26 members. It holds NUL and '{' but not '_'
  // or byte 200.
  EXPECT_EQ(WordSeps.count(), 26u);
  EXPECT_TRUE(WordSeps.test('{') && WordSeps.test(0) && !WordSeps.test('_') && !WordSeps.test(200));
}

TEST(StringlSearch, Abbreviations) {
  // As the cases show, two capitals at the start make an abbreviation even if a lowercase letter
  // follows ("ABc"). A single capital, a capital followed by lowercase, digits, a hyphen or an
  // empty text do not.
  const std::pair<const char*, bool> cases[] = {
      {"NASA", true}, {"USA", true}, {"Ab", false},   {"USA-based", false},
      {"A", false},   {"ABc", true}, {"AB12", false}, {"", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(IsAbbreviation(text), expected) << text;
}

TEST(StringlSearch, EqualAnsiStringsFoldsUtf8Letters) {
  // Case is folded across UTF-8 Latin, Greek and Cyrillic letters, including final sigma against
  // sigma and the micro sign against capital Mu. Invalid bytes compare as raw bytes, so \xff
  // equals only itself, and a lone lead byte \xc3 does not equal the two-byte "Ã".
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"Straße", "STRAßE", true}, {"ÄÖÜ", "äöü", true},     {"Łódź", "ŁÓDŹ", true},
      {"ÿ", "Ÿ", true},           {"ΣΟΦΟΣ", "σοφος", true}, {"Άθηνα", "ΆΘΗΝΑ", true},
      {"ПРИВЕТ", "привет", true}, {"Ёж", "ёЖ", true},       {"µ", "Μ", true},
      {"abc", "abd", false},      {"abc", "ab", false},     {"\xff", "\xff", true},
      {"\xff", "\xfe", false},    {"\xc3", "Ã", false},     {"", "", true},
  };
  // Each pair is also checked in reverse, so folding must be symmetric.
  for (const auto& [a, b, expected] : cases) {
    EXPECT_EQ(EqualAnsiStrings(a, b), expected) << a << " / " << b;
    EXPECT_EQ(EqualAnsiStrings(b, a), expected) << b << " / " << a;
  }
}

// ---------------------------------------------------------------------------------------------
// Editing

TEST(StringlEdit, ReplaceAndStrip) {
  // Inserted text is not scanned again, so "aaa" with "a" replaced by "aa" ends as six a's. Here
  // true means ignore case. StripLTBlanks removes only spaces, so a leading tab stays.
  // RemoveControlChars drops codes below 32 but keeps 0x7f and UTF-8 bytes. RemoveMultiChars
  // shrinks each run to one character and keeps a single one at each end. The Ensure functions
  // leave an empty text empty.
  const std::vector<TextCase> cases = {
      {"grows, terminates", [] { return ReplaceStringInString("aaa", "a", "aa", false); },
       "aaaaaa"},
      {"ignore case", [] { return ReplaceStringInString("abcABC", "b", "x", true); }, "axcAxC"},
      {"with case", [] { return ReplaceStringInString("abcABC", "b", "x", false); }, "axcABC"},
      {"remove", [] { return ReplaceStringInString("abab", "ab", "", false); }, ""},
      {"char", [] { return ReplaceCharInString("a.b.c", '.', ','); }, "a,b,c"},
      {"LT", [] { return StripLTBlanks("  a b  "); }, "a b"},
      {"LT tab stays", [] { return StripLTBlanks("\ta "); }, "\ta"},
      {"LT all blank", [] { return StripLTBlanks("   "); }, ""},
      {"leading all blank", [] { return StripLeadingBlanks("   "); }, ""},
      {"trailing all blank", [] { return StripTrailingBlanks("   "); }, ""},
      {"leading x", [] { return StripLeadingChars('x', "xxaxx"); }, "axx"},
      {"trailing x", [] { return StripTrailingChars('x', "xxaxx"); }, "xxa"},
      {"only x", [] { return StripTrailingChars('x', "xxx"); }, ""},
      {"control", [] { return RemoveControlChars("a\tb\r\nc\x7f\xc3\xa4\x01"); },
       "abc\x7f\xc3\xa4"},
      {"remove char", [] { return RemoveCharInString("a-b-c", '-'); }, "abc"},
      {"multi", [] { return RemoveMultiChars("  a  b   c ", ' '); }, " a b c "},
      {"backslash", [] { return EnsureTrailingBkSlash("c:\\dir"); }, "c:\\dir\\"},
      {"backslash kept", [] { return EnsureTrailingBkSlash("c:\\"); }, "c:\\"},
      {"backslash empty", [] { return EnsureTrailingBkSlash(""); }, ""},
      {"trailing char", [] { return EnsureTrailingChar(';', "a"); }, "a;"},
      {"leading char", [] { return EnsureLeadingChar('/', "x"); }, "/x"},
      {"leading kept", [] { return EnsureLeadingChar('/', "/x"); }, "/x"},
      {"leading empty", [] { return EnsureLeadingChar('/', ""); }, ""},
  };
  ExpectAll(cases);
}

TEST(StringlEdit, FixedWidthFields) {
  // Short texts are padded with blanks to the width. CenterString puts the odd blank on the right:
  // "ab" in width 7 gets two blanks left and three right. A text that is too long keeps its left
  // part, even in RightString. AbbrevString keeps width-2 characters plus "..", and gives ".." for
  // any smaller width. MultiChar with count 0 still yields one character.
  const std::vector<TextCase> cases = {
      {"center", [] { return CenterString("ab", 7); }, "  ab   "},
      {"center cut", [] { return CenterString("abcdef", 3); }, "abc"},
      {"left", [] { return LeftString("ab", 4); }, "ab  "},
      {"left cut", [] { return LeftString("abcdef", 3); }, "abc"},
      {"right", [] { return RightString("ab", 4); }, "  ab"},
      {"right cut at the right", [] { return RightString("abcdef", 3); }, "abc"},
      {"abbrev", [] { return AbbrevString("abcdef", 5); }, "abc.."},
      {"abbrev fits", [] { return AbbrevString("abcde", 5); }, "abcde"},
      {"abbrev tiny", [] { return AbbrevString("abcdef", 1); }, ".."},
      {"multi 0", [] { return MultiChar('x', 0); }, "x"},
      {"multi 3", [] { return MultiChar('x', 3); }, "xxx"},
  };
  ExpectAll(cases);
  // MultiChar yields at most 255 characters.
  EXPECT_EQ(MultiChar('x', 300), std::string(255, 'x'));
}

TEST(StringlEdit, Utf8AwareRewriting) {
  // Reversal keeps each UTF-8 sequence whole and moves invalid bytes one by one. ChangeCase swaps
  // the case of each letter; ß stays and final sigma becomes capital sigma. CapitalizeString
  // raises the first letter after a blank, hyphen or apostrophe, but not after a digit, and leaves
  // a non-ASCII first letter alone. ReduceStringToAZ09 writes one '_' per character, so "ä" and
  // "€" each give one. The FN83 reducer keeps the listed specials and turns blanks, slashes,
  // colons, '*' and non-ASCII characters into '_'.
  const std::vector<TextCase> cases = {
      {"reverse", [] { return ReverseString("abc"); }, "cba"},
      {"reverse utf8", [] { return ReverseString("aäb€"); }, "€bäa"},
      {"reverse invalid",
       [] {
         return ReverseString(
             "\xff"
             "ä"
             "\xc3");
       },
       "\xc3"
       "ä"
       "\xff"},
      {"change", [] { return ChangeCase("aBc1-x"); }, "AbC1-X"},
      {"change umlaut", [] { return ChangeCase("äÖ"); }, "Äö"},
      {"change sharp s", [] { return ChangeCase("ß"); }, "ß"},
      {"change ÿ", [] { return ChangeCase("ÿ"); }, "Ÿ"},
      {"change sigma", [] { return ChangeCase("σς"); }, "ΣΣ"},
      {"change tonos", [] { return ChangeCase("ΆΈ"); }, "άέ"},
      {"change cyrillic", [] { return ChangeCase("Привет"); }, "пРИВЕТ"},
      {"change invalid", [] { return ChangeCase("a\xff"); }, "A\xff"},
      {"capitalize", [] { return CapitalizeString("hello world-wide 3rd o'neil"); },
       "Hello World-Wide 3rd O'Neil"},
      {"capitalize non-ascii", [] { return CapitalizeString("élan vital x1y"); }, "élan Vital X1y"},
      {"AZ09", [] { return ReduceStringToAZ09("a b-ä€1"); }, "a_b___1"},
      {"AZ09 invalid", [] { return ReduceStringToAZ09("\xff\xfe"); }, "__"},
      {"FN83", [] { return ReduceStringToFN83CompliantChars("my file(1).txt"); }, "my_file(1).txt"},
      {"FN83 specials", [] { return ReduceStringToFN83CompliantChars("a/b\\c:d*ä"); }, "a_b_c_d__"},
      {"FN83 allowed", [] { return ReduceStringToFN83CompliantChars("!#$%&'()-.@^_`{}~"); },
       "!#$%&'()-.@^_`{}~"},
  };
  ExpectAll(cases);
}

TEST(StringlEdit, ExpandDiphthongs) {
  // As the cases show, a capital umlaut becomes "Ae" before a lowercase ASCII letter and "AE"
  // otherwise, even before "ä". "ß" becomes "ss" and "µ" becomes "u". A lone non-UTF-8 byte \xe4
  // stays as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"Ärger", "Aerger"}, {"ÄRGER", "AERGER"}, {"Öl", "Oel"},  {"Grüße", "Gruesse"},
      {"µm", "um"},        {"Ä1", "AE1"},       {"Ää", "AEae"}, {"\xe4x", "\xe4x"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ExpandDiphthongs(text), expected) << text;
  // Ü is the last character in its buffer, so the look at the next character must stop at the end.
  // With nothing following, the capital form is chosen.
  EXPECT_EQ(ExpandDiphthongs(ExactBuffer("Ü")), "UE");  // looks ahead at the end
}

TEST(StringlEdit, ProcessHexChars) {
  // "\#" followed by one or two hex digits gives that byte. A third digit stays plain ("\#414"
  // gives 'A' then '4'), and one digit is enough ("\#4z" gives byte 4 then 'z'). "\\" gives one
  // backslash and keeps a following '#' plain. A trailing backslash, "\#" with no hex digit and
  // other escapes such as "\n" stay as written. "\#00" puts a real NUL byte into the string.
  const std::pair<const char*, std::string> cases[] = {
      {"a\\#41b", "aAb"},
      {"\\#4z", std::string("\x04z")},
      {"\\\\", "\\"},
      {"\\\\#41", "\\#41"},
      {"x\\", "x\\"},
      {"\\#", "\\#"},
      {"\\#4", "\x04"},
      {"\\#g1", "\\#g1"},
      {"\\n", "\\n"},
      {"\\#fF", "\xff"},
      {"\\#0A", "\n"},
      {"\\#414", "A4"},
      {"\\#00", std::string(1, '\0')},
  };
  for (const auto& [text, expected] : cases) {
    // The exact-size buffer catches a read for a second digit beyond the last character.
    EXPECT_EQ(ProcessHexChars(ExactBuffer(text)), expected) << text;
  }
}

// ---------------------------------------------------------------------------------------------
// Splitting and words

TEST(StringlSplit, TriggersAndFields) {
  std::string before, after;
  // With true the parts are trimmed of blanks; with false the blanks around the trigger stay. If
  // the trigger is missing, both parts are empty.
  SplitString("key = value", "=", true, before, after);
  EXPECT_EQ(before + "|" + after, "key|value");
  SplitString("key = value", "=", false, before, after);
  EXPECT_EQ(before + "|" + after, "key | value");
  SplitString("key", "=", true, before, after);
  EXPECT_EQ(before + "|" + after, "|");
  // Only the first occurrence of the trigger splits the text.
  EXPECT_EQ(ExtractBeforeTrigger("a::b::c", "::", false), "a");
  EXPECT_EQ(ExtractAfterTrigger("a::b::c", "::", false), "b::c");
  EXPECT_EQ(ExtractAfterTrigger("abc", "x", false), "");

  // Items are 0-based. An item past the end, a negative item and an empty field between delimiters
  // all give "".
  const std::tuple<const char*, int, const char*, const char*> fields[] = {
      {"a;b;c", 0, ";", "a"}, {"a;b;c", 1, ";", "b"}, {"a;b;c", 2, ";", "c"},
      {"a;b;c", 3, ";", ""},  {"a;b;c", -1, ";", ""}, {";b", 0, ";", ""},
      {"a;;c", 1, ";", ""},   {"a;b;", 2, ";", ""},   {"a::b::c", 1, "::", "b"},
      {"", 0, ";", ""},       {"aXb", 0, "x", "aXb"}, {"Xab", 0, "x", ""},
  };
  for (const auto& [text, item, delim, expected] : fields) {
    EXPECT_EQ(ExtractSubString(ExactBuffer(text), item, delim), expected) << text << " " << item;
  }
}

TEST(StringlSplit, Words) {
  struct Case {
    const char* Text;
    int Ix;
    const char* Word;
    int Start, End;
  };
  // Ix is a 1-based byte position, and the result is the word around it together with its 1-based
  // start and end. A position on a separator gives that separator alone. Positions 0 and past the
  // end give "" with both bounds 0. Brackets separate words. Bounds count bytes: "größe" spans
  // bytes 1 to 7.
  const Case cases[] = {
      {"hello world", 3, "hello", 1, 5},   {"hello world", 6, " ", 6, 6},
      {"hello world", 11, "world", 7, 11}, {"hello world", 0, "", 0, 0},
      {"hello world", 12, "", 0, 0},       {"a(bc)d", 3, "bc", 3, 4},
      {"größe mehr", 2, "größe", 1, 7},
  };
  for (const Case& c : cases) {
    int start = -1, end = -1;
    EXPECT_EQ(ExtractWordFromString(ExactBuffer(c.Text), c.Ix, start, end), c.Word) << c.Text;
    EXPECT_EQ(start, c.Start) << c.Text << " " << c.Ix;
    EXPECT_EQ(end, c.End) << c.Text << " " << c.Ix;
  }
  // In the two-argument overload, '+' separates "x" from "y".
  EXPECT_EQ(ExtractWordFromString("x+y", 3), "y");

  // As the cases show, a word counts only if it has at least two letters and a separator follows
  // it. "ab cd" gives 1 but "ab cd " gives 2, and in "abc,de.f " the single "f" is not counted.
  const std::pair<const char*, int> counts[] = {
      {"ab cd", 1}, {"ab cd ", 2}, {"a bc ", 1}, {"", 0}, {"abc,de.f ", 2},
  };
  for (const auto& [text, expected] : counts) EXPECT_EQ(CountWords(text), expected) << text;
}

TEST(StringlSplit, Tokenize) {
  struct Case {
    const char* Text;
    const char* Delim;
    int Count;
    const char* Tokens;
  };
  // Empty text gives one empty token, and a lone delimiter gives two. Multi-character delimiters
  // work.
  const Case plain[] = {
      {"a;b;c", ";", 3, "a|b|c"},
      {"", ";", 1, ""},
      {";", ";", 2, "|"},
      {"a::b", "::", 2, "a|b"},
  };
  TOpenStringArray tokens;
  // tokens is reused between cases, so each call must replace the previous contents.
  for (const Case& c : plain) {
    EXPECT_EQ(Tokenize(ExactBuffer(c.Text), c.Delim, tokens), c.Count) << c.Text;
    EXPECT_EQ(Joined(tokens), c.Tokens) << c.Text;
  }
  // A backslash before a delimiter keeps the delimiter in the token and drops the backslash.
  const Case escaped[] = {
      {"a;b\\;c;d", ";", 3, "a|b;c|d"},
      {";a", ";", 2, "|a"},  // a delimiter at the start has nothing before it
      {"\\;a", ";", 1, ";a"},
      {"a\\\\;b", ";", 1, "a;b"},  // pairs first, then escaped delimiters
      {"a\\Xb", "x", 1, "axb"},    // delimiters are found with case, unescaped without
  };
  for (const Case& c : escaped) {
    EXPECT_EQ(Tokenize(ExactBuffer(c.Text), c.Delim, '\\', tokens), c.Count) << c.Text;
    EXPECT_EQ(Joined(tokens), c.Tokens) << c.Text;
  }
}

TEST(StringlSplit, TokenizeStopsAtAThousandTokens) {
  std::string text;
  // Without a limit, 1500 "x;" pairs would give 1501 tokens. Tokenize stops at 1000. The first 999
  // tokens are "x", and the last holds the unsplit rest: 501 pairs, including the final ';'.
  for (int i = 0; i < 1500; ++i) text += "x;";
  TOpenStringArray tokens;
  ASSERT_EQ(Tokenize(text, ";", tokens), 1000);
  EXPECT_EQ(tokens[998], "x");
  std::string rest;
  for (int i = 0; i < 501; ++i) rest += "x;";
  EXPECT_EQ(tokens[999], rest);
}

TEST(StringlSplit, ReadLnStringModes) {
  struct Case {
    const char* Text;
    int Mode;
    const char* Lines;  // every line read until EndOfString, joined by '|'
  };
  // As the cases show, modes 0, 1 and 4 split at CR LF, mode 2 at each CR and each LF, mode 3 only
  // at LF CR, and mode 5 never. Break characters that do not split a line are dropped, and so is
  // the tab in mode 0. A break at the very end yields one more, empty line, and UTF-8 text passes
  // through.
  const Case cases[] = {
      {"ab\r\ncd", 0, "ab|cd"},
      {"ab\r\ncd", 1, "ab|cd"},
      {"ab\r\ncd", 2, "ab||cd"},
      {"ab\r\ncd", 3, "abcd"},
      {"ab\n\rcd", 3, "ab|cd"},
      {"ab\r\ncd", 4, "ab|cd"},
      {"ab\r\ncd", 5, "abcd"},
      {"\rab", 3, "ab"},
      {"\nab", 4, "ab"},
      {"ab\n", 0, "ab|"},
      {"a\tb\n", 0, "ab|"},
      {"ä\n", 0, "ä|"},
      {"", 2, ""},
  };
  for (const Case& c : cases) {
    // The exact-size buffer catches a look past the end for a second break character.
    const ExactBuffer text(c.Text);
    TOpenStringArray lines;
    int startIx = 1;
    bool endOfString = false;
    // The loop ends when EndOfString is set, or after 10 lines if it never is.
    while (!endOfString && lines.size() < 10) {
      lines.push_back(ReadLnString(text, startIx, endOfString, c.Mode));
    }
    EXPECT_EQ(Joined(lines), c.Lines) << c.Text << " mode " << c.Mode;
  }
  int startIx = 0;  // counts as 1
  // endOfString starts true so the test shows that the call resets it. After the call, startIx is
  // 4: the 1-based position just after "ab\n".
  bool endOfString = true;
  EXPECT_EQ(ReadLnString("ab\ncd", startIx, endOfString, 0), "ab");
  EXPECT_FALSE(endOfString);
  EXPECT_EQ(startIx, 4);
  // A start past the text gives "" and sets EndOfString.
  startIx = 99;
  EXPECT_EQ(ReadLnString("ab", startIx, endOfString, 0), "");
  EXPECT_TRUE(endOfString);
}

TEST(StringlSplit, DetectCSVDelimiter) {
  // The delimiter that occurs most wins. The shown ties resolve with ';' over ',' and a blank over
  // ';'. A text with no candidate gives csvUnknown.
  const std::pair<const char*, TCSVDelimiters> cases[] = {
      {"a;b;c,d", csvSemicolon}, {"a;b,c", csvSemicolon}, {"a,b,c;d", csvComma},
      {"a\tb\tc", csvTab},       {"abc", csvUnknown},     {"a b;c", csvBlank},
      {"a:b", csvColon},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(DetectCSVDelimiter(text), expected) << text;
}

// ---------------------------------------------------------------------------------------------
// Scrambler

// The tables drawn for a seed, computed here from the generator's recurrence alone.
struct ScrambleReference {
  // F maps byte i to its scrambled byte, and G is the inverse. Index 0 stays 0 in both, because
  // the draw loop starts at 1.
  std::array<uint8_t, 256> F{}, G{};
  // The generator state after all draws, which RandSeed must report after InitScramble.
  uint32_t FinalState = 0;
};

ScrambleReference ReferenceTables(uint32_t seed) {
  ScrambleReference ref;
  uint32_t state = seed;
  // A linear congruential step modulo 2^32, through unsigned wraparound. The result is scaled to
  // [0, range) by taking the high 32 bits of state*range. For example, state 2^31 with range 255
  // gives 127.
  auto random = [&state](uint32_t range) {
    state = state * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(state) * range) >> 32);
  };
  for (unsigned i = 1; i <= 255; ++i) {
    unsigned a = 0;
    // The loop draws again until the target is unused: a lies in 1..255, and a nonzero G[a] marks
    // it as taken, so F becomes a permutation of 1..255. Later entries need more draws, which is
    // why the final state depends on the whole sequence.
    do {
      a = random(255) + 1;
    } while (ref.G[a] != 0);
    ref.F[i] = static_cast<uint8_t>(a);
    ref.G[a] = static_cast<uint8_t>(i);
  }
  ref.FinalState = state;
  return ref;
}

// Byte i of the result holds value i, for all 256 values.
std::string AllBytes() {
  std::string bytes(256, '\0');
  std::iota(bytes.begin(), bytes.end(), '\0');
  return bytes;
}

std::string TableText(const std::array<uint8_t, 256>& table) {
  return std::string(table.begin(), table.end());
}

// Runs first among the scrambler tests: nothing has re-seeded the scrambler since loading.
TEST(StringlScrambler, IsSeededWith6815WhenLoaded) {
  // Scrambling every byte in order spells out F itself, and descrambling spells out G.
  const ScrambleReference ref = ReferenceTables(6815);
  EXPECT_EQ(Scramble(AllBytes()), TableText(ref.F));
  EXPECT_EQ(DeScramble(AllBytes()), TableText(ref.G));
}

TEST(StringlScrambler, TablesFollowTheGenerator) {
  for (int seed : {1, 123456789, 6815}) {
    const ScrambleReference ref = ReferenceTables(static_cast<uint32_t>(seed));
    // InitScramble reseeds and draws the tables again, so each seed must reproduce the reference
    // exactly.
    InitScramble(seed);
    EXPECT_EQ(RandSeed(), ref.FinalState) << seed;
    const std::string forward = Scramble(AllBytes());
    EXPECT_EQ(forward, TableText(ref.F)) << seed;
    EXPECT_EQ(DeScramble(AllBytes()), TableText(ref.G)) << seed;
    // Byte 0 is never changed.
    EXPECT_EQ(forward[0], '\0');
    std::string sorted = forward.substr(1);
    // Bytes are compared as unsigned because char may be signed, which would put 128..255 first.
    std::ranges::sort(sorted, [](char a, char b) { return uint8_t(a) < uint8_t(b); });
    EXPECT_EQ(sorted, AllBytes().substr(1)) << "F is a permutation of 1..255";
    // Composing the two in either order must give the identity.
    EXPECT_EQ(DeScramble(forward), AllBytes());
    EXPECT_EQ(Scramble(DeScramble(AllBytes())), AllBytes());
  }
}

// ---------------------------------------------------------------------------------------------
// Small parsers

// The names of text read one after the other, each with a fresh state; a name still open when
// the text ends is finished with a blank.
std::vector<std::string> ReadNames(std::string_view text, char quote) {
  std::vector<std::string> names;
  std::string name;
  TQuotedStrState state = vsStart;
  for (char c : text) {
    // A true result means a name is complete. The name and state are then cleared for the next
    // one.
    if (!ParseQuotedName(c, quote, name, state)) continue;
    names.push_back(name);
    name.clear();
    state = vsStart;
  }
  // In vsQuote or vsNormal, a name is still open and a blank ends it. In vs1stQuote the quote is
  // still open, so an unclosed name is dropped.
  if (state == vsQuote || state == vsNormal) {
    EXPECT_TRUE(ParseQuotedName(' ', quote, name, state));
    names.push_back(name);
  }
  return names;
}

TEST(StringlParsers, ParseQuotedName) {
  // Blanks, tabs, CR and LF separate names. A doubled quote inside quotes stands for one quote, ""
  // gives an empty name, and any quote character can be used.
  EXPECT_EQ(ReadNames("  \"a b\" \"c\"\"d\"\tx   y\r\n\"\" \"end\"", '"'),
            (std::vector<std::string>{"a b", "c\"d", "x", "y", "", "end"}));
  EXPECT_EQ(ReadNames("'it''s' 'x'", '\''), (std::vector<std::string>{"it's", "x"}));

  std::string name;
  TQuotedStrState state = vsStart;
  // After a closing quote the parser cannot yet tell whether a doubled quote follows, so it
  // returns false and waits in vsQuote. The next character then ends the name in vsEnd.
  for (char c : std::string_view(" \"ab\"")) EXPECT_FALSE(ParseQuotedName(c, '"', name, state));
  EXPECT_EQ(state, vsQuote);
  EXPECT_TRUE(ParseQuotedName('\n', '"', name, state));
  EXPECT_EQ(name, "ab");
  EXPECT_EQ(state, vsEnd);

  name.clear();
  state = vsStart;
  // While the quote is still open, nothing is returned and the state stays vs1stQuote.
  for (char c : std::string_view("\"open")) EXPECT_FALSE(ParseQuotedName(c, '"', name, state));
  EXPECT_EQ(state, vs1stQuote);
}

TEST(StringlParsers, ReadNextTagInString) {
  // Results are 0-based list indices, and names match without case ("<B>" finds "b"). Comments are
  // skipped. S1 gets the attributes without a trailing '/', and S2 the contents. An element's
  // closing tag is consumed with its contents, so only the stray "</b>" comes back, as 2. A tag
  // not in the list and the end of the text both give the last index, 4.
  const std::vector<std::string> list = {"a", "b", "/b", "posxy", "dummy"};
  const std::string text =
      "<!-- c --><B x=\"1\">text</b><a/><posxy x=1 y=2 /><c y=2>zz</c></b><A>u</A>";
  struct Step {
    int Index;
    const char* Attributes;
    const char* Contents;
  };
  const Step steps[] = {
      {1, "x=\"1\"", "text"}, {0, "", ""}, {3, "x=1 y=2", ""}, {4, "y=2", "zz"}, {2, "", ""},
      {0, "", "u"},           {4, "", ""}};
  int currIx = 1;
  for (const Step& step : steps) {
    std::string s1 = "old", s2 = "old";
    // currIx carries the 1-based read position from one call to the next.
    EXPECT_EQ(ReadNextTagInString(ExactBuffer(text), currIx, list, s1, s2), step.Index);
    EXPECT_EQ(s1, step.Attributes);
    EXPECT_EQ(s2, step.Contents);
  }
  // After the end code, currIx is one past the text.
  EXPECT_EQ(currIx, static_cast<int>(text.size()) + 1);
}

TEST(StringlParsers, ReadNextTagInStringWalksElementContents) {
  // The way a model reader walks the contents of its element, up to the end-of-data code.
  const std::vector<std::string> list = {"comment", "numnnb", "$invalidtag$"};
  const std::string contents = " <comment>hi there</comment>\r\n <numnnb>5</numnnb> ";
  std::vector<std::string> seen;
  int currIx = 1;
  std::string s1, s2;
  // Index 2, the last list entry, is the end code. The blanks and CR LF between elements are
  // skipped.
  for (int tag; (tag = ReadNextTagInString(contents, currIx, list, s1, s2)) != 2;) {
    seen.push_back(list[tag] + "=" + s2);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"comment=hi there", "numnnb=5"}));
}

TEST(StringlParsers, ReadNextTagInStringAtTheEnd) {
  const std::vector<std::string> list = {"ab", "dummy"};
  struct Case {
    const char* Text;
    int Index;
    const char* Contents;
  };
  // On cut-off input, an unclosed tag name ("<ab") still gives its index. A lone '<', text without
  // any tag, empty text and an unclosed comment give the end code 1. Without a closing tag, the
  // contents run to the end of the text. Every case leaves currIx one past the text.
  const Case cases[] = {
      {"<ab", 0, ""}, {"<", 1, ""},      {"abc<", 1, ""},         {"<ab>rest", 0, "rest"},
      {"", 1, ""},    {"<!-- x", 1, ""}, {"<ab>x</a", 0, "x</a"},
  };
  for (const Case& c : cases) {
    const ExactBuffer text(c.Text);
    int currIx = 1;
    std::string s1, s2;
    EXPECT_EQ(ReadNextTagInString(text, currIx, list, s1, s2), c.Index) << c.Text;
    EXPECT_EQ(s2, c.Contents) << c.Text;
    EXPECT_EQ(currIx, static_cast<int>(std::string_view(text).size()) + 1) << c.Text;
  }
  int currIx = 1;
  std::string s1, s2;
  // An empty list has no last entry to return, so the result is -1.
  EXPECT_EQ(ReadNextTagInString("<ab>", currIx, {}, s1, s2), -1);
}

TEST(StringlParsers, DetectNextTagInString) {
  // Only tags in the list are found; "<x>" and the comment containing "a" are skipped. startIx and
  // endIx are the 1-based positions of '<' and '>': "<a k=1>" spans 4 to 10.
  const std::vector<std::string> list = {"a", "/a", "b"};
  const std::string text = "<x><a k=1>t</a><b/><!--a--><a";
  struct Found {
    int Start, End;
    const char* Name;
  };
  const Found expected[] = {{4, 10, "a"}, {12, 15, "/a"}, {16, 19, "b"}};
  int startIx = 1, endIx = 0;
  std::string name;
  bool isEnd = true;
  for (const Found& f : expected) {
    DetectNextTagInString(ExactBuffer(text), startIx, endIx, list, name, isEnd);
    EXPECT_FALSE(isEnd);
    EXPECT_EQ(startIx, f.Start);
    EXPECT_EQ(endIx, f.End);
    EXPECT_EQ(name, f.Name);
    // The next search starts just after the '>' that was found.
    startIx = endIx + 1;
  }
  // The unclosed "<a" is not reported. With no tag left, isEnd is set and the outputs are cleared.
  DetectNextTagInString(ExactBuffer(text), startIx, endIx, list, name, isEnd);
  EXPECT_TRUE(isEnd);
  EXPECT_EQ(startIx, 0);
  EXPECT_EQ(endIx, 0);
  EXPECT_EQ(name, "");
}

TEST(StringlParsers, ExtractParam) {
  // Parameters are 1-based, and leading blanks are dropped. Separators inside nested brackets do
  // not split ("b(c, d)"). Only the first bracket pair is read, so "f(a) + g(b)" has no second
  // parameter. An unclosed bracket runs to the end of the text. When the same character opens and
  // closes, the second one closes. Empty brackets give "" for parameter 1.
  const std::tuple<const char*, int, char, char, const char*, const char*> cases[] = {
      {"f(a, b(c, d), e)", 1, '(', ')', ",", "a"},
      {"f(a, b(c, d), e)", 2, '(', ')', ",", "b(c, d)"},
      {"f(a, b(c, d), e)", 3, '(', ')', ",", "e"},
      {"f(a, b(c, d), e)", 4, '(', ')', ",", ""},
      {"f(a) + g(b)", 2, '(', ')', ",", ""},
      {"f(a)", 0, '(', ')', ",", ""},
      {"f", 1, '(', ')', ",", ""},
      {"[1;2]", 2, '[', ']', ";", "2"},
      {"f(a, b", 2, '(', ')', ",", "b"},
      {"|a,b|c|", 2, '|', '|', ",", "b"},
      {"f(a::b)", 2, '(', ')', "::", "b"},
      {"f()", 1, '(', ')', ",", ""},
  };
  for (const auto& [text, n, c1, c2, sep, expected] : cases) {
    EXPECT_EQ(ExtractParam(ExactBuffer(text), n, c1, c2, sep), expected) << text << " " << n;
  }
}

TEST(StringlParsers, UUEncodeMatchesTheStandardLineFormat) {
  // Reference lines from Python's binascii.b2a_uu(data, backtick=True).
  const std::string data = "The quick brown fox jumps over the lazy dog, 0123456789 times!";
  // 62 bytes are encoded as a 45-byte line and a 17-byte line, each led by a length character.
  // Every line ends in CR LF, and a zero-length line closes the output.
  EXPECT_EQ(UUEncodeStr(data),
            "M5&AE('%U:6-K(&)R;W=N(&9O>\"!J=6UP<R!O=F5R('1H92!L87IY(&1O9RP@\r\n"
            "1,#$R,S0U-C<X.2!T:6UE<R$`\r\n`\r\n");
  EXPECT_EQ(UUEncodeStr("Cat"), "#0V%T\r\n`\r\n");
  // Zero bits are written as a backtick, never as a blank.
  EXPECT_EQ(UUEncodeStr(std::string(3, '\0')), "#````\r\n`\r\n");
  // Empty data gives only the closing line.
  EXPECT_EQ(UUEncodeStr(""), "`\r\n");
}

TEST(StringlParsers, UURoundTripOfAllBytesAndLengths) {
  std::string data;
  // Lengths 0 to 200 cover every remainder modulo 3 and several 45-byte line breaks. Stepping by
  // 97 varies the byte values.
  for (int i = 0; i <= 200; ++i) {
    EXPECT_EQ(UUDecodeStr(UUEncodeStr(data)), data) << "length " << i;
    data += static_cast<char>((i * 97 + 13) & 0xFF);
  }
  EXPECT_EQ(UUDecodeStr(UUEncodeStr(AllBytes())), AllBytes());
}

TEST(StringlParsers, UUDecodeOfMalformedInput) {
  // The begin header line is not returned as data, decoding stops at an "end" line, and a lone CR
  // ends a line. Characters outside the alphabet, empty input and a length character without data
  // give "".
  const std::pair<const char*, std::string> cases[] = {
      {"begin 644 cat.txt\n#0V%T\n`\nend\n", "Cat"},
      {"#0V%T\r#0V%T", "CatCat"},
      {"#0V", "C"},  // a truncated line gives what its characters hold
      {"#0V%", "Ca"},
      {"!0V%T", "C"},  // the length character limits the bytes
      {"#0V%T\nend\n#0V%T", "Cat"},
      {"\xff\xfe", ""},
      {"", ""},
      {"#", ""},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(UUDecodeStr(ExactBuffer(text)), expected) << text;
  }
}

TEST(StringlParsers, TextLineCoords) {
  const std::string text = "ab\r\ncd\ne\rf";
  const std::array<int, 3> cases[] = {{1, 1, 1},  {3, 1, 3},  {4, 1, 4}, {5, 2, 1},
                                      {7, 2, 3},  {8, 3, 1},  {9, 3, 2}, {10, 4, 1},
                                      {11, 4, 2}, {12, 0, 0}, {0, 0, 0}};
  for (const auto& [ix, line, column] : cases) {
    int a = -1, b = -1;
    TextLineCoords(ExactBuffer(text), ix, a, b);
    EXPECT_EQ(a, line) << ix;
    EXPECT_EQ(b, column) << ix;
  }
  int a = -1, b = -1;
  TextLineCoords("", 1, a, b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
}

}  // namespace
}  // namespace zeb
