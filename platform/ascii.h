// ASCII character classes: case, digits and blanks of the 7-bit characters only.
//
// Every routine looks at the byte alone and ignores the C locale, so a file or a name reads the
// same on every machine. Bytes above 127 (the parts of UTF-8 characters) belong to no class and
// are left as they are by the case mappings.
#pragma once

#include <string>
#include <string_view>

namespace zeb {

constexpr bool IsAsciiUpper(char c) {
  return c >= 'A' && c <= 'Z';
}

constexpr bool IsAsciiLower(char c) {
  return c >= 'a' && c <= 'z';
}

constexpr bool IsAsciiLetter(char c) {
  return IsAsciiUpper(c) || IsAsciiLower(c);
}

constexpr bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr char AsciiToLower(char c) {
  return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char AsciiToUpper(char c) {
  return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

// The value of a hexadecimal digit ('0'..'9', 'A'..'F', 'a'..'f'), or -1 for any other byte.
constexpr int HexDigitValue(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  const char lower = AsciiToLower(c);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

constexpr bool IsAsciiHexDigit(char c) {
  return HexDigitValue(c) >= 0;
}

// Blank and tab: the white space inside a line.
constexpr bool IsAsciiBlank(char c) {
  return c == ' ' || c == '\t';
}

// Blank, tab, line feed, vertical tab, form feed and carriage return.
constexpr bool IsAsciiSpace(char c) {
  return IsAsciiBlank(c) || (c >= '\n' && c <= '\r');
}

// The blank and every control character below it (bytes 0..32): what separates the words of the
// text forms, where no control character can be part of a word.
constexpr bool IsAsciiBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

constexpr bool SameIgnoringAsciiCase(char a, char b) {
  return AsciiToLower(a) == AsciiToLower(b);
}

constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameIgnoringAsciiCase(a[i], b[i])) return false;
  return true;
}

constexpr bool StartsWithIgnoringAsciiCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualIgnoringAsciiCase(s.substr(0, prefix.size()), prefix);
}

inline std::string AsciiLowerCase(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) c = AsciiToLower(c);
  return lower;
}

}  // namespace zeb
