// Number scanning and validation of the elementary math unit: integers in the bases 10, 16, 8
// and 2, floating-point numbers by the state machine that the input fields and file readers
// share, angles in degree notation and dates/times laid out by a FormatDateTime pattern.
//
// Scanners work on the bytes of a std::string_view with 0-based indices internally and report
// 1-based positions. None allocates on the heap for numbers: a floating-point number is
// collected into a fixed stack buffer and converted by std::from_chars, which rounds correctly
// and ignores the C locale.

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/stringl.h"
#include "numerics/math1.h"
#include "platform/ascii.h"
#include "platform/locale.h"

namespace zeb {

namespace {

bool IsSign(char c) {
  return c == '+' || c == '-';
}

// ---------------------------------------------------------------------------------------------
// Positions

// The 0-based index of CurPos, moved into 1 .. Length + 1 first.
size_t StartIndex(std::string_view s, int CurPos) {
  const int64_t last = static_cast<int64_t>(s.size()) + 1;
  return static_cast<size_t>(std::clamp<int64_t>(CurPos, 1, last) - 1);
}

// Skips blanks while they are not the last character (the scanners' rule for leading blanks).
void SkipLeadingBlanks(std::string_view s, size_t& i) {
  while (i + 1 < s.size() && s[i] == ' ') ++i;
}

void SkipBlanks(std::string_view s, size_t& i) {
  while (i < s.size() && s[i] == ' ') ++i;
}

int PositionOf(size_t index) {
  return static_cast<int>(index) + 1;
}

// ---------------------------------------------------------------------------------------------
// Integers

// The value of c as a digit of base (2, 8, 10 or 16; letters of either case), or -1.
int DigitValue(char c, unsigned base) {
  const int d = HexDigitValue(c);
  return d >= 0 && static_cast<unsigned>(d) < base ? d : -1;
}

// A run of digits: the low 32 bits of its value (value * base + digit, wrapped) and whether
// the value reached 2^32 (it can only grow from there, so the flag is final).
struct DigitRun {
  uint32_t Low = 0;
  bool Exceeds32Bits = false;
  bool Empty = true;
};

DigitRun ReadDigits(std::string_view s, size_t& i, unsigned base) {
  DigitRun run;
  for (int d; i < s.size() && (d = DigitValue(s[i], base)) >= 0; ++i) {
    const uint64_t next = uint64_t{run.Low} * base + static_cast<unsigned>(d);
    run.Exceeds32Bits |= next > UINT32_MAX;
    run.Low = static_cast<uint32_t>(next);
    run.Empty = false;
  }
  return run;
}

// The signed value of a decimal digit run, or false when it lies outside the range of int.
bool SignedValue(const DigitRun& run, bool negative, int& value) {
  const uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  if (run.Exceeds32Bits || run.Low > limit) return false;
  value = static_cast<int>(negative ? 0u - run.Low : run.Low);  // wraps only 2^31 to INT_MIN
  return true;
}

// ScanHex, ScanOctal and ScanBin: the 32-bit image of the digits at CurPos.
int ScanImage(std::string_view s, int& CurPos, bool& Overflow, unsigned base, bool dollarPrefix) {
  size_t i = StartIndex(s, CurPos);
  SkipLeadingBlanks(s, i);
  if (dollarPrefix && i == 0 && !s.empty() && s[0] == '$') ++i;
  const DigitRun run = ReadDigits(s, i, base);
  CurPos = PositionOf(i);
  Overflow = run.Exceeds32Bits;
  return static_cast<int>(run.Low);
}

bool AllDigitsOfBase(std::string_view s, unsigned base) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [base](char c) { return DigitValue(c, base) >= 0; });
}

// ---------------------------------------------------------------------------------------------
// The floating-point state machine

// The characters accepted as decimal separator.
struct Separators {
  bool Dot, Comma;
  bool Accept(char c) const { return (c == '.' && Dot) || (c == ',' && Comma); }
};

Separators SeparatorsOfMode(int DecPSepMode) {
  return {DecPSepMode == 1 || DecPSepMode == 3, DecPSepMode == 2 || DecPSepMode == 3};
}

