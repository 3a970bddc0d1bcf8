// Feeds arbitrary values, widths and digit counts to the number formatters: no input may crash
// or overflow, every text keeps its width, a fixed text reads back as the value rounded to its
// decimals and the shortest text as the value itself.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/stringl.h"

namespace {

template <class T>
T Take(const uint8_t*& data, size_t& size) {
  T value{};
  const size_t n = std::min(size, sizeof(T));
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool IsNumberChar(char c) {
  return std::string_view(" 0123456789.-+E*NAIF").find(c) != std::string_view::npos;
}

void CheckText(const std::string& text, int width) {
  Check(!text.empty());
  Check(text.size() >=
        static_cast<size_t>(std::min(std::abs(static_cast<int64_t>(width)), int64_t{1024})));
  for (char c : text) Check(IsNumberChar(c));
}

// A fixed text of a double with few decimals reads back within half a unit of its last digit.
void CheckFixedReadsBack(double x, int decimals) {
  if (!std::isfinite(x) || std::fabs(x) > 1e15 || decimals < 0 || decimals > 15) return;
  const std::string text = zeb::strff(x, 1, decimals);
  double back = 0;
  std::from_chars(text.data(), text.data() + text.size(), back);
  Check(std::fabs(back - x) <= 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9) + 1e-15 * std::fabs(x));
}

// The shortest text of a finite double reads back to the same bits.
void CheckShortestReadsBack(double x) {
  const std::string text = zeb::ShortestNumberText(x, zeb::UpperNonFiniteWords);
  if (!std::isfinite(x)) return;
  double back = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
  Check(result.ec == std::errc() && result.ptr == text.data() + text.size());
  Check(std::memcmp(&back, &x, sizeof x) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A long double from parts, so that every bit pattern gives a valid value.
  const auto mantissa = Take<uint64_t>(data, size);
  const auto exponent = Take<int16_t>(data, size);
  const long double extended =
      std::ldexp(static_cast<long double>(mantissa), exponent) * (mantissa & 1 ? -1 : 1);
  const double x = Take<double>(data, size);
  const int width = Take<int32_t>(data, size);
  const int digits = Take<int32_t>(data, size);

  for (long double value : {extended, static_cast<long double>(x)}) {
    CheckText(zeb::strff(value, width, digits), width);
    CheckText(zeb::strff(value, width, -2), width);
    CheckText(zeb::strffForcePlus(value, width, digits), width);
    CheckText(zeb::ScientificText(value, width), std::clamp(width, 0, 1024));
  }
  CheckFixedReadsBack(x, digits);
  CheckShortestReadsBack(x);
  zeb::FormatData(x, width, digits);
  zeb::SigDigStr(x, width, digits);
  zeb::SigDigStr(x, width, digits, true);
  zeb::AutoFormatData(x, digits, true);
  zeb::TimeString(x, static_cast<uint8_t>(digits));
  return 0;
}
