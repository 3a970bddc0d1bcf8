// String utilities: searching, editing, splitting, the scrambler and small parsers. The number
// formatters of the same header live in stringl_format.cpp.
#include "core/stringl.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

#include "platform/ascii.h"
#include "platform/detail/utf8.h"
#include "platform/random.h"

namespace zeb {

namespace {

constexpr size_t npos = std::string_view::npos;
// Only the space character counts as a blank for the strip, pad and first-non-blank routines
// below; tabs and other white space are left alone.
constexpr char kBlank = ' ';

// Turns a char into 0..255, so it can index the 256-entry tables and be compared with 32 whatever
// the signedness of plain char.
unsigned char Byte(char c) {
  return static_cast<unsigned char>(c);
}

// 1-based position (or count) for the int results of the interface.
int ToIx(size_t zeroBased) {
  // Example: position 0 becomes 1. The int results use 0 to mean "not found", so only real
  // positions or counts pass through here.
  return static_cast<int>(zeroBased) + 1;
}

// 0-based start of a search from a 1-based StartIx; values below 1 count as 1.
size_t FromIx(int startIx) {
  // Example: StartIx 3 gives 2; StartIx 0 or -5 gives 0.
  return startIx < 1 ? 0 : static_cast<size_t>(startIx) - 1;
}

// ---------------------------------------------------------------------------------------------
// Searching. An empty needle is never found: every caller gives that case its own meaning.

size_t FindText(std::string_view hay, std::string_view needle, size_t from, bool ignoreCase) {
  // A start equal to hay.size() is allowed and finds nothing. A start beyond it returns npos
  // before hay.begin() + from could leave the range.
  if (needle.empty() || from > hay.size()) return npos;
  if (!ignoreCase) return hay.find(needle, from);
  // SameIgnoringAsciiCase compares single bytes, so only ASCII letters fold; the bytes of
  // multi-byte UTF-8 letters must match exactly.
  const auto it = std::search(hay.begin() + static_cast<std::ptrdiff_t>(from), hay.end(),
                              needle.begin(), needle.end(), SameIgnoringAsciiCase);
  return it == hay.end() ? npos : static_cast<size_t>(it - hay.begin());
}

// The last occurrence starting at or before lastStart.
size_t RFindText(std::string_view hay, std::string_view needle, size_t lastStart, bool ignoreCase) {
  // This guard also keeps hay.size() - needle.size() below from wrapping around when the needle is
  // longer than the haystack.
  if (needle.empty() || needle.size() > hay.size()) return npos;
  if (!ignoreCase) return hay.rfind(needle, lastStart);
  // Example: hay of 10 bytes, needle of 3. lastStart 8 gives min(8, 7) + 3 = 10. lastStart 2 gives
  // 2 + 3 = 5, so find_end looks only in hay[0, 5) and returns the last match starting at or
  // before 2.
  const auto end =
      hay.begin() +
      static_cast<std::ptrdiff_t>(std::min(lastStart, hay.size() - needle.size()) + needle.size());
  const auto it =
      std::find_end(hay.begin(), end, needle.begin(), needle.end(), SameIgnoringAsciiCase);
  // find_end returns its range end, here `end`, when nothing matches.
  return it == end ? npos : static_cast<size_t>(it - hay.begin());
}

// Calls onMatch(position) for the non-overlapping occurrences of needle scanning forward from
// `from` while onMatch returns true.
template <typename OnMatch>
void ForEachOccurrence(std::string_view hay, std::string_view needle, size_t from, bool ignoreCase,
                       OnMatch onMatch) {
  // Each search resumes behind the previous match, so matches never overlap: "aa" occurs twice in
  // "aaaa", not three times.
  for (size_t p = FindText(hay, needle, from, ignoreCase); p != npos;
       p = FindText(hay, needle, p + needle.size(), ignoreCase)) {
    if (!onMatch(p)) return;
  }
}

// ---------------------------------------------------------------------------------------------
// UTF-8 (platform/detail/utf8.h). A byte that does not start a well-formed sequence is one
// character of its own.

using detail::AppendUtf8;
using detail::DecodeUtf8At;
using detail::TUtf8Char;

// Calls f(character) for each character of s in order.
template <typename F>
void ForEachUtf8Char(std::string_view s, F f) {
  // The callback gets the decoded character and the raw bytes it came from, so callers can copy
  // invalid or unchanged characters byte for byte.
  for (size_t i = 0; i < s.size();) {
    const TUtf8Char ch = DecodeUtf8At(s, i);
    f(ch, s.substr(i, ch.Length));
    i += ch.Length;
  }
}

// Simple (one-to-one) case mapping of the Latin, Greek and Cyrillic letters.
// The upper-case letters First, First + Step, ..., Last, whose lower-case partners lie Delta
// code points further.
struct TCasePairs {
  char32_t First;
  char32_t Last;
  int32_t Delta;
  // Step 2 covers blocks where upper and lower case alternate. For {0x100, 0x12E, 1, 2}, 0x100
  // pairs with 0x101 and 0x102 with 0x103, while 0x101 itself is not an upper letter of the range.
  uint8_t Step;
};

// Lookups scan the ranges in order and the first hit decides. Delta may be negative: the 0x178
// entry maps to 0x178 - 0x79 = 0xFF.
constexpr TCasePairs kCasePairs[] = {
    // Basic Latin and Latin-1 Supplement
    {0x41, 0x5A, 32, 1},
    {0xC0, 0xD6, 32, 1},
    {0xD8, 0xDE, 32, 1},
    // Latin Extended-A, with Ÿ, whose partner ÿ is in Latin-1
    {0x100, 0x12E, 1, 2},
    {0x132, 0x136, 1, 2},
    {0x139, 0x147, 1, 2},
    {0x14A, 0x176, 1, 2},
    {0x178, 0x178, -0x79, 1},
    {0x179, 0x17D, 1, 2},
    // Greek
    {0x386, 0x386, 0x26, 1},
    {0x388, 0x38A, 0x25, 1},
    {0x38C, 0x38C, 0x40, 1},
    {0x38E, 0x38F, 0x3F, 1},
    {0x391, 0x3A1, 0x20, 1},
    {0x3A3, 0x3AB, 0x20, 1},
    {0x3D8, 0x3EE, 1, 2},
    // Cyrillic and Cyrillic Supplement
    {0x400, 0x40F, 0x50, 1},
    {0x410, 0x42F, 0x20, 1},
    {0x460, 0x480, 1, 2},
    {0x48A, 0x4BE, 1, 2},
    {0x4C0, 0x4C0, 0x0F, 1},
    {0x4C1, 0x4CD, 1, 2},
    {0x4D0, 0x52E, 1, 2},
};

// Letters whose partner maps back to another letter (µ -> Μ -> μ, ı -> I -> i, ſ -> S -> s,
// ς -> Σ -> σ; İ -> i -> I).
struct TOneWayCase {
  char32_t From;
  char32_t To;
};
// Consulted by ToUpperCodePoint only after no range gave a partner. Example: 0x3C2 - 0x20 = 0x3A2
// falls in neither Greek range, so this list maps it to 0x3A3.
constexpr TOneWayCase kExtraUpper[] = {{0xB5, 0x39C}, {0x131, 0x49}, {0x17F, 0x53}, {0x3C2, 0x3A3}};
constexpr TOneWayCase kExtraLower[] = {{0x130, 0x69}};

// upper is int64_t because ToUpperCodePoint passes c - Delta, which is negative for small c and
// would wrap as char32_t. Example with {0x100, 0x12E, 1, 2}: 0x104 passes, since 4 % 2 == 0; 0x105
// fails the step test.
bool InPairRange(const TCasePairs& r, int64_t upper) {
  return upper >= r.First && upper <= r.Last && (upper - r.First) % r.Step == 0;
}

// c is treated as a possible upper letter of each range. Example: 0x41 lies in the first range and
// gives 0x41 + 32 = 0x61. Anything matching no range and not in kExtraLower comes back unchanged.
char32_t ToLowerCodePoint(char32_t c) {
  for (const TCasePairs& r : kCasePairs) {
    if (InPairRange(r, c)) return static_cast<char32_t>(static_cast<int64_t>(c) + r.Delta);
  }
  for (const TOneWayCase& m : kExtraLower) {
    if (m.From == c) return m.To;
  }
  return c;
}

// Subtracts each range's Delta and asks whether the result is an upper letter of that range.
// Example: 0x101 - 32 = 0xE1 fits none of the Latin-1 ranges, but 0x101 - 1 = 0x100 fits {0x100,
// 0x12E, 1, 2}, so 0x100 is returned.
char32_t ToUpperCodePoint(char32_t c) {
  for (const TCasePairs& r : kCasePairs) {
    const int64_t upper = static_cast<int64_t>(c) - r.Delta;
    if (InPairRange(r, upper)) return static_cast<char32_t>(upper);
  }
  for (const TOneWayCase& m : kExtraUpper) {
    if (m.From == c) return m.To;
  }
  return c;
}

// A key that is equal for two characters exactly when they are equal ignoring case; invalid
// bytes keep their own keys apart from every code point.
uint32_t CaseFoldKey(const TUtf8Char& ch) {
  // Setting the top bit puts invalid bytes outside every folded code point, so an invalid byte
  // equals only the same invalid byte. Valid characters go up and then down so one-way letters
  // meet their partners: 0x3C2 becomes 0x3A3, then 0x3C3, the same key that 0x3C3 yields.
  if (!ch.Valid) return 0x80000000u | ch.CodePoint;
  return ToLowerCodePoint(ToUpperCodePoint(ch.CodePoint));
}

// ---------------------------------------------------------------------------------------------
// Character classes

constexpr char kWordSepChars[] = "\0\n\r \"#%'()*+,-./:;<=>[\\]{}";

// sizeof - 1 drops only the array's terminating NUL. It keeps the '\0' the text starts with, which
// a string_view built from the bare pointer would have cut to length zero.
constexpr std::array<bool, 256> MakeWordSepTable() {
  std::array<bool, 256> table{};
  for (char c : std::string_view(kWordSepChars, sizeof kWordSepChars - 1)) {
    table[static_cast<unsigned char>(c)] = true;
  }
  return table;
}
constexpr std::array<bool, 256> kWordSep = MakeWordSepTable();

bool IsWordSep(char c) {
  return kWordSep[Byte(c)];
}

// Expands the macros of a character-set text into a table over the bytes. A left-to-right scan
// is enough: no expansion contains '/' or can complete a macro with the text around it.
std::bitset<256> ExpandCharSet(std::string_view set) {
  struct TMacro {
    std::string_view Name;
    unsigned First, Last;
  };
  // Names match case-sensitively at any position, even right after another macro. Example:
  // "//dig,-" sets '0'..'9', ',' and '-'. A '/' that begins none of these names is taken
  // literally.
  static constexpr TMacro macros[] = {{"//dig", '0', '9'},
                                      {"//lc", 'a', 'z'},
                                      {"//uc", 'A', 'Z'},
                                      {"//31dwn", 0, 31},
                                      {"//128up", 128, 255}};
  std::bitset<256> table;
  for (size_t i = 0; i < set.size();) {
    const auto macro = std::ranges::find_if(
        macros, [&](const TMacro& m) { return set.substr(i).starts_with(m.Name); });
    // No macro starts here, so this byte stands for itself and the scan moves on by one.
    if (macro == std::end(macros)) {
      table.set(Byte(set[i]));
      ++i;
      continue;
    }
    // c is unsigned and stops at Last + 1, at most 256, so the range up to 255 ends without
    // wrapping.
    for (unsigned c = macro->First; c <= macro->Last; ++c) table.set(c);
    i += macro->Name.size();
  }
  return table;
}

std::string StripIf(std::string_view s, bool strip) {
  return strip ? StripLTBlanks(s) : std::string(s);
}

template <typename List>
int StringIxIn(std::string_view s, bool caseSensitive, const List& list) {
  int ix = 1;
  for (std::string_view entry : list) {
    if (caseSensitive ? entry == s : EqualIgnoringAsciiCase(entry, s)) return ix;
    ++ix;
  }
  return 0;
}

}  // namespace

// =============================================================================================
// Searching and testing

int StringIx(std::string_view s, std::initializer_list<std::string_view> List) {
  // Without the CaseSensitive flag the overloads compare case-sensitively; all four share
  // StringIxIn.
  return StringIxIn(s, true, List);
}
int StringIx(std::string_view s, bool CaseSensitive, std::initializer_list<std::string_view> List) {
  return StringIxIn(s, CaseSensitive, List);
}
int StringIx(std::string_view s, std::span<const std::string> List) {
  return StringIxIn(s, true, List);
}
int StringIx(std::string_view s, bool CaseSensitive, std::span<const std::string> List) {
  return StringIxIn(s, CaseSensitive, List);
}

int NumberedPos(std::string_view SubStr, std::string_view Instring, int StartIx, int Number,
                bool IgnoreCase) {
  // Number counts from 1; zero or negative numbers find nothing.
  if (Number < 1) return 0;
  int found = 0;
  size_t last = npos;
  // Example: SubStr "ab", Instring "xabab", StartIx 1, Number 2. Matches are at 0-based 1 and 3.
  // At the second, found reaches 2 and the callback returns false, so last stays 3 and the result
  // is 4.
  ForEachOccurrence(Instring, SubStr, FromIx(StartIx), IgnoreCase, [&](size_t p) {
    last = p;
    return ++found < Number;
  });
  // Fewer than Number matches leaves found below Number and gives 0.
  return found == Number ? ToIx(last) : 0;
}

int NumberedPosBw(std::string_view SubStr, std::string_view Instring, int StartIx, int Number,
                  bool IgnoreCase) {
  if (Number < 1 || SubStr.empty() || Instring.empty()) return 0;
  // End (1-based, inclusive) that the next occurrence must not pass.
  size_t endBound = static_cast<size_t>(std::clamp(StartIx, 1, static_cast<int>(Instring.size())));
  size_t p = npos;
  for (int n = 0; n < Number; ++n) {
    // A match ending at endBound needs endBound >= SubStr.size(); without this check the
    // subtraction below would wrap.
    if (endBound < SubStr.size()) return 0;
    // Example: SubStr "ab", Instring "abcab", StartIx 5, Number 2. endBound 5 gives lastStart 3
    // and a match at 3. endBound 3 gives lastStart 1 and a match at 0, so the result is 1.
    p = RFindText(Instring, SubStr, endBound - SubStr.size(), IgnoreCase);
    if (p == npos) return 0;
    endBound = p;  // the next one ends before this one starts
  }
  return ToIx(p);
}

// Case-sensitive and non-overlapping: for "aa" in "aaa" the only match is at 0, so the result is
// 1, not 2.
int PosLast(std::string_view SubStr, std::string_view Instring) {
  size_t last = npos;
  ForEachOccurrence(Instring, SubStr, 0, false, [&](size_t p) {
    last = p;
    return true;
  });
  return last == npos ? 0 : ToIx(last);
}

// Counts non-overlapping matches; an empty SubStr is never found and gives 0.
int CountStringInString(std::string_view SubStr, std::string_view Instring, bool CaseSensitive) {
  int count = 0;
  ForEachOccurrence(Instring, SubStr, 0, !CaseSensitive, [&](size_t) {
    ++count;
    return true;
  });
  return count;
}

int CountCharInString(char c, std::string_view Instring, bool CaseSensitive) {
  if (CaseSensitive) return static_cast<int>(std::ranges::count(Instring, c));
  return static_cast<int>(
      std::ranges::count_if(Instring, [c](char x) { return SameIgnoringAsciiCase(x, c); }));
}

// CharSet goes through ExpandCharSet, so macros such as "//dig" work here as they do in
// StringContainsOtherThan.
bool StringContains(std::string_view Instring, std::string_view CharSet) {
  const std::bitset<256> set = ExpandCharSet(CharSet);
  return std::ranges::any_of(Instring, [&](char c) { return set.test(Byte(c)); });
}

// An empty Instring returns false, because any_of finds nothing.
bool StringContainsOtherThan(std::string_view Instring, std::string_view CharSet) {
  const std::bitset<256> set = ExpandCharSet(CharSet);
  return std::ranges::any_of(Instring, [&](char c) { return !set.test(Byte(c)); });
}

// An empty string returns false, although all_of alone would return true for it.
bool TestAllChar(std::string_view Instring, char c) {
  return !Instring.empty() && std::ranges::all_of(Instring, [c](char x) { return x == c; });
}

// Result is 1-based, with 0 when the string is empty or all spaces.
int FindFirstNonBlank(std::string_view s) {
  const size_t p = s.find_first_not_of(kBlank);
  return p == npos ? 0 : ToIx(p);
}

int FindFirstDigit(std::string_view s) {
  const size_t p = s.find_first_of("0123456789");
  return p == npos ? 0 : ToIx(p);
}

bool IsDigit(char c) {
  return IsAsciiDigit(c);
}
bool IsLetter(char c) {
  return IsAsciiLetter(c);
}
bool IsDigitLetter(char c) {
  return IsAsciiDigit(c) || IsAsciiLetter(c);
}
bool IsHexChar(char c) {
  return IsAsciiHexDigit(c);
}

// Takes a code point, not a byte; ß counts as an umlaut here.
bool IsUmlaut(char32_t c) {
  return std::u32string_view(U"äöüÄÖÜß").find(c) != npos;
}

// Examples: "USA" has a run of 3 and no lower case, so true. "PCs" has a run of 2 and 1 lower, so
// true. "ABcde" has a run of 2 and 3 lower, so false. "Ab" has a run of 1, so false.
bool IsAbbreviation(std::string_view s) {
  int longestCapitalRun = 0, run = 0, lowerOrDigit = 0;
  for (char c : s) {
    if (IsAsciiUpper(c)) {
      longestCapitalRun = std::max(longestCapitalRun, ++run);
      continue;
    }
    run = 0;
    if (IsAsciiLower(c) || IsDigit(c)) ++lowerOrDigit;
  }
  return longestCapitalRun >= 2 && lowerOrDigit < longestCapitalRun;
}

// Two indexes are kept because equal characters may differ in byte length. 0x17F is two bytes and
// 's' is one, yet both fold to key 0x73.
bool EqualAnsiStrings(std::string_view s1, std::string_view s2) {
  size_t i = 0, j = 0;
  while (i < s1.size() && j < s2.size()) {
    const TUtf8Char a = DecodeUtf8At(s1, i), b = DecodeUtf8At(s2, j);
    if (CaseFoldKey(a) != CaseFoldKey(b)) return false;
    i += a.Length;
    j += b.Length;
  }
  // Both strings must be used up together; otherwise a prefix would compare equal to the longer
  // string.
  return i == s1.size() && j == s2.size();
}

// =============================================================================================
// Editing

std::string ReplaceCharInString(std::string_view s, char Old, char New) {
  std::string out(s);
  std::ranges::replace(out, Old, New);
  return out;
}

// A single left-to-right pass. Inserted text is never searched again, so replacing "a" by "aa"
// terminates. An empty OldSub matches nothing and returns a copy.
std::string ReplaceStringInString(std::string_view s, std::string_view OldSub,
                                  std::string_view NewSub, bool IgnoreCase) {
  std::string out;
  out.reserve(s.size());
  size_t copied = 0;
  ForEachOccurrence(s, OldSub, 0, IgnoreCase, [&](size_t p) {
    out.append(s, copied, p - copied).append(NewSub);
    copied = p + OldSub.size();
    return true;
  });
  return out.append(s.substr(copied));
}

std::string StripLTBlanks(std::string_view s) {
  return StripLeadingBlanks(StripTrailingBlanks(s));
}
std::string StripLeadingBlanks(std::string_view s) {
  return StripLeadingChars(kBlank, s);
}
std::string StripTrailingBlanks(std::string_view s) {
  return StripTrailingChars(kBlank, s);
}

std::string StripLeadingChars(char c, std::string_view s) {
  const size_t first = s.find_first_not_of(c);
  // A string made only of c, or an empty one, yields an empty result.
  return first == npos ? std::string() : std::string(s.substr(first));
}

std::string StripTrailingChars(char c, std::string_view s) {
  const size_t last = s.find_last_not_of(c);
  return last == npos ? std::string() : std::string(s.substr(0, last + 1));
}

std::string RemoveControlChars(std::string_view s) {
  std::string out;
  // Drops bytes 0..31 only. Byte 127 and all bytes of 128 and above, which include UTF-8
  // sequences, are kept.
  std::ranges::copy_if(s, std::back_inserter(out), [](char c) { return Byte(c) >= 32; });
  return out;
}

std::string RemoveCharInString(std::string_view s, char c) {
  std::string out;
  std::ranges::copy_if(s, std::back_inserter(out), [c](char x) { return x != c; });
  return out;
}

std::string RemoveMultiChars(std::string_view s, char c) {
  std::string out;
  for (char x : s) {
    // Collapses each run of c to one c: "a   b" with ' ' gives "a b". Other characters are always
    // kept.
    if (x != c || out.empty() || out.back() != c) out += x;
  }
  return out;
}

std::string EnsureTrailingBkSlash(std::string_view s) {
  return EnsureTrailingChar('\\', s);
}

std::string EnsureTrailingChar(char c, std::string_view s) {
  std::string out(s);
  // An empty string stays empty rather than becoming a lone c; EnsureLeadingChar does the same.
  if (!s.empty() && s.back() != c) out += c;
  return out;
}

std::string EnsureLeadingChar(char c, std::string_view s) {
  if (s.empty() || s.front() == c) return std::string(s);
  return c + std::string(s);
}

std::string CenterString(std::string_view s, uint8_t Width) {
  // Widths and lengths count bytes. Width is uint8_t, so at most 255, and longer text is cut to
  // Width.
  if (s.size() >= Width) return std::string(s.substr(0, Width));
  // Any odd padding byte goes to the right: "ab" in width 5 gives left 1 and right 2, i.e. " ab
  // ".
  const size_t left = (Width - s.size()) / 2;
  return std::string(left, kBlank) + std::string(s) + std::string(Width - s.size() - left, kBlank);
}

std::string LeftString(std::string_view s, uint8_t Width) {
  if (s.size() >= Width) return std::string(s.substr(0, Width));
  return std::string(s) + std::string(Width - s.size(), kBlank);
}

std::string RightString(std::string_view s, uint8_t Width) {
  if (s.size() >= Width) return std::string(s.substr(0, Width));
  return std::string(Width - s.size(), kBlank) + std::string(s);
}

std::string AbbrevString(std::string_view s, int MaxLen) {
  if (static_cast<int64_t>(s.size()) <= MaxLen) return std::string(s);
  // Example: "abcdef" with MaxLen 4 gives "ab..". A MaxLen below 2 still yields "..", which is
  // longer than MaxLen.
  return std::string(s.substr(0, static_cast<size_t>(std::max(MaxLen - 2, 0)))) + "..";
}

std::string ReverseString(std::string_view s) {
  // Reverses characters, not bytes. Each sequence is copied whole into the mirrored slot that ends
  // at `end`, so "aé" (61 C3 A9) becomes C3 A9 61.
  std::string out(s.size(), '\0');
  size_t end = s.size();
  ForEachUtf8Char(s, [&](const TUtf8Char&, std::string_view bytes) {
    end -= bytes.size();
    out.replace(end, bytes.size(), bytes);
  });
  return out;
}

std::string MultiChar(char c, int Count) {
  // Count is clamped to 1..255, so 0 or a negative count still yields one character.
  return std::string(std::clamp(Count, 1, 255), c);
}

std::string ChangeCase(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  ForEachUtf8Char(s, [&](const TUtf8Char& ch, std::string_view bytes) {
    if (!ch.Valid) {
      out += bytes;
      return;
    }
    const char32_t upper = ToUpperCodePoint(ch.CodePoint);
    // An upper-case mapping that changes the character wins; only characters with no upper partner
    // are tried for lower case.
    const char32_t changed = upper == ch.CodePoint ? ToLowerCodePoint(ch.CodePoint) : upper;
    // An unchanged character keeps its original bytes instead of being encoded again.
    if (changed == ch.CodePoint) {
      out += bytes;
    } else {
      AppendUtf8(out, changed);
    }
  });
  return out;
}

std::string CapitalizeString(std::string_view s) {
  std::string out(s);
  bool wordStart = true;
  for (char& c : out) {
    // Bytes above 127 count as letters, so the later bytes of a UTF-8 letter do not begin a new
    // word. Only the first byte of a word goes to AsciiToUpper.
    if (IsLetter(c) || Byte(c) > 127) {
      if (wordStart) c = AsciiToUpper(c);
      wordStart = false;
    } else {
      // A digit does not end a word, and the byte after it does not start one: "x-ray 3d" gives
      // "X-Ray 3d".
      wordStart = !IsDigit(c);
    }
  }
  return out;
}

namespace {

// Keeps the one-byte characters accepted by `keep` and replaces every other character (a whole
// UTF-8 sequence or an invalid byte) by one '_'.
template <typename Keep>
std::string ReduceChars(std::string_view s, Keep keep) {
  std::string out;
  out.reserve(s.size());
  ForEachUtf8Char(s, [&](const TUtf8Char&, std::string_view bytes) {
    // A multi-byte character turns into a single '_', so the result can be shorter in bytes than
    // s.
    out += bytes.size() == 1 && keep(bytes[0]) ? bytes[0] : '_';
  });
  return out;
}

}  // namespace

std::string ReduceStringToAZ09(std::string_view s) {
  return ReduceChars(s, IsDigitLetter);
}

std::string ReduceStringToFN83CompliantChars(std::string_view s) {
  // Besides ASCII digits and letters, only these punctuation bytes survive; every other character
  // becomes '_'.
  static constexpr std::string_view punctuation = "!#$%&'()-.@^_`{}~";
  return ReduceChars(s, [](char c) { return IsDigitLetter(c) || punctuation.find(c) != npos; });
}

namespace {

// German special letters and their spelling; the capital umlauts get a second letter that
// depends on what follows them.
struct TSpelling {
  char32_t Letter;
  std::string_view Text;
  bool CapitalUmlaut;
};
// Only valid characters are looked up in this table. Besides the umlauts and ß, µ is spelled "u".
constexpr TSpelling kDiphthongs[] = {{U'µ', "u", false},  {U'ä', "ae", false}, {U'ö', "oe", false},
                                     {U'ü', "ue", false}, {U'ß', "ss", false}, {U'Ä', "A", true},
                                     {U'Ö', "O", true},   {U'Ü', "U", true}};

}  // namespace

std::string ExpandDiphthongs(std::string_view s) {
  std::string out;
  out.reserve(s.size());  // every spelling is as long as its letter or shorter
  for (size_t i = 0; i < s.size();) {
    const TUtf8Char ch = DecodeUtf8At(s, i);
    const size_t next = i + ch.Length;
    const auto spelling = std::ranges::find_if(
        kDiphthongs, [&](const TSpelling& d) { return ch.Valid && d.Letter == ch.CodePoint; });
    if (spelling == std::end(kDiphthongs)) {
      out += s.substr(i, ch.Length);
    } else {
      out += spelling->Text;
      // "Ae" before a lower-case letter, "AE" before anything else and at the end.
      if (spelling->CapitalUmlaut) out += next < s.size() && IsAsciiLower(s[next]) ? 'e' : 'E';
    }
    i = next;
  }
  return out;
}

// Turns "\\" into one backslash and "\#" followed by one or two hex digits into that byte. Any
// other backslash, and one at the very end, is copied as it stands.
std::string ProcessHexChars(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      if (s[i + 1] == '\\') {
        out += '\\';
        i += 2;
        continue;
      }
      if (s[i + 1] == '#') {
        // Up to two hex digits; reading stops at the first other character or the end.
        unsigned value = 0;
        size_t digits = 0;
        // Example: "\#4g" reads only the digit 4, emits byte 0x04 and leaves "g" to be copied.
        // "\#" without a hex digit is copied as typed.
        while (digits < 2 && i + 2 + digits < s.size() && IsAsciiHexDigit(s[i + 2 + digits])) {
          value = value * 16 + static_cast<unsigned>(HexDigitValue(s[i + 2 + digits]));
          ++digits;
        }
        if (digits > 0) {
          out += static_cast<char>(value);
          i += 2 + digits;
          continue;
        }
      }
    }
    out += s[i++];
  }
  return out;
}