Separators SeparatorsOf(TDecPSep DecPSep) {
  if (DecPSep == dsSystem) DecPSep = DecimalSeparator() == '.' ? dsDot : dsComma;
  return SeparatorsOfMode(DecPSep);  // dsDot, dsComma, dsBoth are the modes 1, 2, 3
}

bool IsExponentLetter(char c) {
  return c == 'E' || c == 'e';
}

// Exponent digits count while the exponent read so far stays at or below this value.
constexpr unsigned kExponentDigitLimit = 4200;

enum class ExponentLimit : uint8_t {
  DropDigits,  // digits beyond the limit are consumed and dropped (ScanFPNum)
  Break        // exceeding the limit breaks the number (IsValidDouble)
};

struct MachineOptions {
  bool ExpAllowed;
  Separators Seps;
  ExponentLimit Limit;
};

// Where the machine stopped (the index of the character that ended or broke the number, the
// length at the end) and whether it broke.
struct MachineStop {
  size_t Index;
  bool Broken;
};

// The number machine of ScanFPNum from index i, with the states start, sign, integer digits,
// separator, fraction digits, exponent letter, exponent sign and exponent digits written as
// consecutive steps. Past the end it sees a character that ends the number. The Sink receives
// the sign, the mantissa digits, the separator, the exponent sign and the exponent digits that
// count; a Sink that ignores them turns the machine into a validity test.
template <class Sink>
MachineStop RunNumberMachine(std::string_view s, size_t i, const MachineOptions& options,
                             Sink& sink) {
  const auto at = [&s](size_t k) { return k < s.size() ? s[k] : '\0'; };
  const auto broken = [](size_t k) { return MachineStop{k, true}; };
  const auto ended = [](size_t k) { return MachineStop{k, false}; };

  // start: blanks stay, then a sign, a separator or a digit
  SkipLeadingBlanks(s, i);
  if (IsSign(at(i))) {
    sink.Sign(at(i));
    ++i;
    if (!IsAsciiDigit(at(i)) && !options.Seps.Accept(at(i))) return broken(i);
  }
  if (!IsAsciiDigit(at(i)) && !options.Seps.Accept(at(i))) return broken(i);

  // integer digits, then separator and fraction digits
  for (; IsAsciiDigit(at(i)); ++i) sink.Digit(at(i));
  if (options.Seps.Accept(at(i))) {
    sink.Separator();
    for (++i; IsAsciiDigit(at(i)); ++i) sink.Digit(at(i));
    if (options.Seps.Accept(at(i))) return broken(i);
  }
  if (!options.ExpAllowed || !IsExponentLetter(at(i))) return ended(i);

  // exponent letter, exponent sign
  const auto breaksExponent = [&options](char c) {
    return c == ' ' || options.Seps.Accept(c) || IsExponentLetter(c);
  };
  ++i;
  if (IsSign(at(i))) {
    sink.ExponentSign(at(i));
    ++i;
    if (IsSign(at(i))) return broken(i);
  }
  if (breaksExponent(at(i))) return broken(i);

  // exponent digits: those whose value so far stays within the limit count
  unsigned exponentRead = 0;  // saturates above the limit
  for (; IsAsciiDigit(at(i)); ++i) {
    const unsigned digit = static_cast<unsigned>(at(i) - '0');
    exponentRead = std::min(exponentRead * 10 + digit, kExponentDigitLimit + 1);
    if (exponentRead <= kExponentDigitLimit)
      sink.ExponentDigit(digit);
    else if (options.Limit == ExponentLimit::Break)
      return broken(i);
  }
  return ended(i);
}

// A Sink that keeps nothing.
struct IgnoreNumber {
  void Sign(char) {}
  void Digit(char) {}
  void Separator() {}
  void ExponentSign(char) {}
  void ExponentDigit(unsigned) {}
};

