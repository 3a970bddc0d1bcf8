// Dates and times as the host runtime keeps them: a TDateTime is a double counting days since
// 1899-12-30 00:00, its fraction being the time of day.
//
// Values before 1899-12-30 follow the host's convention: the integral part (truncated toward
// zero) is the day and the fraction, taken without its sign, the time of that day, so -1.25 is
// 1899-12-29 06:00. Adding a time to a negative date therefore needs ComposeDateTime rather
// than "+".
//
// Decoding rounds the value to the nearest millisecond once and derives every field from that,
// so EncodeDate/EncodeTime followed by the decoders gives the same fields back exactly, and a
// value a hair below midnight decodes as midnight of the next day. The supported range is
// 0001-01-01 to 9999-12-31 23:59:59.999; decoding a value outside it (or not finite) raises
// EConvertError.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zeb {

using TDateTime = double;

inline constexpr int HoursPerDay = 24;
inline constexpr int MinsPerDay = HoursPerDay * 60;
inline constexpr int SecsPerDay = MinsPerDay * 60;
inline constexpr int MSecsPerDay = SecsPerDay * 1000;
// Days from 0001-01-01 (day 1) to 1899-12-31, i.e. the day number of 1899-12-30 counted from
// 0001-01-01.
inline constexpr int DateDelta = 693594;

bool IsLeapYear(int Year);
// Days of the month (1..12) in that year; EConvertError for another month.
int DaysInAMonth(int Year, int Month);

// Year 1..9999, month 1..12, day 1..days of the month; hour 0..23, minute and second 0..59,
// millisecond 0..999. The Try forms return false (leaving the result alone) where the plain
// forms raise EConvertError.
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time);
TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
// The date plus the time of day, for negative dates as well (see above).
TDateTime ComposeDateTime(TDateTime Date, TDateTime Time);

void DecodeDate(TDateTime DateTime, uint16_t& Year, uint16_t& Month, uint16_t& Day);
void DecodeTime(TDateTime DateTime, uint16_t& Hour, uint16_t& Min, uint16_t& Sec, uint16_t& MSec);
// DecodeDate plus the day of the week (as DayOfWeek); returns whether the year is a leap year.
bool DecodeDateFully(TDateTime DateTime, uint16_t& Year, uint16_t& Month, uint16_t& Day,
                     uint16_t& DOW);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime DateTime);

// The local date and time; Date() is its date (midnight), Time() its time of day.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Names and layouts used by FormatDateTime. Day names start with Sunday.
struct TFormatSettings {
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "m/d/yyyy";
  std::string LongDateFormat = "dddd, mmmm d, yyyy";
  std::string ShortTimeFormat = "h:nn AMPM";
  std::string LongTimeFormat = "h:nn:ss AMPM";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames = {"January",   "February", "March",    "April",
                                                "May",       "June",     "July",     "August",
                                                "September", "October",  "November", "December"};
  std::array<std::string, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
};

// The process-wide settings that the overloads without a settings argument use; English names
// and layouts until an application changes them.
TFormatSettings& FormatSettings();

// Formats DateTime by the pattern Format (case does not matter for the specifiers):
//   c        ShortDateFormat, then a blank and LongTimeFormat unless the time is 00:00:00.000
//            (an empty Format means "c")
//   d dd     day without / with leading zero      ddd dddd   short / long day name
//   ddddd    ShortDateFormat                      dddddd     LongDateFormat
//   m mm     month without / with leading zero    mmm mmmm   short / long month name
//            (m and mm right after h or hh give the minute)
//   yy yyyy  two-digit / four-digit year
//   h hh     hour (12-hour clock when an am/pm specifier follows)
//   n nn     minute      s ss   second      z zzz   millisecond without / with leading zeros
//   t tt     ShortTimeFormat / LongTimeFormat
//   am/pm a/p  "am"/"pm" or "a"/"p" in the case written     ampm  TimeAMString / TimePMString
//   /  :     DateSeparator / TimeSeparator
//   '...' "..."  text copied as it stands; any other character is copied too.
std::string FormatDateTime(std::string_view Format, TDateTime DateTime);
std::string FormatDateTime(std::string_view Format, TDateTime DateTime,
                           const TFormatSettings& Settings);

// FormatDateTime with "ddddd", "tt" and "c".
std::string DateToStr(TDateTime DateTime);
std::string TimeToStr(TDateTime DateTime);
std::string DateTimeToStr(TDateTime DateTime);

}  // namespace zeb