// =============================================================================================
// Splitting and words

// A copy of the constant table that the routines here use, so that none of them depends on the
// order of static initialisation.
const std::bitset<256> WordSeps = [] {
  // Bit c is set exactly when kWordSep[c] is, so both hold the same separators.
  std::bitset<256> set;
  for (size_t c = 0; c < kWordSep.size(); ++c) set[c] = kWordSep[c];
  return set;
}();

std::string ExtractBeforeTrigger(std::string_view s, std::string_view Trigger, bool StripBlanks) {
  // The first case-sensitive occurrence counts. A missing or empty Trigger yields an empty string,
  // not the whole of s.
  const size_t p = FindText(s, Trigger, 0, false);
  return p == npos ? std::string() : StripIf(s.substr(0, p), StripBlanks);
}

std::string ExtractAfterTrigger(std::string_view s, std::string_view Trigger, bool StripBlanks) {
  const size_t p = FindText(s, Trigger, 0, false);
  return p == npos ? std::string() : StripIf(s.substr(p + Trigger.size()), StripBlanks);
}

void SplitString(std::string_view s, std::string_view Delim, bool StripBlanks, std::string& Before,
                 std::string& After) {
  // The trigger is searched twice, once per half. When Delim is missing, both halves come back
  // empty.
  Before = ExtractBeforeTrigger(s, Delim, StripBlanks);
  After = ExtractAfterTrigger(s, Delim, StripBlanks);
}

