/*
 * Checks the date and time routines against independent references: fixed day numbers, the
 * standard library's civil calendar for every day in range, exact millisecond round trips,
 * negative values and rounding at midnight, argument checks, the FormatDateTime specifiers with
 * default and explicit settings, the clock functions and the decimal separator. A TDateTime counts
 * days from 1899-12-30, and the time of day is its fraction. Values are built with EncodeDate,
 * EncodeTime and ComposeDateTime and read back with the Decode functions. The only shared state is
 * the decimal separator, and its test restores it.
 */
#include "platform/datetime.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "platform/exceptions.h"
#include "platform/locale.h"

namespace zeb {
namespace {

// A date compared as a whole, so a single EXPECT_EQ reports all three fields at once.
struct Ymd {
  int y, m, d;
  friend bool operator==(const Ymd&, const Ymd&) = default;
};

// Turns the out-parameter DecodeDate into a value. The locals start at zero so they are never read
// uninitialised.
Ymd DecodedDate(TDateTime dt) {
  uint16_t y = 0, m = 0, d = 0;
  DecodeDate(dt, y, m, d);
  return {y, m, d};
}

// Day numbers and weekdays (1 = Sunday) from Python's datetime: toordinal() - 693594 and
// isoweekday() % 7 + 1.
TEST(PlatformDateTime, KnownDatesAndWeekdays) {
  struct Case {
    Ymd date;
    double dayNumber;
    int dayOfWeek;
  };
  // Covers both ends of the range, day 0 and its neighbours, and leap days in centuries.
  // 1900-03-01 is 61 and not 62 because 1900 has no 29 February: 1 January is 2, so 1 February is
  // 33, and 28 days later comes 61.
  const Case cases[] = {
      {{1, 1, 1}, -693593, 2},      {{100, 3, 1}, -657375, 2}, {{1600, 2, 29}, -109512, 3},
      {{1752, 9, 14}, -53797, 5},   {{1899, 12, 29}, -1, 6},   {{1899, 12, 30}, 0, 7},
      {{1900, 1, 1}, 2, 2},         {{1900, 3, 1}, 61, 5},     {{1970, 1, 1}, 25569, 5},
      {{2000, 1, 1}, 36526, 7},     {{2000, 2, 29}, 36585, 3}, {{2024, 12, 31}, 45657, 3},
      {{9999, 12, 31}, 2958465, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeDate(c.date.y, c.date.m, c.date.d), c.dayNumber);
    EXPECT_EQ(DecodedDate(c.dayNumber), c.date);
    // The 0.75 fraction checks that the weekday depends on the day part alone. For day -1 the
    // composed value is -1.75, and it must still be a Friday.
    EXPECT_EQ(DayOfWeek(ComposeDateTime(c.dayNumber, 0.75)), c.dayOfWeek);
    uint16_t y, m, d, dow;
    // DecodeDateFully returns whether the year is a leap year and also yields the weekday.
    EXPECT_EQ(DecodeDateFully(c.dayNumber, y, m, d, dow), IsLeapYear(c.date.y));
    EXPECT_EQ(dow, c.dayOfWeek);
  }
}

// Every day from 0001-01-01 to 9999-12-31 against the standard library's civil calendar.
TEST(PlatformDateTime, EveryDayRoundTripsAndMatchesTheCivilCalendar) {
  using namespace std::chrono;
  // The day numbers of 0001-01-01 and 9999-12-31 from the table above, which span 3,652,059 days.
  const int64_t first = -693593, last = 2958465;
  int mismatches = 0;
  // Stops after five mismatches to keep the failure output short.
  for (int64_t day = first; day <= last && mismatches < 5; ++day) {
    // sys_days counts from 1970-01-01, and that date's day number is 25569, so the shift aligns
    // the two epochs.
    const year_month_day reference{sys_days{days{day - 25569}}};
    const Ymd expected{static_cast<int>(reference.year()),
                       static_cast<int>(static_cast<unsigned>(reference.month())),
                       static_cast<int>(static_cast<unsigned>(reference.day()))};
    const Ymd decoded = DecodedDate(static_cast<double>(day));
    // Re-encoding the decoded date also checks EncodeDate on every day.
    if (decoded != expected || EncodeDate(decoded.y, decoded.m, decoded.d) != day) {
      ADD_FAILURE() << "day " << day << " decodes as " << decoded.y << "-" << decoded.m << "-"
                    << decoded.d;
      ++mismatches;
    }
  }
}

// Milliseconds survive encoding and decoding exactly, also far from 1899-12-30 where a day
// number leaves the fewest bits for the time of day.
TEST(PlatformDateTime, MillisecondsRoundTripExactly) {
  // Both ends of the range and the days on either side of day 0, where the sign of the stored
  // value changes.
  for (const Ymd date :
       {Ymd{1, 1, 1}, Ymd{1899, 12, 29}, Ymd{1899, 12, 30}, Ymd{2024, 2, 29}, Ymd{9999, 12, 31}}) {
    const TDateTime day = EncodeDate(date.y, date.m, date.d);
    int failures = 0;
    // Splits a millisecond of the day into its fields. For example, 45296789 gives 12 h, then 754
    // % 60 = 34 min, 56 s and 789 ms. Only the first three failures per date are reported.
    auto check = [&](int ms) {
      const int h = ms / 3600000, n = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
      const TDateTime value = ComposeDateTime(day, EncodeTime(h, n, s, z));
      uint16_t hh, nn, ss, zz;
      DecodeTime(value, hh, nn, ss, zz);
      if ((hh != h || nn != n || ss != s || zz != z || DecodedDate(value) != date) &&
          failures++ < 3)
        ADD_FAILURE() << date.y << "-" << date.m << "-" << date.d << " ms " << ms;
    };
    // Every millisecond of the first second, a 4999 ms stride across the day, then every
    // millisecond of the last second, where a rounding error would spill into the next day.
    for (int ms = 0; ms < 1000; ++ms) check(ms);
    for (int ms = 0; ms < MSecsPerDay; ms += 4999) check(ms);
    for (int ms = MSecsPerDay - 1000; ms < MSecsPerDay; ++ms) check(ms);
  }
}

TEST(PlatformDateTime, NegativeValuesAndRoundingAtMidnight) {
  // Before 1899-12-30 the fraction is the time of the truncated day.
  EXPECT_EQ(ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0)), -1.25);
  EXPECT_EQ(DecodedDate(-1.25), (Ymd{1899, 12, 29}));
  uint16_t h, n, s, z;
  // 0.25 of a day is six hours.
  DecodeTime(-1.25, h, n, s, z);
  EXPECT_EQ(h, 6);
  // A hair below midnight is midnight of the next day; 0.6 ms below is the last millisecond.
  const TDateTime y2k = EncodeDate(2000, 1, 1);
  // 1e-10 of a day is about 8.6 microseconds, close enough to round up to midnight, so the date is
  // already 2000-01-01.
  EXPECT_EQ(DecodedDate(y2k - 1e-10), (Ymd{2000, 1, 1}));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", y2k - 0.6 / MSecsPerDay),
            "1999-12-31 23:59:59.999");
}

