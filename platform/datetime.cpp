/*
 * Turns calendar fields into day counts and back, and formats those counts by a pattern. Encoding
 * computes the day number arithmetically from the year, month and day. Decoding goes through
 * Decode, which checks the range, rounds once to whole milliseconds and fills a DateTimeFields
 * from which every decoder and the formatter read. FormatDateTime hands those fields and a
 * TFormatSettings to a DateTimeFormatter, whose Append walks the pattern one run of equal
 * characters at a time. Nested layouts such as c, t and ddddd re-enter Append one level deeper.
 */
#include "platform/datetime.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/ascii.h"
#include "platform/exceptions.h"

namespace zeb {

namespace {

constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;
// Day numbers of 0001-01-01 and 9999-12-31.
constexpr int64_t kMinDay = 1 - DateDelta;
// Derived from kMinDay's formula: 9999 years of 365 days plus 2424 leap days give 3652059 days
// counted from 0001-01-01, minus DateDelta.
constexpr int64_t kMaxDay = 2958465;

// Every field of a date/time, derived from one rounding to whole milliseconds.
struct DateTimeFields {
  // Truncated toward zero, so -1.25 has day number -1 and not -2.
  int64_t DayNumber;  // days since 1899-12-30 (negative before it)
  int Year, Month, Day;
  int Hour, Minute, Second, MSec;
  // Computed from DayNumber + DateDelta, which is at least 1 within the range, so the modulo never
  // sees a negative operand.
  int DayOfWeek;  // 1 = Sunday
};

// std::to_chars without a format writes the shortest text that reads back as the same double; 32
// bytes hold any such text.
std::string NumberText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

[[noreturn]] void InvalidValue(double value) {
  throw EConvertError("Invalid date/time value " + NumberText(value));
}

int DaysBeforeMonth(int year, int month) {
  static constexpr int kCumulative[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // For March 2024 this gives 59 + 1 = 60 days before the 1st.
  return kCumulative[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0);
}

// Proleptic Gregorian date of a day number (days since 1899-12-30), by counting 400-year eras
// from 0000-03-01 so that the leap day falls at the end of each counted year.
void CivilFromDayNumber(int64_t dayNumber, int& year, int& month, int& day) {
  constexpr int64_t kDaysFrom0000_03_01To1899_12_30 = 693899;
  const int64_t z = dayNumber + kDaysFrom0000_03_01To1899_12_30;
  // Rounds the division toward minus infinity for negative z, so dayOfEra stays within 0..146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t dayOfEra = z - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Continuing day 0: dayOfYear 304, shiftedMonth 1522 / 153 = 9 (December), day 304 - 275 + 1 =
  // 30, year 299 + 1600 = 1899.
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 = March
  day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  // January and February end the counted year, so they belong to the next calendar year.
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

DateTimeFields Decode(TDateTime value) {
  // |value| <= kMaxDay + 1 keeps the product far inside the exactly representable integers.
  if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(kMaxDay + 1))
    InvalidValue(value);
  // The magnitude is rounded and the sign is applied afterwards, which keeps the fraction
  // unsigned. For -1.25 that is 108000000 ms: day -1 and 21600000 ms, i.e. 06:00.
  const auto totalMSecs = static_cast<int64_t>(std::nearbyint(std::fabs(value) * MSecsPerDay));
  DateTimeFields f{};
  const int64_t days = totalMSecs / MSecsPerDay;
  f.DayNumber = value < 0 ? -days : days;
  // Checked after rounding, because a value just below the end of 9999-12-31 can round up into the
  // next day.
  if (f.DayNumber < kMinDay || f.DayNumber > kMaxDay) InvalidValue(value);
  int msOfDay = static_cast<int>(totalMSecs % MSecsPerDay);
  f.MSec = msOfDay % 1000;
  msOfDay /= 1000;
  f.Second = msOfDay % 60;
  msOfDay /= 60;
  f.Minute = msOfDay % 60;
  f.Hour = msOfDay / 60;
  CivilFromDayNumber(f.DayNumber, f.Year, f.Month, f.Day);
  f.DayOfWeek = static_cast<int>((f.DayNumber + DateDelta) % 7) + 1;
  return f;
}

// ---------------------------------------------------------------------------------------------
// FormatDateTime

bool StartsWithIgnoringCase(std::string_view text, size_t pos, std::string_view prefix) {
  return StartsWithIgnoringAsciiCase(text.substr(pos), prefix);
}

bool IsAmPmSpecifier(std::string_view format, size_t pos) {
  return StartsWithIgnoringCase(format, pos, "am/pm") ||
         StartsWithIgnoringCase(format, pos, "a/p") || StartsWithIgnoringCase(format, pos, "ampm");
}

// The hour uses the 12-hour clock when, looking on from the hour specifier, the first 'a' or
// 'h' outside quoted text begins an am/pm specifier.
bool UsesTwelveHourClock(std::string_view format, size_t pos) {
  char quote = 0;
  for (; pos < format.size(); ++pos) {
    const char c = format[pos];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (AsciiToUpper(c) == 'A') {
      // A lone 'a' that starts no specifier also ends the search, with false.
      return IsAmPmSpecifier(format, pos);
    } else if (AsciiToUpper(c) == 'H') {
      return false;
    }
  }
  return false;
}

class DateTimeFormatter {
 public:
  DateTimeFormatter(const DateTimeFields& fields, const TFormatSettings& settings)
      : F(fields), S(settings) {}

  // Nested layouts (ddddd, c, t ...) expand to two levels, so a layout that names itself
  // cannot recurse without end.
  void Append(std::string_view format, int level);
  std::string Result;

 private:
  void AppendNumber(int value, int digits) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    const auto length = static_cast<int>(end - buffer);
    // Pads with zeros only up to digits, so 7 with digits 1 stays "7" and 2024 with digits 2 stays
    // "2024".
    if (length < digits) Result.append(static_cast<size_t>(digits - length), '0');
    Result.append(buffer, end);
  }
  void AppendNested(std::string_view format, int level) {
    if (level < 2) Append(format, level + 1);
  }
  bool HasTime() const { return F.Hour != 0 || F.Minute != 0 || F.Second != 0 || F.MSec != 0; }
  // Handles the specifiers beginning with 'a' at format[pos - 1]; returns the characters used
  // beyond the first.
  size_t AppendAmPmOrDayName(std::string_view format, size_t pos);

  const DateTimeFields& F;
  const TFormatSettings& S;
};

size_t DateTimeFormatter::AppendAmPmOrDayName(std::string_view format, size_t pos) {
  // The 'a' has already been consumed, so the specifier starts one position back.
  const size_t start = pos - 1;
  const bool afternoon = F.Hour >= 12;
  if (StartsWithIgnoringCase(format, start, "am/pm")) {
    // Copies "am" or "pm" from the pattern itself, which keeps the letter case written there.
    Result.append(format.substr(start + (afternoon ? 3 : 0), 2));
    return 4;
  }
  if (StartsWithIgnoringCase(format, start, "a/p")) {
    Result += format[start + (afternoon ? 2 : 0)];
    return 2;
  }
  if (StartsWithIgnoringCase(format, start, "ampm")) {
    Result += afternoon ? S.TimePMString : S.TimeAMString;
    return 3;
  }
  if (StartsWithIgnoringCase(format, start, "aaaa")) {
    Result += S.LongDayNames[static_cast<size_t>(F.DayOfWeek - 1)];
    return 3;
  }
  if (StartsWithIgnoringCase(format, start, "aaa")) {
    Result += S.ShortDayNames[static_cast<size_t>(F.DayOfWeek - 1)];
    return 2;
  }
  // An 'a' that starts no specifier is copied literally and consumes nothing more.
  Result += format[start];
  return 0;
}

void DateTimeFormatter::Append(std::string_view format, int level) {
  char lastLetter = ' ';
  size_t pos = 0;
  while (pos < format.size()) {
    const char first = format[pos++];
    size_t count = 1;
    // The whole run of the same character is one specifier. "mmmmm" counts as 5 and picks the long
    // month name.
    auto takeRun = [&] {
      while (pos < format.size() && format[pos] == first) ++pos, ++count;
    };
    char token = AsciiToUpper(first);
    if (IsAsciiUpper(token)) {
      // lastLetter is any letter seen outside quotes, so "hh:mm" gives the minute, while "h x m"
      // gives the month.
      if (token == 'M' && lastLetter == 'H') token = 'N';
      lastLetter = token;
    }
    switch (token) {
      case 'Y':
        takeRun();
        // Three or more y characters give the full year padded to four digits.
        if (count <= 2)
          AppendNumber(F.Year % 100, 2);
        else
          AppendNumber(F.Year, 4);
        break;
      case 'M':
        takeRun();
        if (count <= 2)
          AppendNumber(F.Month, static_cast<int>(count));
        else
          Result += (count == 3 ? S.ShortMonthNames : S.LongMonthNames)[F.Month - 1];
        break;
      case 'D':
        takeRun();
        if (count <= 2)
          AppendNumber(F.Day, static_cast<int>(count));
        else if (count <= 4)
          Result += (count == 3 ? S.ShortDayNames : S.LongDayNames)[F.DayOfWeek - 1];
        else
          AppendNested(count == 5 ? S.ShortDateFormat : S.LongDateFormat, level);
        break;
      case 'H': {
        takeRun();
        int hour = F.Hour;
        // The search starts after the run of h characters. 0 and 12 both show as 12: 13:05 with
        // "h:nn am/pm" gives "1:05 pm".
        if (UsesTwelveHourClock(format, pos)) hour = hour % 12 == 0 ? 12 : hour % 12;
        AppendNumber(hour, count >= 2 ? 2 : 1);
        break;
      }
      case 'N':
        takeRun();
        AppendNumber(F.Minute, count >= 2 ? 2 : 1);
        break;
      case 'S':
        takeRun();
        AppendNumber(F.Second, count >= 2 ? 2 : 1);
        break;
      case 'Z':
        takeRun();
        // "zz" pads to two digits, so 5 ms prints "05". Runs longer than three still give three
        // digits.
        AppendNumber(F.MSec, static_cast<int>(std::min<size_t>(count, 3)));
        break;
      case 'T':
        takeRun();
        AppendNested(count == 1 ? S.ShortTimeFormat : S.LongTimeFormat, level);
        break;
      case 'C':
        takeRun();
        AppendNested(S.ShortDateFormat, level);
        // The level check stops a lone blank from being appended at level 2, where AppendNested
        // would drop the time layout.
        if (HasTime() && level < 2) {
          Result += ' ';
          AppendNested(S.LongTimeFormat, level);
        }
        break;
      case 'A':
        pos += AppendAmPmOrDayName(format, pos);
        break;
      case '/':
        Result += S.DateSeparator;
        break;
      case ':':
        Result += S.TimeSeparator;
        break;
      case '\'':
      case '"': {
        // Without a closing quote the rest of the pattern is copied and the loop ends.
        const size_t close = std::min(format.find(first, pos), format.size());
        Result.append(format.substr(pos, close - pos));
        pos = std::min(close + 1, format.size());
        break;
      }
      default:
        Result += first;
        break;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Calendar

bool IsLeapYear(int Year) {
  // 1900 is not a leap year; 2000 is.
  return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

int DaysInAMonth(int Year, int Month) {
  if (Month < 1 || Month > 12) throw EConvertError("Invalid month " + std::to_string(Month));
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[Month - 1] + (Month == 2 && IsLeapYear(Year) ? 1 : 0);
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date) {
  // The month is checked before DaysInAMonth is called, so the short-circuit prevents its
  // EConvertError for a bad month.
  if (Year < kMinYear || Year > kMaxYear || Month < 1 || Month > 12 || Day < 1 ||
      Day > DaysInAMonth(Year, Month))
    return false;
  const int previousYears = Year - 1;
  const int dayOfYear = DaysBeforeMonth(Year, Month) + Day;
  // Counts the days before this year from 0001-01-01 plus the day of the year, then moves the
  // origin to 1899-12-30. For 1900-01-01: 693135 + 474 - 18 + 4 + 1 - 693594 = 2.
  Date = previousYears * 365 + previousYears / 4 - previousYears / 100 + previousYears / 400 +
         dayOfYear - DateDelta;
  return true;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time) {
  if (Hour < 0 || Hour >= HoursPerDay || Min < 0 || Min >= 60 || Sec < 0 || Sec >= 60 || MSec < 0 ||
      MSec >= 1000)
    return false;
  // Milliseconds of the day, at most 86399999, which fits an int. The division below runs in
  // double, so 12:00 gives 0.5.
  Time = ((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec;
  Time /= MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  TDateTime date = 0;
  if (!TryEncodeDate(Year, Month, Day, date))
    throw EConvertError("Invalid argument to date encode: year " + std::to_string(Year) +
                        ", month " + std::to_string(Month) + ", day " + std::to_string(Day));
  return date;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
  TDateTime time = 0;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, time))
    throw EConvertError("Invalid argument to time encode: " + std::to_string(Hour) + ":" +
                        std::to_string(Min) + ":" + std::to_string(Sec) + "." +
                        std::to_string(MSec));
  return time;
}

TDateTime ComposeDateTime(TDateTime Date, TDateTime Time) {
  double whole = 0;
  const double timeOfDay = std::fabs(std::modf(Time, &whole));
  // The time's fraction is taken without its sign and moved away from zero, so date -1 with time
  // 0.25 gives -1.25, i.e. 1899-12-29 06:00.
  return Date < 0 ? Date - timeOfDay : Date + timeOfDay;
}

void DecodeDate(TDateTime DateTime, uint16_t& Year, uint16_t& Month, uint16_t& Day) {
  const DateTimeFields f = Decode(DateTime);
  Year = static_cast<uint16_t>(f.Year);
  Month = static_cast<uint16_t>(f.Month);
  Day = static_cast<uint16_t>(f.Day);
}

void DecodeTime(TDateTime DateTime, uint16_t& Hour, uint16_t& Min, uint16_t& Sec, uint16_t& MSec) {
  const DateTimeFields f = Decode(DateTime);
  Hour = static_cast<uint16_t>(f.Hour);
  Min = static_cast<uint16_t>(f.Minute);
  Sec = static_cast<uint16_t>(f.Second);
  MSec = static_cast<uint16_t>(f.MSec);
}

bool DecodeDateFully(TDateTime DateTime, uint16_t& Year, uint16_t& Month, uint16_t& Day,
                     uint16_t& DOW) {
  const DateTimeFields f = Decode(DateTime);
  Year = static_cast<uint16_t>(f.Year);
  Month = static_cast<uint16_t>(f.Month);
  Day = static_cast<uint16_t>(f.Day);
  DOW = static_cast<uint16_t>(f.DayOfWeek);
  return IsLeapYear(f.Year);
}

int DayOfWeek(TDateTime DateTime) {
  return Decode(DateTime).DayOfWeek;
}

TDateTime Now() {
  const auto now = std::chrono::system_clock::now();
  // to_time_t drops the sub-second part here, and msec recovers it from the difference.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto msec = std::chrono::duration_cast<std::chrono::milliseconds>(
                        now.time_since_epoch() - std::chrono::seconds(seconds))
                        .count();
  std::tm local{};
  localtime_r(&seconds, &local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                    static_cast<int>(std::clamp<int64_t>(msec, 0, 999)));
}

TDateTime Date() {
  // The day number is truncated toward zero, which gives midnight of that date for negative values
  // too.
  return std::trunc(Now());
}

TDateTime Time() {
  double whole = 0;
  // modf keeps the sign of its argument.
  return std::modf(Now(), &whole);
}

// ---------------------------------------------------------------------------------------------
// Formatting

TFormatSettings& FormatSettings() {
  // A single mutable object, created on the first call and shared by every caller in the process.
  static TFormatSettings settings;
  return settings;
}

std::string FormatDateTime(std::string_view Format, TDateTime DateTime,
                           const TFormatSettings& Settings) {
  const DateTimeFields fields = Decode(DateTime);
  DateTimeFormatter formatter(fields, Settings);
  // An empty pattern behaves as "c".
  formatter.Append(Format.empty() ? std::string_view("c") : Format, 0);
  return formatter.Result;
}

std::string FormatDateTime(std::string_view Format, TDateTime DateTime) {
  return FormatDateTime(Format, DateTime, FormatSettings());
}

std::string DateToStr(TDateTime DateTime) {
  return FormatDateTime("ddddd", DateTime);
}
std::string TimeToStr(TDateTime DateTime) {
  return FormatDateTime("tt", DateTime);
}
std::string DateTimeToStr(TDateTime DateTime) {
  return FormatDateTime("c", DateTime);
}

}  // namespace zeb