std::string ExtractSubString(std::string_view s, int ItemNo, std::string_view Delim) {
  // ItemNo counts from 0; item 0 is the text before the first delimiter.
  if (ItemNo < 0 || s.empty()) return {};
  if (Delim.empty()) return ItemNo == 0 ? std::string(s) : std::string();
  size_t start = 0;
  for (int item = 0; item < ItemNo; ++item) {
    const size_t p = FindText(s, Delim, start, false);
    if (p == npos) return {};
    start = p + Delim.size();
  }
  // An item that begins with the delimiter is empty. Example with ",": in "a,b,,c", item 1 is "b",
  // item 2 is "" and item 3 is "c".
  if (EqualAnsiStrings(s.substr(start, Delim.size()), Delim)) return {};
  // Searching from start + 1 is safe because the check above ruled out a delimiter at start. A
  // missing delimiter lets the item run to the end.
  const size_t end = FindText(s, Delim, start + 1, false);
  return std::string(s.substr(start, end == npos ? npos : end - start));
}

std::string ExtractWordFromString(std::string_view s, int Ix) {
  int startIx = 0, endIx = 0;
  return ExtractWordFromString(s, Ix, startIx, endIx);
}

std::string ExtractWordFromString(std::string_view s, int Ix, int& StartIx, int& EndIx) {
  StartIx = EndIx = 0;
  // Ix is 1-based. When the byte at Ix is a separator, that single byte is returned as the word.
  if (Ix < 1 || static_cast<size_t>(Ix) > s.size()) return {};
  size_t first = static_cast<size_t>(Ix) - 1, last = first;
  if (!IsWordSep(s[first])) {
    while (first > 0 && !IsWordSep(s[first - 1])) --first;
    while (last + 1 < s.size() && !IsWordSep(s[last + 1])) ++last;
  }
  // Example: "foo bar" with Ix 6 widens from 0-based 5 to 4..6 and returns "bar", with StartIx 5
  // and EndIx 7.
  StartIx = ToIx(first);
  EndIx = ToIx(last);
  return std::string(s.substr(first, last - first + 1));
}