TEST(PlatformDateTime, InvalidArgumentsRaise) {
  // 29 February in 2001, and in 1900, which is a century year not divisible by 400. Also years
  // outside 1..9999, and months or days out of range, including 31 April.
  const Ymd badDates[] = {{2001, 2, 29}, {1900, 2, 29}, {0, 1, 1},    {10000, 1, 1},
                          {2000, 13, 1}, {2000, 0, 1},  {2000, 1, 0}, {2000, 4, 31}};
  for (const Ymd& d : badDates) {
    EXPECT_THROW(EncodeDate(d.y, d.m, d.d), EConvertError);
    // A failed TryEncodeDate must leave its output as it was, so the output is preset to a value
    // no bad date produces.
    TDateTime untouched = 42;
    EXPECT_FALSE(TryEncodeDate(d.y, d.m, d.d, untouched));
    EXPECT_EQ(untouched, 42);
  }
  // Each field one past its maximum, plus a negative hour.
  for (const auto& t : {std::array{24, 0, 0, 0}, std::array{0, 60, 0, 0}, std::array{0, 0, 60, 0},
                        std::array{0, 0, 0, 1000}, std::array{-1, 0, 0, 0}})
    EXPECT_THROW(EncodeTime(t[0], t[1], t[2], t[3]), EConvertError);
  // The largest valid time must equal this quotient exactly.
  EXPECT_EQ(EncodeTime(23, 59, 59, 999), 86399999.0 / MSecsPerDay);
  // NaN, infinity, the day after 9999-12-31, half a day before 0001-01-01 and a huge value all lie
  // outside the accepted range.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), 2958466.0, -693594.5, 1e300})
    EXPECT_THROW(DayOfWeek(bad), EConvertError) << bad;
  EXPECT_THROW(DaysInAMonth(2000, 13), EConvertError);
  EXPECT_EQ(DaysInAMonth(2000, 2), 29);
  // 1900 is not a leap year, which agrees with the day numbers checked above.
  EXPECT_EQ(DaysInAMonth(1900, 2), 28);
  EXPECT_EQ(DaysInAMonth(2023, 4), 30);
}