// A Sink that collects the number in a fixed buffer and converts it with std::from_chars.
// At most kKeptDigits significant mantissa digits are kept; further ones only tell whether
// they are all zero. Every midpoint between two doubles has at most 767 significant digits, so
// the kept digits plus a final '1' standing for a non-zero rest round exactly as the whole
// text does.
class DecimalNumber {
 public:
  void Sign(char c) { FNegative = c == '-'; }
  void Digit(char c) {
    if (FKept == 0 && c == '0') {  // a leading zero
      if (FInFraction) --FScale;
    } else if (FKept < kKeptDigits) {
      FDigits[FKept++] = c;
      if (FInFraction) --FScale;
    } else {
      if (!FInFraction) ++FScale;
      FNonZeroRest |= c != '0';
    }
  }
  void Separator() { FInFraction = true; }
  void ExponentSign(char c) { FNegativeExponent = c == '-'; }
  void ExponentDigit(unsigned d) { FExponent = FExponent * 10 + static_cast<int>(d); }

  bool IsWhole() const { return !FInFraction; }

  // The value; beyond the range of double it saturates at +-DBL_MAX (every finite double
  // reads back as itself). A mantissa without significant digits is 0.
  double Value() const {
    const double zero = FNegative ? -0.0 : 0.0;
    if (FKept == 0) return zero;
    char text[kKeptDigits + 32];
    char* p = std::copy(FDigits, FDigits + FKept, text);
    int64_t exponent = FScale + (FNegativeExponent ? -FExponent : FExponent);
    if (FNonZeroRest) {
      *p++ = '1';
      --exponent;
    }
    const int64_t digits = p - text;
    // Far beyond the range of double either way; keeps the exponent text short.
    exponent = std::clamp<int64_t>(exponent, -kExponentClamp, kExponentClamp);
    *p++ = 'e';
    p = std::to_chars(p, text + sizeof text, exponent).ptr;
    double value = 0;
    if (std::from_chars(text, p, value).ec == std::errc::result_out_of_range)
      value = exponent + digits - 1 >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    value = std::min(value, kMaxValue);
    return FNegative ? -value : value;
  }

 private:
  static constexpr int kKeptDigits = 800;
  static constexpr int64_t kExponentClamp = 100000;
  static constexpr double kMaxValue = std::numeric_limits<double>::max();

  char FDigits[kKeptDigits];
  int FKept = 0;
  int64_t FScale = 0;  // power of ten of the last kept digit, without the exponent
  int FExponent = 0;
  bool FNegative = false;
  bool FNegativeExponent = false;
  bool FInFraction = false;
  bool FNonZeroRest = false;
};

// ---------------------------------------------------------------------------------------------
// Degree notation

// The marks of degrees, minutes and seconds, longer ones first where one begins another.
constexpr std::array<std::string_view, 4> kDegreeMarks = {"\xC2\xB0", "\xB0", "d", "D"};
constexpr std::array<std::string_view, 2> kMinuteMarks = {"'", "\xE2\x80\xB2"};
constexpr std::array<std::string_view, 3> kSecondMarks = {"''", "\"", "\xE2\x80\xB3"};

// The length of the mark of field (0 degrees, 1 minutes, 2 seconds) at i, 0 if none.
size_t MarkLength(std::string_view s, size_t i, int field) {
  const auto marks = field == 0   ? std::span<const std::string_view>(kDegreeMarks)
                     : field == 1 ? std::span<const std::string_view>(kMinuteMarks)
                                  : std::span<const std::string_view>(kSecondMarks);
  const std::string_view rest = s.substr(std::min(i, s.size()));
  for (std::string_view mark : marks)
    if (rest.starts_with(mark)) return mark.size();
  return 0;
}

struct AngleField {
  double Value;
  bool Whole;
  bool Marked;
};

// The unsigned number at i (a digit or a separator must stand there) and the mark of field.
bool ReadAngleField(std::string_view s, size_t& i, Separators seps, int field, AngleField& f) {
  DecimalNumber number;
  const MachineStop stop = RunNumberMachine(s, i, {false, seps, ExponentLimit::DropDigits}, number);
  if (stop.Broken) return false;
  i = stop.Index;
  const size_t mark = MarkLength(s, i, field);
  i += mark;
  f = {number.Value(), number.IsWhole(), mark > 0};
  return true;
}

// ---------------------------------------------------------------------------------------------
// Dates and times

constexpr int kCenturyWindowPivot = 50;  // two-digit years 00-49 are 20xx, 50-99 are 19xx