int CountWords(std::string_view s) {
  // Only runs of two or more non-separator bytes count, each when the separator after it is
  // reached. Example: "ab c de." counts "ab" and "de", so 2.
  int words = 0, run = 0;
  for (char c : s) {
    if (!IsWordSep(c)) {
      ++run;
      continue;
    }
    if (run >= 2) ++words;
    run = 0;
  }
  return words;
}

namespace {

// 999 tokens are split off at most; the 1000th holds the unsplit rest.
constexpr size_t kMaxTokens = 1000;

// Splits s at the delimiter that findDelim(tokenStart) finds for each token (npos: none left);
// the last of at most kMaxTokens tokens holds the unsplit rest.
template <typename FindDelim>
int SplitTokens(std::string_view s, size_t delimSize, TOpenStringArray& Tokens,
                FindDelim findDelim) {
  // There is always at least one token. An empty s gives one empty token, and a delimiter that is
  // never found leaves s whole.
  Tokens.clear();
  size_t start = 0;
  while (Tokens.size() < kMaxTokens - 1) {
    const size_t p = findDelim(start);
    if (p == npos) break;
    Tokens.emplace_back(s.substr(start, p - start));
    start = p + delimSize;
  }
  Tokens.emplace_back(s.substr(start));
  return static_cast<int>(Tokens.size());
}

}  // namespace