TEST(PlatformDateTime, FormatDateTimeSpecifiers) {
  const TDateTime afternoon = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);  // a Tuesday
  const TDateTime morning = EncodeDate(2003, 11, 9) + EncodeTime(0, 5, 0, 0);     // a Sunday
  const TDateTime midnight = EncodeDate(2003, 11, 9);
  struct Case {
    const char* format;
    TDateTime value;
    const char* expected;
  };
  // Under default settings the expected strings put the month first, use '/' and ':' and give
  // 12-hour times with AM or PM. "c" and the empty format leave out the time at midnight.
  const Case cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", afternoon, "2024-03-05 14:07:09.045"},
      {"d/m/yy", afternoon, "5/3/24"},
      {"y mmmmm", afternoon, "24 March"},
      {"ddd, mmm d", afternoon, "Tue, Mar 5"},
      {"dddd", morning, "Sunday"},
      {"h:mm", afternoon, "14:07"},         // m right after h is the minute ...
      {"hh:mm mm", afternoon, "14:07 03"},  // ... but not after another specifier
      {"H:M:S", morning, "0:5:0"},
      {"h:nn am/pm", afternoon, "2:07 pm"},
      {"hh:nn AM/PM", morning, "12:05 AM"},
      {"h a/p", afternoon, "2 p"},
      {"hh ampm", afternoon, "02 PM"},
      {"z zz zzz", afternoon, "45 45 045"},
      {"'hh' \"mm\" h", afternoon, "hh mm 14"},
      {"'unterminated h", afternoon, "unterminated h"},
      {"ddddd", afternoon, "3/5/2024"},
      {"dddddd", afternoon, "Tuesday, March 5, 2024"},
      {"t | tt", afternoon, "2:07 PM | 2:07:09 PM"},
      {"c", afternoon, "3/5/2024 2:07:09 PM"},
      {"", morning, "11/9/2003 12:05:00 AM"},
      {"c", midnight, "11/9/2003"},
      {"aaa aaaa x#", afternoon, "Tue Tuesday x#"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, c.value), c.expected) << c.format;

  // In the format, '/' becomes DateSeparator and ':' becomes TimeSeparator, so explicit settings
  // change both.
  TFormatSettings settings;
  settings.DateSeparator = '-';
  settings.TimeSeparator = '.';
  settings.ShortDateFormat = "dddddd";  // nested layouts stop expanding after two levels
  EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn", afternoon, settings), "2024-03-05 14.07");
  // ddddd expands ShortDateFormat, which is itself dddddd, so the long date appears.
  EXPECT_EQ(FormatDateTime("ddddd", afternoon, settings), "Tuesday, March 5, 2024");
  settings.LongDateFormat = "dddddd";
  // A long date format that names itself ends in an empty string instead of expanding forever.
  EXPECT_EQ(FormatDateTime("dddddd", afternoon, settings), "");
}

TEST(PlatformDateTime, ClockIsConsistent) {
  // The three clocks are read one after another, so midnight can fall between the reads, and the
  // gap check allows for that.
  const TDateTime date = Date();
  const TDateTime time = Time();
  const TDateTime now = Now();
  EXPECT_EQ(date, std::trunc(date));
  EXPECT_GE(time, 0.0);
  EXPECT_LT(time, 1.0);
  EXPECT_GE(now, EncodeDate(2024, 1, 1));
  const double gap = now - (date + time);  // 1 if midnight passed between the calls
  // The gap must be under one second, either on the same day or exactly one day apart.
  EXPECT_TRUE(std::fabs(gap) < 1.0 / SecsPerDay || std::fabs(gap - 1) < 1.0 / SecsPerDay) << gap;
}

TEST(PlatformLocale, DecimalSeparatorFromLocaleAndSetter) {
  // Both the C locale and an unknown locale name give '.'.
  EXPECT_EQ(LocaleDecimalSeparator("C"), '.');
  EXPECT_EQ(LocaleDecimalSeparator("no_SUCH.locale"), '.');
  // The separator is global, so the test puts the initial value back for the tests that follow.
  const char initial = DecimalSeparator();
  SetDecimalSeparator(',');
  EXPECT_EQ(DecimalSeparator(), ',');
  SetDecimalSeparator(initial);
  EXPECT_EQ(DecimalSeparator(), initial);
}

}  // namespace
}  // namespace zeb
