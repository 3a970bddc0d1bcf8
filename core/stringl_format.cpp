// Number formatting of the string unit: the fixed and scientific layouts that every reader and
// writer of the suite relies on, and the list, Boolean, tri-state, clock and variant texts.
//
// Digits come from std::to_chars, which rounds the exact binary value correctly (a tie such as
// 0.125 to two decimals goes to the even digit: "0.12") and ignores the C locale, and for the
// fixed layout of most long doubles from exact integer arithmetic that rounds the same way.
// Decisions that depend on the decimal magnitude of a double (how many digits stand before the
// point) are made on the number the double stands for, i.e. its shortest round-trip decimal text,
// by exact comparison with a table of correctly rounded powers of ten: 1e-6 and 1e23 count as
// powers of ten even though the doubles nearest to them lie slightly below.

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "core/stringl.h"
#include "platform/ascii.h"

namespace zeb {

namespace {

constexpr int kScientific = -2;  // the Decimals value that asks strff for the scientific layout
constexpr int kMaxWidth = 1024;
constexpr int kMaxDecimals = 1024;
// Digits before the point of the largest long double (about 1.19e4932).
constexpr int kMaxIntegerDigits = LDBL_MAX_10_EXP + 1;

int ClampWidth(int Width) {
  return std::clamp(Width, -kMaxWidth, kMaxWidth);
}

// ---------------------------------------------------------------------------------------------
// The fixed layout of long doubles in integer arithmetic. std::to_chars of a long double with a
// precision goes through the C library's printf in libstdc++; a value m * 2^e (m < 2^64) whose
// rounded digits fit into 128 bits, which covers every value below 2^128 with at most 19
// decimals, is converted here exactly instead.
// ---------------------------------------------------------------------------------------------

__extension__ using TUInt128 = unsigned __int128;

constexpr int kMaxUInt64Decimals = 19;  // 10^19 < 2^64

constexpr auto kUInt64PowersOfTen = [] {
  std::array<uint64_t, kMaxUInt64Decimals + 1> powers{};
  uint64_t p = 1;
  for (uint64_t& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

// Count decimal digits of value < 10^Count, with leading zeros.
char* WriteDigits(char* out, uint64_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + count;
}

// The decimal digits of value, no leading zeros ("0" for zero).
char* WriteInteger(char* out, TUInt128 value) {
  if (value >> 64 == 0) return std::to_chars(out, out + 20, static_cast<uint64_t>(value)).ptr;
  constexpr uint64_t kChunk = kUInt64PowersOfTen[kMaxUInt64Decimals];
  out = WriteInteger(out, value / kChunk);
  return WriteDigits(out, static_cast<uint64_t>(value % kChunk), kMaxUInt64Decimals);
}

// The fixed text of v >= 0 with decimals decimals, correctly rounded (ties to even) as
// std::to_chars writes it; nullptr when v lies outside the range handled here.
char* WriteFixedExtended(char* out, long double v, int decimals) {
  if constexpr (std::numeric_limits<long double>::digits > 64) return nullptr;
  int exponent = 0;
  const long double fraction = std::frexp(v, &exponent);  // in [0.5, 1), or 0
  uint64_t significand = static_cast<uint64_t>(std::ldexp(fraction, 64));
  exponent -= 64;
  if (significand != 0) {
    const int zeros = std::countr_zero(significand);
    significand >>= zeros;
    exponent += zeros;
  }
  if (exponent >= 0) {  // a whole number: its digits, then zero decimals
    if (std::bit_width(significand) + exponent > 128) return nullptr;
    out = WriteInteger(out, static_cast<TUInt128>(significand) << exponent);
    if (decimals > 0) {
      *out++ = '.';
      out = std::fill_n(out, decimals, '0');
    }
    return out;
  }
  if (decimals > kMaxUInt64Decimals) return nullptr;
  // scaled = round(significand * 10^decimals / 2^shift), exact in 128 bits.
  const uint64_t scale = kUInt64PowersOfTen[static_cast<size_t>(decimals)];
  const TUInt128 product = static_cast<TUInt128>(significand) * scale;
  const int shift = -exponent;
  TUInt128 scaled = 0;
  if (shift < 128) {
    scaled = product >> shift;
    const TUInt128 rest = product - (scaled << shift);
    const TUInt128 half = static_cast<TUInt128>(1) << (shift - 1);
    if (rest > half || (rest == half && (scaled & 1) != 0)) ++scaled;
  } else if (shift == 128 && product >> 127 != 0) {
    return nullptr;  // at least half of the last decimal: left to the general conversion
  }                  // else product < 2^127 <= half of 2^shift: rounds to zero
  out = WriteInteger(out, scaled / scale);
  if (decimals > 0) {
    *out++ = '.';
    out = WriteDigits(out, static_cast<uint64_t>(scaled % scale), decimals);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// A number text assembled in a stack buffer. The body is written forwards from an offset that
// leaves room in front for padding and signs, so no character is ever moved and the result
// string is built once.
// ---------------------------------------------------------------------------------------------
class NumberText {
 public:
  NumberText() : FBegin(FData + kFrontRoom), FEnd(FBegin) {}
  NumberText(const NumberText&) = delete;
  NumberText& operator=(const NumberText&) = delete;

  void Append(char c) { *FEnd++ = c; }
  void Append(std::string_view s) { FEnd = std::copy(s.begin(), s.end(), FEnd); }
  void Prepend(char c) { *--FBegin = c; }
  void PadLeft(int width) {
    while (Size() < width) Prepend(' ');
  }
  void Truncate(char* newEnd) { FEnd = newEnd; }

  // The correctly rounded decimal text of v >= 0 in the layout of std::to_chars.
  void AppendDecimal(long double v, std::chars_format format, int precision) {
    char* const limit = FData + sizeof FData;
    std::to_chars_result r;
    if (IsExactDouble(v)) {
      r = std::to_chars(FEnd, limit, static_cast<double>(v), format, precision);
    } else if (char* const end = format == std::chars_format::fixed
                                     ? WriteFixedExtended(FEnd, v, precision)
                                     : nullptr) {
      r = {end, std::errc{}};
    } else {
      r = std::to_chars(FEnd, limit, v, format, precision);
    }
    // Unreachable with clamped widths and decimals: the buffer holds the longest layout.
    if (r.ec != std::errc{}) throw std::length_error("NumberText: layout exceeds its buffer");
    FEnd = r.ptr;
  }

  char* begin() { return FBegin; }
  char* end() { return FEnd; }
  int Size() const { return static_cast<int>(FEnd - FBegin); }
  std::string_view View() const { return {FBegin, FEnd}; }
  std::string_view TrimmedView() const {
    const std::string_view v = View();
    const size_t first = v.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return v.substr(first, v.find_last_not_of(' ') - first + 1);
  }
  std::string Str() const { return std::string(View()); }

 private:
  // A long double that a double holds exactly gets the same digits from the much faster double
  // conversion (both are exact). The range test keeps the narrowing conversion defined.
  static bool IsExactDouble(long double v) {
    return v <= DBL_MAX && static_cast<long double>(static_cast<double>(v)) == v;
  }

  // Padding to the widest field and a '+'.
  static constexpr int kFrontRoom = kMaxWidth + 2;
  // Sign, integer digits, point and decimals of the longest fixed text; the scientific layout
  // (at most kMaxWidth + 2 characters plus a possibly longer exponent from to_chars) is shorter.
  static constexpr int kBodyRoom = 1 + kMaxIntegerDigits + 1 + kMaxDecimals + 16;
  static_assert(kBodyRoom > kMaxWidth + 16);

  char FData[kFrontRoom + kBodyRoom];
  char* FBegin;
  char* FEnd;
};

std::string_view NonFiniteWord(long double x, const TNonFiniteWords& Words) {
  if (std::isnan(x)) return Words.NaN;
  return x < 0 ? Words.MinusInfinity : Words.Infinity;
}

// Fixed layout: '-' for negative values (also when the rounded digits are all zero, as for
// -0.001 with two decimals), no sign otherwise, right-aligned to width.
void AppendFixed(NumberText& t, long double x, int width, int decimals) {
  if (x < 0) t.Append('-');
  t.AppendDecimal(std::fabs(x), std::chars_format::fixed, decimals);
  t.PadLeft(width);
}

// The exponent of a long double has at most four digits.
constexpr int kScientificExponentDigits = 4;

// The scientific layout of width w without its padding: sign or blank, the mantissa with
// w - 9 decimals (none and no point below w = 10), 'E', exponent sign and four exponent digits.
void AppendScientific(NumberText& t, long double x, int w) {
  t.Append(x < 0 ? '-' : ' ');
  t.AppendDecimal(std::fabs(x), std::chars_format::scientific, std::max(0, w - 9));
  const TMantissaAndExponent parts = SplitExponent(t.View());
  t.Truncate(t.begin() + parts.Mantissa.size());
  t.Append('E');
  t.Append(parts.Exponent < 0 ? '-' : '+');
  const int magnitude = std::abs(parts.Exponent);
  for (int divisor = 1000; divisor > 0; divisor /= 10)
    t.Append(static_cast<char>('0' + magnitude / divisor % 10));
}

// The shortened scientific layout of width w: the scientific layout of width w + 2 with the
// first two exponent digits deleted. When those are not both '0' the exponent does not fit into
// two digits and every character becomes '*'.
void AppendShortScientific(NumberText& t, long double x, int w) {
  AppendScientific(t, x, w + 2);
  char* const deleted = t.end() - kScientificExponentDigits;
  const bool fits = deleted[0] == '0' && deleted[1] == '0';
  t.Truncate(std::copy(deleted + 2, t.end(), deleted));
  t.PadLeft(w);
  if (!fits) std::fill(t.begin(), t.end(), '*');
}

// Leading blanks become '0'; a '-' right after them moves to the front ("   -3.50" gives
// "-0003.50").
void ZeroFill(NumberText& t) {
  char* p = t.begin();
  while (p != t.end() && *p == ' ') *p++ = '0';
  if (p != t.begin() && p != t.end() && *p == '-') {
    *p = '0';
    *t.begin() = '-';
  }
}

void AppendStrff(NumberText& t, long double x, int Width, int Decimals) {
  Width = ClampWidth(Width);
  const int w = std::abs(Width);
  if (!std::isfinite(x)) {
    t.Append(NonFiniteWord(x, UpperNonFiniteWords));
    t.PadLeft(w);
    return;
  }
  if (Decimals == kScientific)
    AppendShortScientific(t, x, w);
  else
    AppendFixed(t, x, w, std::clamp(Decimals, 0, kMaxDecimals));
  if (Width < 0) ZeroFill(t);
}

// Puts a '+' in front of the text of a non-negative value: into the last leading blank, over a
// filling '0', or prepended. A leading '0' is filling only when a digit follows it; the '0' of
// "0", "0.50" or "0E+00" is the value itself and stays.
void ForcePlus(NumberText& t) {
  char* p = t.begin();
  while (p + 1 != t.end() && *p == ' ') ++p;
  if (p != t.begin())
    p[-1] = '+';
  else if (t.Size() >= 2 && p[0] == '0' && IsDigit(p[1]))
    p[0] = '+';
  else
    t.Prepend('+');
}

// ---------------------------------------------------------------------------------------------
// Decimal magnitude of doubles
// ---------------------------------------------------------------------------------------------

constexpr int kLowestPowerOfTen = -323;             // 10^-324 rounds to zero
constexpr int kHighestPowerOfTen = DBL_MAX_10_EXP;  // 308

// The double nearest to 10^k, k clamped to kLowestPowerOfTen..kHighestPowerOfTen.
double PowerOfTen(int k) {
  static const auto table = [] {
    std::array<double, kHighestPowerOfTen - kLowestPowerOfTen + 1> powers{};
    for (int i = 0; i < static_cast<int>(powers.size()); ++i) {
      char text[8] = {'1', 'e'};
      const char* end = std::to_chars(text + 2, text + sizeof text, kLowestPowerOfTen + i).ptr;
      std::from_chars(text, end, powers[i]);  // correctly rounded
    }
    return powers;
  }();
  return table[static_cast<size_t>(std::clamp(k, kLowestPowerOfTen, kHighestPowerOfTen) -
                                   kLowestPowerOfTen)];
}

}  // namespace

int DecimalExponent(double v) {
  int binaryExponent = 0;
  std::frexp(v, &binaryExponent);  // v = m * 2^binaryExponent, 0.5 <= m < 1
  constexpr double kLog10Of2 = 0.30102999566398119521;
  // An estimate within one of the answer; the exact comparisons settle it.
  int k = static_cast<int>(std::floor((binaryExponent - 1) * kLog10Of2));
  k = std::clamp(k, kLowestPowerOfTen, kHighestPowerOfTen);
  while (k < kHighestPowerOfTen && v >= PowerOfTen(k + 1)) ++k;
  while (k > kLowestPowerOfTen && v < PowerOfTen(k)) --k;
  return v < PowerOfTen(k) ? k - 1 : k;  // only 5e-324 lies below 10^-323
}

namespace {

// ---------------------------------------------------------------------------------------------
// The formatters behind the public routines, writing into a NumberText
// ---------------------------------------------------------------------------------------------

void AppendFormatData(NumberText& t, double x, int Width, int Decimals) {
  // Largest magnitude shown in the fixed layout, by number of decimals.
  static constexpr double kFixedLimit[] = {999999999, 9999999.9, 999999.99, 99999.999, 9999.9999,
                                           999.99999, 99.999999, 9.9999999, 0.99999999};
  constexpr int kMaxFixedDecimals = static_cast<int>(std::size(kFixedLimit)) - 1;
  Width = ClampWidth(Width);
  const double ax = std::fabs(x);
  const bool fitsFixed = Decimals >= 0 && Decimals <= kMaxFixedDecimals &&
                         ax <= kFixedLimit[Decimals] && (ax == 0 || ax >= PowerOfTen(-Decimals));
  if (fitsFixed)
    AppendStrff(t, x, Width, Decimals);
  else
    AppendStrff(t, x, Width + 6, kScientific);
}

void AppendSigDig(NumberText& t, double x, int Width, int SigDig) {
  Width = ClampWidth(Width);
  SigDig = std::clamp(SigDig, 1, kMaxDecimals);
  if (x == 0) return AppendStrff(t, 0.0, Width, SigDig - 1);
  const int scientificWidth = std::max(Width, SigDig + 6);
  if (!std::isfinite(x)) return AppendStrff(t, x, scientificWidth, kScientific);
  const int integerDigits = DecimalExponent(std::fabs(x)) + 1;
  if (SigDig < integerDigits) {
    if (integerDigits > Width - 1)
      AppendStrff(t, x, scientificWidth, kScientific);
    else
      AppendStrff(t, x, Width, 0);  // every integer digit is shown, even beyond SigDig
  } else if (integerDigits < SigDig - Width + 3) {
    AppendStrff(t, x, scientificWidth, kScientific);
  } else {
    AppendStrff(t, x, Width, SigDig - integerDigits);
  }
}

void AppendAutoFormat(NumberText& t, double x, int SigDig) {
  SigDig = std::clamp(SigDig, 2, 16);
  if (x == 0) return AppendStrff(t, 0.0, 1, SigDig - 1);
  // Fixed layout for -1 < log10|x| < SigDig - 1, with SigDig - trunc(log10|x|) - 1 decimals.
  const double ax = std::fabs(x);
  if (ax > PowerOfTen(-1) && ax < PowerOfTen(SigDig - 1)) {
    const int truncatedLog10 = std::max(DecimalExponent(ax), 0);
    AppendStrff(t, x, 1, SigDig - truncatedLog10 - 1);
  } else {
    AppendStrff(t, x, SigDig + 6, kScientific);
  }
}

void AppendInteger(std::string& s, std::integral auto value) {
  char digits[24];
  s.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// ---------------------------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------------------------

// The list text of CreateParList: the first MaxNum elements (all for MaxNum <= 0), each
// written by appendElement and followed by ',', "...," for a left-out rest, and the last ','
// turned into ']' (with brackets) or removed.
template <class Elements, class AppendElement>
std::string ParList(const Elements& data, bool TrailingComma, int MaxNum, bool Brackets,
                    AppendElement appendElement) {
  const size_t n = data.size();
  const size_t used = MaxNum > 0 && static_cast<size_t>(MaxNum) < n ? MaxNum : n;
  std::string s = Brackets ? "[" : "";
  for (size_t i = 0; i < used; ++i) {
    appendElement(s, data[i]);
    s += ',';
  }
  if (used == 0) s += ',';
  if (used < n) s += "...,";
  if (Brackets)
    s.back() = ']';
  else
    s.pop_back();
  if (TrailingComma) s += ',';
  return s;
}

void AppendIntElement(std::string& s, int value) {
  AppendInteger(s, value);
}
void AppendBoolElement(std::string& s, bool value) {
  s += value ? "TRUE" : "FALSE";
}

// ---------------------------------------------------------------------------------------------
// Clock texts
// ---------------------------------------------------------------------------------------------

// Longer times are clamped (10^15 s is about 31.7 million years).
constexpr double kMaxClockSeconds = 1e15;

struct ClockTime {
  uint64_t Hours;
  unsigned Minutes, Seconds, Hundredths;
};

// Splits a number of seconds into its parts, truncating to hundredths. The parts come from the
// decimal text of the number, so 0.29 s gives 29 hundredths although the double lies below
// 0.29. Negative and NaN input counts as 0.
ClockTime SplitSeconds(double Seconds) {
  const double x = Seconds > 0 ? std::min(Seconds, kMaxClockSeconds) : 0.0;
  // The shortest fixed text of a double below 10^15 has at most 326 characters (5e-324).
  char text[400];
  const char* const end = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed).ptr;
  uint64_t whole = 0;
  const char* p = std::from_chars(text, end, whole).ptr;
  unsigned hundredths = 0;
  if (p != end) ++p;  // the point
  for (int i = 0; i < 2; ++i) hundredths = 10 * hundredths + (p != end ? *p++ - '0' : 0);
  return {whole / 3600, static_cast<unsigned>(whole % 3600 / 60), static_cast<unsigned>(whole % 60),
          hundredths};
}

// The value with at least two digits, filled in front with fill.
void AppendTwoDigits(std::string& s, uint64_t value, char fill) {
  if (value < 10) s += fill;
  AppendInteger(s, value);
}

// ---------------------------------------------------------------------------------------------
// Variant texts
// ---------------------------------------------------------------------------------------------

constexpr std::string_view kCrLf = "\r\n";
constexpr int64_t kListedElements = 12;  // per line
constexpr int64_t kListedLines = 10;     // per layer
constexpr int64_t kListedLayers = 3;

std::string ScalarText(const TVariant& v) {
  return std::visit(
      [&v](const auto& value) -> std::string {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, TVariant::Null>) {
          return "NULL";
        } else if constexpr (std::is_same_v<T, bool>) {
          return value ? "TRUE" : "FALSE";
        } else if constexpr (std::is_integral_v<T>) {
          std::string s;
          AppendInteger(s, value);
          return s;
        } else if constexpr (std::is_floating_point_v<T>) {
          return strff(value, 10, kScientific);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return value;
        } else {
          std::string s = "(unknown type: ";
          AppendInteger(s, static_cast<unsigned>(v.VarType()));
          return s + ")";
        }
      },
      v.Value());
}

// The element i of an array, or nullptr where a ragged array has none (written as nothing).
const TVariant* ElementOrNull(const TVariant* v, int64_t i) {
  if (v == nullptr || !v->IsArray() || i < v->LowBound() || i > v->HighBound()) return nullptr;
  return &v->Element(static_cast<int>(i));
}

struct IndexRange {
  int64_t Low, High;
};

// Elements at(i) for the first 12 indices of range, joined by ','; "..." when more exist.
template <class ElementAt>
void AppendRow(std::string& s, IndexRange range, ElementAt at) {
  const int64_t last = std::min(range.High, range.Low + kListedElements - 1);
  for (int64_t i = range.Low; i <= last; ++i) {
    if (i > range.Low) s += ',';
    if (const TVariant* element = at(i)) s += ScalarText(*element);
  }
  if (range.High > last) s += "...";
}

// One line per index of lines (at most 10), each ended by CR LF; true if lines were left out.
template <class ElementAt>
bool AppendTable(std::string& s, IndexRange columns, IndexRange lines, ElementAt at) {
  const int64_t last = std::min(lines.High, lines.Low + kListedLines - 1);
  for (int64_t j = lines.Low; j <= last; ++j) {
    AppendRow(s, columns, [&](int64_t i) { return at(i, j); });
    s += kCrLf;
  }
  return lines.High > last;
}

std::string ArrayText(const TVariant& v) {
  if (v.HighBound() < 0) return "undefined array";
  // The levels and their bounds are those of the first element at each level.
  IndexRange bounds[3];
  const TVariant* first = &v;
  int levels = 0;
  while (levels < 3 && first != nullptr && first->IsArray()) {
    bounds[levels++] = {first->LowBound(), first->HighBound()};
    first = ElementOrNull(first, first->LowBound());
  }

  std::string s = "Array";
  for (int level = 0; level < levels; ++level) {
    s += '[';
    AppendInteger(s, bounds[level].Low);
    s += ',';
    AppendInteger(s, bounds[level].High);
    s += ']';
  }
  s += ':';
  s += kCrLf;

  const auto at = [&v](auto... indices) {
    const TVariant* element = &v;
    ((element = ElementOrNull(element, indices)), ...);
    return element;
  };
  if (levels == 1) {
    AppendRow(s, bounds[0], [&](int64_t i) { return at(i); });
  } else if (levels == 2) {
    if (AppendTable(s, bounds[0], bounds[1], at)) s += " ......";
  } else {
    const IndexRange layers = bounds[2];
    const int64_t last = std::min(layers.High, layers.Low + kListedLayers - 1);
    for (int64_t k = layers.Low; k <= last; ++k) {
      s += "layer ";
      AppendInteger(s, k);
      s += ':';
      s += kCrLf;
      const bool cut =
          AppendTable(s, bounds[0], bounds[1], [&](int64_t i, int64_t j) { return at(i, j, k); });
      if (cut) {
        s += " ......";
        s += kCrLf;
      }
    }
    if (layers.High > last) s += " ... more layers";
  }
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Public routines
// ---------------------------------------------------------------------------------------------

std::string strff(long double x, int Width, int Decimals) {
  NumberText t;
  AppendStrff(t, x, Width, Decimals);
  return t.Str();
}

std::string ScientificText(long double x, int Width) {
  const int w = std::clamp(Width, 0, kMaxWidth);
  NumberText t;
  if (std::isfinite(x))
    AppendScientific(t, x, w);
  else
    t.Append(NonFiniteWord(x, UpperNonFiniteWords));
  t.PadLeft(w);
  return t.Str();
}

std::string ShortestNumberText(double x, const TNonFiniteWords& Words) {
  if (!std::isfinite(x)) return std::string(NonFiniteWord(x, Words));
  char text[32];  // the longest shortest text, "-2.2250738585072014e-308", has 24 characters
  return std::string(text, std::to_chars(text, text + sizeof text, x).ptr);
}

std::optional<double> ParseNonFiniteWord(std::string_view Token) {
  const bool negative = Token.starts_with('-');
  if (negative || Token.starts_with('+')) Token.remove_prefix(1);
  double value;
  if (EqualIgnoringAsciiCase(Token, "NAN"))
    value = std::numeric_limits<double>::quiet_NaN();
  else if (EqualIgnoringAsciiCase(Token, "INF"))
    value = std::numeric_limits<double>::infinity();
  else
    return std::nullopt;
  return negative ? -value : value;
}

TMantissaAndExponent SplitExponent(std::string_view Text) {
  const size_t letter = std::min(Text.find_first_of("eE"), Text.size());
  std::string_view digits = Text.substr(std::min(letter + 1, Text.size()));
  const bool negative = digits.starts_with('-');
  if (negative || digits.starts_with('+')) digits.remove_prefix(1);
  int64_t magnitude = 0;
  for (size_t i = 0; i < digits.size() && IsAsciiDigit(digits[i]); ++i)
    magnitude = std::min<int64_t>(magnitude * 10 + (digits[i] - '0'), INT_MAX);
  return {Text.substr(0, letter), static_cast<int>(negative ? -magnitude : magnitude)};
}

template <ParsedInteger T>
std::optional<T> ParseIntegerToken(std::string_view Token, int Base) {
  // from_chars takes a '-' but no '+'; "+-5" stays refused because the '+' is kept.
  if (Base == 10 && Token.size() > 1 && Token.front() == '+' && Token[1] != '-')
    Token.remove_prefix(1);
  if (Base < 2 || Base > 36 || (Base != 10 && Token.starts_with('-'))) return std::nullopt;
  T value = 0;
  const char* const end = Token.data() + Token.size();
  const auto [stop, error] = std::from_chars(Token.data(), end, value, Base);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

template std::optional<int32_t> ParseIntegerToken(std::string_view, int);
template std::optional<int64_t> ParseIntegerToken(std::string_view, int);
template std::optional<uint32_t> ParseIntegerToken(std::string_view, int);
template std::optional<uint64_t> ParseIntegerToken(std::string_view, int);

std::string strffForcePlus(long double x, int Width, int Decimals) {
  NumberText t;
  AppendStrff(t, x, Width, Decimals);
  if (x >= 0) ForcePlus(t);
  return t.Str();
}

std::string FormatData(double x, int Width, int Decimals) {
  NumberText t;
  AppendFormatData(t, x, Width, Decimals);
  return t.Str();
}

std::string SigDigStr(double x, int Width, int SigDig) {
  NumberText t;
  AppendSigDig(t, x, Width, SigDig);
  return t.Str();
}

std::string SigDigStr(double x, int Width, int SigDig, bool StripBlanks) {
  NumberText t;
  AppendSigDig(t, x, Width, SigDig);
  return std::string(StripBlanks ? t.TrimmedView() : t.View());
}

std::string AutoFormatData(double x, int SigDig) {
  return AutoFormatData(x, SigDig, false);
}

std::string AutoFormatData(double x, int SigDig, bool CommaDec) {
  NumberText t;
  AppendAutoFormat(t, x, SigDig);
  std::string s(t.TrimmedView());
  if (CommaDec) std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

std::string SortableNumericString(std::string_view Instring, char DecSep, int NumPos) {
  const std::string stripped = StripLTBlanks(Instring);
  const size_t found = stripped.find(DecSep);
  const int64_t p = found == std::string::npos ? 0 : static_cast<int64_t>(found) + 1;
  if (p >= NumPos) return stripped;
  return std::string(static_cast<size_t>(NumPos - p), ' ') + stripped;
}

std::string CreateParList(const TIntArray& Data, bool TrailingComma, int MaxNum, bool Brackets) {
  return ParList(Data, TrailingComma, MaxNum, Brackets, AppendIntElement);
}

std::string CreateParList(std::span<const int> Data, bool TrailingComma, int MaxNum,
                          bool Brackets) {
  return ParList(Data, TrailingComma, MaxNum, Brackets, AppendIntElement);
}

std::string CreateParList(std::span<const bool> Data, bool TrailingComma, int MaxNum,
                          bool Brackets) {
  return ParList(Data, TrailingComma, MaxNum, Brackets, AppendBoolElement);
}

std::string CreateParList(const TBoolArray& Data, bool TrailingComma, int MaxNum, bool Brackets) {
  return ParList(Data, TrailingComma, MaxNum, Brackets, AppendBoolElement);
}

std::string CreateParList(const TDoubleArray& Data, bool TrailingComma, int MaxNum, int SigDig,
                          bool Brackets) {
  return CreateParList(std::span<const double>(Data), TrailingComma, MaxNum, SigDig, Brackets);
}

std::string CreateParList(std::span<const double> Data, bool TrailingComma, int MaxNum, int SigDig,
                          bool Brackets) {
  return ParList(Data, TrailingComma, MaxNum, Brackets, [SigDig](std::string& s, double x) {
    NumberText t;
    AppendAutoFormat(t, x, SigDig);
    s += t.TrimmedView();
  });
}

std::string BoolToStr(bool b, int Mode) {
  static constexpr std::string_view kWords[][2] = {
      {"TRUE", "FALSE"}, {"T", "F"},   {".T.", ".F."}, {"1", "0"},
      {"-1", "0"},       {"FF", "00"}, {"YES", "NO"},  {"GOOD", "BAD"}};
  const int mode = Mode >= 0 && Mode < static_cast<int>(std::size(kWords)) ? Mode : 0;
  return std::string(kWords[mode][b ? 0 : 1]);
}

std::string BinString(bool b, std::string_view TrueText, std::string_view FalseText) {
  return std::string(b ? TrueText : FalseText);
}

TTriState StrToTriState(std::string_view s) {
  const std::string word = AsciiLowerCase(StripLTBlanks(s));
  if (word == "true" || word == "1" || word == "+1" || word == "yes") return tsTrue;
  if (word == "false" || word == "-1" || word == "no") return tsFalse;
  return tsUndefined;
}

std::string TriStateToStr(TTriState t, int Mode) {
  // Columns in the order tsFalse, tsTrue, tsUndefined.
  static constexpr std::string_view kWords[][3] = {
      {"false", "true", ""}, {"-1", "1", "0"}, {"no", "yes", "unknown"}};
  const int mode = Mode == 1 || Mode == 2 ? Mode : 0;
  const int column = t == tsFalse || t == tsTrue ? t : tsUndefined;
  return std::string(kWords[mode][column]);
}

std::string TimeString(double Seconds, uint8_t Format) {
  const ClockTime time = SplitSeconds(Seconds);
  std::string s;
  switch (Format) {
    case 0:
    case 1:
    case 4:
      AppendTwoDigits(s, time.Hours, '0');
      s += ':';
      AppendTwoDigits(s, time.Minutes, '0');
      if (Format == 4) break;
      s += ':';
      AppendTwoDigits(s, time.Seconds, '0');
      if (Format == 1) break;
      s += '.';
      AppendTwoDigits(s, time.Hundredths, '0');
      break;
    case 2:
    case 3:
      AppendTwoDigits(s, time.Hours, ' ');
      s += 'h';
      AppendTwoDigits(s, time.Minutes, '0');
      if (Format == 2) break;
      s += '\'';
      AppendTwoDigits(s, time.Seconds, '0');
      s += '"';
      break;
    case 5: {
      // A clock: the hours of the day, 0 shown as 12.
      const uint64_t hourOfDay = time.Hours % 24;
      AppendTwoDigits(s, hourOfDay % 12 == 0 ? 12 : hourOfDay % 12, ' ');
      s += ':';
      AppendTwoDigits(s, time.Minutes, '0');
      s += hourOfDay < 12 ? 'a' : 'p';
      break;
    }
    default:
      break;
  }
  return s;
}

std::string ConvertVariant(const TVariant& v) {
  return v.IsArray() ? ArrayText(v) : ScalarText(v);
}

}  // namespace zeb
