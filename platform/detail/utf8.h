// UTF-8 decoding and encoding shared by the libraries. A byte that does not start a well-formed
// sequence (overlong forms, surrogates, values above U+10FFFF and truncated sequences included)
// is one character of its own, so every byte string decodes without loss.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zeb::detail {

struct TUtf8Char {
  char32_t CodePoint;  // the byte itself when not Valid
  size_t Length;
  bool Valid;
};

// The character that starts at byte i of s (i < s.size()).
inline TUtf8Char DecodeUtf8At(std::string_view s, size_t i) {
  const auto byte = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  const TUtf8Char single{b0, 1, b0 < 0x80};
  size_t length = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return single;
  }
  if (s.size() - i < length) return single;
  char32_t cp = b0 & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const unsigned char b = byte(i + k);
    if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return single;
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, length, true};
}

inline void AppendUtf8(std::string& out, char32_t cp) {
  auto put = [&out](unsigned v) { out += static_cast<char>(v); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
}

}  // namespace zeb::detail