// The fields a pattern has read; -1 where absent.
struct DateTimeFields {
  int Year = -1, Month = -1, Day = -1;
  int Hour = 0, Minute = 0, Second = 0, MSec = 0;
  int DayOfWeek = -1;  // 1 = Sunday
  int HalfOfDay = -1;  // 0 am, 1 pm
  bool HasDate() const { return Year >= 0 || Month >= 0 || Day >= 0; }
};

// Names of months and days in one language; day names start with Sunday.
struct DateNames {
  std::array<std::string_view, 12> ShortMonths, LongMonths;
  std::array<std::string_view, 7> ShortDays, LongDays;
};

DateNames NamesOf(TLanguage language) {
  DateNames names{};
  if (language == lgUnknown || language > lgSpanish) {
    const TFormatSettings& settings = FormatSettings();
    std::copy(settings.ShortMonthNames.begin(), settings.ShortMonthNames.end(),
              names.ShortMonths.begin());
    std::copy(settings.LongMonthNames.begin(), settings.LongMonthNames.end(),
              names.LongMonths.begin());
    std::copy(settings.ShortDayNames.begin(), settings.ShortDayNames.end(),
              names.ShortDays.begin());
    std::copy(settings.LongDayNames.begin(), settings.LongDayNames.end(), names.LongDays.begin());
    return names;
  }
  names.ShortMonths = MonthShort[language];
  names.LongMonths = MonthLong[language];
  // The language tables start with Monday.
  for (size_t k = 0; k < 7; ++k) {
    names.ShortDays[(k + 1) % 7] = WeekDayShort[language][k];
    names.LongDays[(k + 1) % 7] = WeekDayLong[language][k];
  }
  return names;
}

bool StartsWithIgnoringCase(std::string_view s, size_t i, std::string_view prefix) {
  return s.size() - i >= prefix.size() && EqualAnsiStrings(s.substr(i, prefix.size()), prefix);
}

// Reads a date or time laid out by a FormatDateTime pattern. Nested layouts (ddddd, c, t ...)
// expand to two levels, as in FormatDateTime.
class DateTimeScanner {
 public:
  DateTimeScanner(std::string_view text, TLanguage language)
      : FText(text), FNames(NamesOf(language)), FSettings(FormatSettings()) {}

  bool Match(std::string_view pattern, size_t& i, DateTimeFields& f, int level) const;

 private:
  bool MatchNested(std::string_view pattern, size_t& i, DateTimeFields& f, int level) const {
    return level >= 2 || Match(pattern, i, f, level + 1);
  }
  // Blanks and the long time after a short date, if they follow.
  void MatchOptionalTime(size_t& i, DateTimeFields& f, int level) const;
  bool MatchNumber(size_t& i, int minDigits, int maxDigits, int& value) const;
  // The longest of the names at i; its index into names.
  template <size_t N>
  bool MatchName(size_t& i, const std::array<std::string_view, N>& names, int& index) const;
  bool MatchText(size_t& i, std::string_view expected) const;
  bool MatchAmPmOrDayName(std::string_view pattern, size_t& p, size_t& i, DateTimeFields& f) const;

  std::string_view FText;
  DateNames FNames;
  const TFormatSettings& FSettings;
};

bool DateTimeScanner::MatchNumber(size_t& i, int minDigits, int maxDigits, int& value) const {
  size_t end = i;
  value = 0;
  while (end < FText.size() && end - i < static_cast<size_t>(maxDigits) && IsAsciiDigit(FText[end]))
    value = value * 10 + (FText[end++] - '0');
  if (end - i < static_cast<size_t>(minDigits)) return false;
  i = end;
  return true;
}

template <size_t N>
bool DateTimeScanner::MatchName(size_t& i, const std::array<std::string_view, N>& names,
                                int& index) const {
  size_t longest = 0;
  for (size_t k = 0; k < N; ++k) {
    if (!names[k].empty() && names[k].size() > longest &&
        StartsWithIgnoringCase(FText, i, names[k])) {
      longest = names[k].size();
      index = static_cast<int>(k);
    }
  }
  i += longest;
  return longest > 0;
}

bool DateTimeScanner::MatchText(size_t& i, std::string_view expected) const {
  if (!StartsWithIgnoringCase(FText, i, expected)) return false;
  i += expected.size();
  return true;
}

