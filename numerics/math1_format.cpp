// Number notations of the elementary math unit: fixed-width digit texts in the bases 10, 16, 8
// and 2, Roman numerals, engineering and exponent notation, angles in degree notation and the
// bit images of floating-point numbers; the angle conversions and grid rounding that go with
// degree notation.
//
// Digits come from std::to_chars and strff (core/stringl.h), never from the C locale, and
// decimal exponents are taken from the number a double stands for (DecimalExponent), so that
// powers of ten such as 1e-6 are not split by the rounding of a logarithm.

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/stringl.h"
#include "numerics/math1.h"

namespace zeb {

namespace {

constexpr char kDigitChars[] = "0123456789ABCDEF";
constexpr std::string_view kDegreeSign = "\xC2\xB0";  // "°" in UTF-8

// The lowest count digits of value in base (2 .. 16), most significant first, leading zeros.
void AppendDigits(std::string& text, uint64_t value, unsigned base, int count) {
  const size_t first = text.size();
  text.resize(first + static_cast<size_t>(count));
  for (int k = count - 1; k >= 0; --k) {
    text[first + static_cast<size_t>(k)] = kDigitChars[value % base];
    value /= base;
  }
}

// The digit count of Hex, Octal and Bin: 0 counts as 1, at most maxDigits.
std::string ImageDigits(int Value, uint8_t NDig, unsigned base, int maxDigits) {
  std::string text;
  AppendDigits(text, static_cast<uint32_t>(Value), base, std::clamp<int>(NDig, 1, maxDigits));
  return text;
}

// ---------------------------------------------------------------------------------------------
// Powers of ten and exponents

// floor(a / b) for b > 0.
int FloorDiv(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// 10^k for 0 <= k <= 27, exactly (10^27 = 2^27 * 5^27 and 5^27 needs 63 bits).
long double ExactPowerOfTen(int k) {
  long double p = 1;
  while (k-- > 0) p *= 10;
  return p;
}

// x * 10^k for |k| <= 27 with a single rounding of the exact product or quotient.
long double ScaleByPowerOfTen(double x, int k) {
  return k >= 0 ? x * ExactPowerOfTen(k) : x / ExactPowerOfTen(-k);
}

// Engineering prefixes of 10^(3g), g = -6 .. 4 (no letter for g = 0).
constexpr int kLowestPrefixGroup = -6;
constexpr int kHighestPrefixGroup = 4;
constexpr std::string_view kPrefixLetters = "afpnum kMGT";

// "d.ddd" (count significant digits) and the decimal exponent of x >= 0, correctly rounded:
// the exponent is the one of the rounded value, so 9.99 to two digits gives "1.0" and 1.
struct Mantissa {
  char Digits[32];
  int Count;
  int Exponent;
};

Mantissa SignificantDigits(double x, int count) {
  char text[48];
  const auto end =
      std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, count - 1).ptr;
  const TMantissaAndExponent parts = SplitExponent(std::string_view(text, end));
  Mantissa m{};
  for (const char c : parts.Mantissa)
    if (c != '.') m.Digits[m.Count++] = c;
  m.Exponent = parts.Exponent;
  return m;
}

// ---------------------------------------------------------------------------------------------
// Degree notation

// |x| in units of 1/(unitsPerDegree * 10^decimals) degree, rounded to a whole number (halves
// to even), then split into whole degrees, whole minutes and the rest in units of the last
// field. Splitting whole numbers with fmod is exact, so no field can show 60 by rounding noise.
struct SplitAngle {
  bool Negative;  // the rounded angle is below zero
  long double Degrees, Minutes, LastField;
};

SplitAngle SplitDegrees(double x, int unitsPerDegree, int decimals) {
  const long double scale = ExactPowerOfTen(decimals);
  const long double units =
      std::nearbyint(std::fabs(static_cast<long double>(x)) * unitsPerDegree * scale);
  const long double perDegree = unitsPerDegree * scale;
  const long double ofDegree = std::fmod(units, perDegree);
  SplitAngle a{x < 0 && units > 0, (units - ofDegree) / perDegree, 0, ofDegree / scale};
  if (unitsPerDegree == 3600) {
    const long double perMinute = 60 * scale;
    const long double ofMinute = std::fmod(ofDegree, perMinute);
    a.Minutes = (ofDegree - ofMinute) / perMinute;
    a.LastField = ofMinute / scale;
  }
  return a;
}

std::string DegreesField(const SplitAngle& a) {
  return (a.Negative ? "-" : "") + strff(a.Degrees, 1, 0) + std::string(kDegreeSign) + ' ';
}

// ---------------------------------------------------------------------------------------------
// Bit images

[[noreturn]] void InvalidHexString(std::string_view routine, std::string_view s) {
  throw EZEBError(std::string(routine) + ": invalid hex string \"" + std::string(s) + '"');
}

void CheckHexImage(std::string_view routine, std::string_view s, size_t length) {
  if (s.size() != length || !IsValidHex(s)) InvalidHexString(routine, s);
}

// The value of at most 16 checked hex digits.
uint64_t HexValue(std::string_view digits) {
  return ParseIntegerToken<uint64_t>(digits, 16).value_or(0);
}

// The 10-byte extended format: sign and 15-bit biased exponent, then the 64-bit significand
// with an explicit integer bit. Composed from the value, so that the layout of long double in
// memory does not matter.
static_assert(std::numeric_limits<long double>::digits <= 64 &&
                  std::numeric_limits<long double>::max_exponent <= 16384,
              "every long double must have an image in the 10-byte format");

constexpr int kExtendedBias = 16383;
constexpr uint16_t kExtendedSpecialExponent = 0x7FFF;
constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
constexpr uint64_t kQuietNaNSignificand = kIntegerBit | uint64_t{1} << 62;
// The value of the significand's last bit is 2^(exponent field - kSignificandShift), with the
// field 0 counting as 1.
constexpr int kSignificandShift = kExtendedBias + 63;

struct ExtendedImage {
  uint16_t SignAndExponent;
  uint64_t Significand;
};

ExtendedImage ImageOf(long double x) {
  const uint16_t sign = std::signbit(x) ? 0x8000 : 0;
  if (std::isnan(x))
    return {static_cast<uint16_t>(sign | kExtendedSpecialExponent), kQuietNaNSignificand};
  if (std::isinf(x)) return {static_cast<uint16_t>(sign | kExtendedSpecialExponent), kIntegerBit};
  if (x == 0) return {sign, 0};
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(x), &exponent);  // in [0.5, 1)
  const int field = exponent - 1 + kExtendedBias;
  if (field >= 1)
    return {static_cast<uint16_t>(sign | field), static_cast<uint64_t>(std::ldexp(fraction, 64))};
  // Denormal: the field 0 scales like the field 1, without the integer bit.
  return {sign, static_cast<uint64_t>(std::ldexp(std::fabs(x), kSignificandShift - 1))};
}

long double ValueOf(ExtendedImage image) {
  const bool negative = (image.SignAndExponent & 0x8000) != 0;
  const int field = image.SignAndExponent & kExtendedSpecialExponent;
  long double value;
  if (field == kExtendedSpecialExponent)
    value = (image.Significand << 1) == 0 ? std::numeric_limits<long double>::infinity()
                                          : std::numeric_limits<long double>::quiet_NaN();
  else
    value = std::ldexp(static_cast<long double>(image.Significand),
                       std::max(field, 1) - kSignificandShift);
  return negative ? -value : value;
}

// ---------------------------------------------------------------------------------------------
// Grid rounding of angles

// A pair of formats as one switch label.
constexpr int Conversion(TDegreeFormat out, TDegreeFormat in) {
  return out * 4 + in;
}

constexpr std::array<int, 12> kDegreeGrid = {1, 2, 3, 5, 10, 15, 20, 30, 60, 90, 180, 360};
constexpr int kSubDegreeGridSize = 9;  // 1 ... 60, for minutes and seconds

// The grid value g (among the first count) for an amount of v units, g counted in units of
// unit: rounding up the first g with g * unit >= v (the last if none), rounding down the last
// g with g * unit <= v (the first if none).
int SnapToGrid(int64_t v, int64_t unit, int count, bool roundUp) {
  const auto grid = std::span(kDegreeGrid).first(static_cast<size_t>(count));
  if (roundUp) {
    const auto it = std::find_if(grid.begin(), grid.end(), [&](int g) { return g * unit >= v; });
    return it != grid.end() ? *it : grid.back();
  }
  const auto it = std::find_if(grid.rbegin(), grid.rend(), [&](int g) { return g * unit <= v; });
  return it != grid.rend() ? *it : grid.front();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Digit texts

std::string Decimal(int Value, uint8_t NDig) {
  std::string text = Value < 0 ? "-" : "";
  const uint32_t magnitude = Value < 0 ? 0u - static_cast<uint32_t>(Value) : Value;
  AppendDigits(text, magnitude, 10, std::max<int>(NDig, 1));
  return text;
}

std::string Hex(int Value, uint8_t NDig) {
  return ImageDigits(Value, NDig, 16, 8);
}

std::string Octal(int Value, uint8_t NDig) {
  return ImageDigits(Value, NDig, 8, 11);
}

std::string Bin(int Value, uint8_t NDig) {
  return ImageDigits(Value, NDig, 2, 32);
}

std::string Roman(int Value) {
  struct Numeral {
    int Value;
    std::string_view Letters;
  };
  static constexpr Numeral kNumerals[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string text;
  if (Value <= 0 || Value >= 30000) return text;
  for (const Numeral& n : kNumerals)
    for (; Value >= n.Value; Value -= n.Value) text += n.Letters;
  return text;
}

// ---------------------------------------------------------------------------------------------
// Decimal notations

std::string strf(double x, int Width, int Decimals) {
  return strff(x, Width, Decimals);
}

std::string EEngStr(double x, int Digits) {
  Digits = std::clamp(Digits, -9, 9);
  const int decimalsOfUnit = std::max(std::abs(Digits) - 1, 0);
  if (x == 0 || !std::isfinite(x)) return strff(x, 1, decimalsOfUnit);
  const double magnitude = std::fabs(x);
  const int exponent = DecimalExponent(magnitude);
  const int group = std::clamp(FloorDiv(exponent, 3), kLowestPrefixGroup, kHighestPrefixGroup);
  const int decimals = std::max(0, decimalsOfUnit + 3 * group - exponent);
  std::string text = strff(ScaleByPowerOfTen(magnitude, -3 * group), 1, decimals);
  if (group != 0) {
    const char prefix = kPrefixLetters[static_cast<size_t>(group - kLowestPrefixGroup)];
    const size_t point = text.find('.');
    if (Digits <= -2 && point != std::string::npos)
      text[point] = prefix;
    else
      text += prefix;
  }
  return x < 0 ? '-' + text : text;
}

std::string MakeEFormat(double x, int TotalWidth, int Digits) {
  Digits = std::clamp(Digits, 2, 15);
  TotalWidth = std::clamp(TotalWidth, 8, 40);
  if (!std::isfinite(x)) return strff(x, TotalWidth, 0);
  const Mantissa m = SignificantDigits(std::fabs(x), Digits);
  const int exponent = x == 0 ? 0 : m.Exponent + 1;  // of the form 0.ddd
  std::string text = x < 0 ? "-0." : " 0.";
  text.append(m.Digits, static_cast<size_t>(m.Count));
  text += exponent < 0 ? "E-" : "E+";
  const int magnitude = std::abs(exponent);
  AppendDigits(text, static_cast<uint64_t>(magnitude), 10, magnitude >= 100 ? 3 : 2);
  if (static_cast<int>(text.size()) < TotalWidth)
    text.insert(0, static_cast<size_t>(TotalWidth) - text.size(), ' ');
  return text;
}

std::string DegreeToStr(double x, TDegreeFormat Format, int Decimals) {
  Decimals = std::clamp(Decimals, 0, 8);
  if (!std::isfinite(x)) return strff(x, 1, 0);
  switch (Format) {
    case dfDeg:
      return strff(x, 1, Decimals) + std::string(kDegreeSign);
    case dfDegMin: {
      const SplitAngle a = SplitDegrees(x, 60, Decimals);
      return DegreesField(a) + strff(a.LastField, Decimals + 3, Decimals) + '\'';
    }
    case dfDegMinSec: {
      const SplitAngle a = SplitDegrees(x, 3600, Decimals);
      return DegreesField(a) + strff(a.Minutes, 2, 0) + "' " +
             strff(a.LastField, Decimals + 3, Decimals) + '"';
    }
    default:
      return strff(x, 1, Decimals);
  }
}

// ---------------------------------------------------------------------------------------------
// Bit images

std::string FPNumToHex(double x) {
  std::string text;
  AppendDigits(text, std::bit_cast<uint64_t>(x), 16, 16);
  return text;
}

std::string FPNumToHex(float x) {
  std::string text;
  AppendDigits(text, std::bit_cast<uint32_t>(x), 16, 8);
  return text;
}

std::string FPNumToHex(long double x) {
  const ExtendedImage image = ImageOf(x);
  std::string text;
  AppendDigits(text, image.SignAndExponent, 16, 4);
  AppendDigits(text, image.Significand, 16, 16);
  return text;
}

double HexToDouble(std::string_view s) {
  CheckHexImage("HexToDouble", s, 16);
  return std::bit_cast<double>(HexValue(s));
}

float HexToSingle(std::string_view s) {
  CheckHexImage("HexToSingle", s, 8);
  return std::bit_cast<float>(static_cast<uint32_t>(HexValue(s)));
}

long double HexToExtended(std::string_view s) {
  CheckHexImage("HexToExtended", s, 20);
  return ValueOf({static_cast<uint16_t>(HexValue(s.substr(0, 4))), HexValue(s.substr(4))});
}

// ---------------------------------------------------------------------------------------------
// Codes

int StrToIntDefault(std::string_view s, int Default) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return Default;
  const std::string_view number = s.substr(first);
  if (!IsValidDecInt(number)) return Default;
  int position = 1;
  return ScanDecimal(number, position);
}

uint16_t GrayCode(uint16_t w) {
  return static_cast<uint16_t>(w ^ (w >> 1));
}

// ---------------------------------------------------------------------------------------------
// Angle conversion and grid rounding

void ConvertDegrees(double& Deg, double& Min, double& Sec, TDegreeFormat InFormat,
                    TDegreeFormat OutFormat) {
  if (!(Min >= 0 && Min <= 60)) throw EZEBMath1Error("ConvertDegrees: invalid range of minutes");
  if (!(Sec >= 0 && Sec <= 60)) throw EZEBMath1Error("ConvertDegrees: invalid range of seconds");
  // Whole degrees with a non-negative amount added to their magnitude, keeping their sign.
  const auto degreesPlus = [](double deg, double amount) {
    const double whole = std::trunc(deg);
    return std::signbit(deg) ? whole - amount : whole + amount;
  };
  const auto fraction = [](double v) { return v - std::trunc(v); };
  switch (Conversion(OutFormat, InFormat)) {
    case Conversion(dfDeg, dfDeg):
      Min = Sec = 0;
      break;
    case Conversion(dfDeg, dfDegMin):
      Deg = degreesPlus(Deg, Min / 60);
      Min = Sec = 0;
      break;
    case Conversion(dfDeg, dfDegMinSec):
      Deg = degreesPlus(Deg, std::trunc(Min) / 60 + Sec / 3600);
      Min = Sec = 0;
      break;
    case Conversion(dfDegMin, dfDeg):
      Min = fraction(std::fabs(Deg)) * 60;
      Deg = std::trunc(Deg);
      Sec = 0;
      break;
    case Conversion(dfDegMin, dfDegMin):
      Sec = 0;
      break;
    case Conversion(dfDegMin, dfDegMinSec):
      Min += Sec / 60;
      Sec = 0;
      break;
    case Conversion(dfDegMinSec, dfDeg): {
      const double minutes = fraction(std::fabs(Deg)) * 60;
      Deg = std::trunc(Deg);
      Min = std::trunc(minutes);
      Sec = fraction(minutes) * 60;
      break;
    }
    case Conversion(dfDegMinSec, dfDegMin):
      Sec = fraction(Min) * 60;
      Min = std::trunc(Min);
      break;
    default:  // dfNumeric on either side, dfDegMinSec to itself
      break;
  }
}

void RoundDegrees(int& Deg, int& Min, int& Sec, bool RoundUp) {
  if (Deg < 0 || Min < 0 || Sec < 0) {
    Deg = Min = Sec = 0;
    return;
  }
  Min = std::min(Min, 59);
  Sec = std::min(Sec, 59);
  const int64_t seconds = int64_t{Deg} * 3600 + Min * 60 + Sec;
  const int fullGrid = static_cast<int>(kDegreeGrid.size());
  if (Deg >= 1) {
    Deg = SnapToGrid(seconds, 3600, fullGrid, RoundUp);
    Min = Sec = 0;
  } else if (Min == 0) {
    if (Sec == 0) return;
    Sec = SnapToGrid(seconds, 1, kSubDegreeGridSize, RoundUp);
    if (Sec == 60) {
      Min = 1;
      Sec = 0;
    }
  } else {
    Sec = 0;
    Min = SnapToGrid(seconds, 60, kSubDegreeGridSize, RoundUp);
    if (Min == 60) {
      Deg = 1;
      Min = 0;
    }
  }
}

}  // namespace zeb