// Adjacent delimiters give empty tokens: "a,,b" split at "," gives "a", "", "b".
int Tokenize(std::string_view s, std::string_view Delim, TOpenStringArray& Tokens) {
  return SplitTokens(s, Delim.size(), Tokens,
                     [&](size_t start) { return FindText(s, Delim, start, false); });
}

int Tokenize(std::string_view s, std::string_view Delim, char EscChar, TOpenStringArray& Tokens) {
  // A delimiter at the very start of a token has no escape character before it.
  const int count = SplitTokens(s, Delim.size(), Tokens, [&](size_t start) {
    size_t p = FindText(s, Delim, start, false);
    while (p != npos && p > start && s[p - 1] == EscChar) p = FindText(s, Delim, p + 1, false);
    return p;
  });
  // With an empty Delim there was no split, so nothing is unescaped.
  if (Delim.empty()) return count;
  const std::string esc(1, EscChar);
  for (std::string& token : Tokens) {
    // Doubled escapes collapse first, then escaped delimiters lose their escape. Example with '\'
    // and ",": "a\,b,c" gives "a,b" and "c".
    token = ReplaceStringInString(token, esc + esc, esc, true);
    token = ReplaceStringInString(token, esc + std::string(Delim), Delim, true);
  }
  return count;
}