bool DateTimeScanner::MatchAmPmOrDayName(std::string_view pattern, size_t& p, size_t& i,
                                         DateTimeFields& f) const {
  const size_t start = p - 1;
  const auto halfOfDay = [&](std::string_view am, std::string_view pm) {
    const bool morning = MatchText(i, am);
    if (!morning && !MatchText(i, pm)) return false;
    f.HalfOfDay = morning ? 0 : 1;
    return true;
  };
  const auto dayName = [&](const std::array<std::string_view, 7>& names) {
    int day = 0;
    if (!MatchName(i, names, day)) return false;
    f.DayOfWeek = day + 1;
    return true;
  };
  if (StartsWithIgnoringCase(pattern, start, "am/pm")) {
    p = start + 5;
    return halfOfDay("am", "pm");
  }
  if (StartsWithIgnoringCase(pattern, start, "a/p")) {
    p = start + 3;
    return halfOfDay("a", "p");
  }
  if (StartsWithIgnoringCase(pattern, start, "ampm")) {
    p = start + 4;
    return halfOfDay(FSettings.TimeAMString, FSettings.TimePMString);
  }
  if (StartsWithIgnoringCase(pattern, start, "aaaa")) {
    p = start + 4;
    return dayName(FNames.LongDays);
  }
  if (StartsWithIgnoringCase(pattern, start, "aaa")) {
    p = start + 3;
    return dayName(FNames.ShortDays);
  }
  return MatchText(i, pattern.substr(start, 1));
}

void DateTimeScanner::MatchOptionalTime(size_t& i, DateTimeFields& f, int level) const {
  size_t j = i;
  DateTimeFields withTime = f;
  SkipBlanks(FText, j);
  if (j > i && level < 2 && Match(FSettings.LongTimeFormat, j, withTime, level + 1)) {
    i = j;
    f = withTime;
  }
}

bool DateTimeScanner::Match(std::string_view pattern, size_t& i, DateTimeFields& f,
                            int level) const {
  char lastLetter = ' ';
  size_t p = 0;
  while (p < pattern.size()) {
    const char first = pattern[p++];
    int count = 1;
    const auto takeRun = [&] {
      while (p < pattern.size() && pattern[p] == first) ++p, ++count;
    };
    char token = AsciiToUpper(first);
    if (IsAsciiUpper(token)) {
      if (token == 'M' && lastLetter == 'H') token = 'N';
      lastLetter = token;
    }
    int value = 0;
    bool matched = true;
    switch (token) {
      case 'Y':
        takeRun();
        matched = MatchNumber(i, count <= 2 ? 2 : 4, count <= 2 ? 2 : 4, value);
        f.Year = count > 2 ? value : value < kCenturyWindowPivot ? 2000 + value : 1900 + value;
        break;
      case 'M':
        takeRun();
        if (count <= 2) {
          matched = MatchNumber(i, count, 2, f.Month);
        } else {
          matched = MatchName(i, count == 3 ? FNames.ShortMonths : FNames.LongMonths, value);
          f.Month = value + 1;
        }
        break;
      case 'D':
        takeRun();
        if (count <= 2) {
          matched = MatchNumber(i, count, 2, f.Day);
        } else if (count <= 4) {
          matched = MatchName(i, count == 3 ? FNames.ShortDays : FNames.LongDays, value);
          f.DayOfWeek = value + 1;
        } else {
          matched = MatchNested(count == 5 ? FSettings.ShortDateFormat : FSettings.LongDateFormat,
                                i, f, level);
        }
        break;
      case 'H':
        takeRun();
        matched = MatchNumber(i, std::min(count, 2), 2, f.Hour);
        break;
      case 'N':
        takeRun();
        matched = MatchNumber(i, std::min(count, 2), 2, f.Minute);
        break;
      case 'S':
        takeRun();
        matched = MatchNumber(i, std::min(count, 2), 2, f.Second);
        break;
      case 'Z':
        takeRun();
        matched = MatchNumber(i, std::min(count, 3), 3, f.MSec);
        break;
      case 'T':
        takeRun();
        matched = MatchNested(count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, i,
                              f, level);
        break;
      case 'C':
        takeRun();
        matched = MatchNested(FSettings.ShortDateFormat, i, f, level);
        if (matched) MatchOptionalTime(i, f, level);
        break;
      case 'A':
        matched = MatchAmPmOrDayName(pattern, p, i, f);
        break;
      case '/':
        matched = MatchText(i, std::string_view(&FSettings.DateSeparator, 1));
        break;
      case ':':
        matched = MatchText(i, std::string_view(&FSettings.TimeSeparator, 1));
        break;
      case '\'':
      case '"': {
        const size_t close = std::min(pattern.find(first, p), pattern.size());
        matched = MatchText(i, pattern.substr(p, close - p));
        p = std::min(close + 1, pattern.size());
        break;
      }
      case ' ': {
        while (p < pattern.size() && pattern[p] == ' ') ++p;
        const size_t blanksStart = i;
        SkipBlanks(FText, i);
        matched = i > blanksStart;
        break;
      }
      default:
        matched = MatchText(i, std::string_view(&pattern[p - 1], 1));
        break;
    }
    if (!matched) return false;
  }
  return true;
}

