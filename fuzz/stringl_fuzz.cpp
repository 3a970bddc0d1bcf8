// Feeds arbitrary bytes to the string routines that parse outside text. The input is copied into
// a block of exactly its size, so a read beyond it is reported; loops that walk the text must
// advance on every call, and the invertible rewritings must come back to the input.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/stringl.h"

namespace {

using namespace zeb;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void WalkLines(std::string_view text) {
  for (int mode = 0; mode <= 5; ++mode) {
    int startIx = 1;
    bool endOfString = false;
    while (!endOfString) {
      const int before = startIx;
      const std::string line = ReadLnString(text, startIx, endOfString, mode);
      Check(startIx > before || endOfString);
      Check(line.size() <= text.size());
    }
  }
}

void WalkTags(std::string_view text) {
  static const std::vector<std::string> tagList = {"a", "b", "/b", "posxy", "dummy"};
  const int end = static_cast<int>(text.size()) + 1;
  std::string s1, s2;
  for (int currIx = 1; currIx < end;) {
    const int before = currIx;
    const int tag = ReadNextTagInString(text, currIx, tagList, s1, s2);
    Check(tag >= 0 && tag < static_cast<int>(tagList.size()));
    Check(currIx > before && currIx <= end);
  }
  std::string name;
  bool isEnd = false;
  for (int startIx = 1, endIx = 0; !isEnd; startIx = endIx + 1) {
    DetectNextTagInString(text, startIx, endIx, tagList, name, isEnd);
    Check(isEnd || (startIx >= 1 && endIx > startIx && endIx < end));
  }
}

void SplitFields(std::string_view text) {
  const std::string_view delim = text.substr(0, text.size() % 3);
  TOpenStringArray tokens;
  for (std::string_view d : {std::string_view(";"), delim}) {
    const int plain = Tokenize(text, d, tokens);
    Check(plain >= 1 && plain <= 1000 && static_cast<size_t>(plain) == tokens.size());
    const int escaped = Tokenize(text, d, '\\', tokens);
    Check(escaped >= 1 && escaped <= plain);
    for (int item = -1; item < 4; ++item)
      Check(ExtractSubString(text, item, d).size() <= text.size());
    Check(ExtractParam(text, 2, '(', ')', d).size() <= text.size());
  }
  for (int ix = 0; ix <= static_cast<int>(text.size()) + 1; ix += 7) {
    int startIx = 0, endIx = 0, line = 0, column = 0;
    ExtractWordFromString(text, ix, startIx, endIx);
    TextLineCoords(text, ix, line, column);
  }
  CountWords(text);
}

void ReadNames(std::string_view text) {
  std::string name;
  TQuotedStrState state = vsStart;
  for (char c : text) {
    if (ParseQuotedName(c, '"', name, state)) {
      name.clear();
      state = vsStart;
    }
  }
}

void Rewrite(std::string_view text) {
  Check(ProcessHexChars(text).size() <= text.size());
  Check(ExpandDiphthongs(text).size() <= 2 * text.size());
  Check(EqualAnsiStrings(text, ChangeCase(text)));
  Check(ReverseString(text).size() == text.size());
  Check(ReduceStringToAZ09(text).size() <= text.size());
  Check(CapitalizeString(text).size() == text.size());
  Check(DeScramble(Scramble(text)) == text);
  Check(UUDecodeStr(UUEncodeStr(text)) == text);
  UUDecodeStr(text);
}

// Whole-token integers: a type reads the tokens of a narrower one to the same value, and tokens
// in other bases than ten carry no sign. The exponent split keeps a prefix of the text, and only
// a few short words read as non-finite.
void ReadNumbers(std::string_view text) {
  const std::optional<int32_t> narrow = ParseIntegerToken<int32_t>(text);
  const std::optional<int64_t> wide = ParseIntegerToken<int64_t>(text);
  Check(!narrow || wide == *narrow);
  const std::optional<uint64_t> unsignedWide = ParseIntegerToken<uint64_t>(text);
  Check(!unsignedWide || !wide || static_cast<uint64_t>(*wide) == *unsignedWide);
  for (int base : {2, 8, 16, 36}) {
    const std::optional<uint64_t> digits = ParseIntegerToken<uint64_t>(text, base);
    Check(!digits || (text.front() != '+' && text.front() != '-'));
  }
  const TMantissaAndExponent parts = SplitExponent(text);
  Check(text.starts_with(parts.Mantissa));
  const std::optional<double> word = ParseNonFiniteWord(text);
  Check(!word || (!std::isfinite(*word) && text.size() <= 4));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<char> buffer(data, data + size);
  const std::string_view text(buffer.data(), buffer.size());
  WalkLines(text);
  WalkTags(text);
  SplitFields(text);
  ReadNames(text);
  Rewrite(text);
  ReadNumbers(text);
  return 0;
}