std::string ReadLnString(std::string_view s, int& StartIx, bool& EndOfString, int Mode) {
  EndOfString = false;
  // StartIx is 1-based on input. On return it points just behind the consumed line end, or at size
  // + 1 when the text ran out.
  size_t pos = FromIx(StartIx);
  std::string line;
  for (;;) {
    if (pos >= s.size()) {
      // The text ran out before a line end; the bytes collected so far are still returned as the
      // last line.
      EndOfString = true;
      break;
    }
    const char c = s[pos];
    // previous is the raw byte before c even when it was dropped. In Mode 4, "a\r\nb" drops the
    // CR, ends at the LF and returns "a".
    const char previous = pos > 0 ? s[pos - 1] : '\0';
    ++pos;
    // Printable bytes and bytes of 128 or more join the line. Control bytes that do not end it,
    // such as a tab, are dropped.
    if (Byte(c) >= 32) {
      line += c;
      continue;
    }
    // Mode 0 ends at LF, 1 at CR, 2 at either, 3 at a CR preceded by LF, and 4 at an LF preceded
    // by CR.
    const bool endsLine = (Mode == 0 && c == '\n') || (Mode == 1 && c == '\r') ||
                          (Mode == 2 && (c == '\r' || c == '\n')) ||
                          (Mode == 3 && c == '\r' && previous == '\n') ||
                          (Mode == 4 && c == '\n' && previous == '\r');
    if (endsLine) break;
  }
  StartIx = ToIx(pos);
  return line;
}

TCSVDelimiters DetectCSVDelimiter(std::string_view s) {
  std::array<int, 256> counts{};
  for (char c : s) ++counts[Byte(c)];
  TCSVDelimiters best = csvUnknown;
  int bestCount = 0;
  // The enumerator is taken by the candidate's index in CSVDELIMITERS. Only a strictly higher
  // count replaces the best, so ties go to the earlier candidate, and no candidate present gives
  // csvUnknown.
  for (size_t d = 0; d < CSVDELIMITERS.size(); ++d) {
    const int count = counts[Byte(CSVDELIMITERS[d])];
    if (count > bestCount) {
      bestCount = count;
      best = static_cast<TCSVDelimiters>(d);
    }
  }
  return best;
}

// =============================================================================================
// Scrambler

namespace {

// Forward maps a plain byte to its scrambled byte and Inverse maps back. Entry 0 is never set by
// InitScramble, so byte 0 stays 0 in both directions.
struct TScrambleTables {
  std::array<uint8_t, 256> Forward{};
  std::array<uint8_t, 256> Inverse{};
};

TScrambleTables& ScrambleTables() {
  // A function-local static is built on first use, so the seeding at load time below finds it
  // ready whatever the order of static initialisation.
  static TScrambleTables tables;
  return tables;
}

std::string MapBytes(std::string_view s, const std::array<uint8_t, 256>& table) {
  std::string out(s.size(), '\0');
  std::ranges::transform(s, out.begin(), [&](char c) { return static_cast<char>(table[Byte(c)]); });
  return out;
}

}  // namespace

void InitScramble(int Seed) {
  SetRandSeed(static_cast<uint32_t>(Seed));
  TScrambleTables& t = ScrambleTables();
  // Clearing is required: a zero Inverse entry marks a free target, so entries left from an
  // earlier seed would block draws.
  t = {};
  for (unsigned i = 1; i <= 255; ++i) {
    unsigned a = 0;
    do {
      a = Random(255) + 1;
    } while (t.Inverse[a] != 0);
    t.Forward[i] = static_cast<uint8_t>(a);
    t.Inverse[a] = static_cast<uint8_t>(i);
  }
}