// The date/time of the fields, or false when they do not make one.
bool ComposeFields(DateTimeFields f, TDateTime& result) {
  if (f.HalfOfDay >= 0) {  // a 12-hour clock
    if (f.Hour < 1 || f.Hour > 12) return false;
    f.Hour = f.Hour % 12 + 12 * f.HalfOfDay;
  }
  TDateTime time = 0;
  if (!TryEncodeTime(f.Hour, f.Minute, f.Second, f.MSec, time)) return false;
  if (!f.HasDate()) {
    result = time;
    return true;
  }
  TDateTime date = 0;
  if (f.Year < 0 || f.Month < 0 || !TryEncodeDate(f.Year, f.Month, std::max(f.Day, 1), date))
    return false;
  if (f.DayOfWeek > 0 && DayOfWeek(date) != f.DayOfWeek) return false;
  result = ComposeDateTime(date, time);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Integers

int ScanDecimal(std::string_view Instring, int& CurPos) {
  bool overflow = false;
  return ScanDecimal(Instring, CurPos, overflow);
}

int ScanDecimal(std::string_view Instring, int& CurPos, bool& Overflow) {
  size_t i = StartIndex(Instring, CurPos);
  SkipLeadingBlanks(Instring, i);
  bool negative = false;
  if (i < Instring.size() && IsSign(Instring[i])) negative = Instring[i++] == '-';
  const DigitRun run = ReadDigits(Instring, i, 10);
  CurPos = PositionOf(i);
  int value = 0;
  Overflow = !SignedValue(run, negative, value);
  if (Overflow) value = negative ? INT_MIN : INT_MAX;
  return value;
}

int ScanHex(std::string_view Instring, int& CurPos) {
  bool overflow = false;
  return ScanImage(Instring, CurPos, overflow, 16, true);
}

int ScanHex(std::string_view Instring, int& CurPos, bool& Overflow) {
  return ScanImage(Instring, CurPos, Overflow, 16, true);
}

int ScanOctal(std::string_view Instring, int& CurPos) {
  bool overflow = false;
  return ScanImage(Instring, CurPos, overflow, 8, false);
}

int ScanOctal(std::string_view Instring, int& CurPos, bool& Overflow) {
  return ScanImage(Instring, CurPos, Overflow, 8, false);
}

int ScanBin(std::string_view Instring, int& CurPos) {
  bool overflow = false;
  return ScanImage(Instring, CurPos, overflow, 2, false);
}

int ScanBin(std::string_view Instring, int& CurPos, bool& Overflow) {
  return ScanImage(Instring, CurPos, Overflow, 2, false);
}

bool IsValidDecInt(std::string_view s) {
  size_t i = !s.empty() && IsSign(s[0]) ? 1 : 0;
  const bool negative = i == 1 && s[0] == '-';
  const DigitRun run = ReadDigits(s, i, 10);
  int value = 0;
  return !run.Empty && i == s.size() && SignedValue(run, negative, value);
}

bool IsValidHex(std::string_view s) {
  return AllDigitsOfBase(s, 16);
}

bool IsValidOct(std::string_view s) {
  return AllDigitsOfBase(s, 8);
}

bool IsValidBin(std::string_view s) {
  return AllDigitsOfBase(s, 2);
}

// ---------------------------------------------------------------------------------------------
// Floating-point numbers

double ScanFPNum(std::string_view Instring, bool ExpAllowed, int DecPSepMode, int& CurPos) {
  DecimalNumber number;
  const MachineStop stop = RunNumberMachine(
      Instring, StartIndex(Instring, CurPos),
      {ExpAllowed, SeparatorsOfMode(DecPSepMode), ExponentLimit::DropDigits}, number);
  CurPos = PositionOf(stop.Index);
  return stop.Broken ? 0.0 : number.Value();
}

bool IsValidDouble(std::string_view s, bool ExpAllowed, TDecPSep DecPSep) {
  if (s.empty()) return false;
  IgnoreNumber ignore;
  return !RunNumberMachine(s, 0, {ExpAllowed, SeparatorsOf(DecPSep), ExponentLimit::Break}, ignore)
              .Broken;
}

bool IsValidFPNum(std::string_view s, TDecPSep DecPSep) {
  if (s.empty()) return false;
  const Separators seps = SeparatorsOf(DecPSep);
  const auto skipDigits = [&s](size_t i) {
    while (i < s.size() && IsAsciiDigit(s[i])) ++i;
    return i;
  };
  size_t i = skipDigits(IsSign(s[0]) ? 1 : 0);
  if (i < s.size() && seps.Accept(s[i])) i = skipDigits(i + 1);
  return i == s.size();
}

// ---------------------------------------------------------------------------------------------
// Angles

double ScanDegrees(std::string_view Instring, int& CurPos, bool AcceptComma, int& Format) {
  const Separators seps{true, AcceptComma};
  Format = -1;
  size_t i = StartIndex(Instring, CurPos);
  SkipLeadingBlanks(Instring, i);
  bool negative = false;
  if (i < Instring.size() && IsSign(Instring[i])) negative = Instring[i++] == '-';
  const auto startsNumber = [&](size_t k) {
    return k < Instring.size() && (IsAsciiDigit(Instring[k]) || seps.Accept(Instring[k]));
  };
  if (!startsNumber(i)) return 0;

  std::array<double, 3> fields{};
  int count = 0;
  AngleField f{};
  if (!ReadAngleField(Instring, i, seps, 0, f)) return 0;
  fields[count++] = f.Value;
  const bool degreeMarked = f.Marked;
  while (count < 3 && f.Whole) {
    size_t next = i;
    SkipBlanks(Instring, next);
    if ((next == i && !f.Marked) || next >= Instring.size() || !IsAsciiDigit(Instring[next])) break;
    if (!ReadAngleField(Instring, next, seps, count, f)) return 0;
    if (!(f.Value < 60)) return 0;
    fields[count++] = f.Value;
    i = next;
  }

  CurPos = PositionOf(i);
  static constexpr TDegreeFormat kFormatOfCount[] = {dfDeg, dfDegMin, dfDegMinSec};
  Format = count == 1 && !degreeMarked ? dfNumeric : kFormatOfCount[count - 1];
  const double magnitude = fields[0] + fields[1] / 60 + fields[2] / 3600;
  return negative ? -magnitude : magnitude;
}

// ---------------------------------------------------------------------------------------------
// Dates and times

TDateTime ScanDateTime(std::string_view Instring, std::string_view Pattern, TLanguage Language,
                       int& CurPos, bool& Valid) {
  size_t i = StartIndex(Instring, CurPos);
  SkipLeadingBlanks(Instring, i);
  DateTimeFields fields;
  TDateTime result = 0;
  Valid = DateTimeScanner(Instring, Language)
              .Match(Pattern.empty() ? std::string_view("c") : Pattern, i, fields, 0) &&
          ComposeFields(fields, result);
  if (!Valid) return 0;
  CurPos = PositionOf(i);
  return result;
}

TDateTime ScanDateTime(std::string_view Instring, std::string_view Pattern, TLanguage Language,
                       int& CurPos) {
  bool valid = false;
  return ScanDateTime(Instring, Pattern, Language, CurPos, valid);
}

}  // namespace zeb
