// Feeds arbitrary text to the number, angle and date scanners and the validity tests of the
// elementary math unit. Input: a flag byte (bit 0 exponent allowed, bits 1-2 separator mode,
// bit 3 comma in angles, bits 4-6 language), a start position (signed byte), then Instring up
// to the first line feed and the date pattern after it.
//
// Checked: no scanner reads outside the text (ASan), positions stay within 1 .. length + 1 and
// never move back, failures leave the position alone, numbers stay finite and within
// +-DBL_MAX, a text that IsValidDecInt accepts scans whole to the value std::from_chars
// gives it, a number that IsValidDouble accepts scans to the correctly rounded value of the
// text it consumed, and the other validity tests agree with their scanners.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "numerics/math1.h"

namespace {

using namespace zeb;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

const double kMaxDouble = std::numeric_limits<double>::max();

int ClampedStart(std::string_view s, int start) {
  return std::clamp(start, 1, static_cast<int>(s.size()) + 1);
}

// Positions after a scan: within the text, not behind the start.
void CheckAdvanced(std::string_view s, int start, int end) {
  Check(end >= ClampedStart(s, start) && end <= static_cast<int>(s.size()) + 1);
}

template <class Scan>
void CheckIntegerScanner(std::string_view s, int start, Scan scan) {
  int pos = start;
  bool overflow = false;
  scan(s, pos, overflow);
  CheckAdvanced(s, start, pos);
}

void CheckDecimalAgreement(std::string_view s) {
  if (!IsValidDecInt(s)) return;
  int pos = 1;
  bool overflow = true;
  const int value = ScanDecimal(s, pos, overflow);
  const std::string_view digits = s.substr(s[0] == '+' ? 1 : 0);
  int expected = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), expected);
  Check(r.ec == std::errc{} && r.ptr == digits.data() + digits.size());
  Check(!overflow && value == expected && pos == static_cast<int>(s.size()) + 1);
}

void CheckBaseAgreement(std::string_view s) {
  int pos = 1;
  if (IsValidHex(s)) Check((ScanHex(s, pos), pos == static_cast<int>(s.size()) + 1));
  pos = 1;
  if (IsValidOct(s)) Check((ScanOctal(s, pos), pos == static_cast<int>(s.size()) + 1));
  pos = 1;
  if (IsValidBin(s)) Check((ScanBin(s, pos), pos == static_cast<int>(s.size()) + 1));
}

TDecPSep SeparatorOfMode(int mode) {
  return mode == 1 ? dsDot : mode == 2 ? dsComma : dsBoth;
}

// The value std::from_chars gives the consumed text of a valid number, if it reads it.
bool ReferenceValue(std::string_view consumed, double& value) {
  std::string text(consumed.substr(std::min(consumed.find_first_not_of(' '), consumed.size())));
  std::replace(text.begin(), text.end(), ',', '.');
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  if (!text.empty() && text.back() == '.') text += '0';
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc{}) return false;
  value = std::clamp(value, -kMaxDouble, kMaxDouble);
  return true;
}

void CheckFloatingPoint(std::string_view s, int start, bool expAllowed, int mode) {
  int pos = start;
  const double value = ScanFPNum(s, expAllowed, mode, pos);
  CheckAdvanced(s, start, pos);
  Check(std::isfinite(value) && std::fabs(value) <= kMaxDouble);

  if (mode == 0) return;
  const TDecPSep sep = SeparatorOfMode(mode);
  if (IsValidDouble(s, expAllowed, sep)) {
    int end = 1;
    const double scanned = ScanFPNum(s, expAllowed, mode, end);
    double reference = 0;
    if (ReferenceValue(s.substr(0, static_cast<size_t>(end - 1)), reference))
      Check(scanned == reference);
  }
  // A fixed-point number with a digit is valid for both tests and scans whole.
  if (IsValidFPNum(s, sep) && s.find_first_of("0123456789") != std::string_view::npos) {
    Check(IsValidDouble(s, expAllowed, sep));
    int end = 1;
    ScanFPNum(s, expAllowed, mode, end);
    Check(end == static_cast<int>(s.size()) + 1);
  }
}

void CheckDegrees(std::string_view s, int start, bool acceptComma) {
  int pos = start;
  int format = -2;
  const double value = ScanDegrees(s, pos, acceptComma, format);
  Check(format >= -1 && format <= dfNumeric);
  if (format == -1) {
    Check(pos == start && value == 0);
    return;
  }
  CheckAdvanced(s, start, pos);
  Check(pos > ClampedStart(s, start) && std::isfinite(value));
}

void CheckDateTime(std::string_view s, std::string_view pattern, TLanguage language, int start) {
  int pos = start;
  bool valid = false;
  const TDateTime value = ScanDateTime(s, pattern, language, pos, valid);
  if (!valid) {
    Check(pos == start && value == 0);
    return;
  }
  CheckAdvanced(s, start, pos);
  Check(std::isfinite(value) && value >= -693594 && value < 2958466);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const int start = static_cast<int8_t>(data[1]);
  const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
  const size_t lineEnd = std::min(input.find('\n'), input.size());
  const std::string_view s = input.substr(0, lineEnd);
  const std::string_view pattern = input.substr(std::min(lineEnd + 1, input.size()));

  const bool expAllowed = (flags & 1) != 0;
  const int mode = (flags >> 1) & 3;
  const bool acceptComma = (flags & 8) != 0;
  const auto language = static_cast<TLanguage>(((flags >> 4) & 7) % (lgSpanish + 1));

  CheckIntegerScanner(s, start, [](std::string_view t, int& p, bool& o) { ScanDecimal(t, p, o); });
  CheckIntegerScanner(s, start, [](std::string_view t, int& p, bool& o) { ScanHex(t, p, o); });
  CheckIntegerScanner(s, start, [](std::string_view t, int& p, bool& o) { ScanOctal(t, p, o); });
  CheckIntegerScanner(s, start, [](std::string_view t, int& p, bool& o) { ScanBin(t, p, o); });
  CheckDecimalAgreement(s);
  CheckBaseAgreement(s);
  CheckFloatingPoint(s, start, expAllowed, mode);
  CheckDegrees(s, start, acceptComma);
  CheckDateTime(s, pattern, language, start);
  return 0;
}