std::string Scramble(std::string_view s) {
  // DeScramble(Scramble(s)) gives back s only while the tables are not re-seeded in between.
  return MapBytes(s, ScrambleTables().Forward);
}
std::string DeScramble(std::string_view s) {
  return MapBytes(s, ScrambleTables().Inverse);
}

namespace {

// Unit initialisation: texts scrambled by one program descramble in another as long as neither
// re-seeds. Runs once, when the library is loaded.
[[maybe_unused]] const bool scramblerSeeded = [] {
  InitScramble(6815);
  return true;
}();

}  // namespace

// =============================================================================================
// Small parsers

bool ParseQuotedName(char c, char QuoteChar, std::string& Name, TQuotedStrState& State) {
  // Every byte up to 32 counts as white space, control bytes included. Callers feed one character
  // per call and stop once true comes back.
  const bool whiteSpace = Byte(c) <= 32;
  switch (State) {
    // Leading white space is passed over; the first other character decides between a quoted name
    // and a plain one.
    case vsStart:
      if (whiteSpace) return false;
      if (c == QuoteChar) {
        State = vs1stQuote;
      } else {
        Name += c;
        State = vsNormal;
      }
      return false;
    case vs1stQuote:
      // Inside quotes, white space is kept. A quote only moves to vsQuote, where the next
      // character decides whether it was doubled.
      if (c == QuoteChar) {
        State = vsQuote;
      } else {
        Name += c;
      }
      return false;
    case vsQuote:
      if (c == QuoteChar) {  // a doubled quote stands for one
        Name += c;
        State = vs1stQuote;
        return false;
      }
      // The character after the closing quote ends the name and is not added. Example with '"':
      // "a""b" followed by a space gives Name a"b and true at the space.
      State = vsEnd;
      return true;
    case vsNormal:
      if (!whiteSpace) {
        Name += c;
        return false;
      }
      State = vsEnd;
      return true;
    case vsEnd:
      return true;
  }
  // Reached only for a value outside the enumeration.
  return false;
}

namespace {

struct TTag {
  size_t Open = npos;       // position of '<'
  std::string_view Text;    // what follows '<', up to and including '>' when there is one
  bool Terminated = false;  // the '>' was found
};

// The next tag at or after pos that does not start with '!'; pos moves behind it (to the end
// of s when there is none). A tag without '>' runs to the end of s.
std::optional<TTag> NextTag(std::string_view s, size_t& pos) {
  // Tags whose text starts with '!', such as comments and declarations, are passed over and the
  // loop looks for the next '<'.
  while (pos < s.size()) {
    const size_t open = s.find('<', pos);
    if (open == npos) break;
    const size_t close = s.find('>', open + 1);
    // pos goes behind the '>', or to the end of s when the tag has none, so the next call starts
    // after this tag.
    pos = close == npos ? s.size() : close + 1;
    const TTag tag{open, s.substr(open + 1, pos - open - 1), close != npos};
    if (!tag.Text.starts_with('!')) return tag;
  }
  pos = s.size();
  return std::nullopt;
}

struct TTagParts {
  std::string Name;  // lower-cased, "/name" for closing tags
  std::string Attributes;
  bool SelfClosing = false;
};

// The name ends at the first space only. "a href=x>" gives Name "a" and Attributes "href=x", and
// "br/>" gives Name "br" marked self-closing.
TTagParts SplitTag(std::string_view text) {
  TTagParts parts;
  parts.SelfClosing = text.ends_with("/>");
  if (text.ends_with('>')) text.remove_suffix(1);
  if (parts.SelfClosing) text.remove_suffix(1);
  const size_t blank = text.find(kBlank);
  // blank is npos when there is no space, hence the min with the text size.
  parts.Name.reserve(std::min(blank, text.size()));
  for (char c : text.substr(0, blank)) parts.Name += AsciiToLower(c);
  if (blank != npos) parts.Attributes = StripLTBlanks(text.substr(blank + 1));
  return parts;
}

int TagIndex(std::span<const std::string> TagList, std::string_view name) {
  const auto it = std::ranges::find(TagList, name);
  // A name not in the list maps to the last index, so the last entry acts as the catch-all; an
  // empty list gives -1.
  if (it == TagList.end()) return static_cast<int>(TagList.size()) - 1;
  return static_cast<int>(it - TagList.begin());
}

}  // namespace

int ReadNextTagInString(std::string_view Instring, int& CurrIx,
                        std::span<const std::string> TagList, std::string& s1, std::string& s2) {
  s1.clear();
  s2.clear();
  // CurrIx is 1-based. On return it points behind the tag, or behind its closing tag when contents
  // were read.
  size_t pos = std::min(FromIx(CurrIx), Instring.size());
  const std::optional<TTag> tag = NextTag(Instring, pos);
  // Without a tag the result stays the last index, and CurrIx ends just past the end of the
  // string.
  int result = static_cast<int>(TagList.size()) - 1;
  if (tag) {
    TTagParts parts = SplitTag(tag->Text);
    s1 = std::move(parts.Attributes);
    // Only opening tags that are not self-closing have contents. The closing tag is matched
    // ignoring ASCII case, and the first one after the tag wins.
    if (!parts.SelfClosing && !parts.Name.empty() && parts.Name[0] != '/') {
      const std::string closing = "</" + parts.Name + ">";
      const size_t end = FindText(Instring, closing, pos, true);
      s2 = Instring.substr(pos, end == npos ? npos : end - pos);
      // A missing closing tag lets the contents run to the end of the string.
      pos = end == npos ? Instring.size() : end + closing.size();
    }
    result = TagIndex(TagList, parts.Name);
  }
  CurrIx = ToIx(pos);
  return result;
}

void DetectNextTagInString(std::string_view Instring, int& StartIx, int& EndIx,
                           std::span<const std::string> TagList, std::string& s, bool& IsEnd) {
  size_t pos = std::min(FromIx(StartIx), Instring.size());
  while (const std::optional<TTag> tag = NextTag(Instring, pos)) {
    // A tag without '>' ends the search, because nothing after it can be a complete tag.
    if (!tag->Terminated) break;
    std::string name = SplitTag(tag->Text).Name;
    // Names are lower-cased by SplitTag, so only lower-case entries of TagList can ever match.
    if (std::ranges::find(TagList, name) == TagList.end()) continue;
    StartIx = ToIx(tag->Open);
    // EndIx is the 1-based position of '>'. Example: "x<b>" gives StartIx 2 and EndIx 4.
    EndIx = static_cast<int>(pos);  // pos is just behind the '>'
    s = std::move(name);
    IsEnd = false;
    return;
  }
  StartIx = EndIx = 0;
  s.clear();
  IsEnd = true;
}

namespace {

// The text behind an opening c1 up to its matching c2, or to the end when that is missing.
// Inner pairs of c1 and c2 nest, unless both are the same character.
std::string_view EnclosedText(std::string_view rest, char c1, char c2) {
  // With c1 == c2 the first test returns at the first c2, so nothing nests. Example: "a(b)c)d"
  // with '(' and ')' returns "a(b)c".
  int depth = 0;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == c2 && depth == 0) return rest.substr(0, i);
    if (rest[i] == c1) {
      ++depth;
    } else if (rest[i] == c2) {
      --depth;
    }
  }
  return rest;
}

}  // namespace

// Example: s "f(a, g(b,c), d)", n 2, c1 '(', c2 ')', s2 ",". The list is "a, g(b,c), d". The
// commas inside g(...) are at depth 1 and ignored, so the result is "g(b,c)".
std::string ExtractParam(std::string_view s, int n, char c1, char c2, std::string_view s2) {
  const size_t open = s.find(c1);
  if (open == npos || n < 1) return {};
  const std::string_view list = EnclosedText(s.substr(open + 1), c1, c2);
  int depth = 0, param = 1;
  size_t paramStart = 0, i = 0;
  for (; i < list.size(); ++i) {
    if (list[i] == c1) {
      ++depth;
    } else if (list[i] == c2) {
      --depth;
    } else if (depth == 0 && !s2.empty() && list.substr(i).starts_with(s2)) {
      if (param == n) break;
      ++param;
      paramStart = i + s2.size();
      // i is set one before the parameter start because the loop's ++i lands on it, which also
      // steps over a separator longer than one byte.
      i = paramStart - 1;
    }
  }
  // The last parameter runs to the end of the list. An n larger than the number of parameters
  // never reaches param == n and gives "".
  return param == n ? StripLTBlanks(list.substr(paramStart, i - paramStart)) : "";
}

namespace {

// Each encoded line carries at most 45 input bytes, and its first character holds that count.
constexpr size_t kUULineBytes = 45;

char UUChar(unsigned sixBits) {
  // Value 0 is written as '`' rather than ' '. UUValue maps both back to 0, since (96 - 32) & 63 =
  // 0.
  return sixBits == 0 ? '`' : static_cast<char>(sixBits + 32);
}
unsigned UUValue(char c) {
  return (Byte(c) - 32u) & 63u;
}

// The next line of s from pos (without its CR LF, LF or CR); pos moves behind its end.
std::string_view NextLine(std::string_view s, size_t& pos) {
  // A line ends at CR LF, LF or CR. With neither, the line runs to the end of s and pos ends at
  // s.size().
  const size_t end = std::min(s.find_first_of("\r\n", pos), s.size());
  const std::string_view line = s.substr(pos, end - pos);
  pos = end;
  if (pos < s.size() && s[pos] == '\r') ++pos;
  if (pos < s.size() && s[pos] == '\n') ++pos;
  return line;
}

// Appends the at most `count` bytes that the groups of four characters in `groups` hold.
void DecodeUULine(std::string_view groups, size_t count, std::string& out) {
  for (size_t i = 0; i < groups.size() && count > 0; i += 4) {
    const size_t chars = std::min<size_t>(4, groups.size() - i);
    uint32_t bits = 0;
    // A short final group is padded with zero bits, so its characters stay aligned to the top of
    // the 24 bits.
    for (size_t k = 0; k < 4; ++k) bits = (bits << 6) | (k < chars ? UUValue(groups[i + k]) : 0);
    // k characters carry 6k bits, i.e. k - 1 whole bytes.
    for (size_t b = 0; b + 1 < chars && count > 0; ++b, --count) {
      // b = 0, 1, 2 shift by 16, 8 and 0. count stops output at the byte count from the line's
      // first character, which drops the padding bytes.
      out += static_cast<char>((bits >> (16 - 8 * b)) & 0xFF);
    }
  }
}

}  // namespace

std::string UUEncodeStr(std::string_view s) {
  std::string out;
  // Only a capacity estimate; the string grows if it is short.
  out.reserve(s.size() / 3 * 4 + s.size() / kUULineBytes * 3 + 8);
  for (size_t lineStart = 0; lineStart < s.size(); lineStart += kUULineBytes) {
    const std::string_view line = s.substr(lineStart, kUULineBytes);
    // Example: 4 input bytes give one line: the count character, two groups of four characters,
    // and CR LF.
    out += UUChar(static_cast<unsigned>(line.size()));
    for (size_t g = 0; g < line.size(); g += 3) {
      uint32_t bits = 0;  // three bytes, the missing ones of the last group as zeros
      for (size_t k = g; k < g + 3; ++k) bits = (bits << 8) | (k < line.size() ? Byte(line[k]) : 0);
      for (int shift = 18; shift >= 0; shift -= 6) out += UUChar((bits >> shift) & 63);
    }
    out += "\r\n";
  }
  // Every result ends with a zero-count line, so an empty input gives just "`\r\n".
  return out += "`\r\n";
}

std::string UUDecodeStr(std::string_view s) {
  std::string out;
  for (size_t pos = 0; pos < s.size();) {
    const std::string_view line = NextLine(s, pos);
    // Blank lines and the "begin " header are skipped.
    if (line.empty() || line.starts_with("begin ")) continue;
    const size_t count = UUValue(line[0]);
    // The text "end" needs its own test, because its first character gives UUValue('e') = (101 -
    // 32) & 63 = 5, not 0.
    if (count == 0 || line == "end") break;
    DecodeUULine(line.substr(1), count, out);
  }
  return out;
}

void TextLineCoords(std::string_view s, int Ix, int& a, int& b) {
  a = b = 0;
  // Ix is 1-based and may be size + 1, just past the end. Other values leave both results 0.
  if (Ix < 1 || static_cast<size_t>(Ix) > s.size() + 1) return;
  int line = 1, column = 1;
  for (size_t i = 0; i + 1 < static_cast<size_t>(Ix); ++i) {
    const bool crOfCrLf = s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n';
    if ((s[i] == '\n' || s[i] == '\r') && !crOfCrLf) {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  a = line;
  b = column;
}

}  // namespace zeb
