/*
 * Checks date arithmetic on values whose whole part counts days from 30 December 1899 and whose
 * fraction is the time of day. Tables of cases drive encoding and decoding, refusal of impossible
 * dates, day differences and month steps. Whole days are compared exactly, while most results with
 * a time of day are compared within a small tolerance, because the fraction is a rounded binary
 * number.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rt/DateTime.h"
#include "rt/Exception.h"

namespace {

using rt::EncodeDate;
using rt::EncodeTime;
using rt::TDateTime;

// Adds the time's fraction to the date's whole number: 26 December 2026 at 12:00 is 46382 + 0.5. A
// date or time that does not exist throws from the encoders.
TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
  return TDateTime(EncodeDate(y, m, d).Value + EncodeTime(h, n, s).Value);
}

TEST(DateTime, EncodeAndDecodeDates) {
  struct Case {
    int year, month, day;
    double serial;
    int dayOfWeek;  // 1 Sunday .. 7 Saturday
  };
  for (const Case& c : std::vector<Case>{{1899, 12, 30, 0, 7},
                                         {1899, 12, 31, 1, 1},
                                         {1900, 1, 1, 2, 2},
                                         {1800, 3, 1, -36463, 7},
                                         {2000, 1, 1, 36526, 7},
                                         {2024, 2, 29, 45351, 5},
                                         {2026, 12, 26, 46382, 7}}) {
    const TDateTime d = EncodeDate(c.year, c.month, c.day);
    EXPECT_EQ(d.Value, c.serial) << c.year << "-" << c.month << "-" << c.day;
    const rt::DateParts parts = rt::DecodeDate(d);
    EXPECT_EQ(parts.Year, c.year);
    EXPECT_EQ(parts.Month, c.month);
    EXPECT_EQ(parts.Day, c.day);
    EXPECT_EQ(rt::YearOf(d), c.year);
    EXPECT_EQ(rt::MonthOf(d), c.month);
    EXPECT_EQ(rt::DayOf(d), c.day);
    EXPECT_EQ(rt::DayOfWeek(d), c.dayOfWeek);
    // A time of day must not change the weekday, even before day zero. For 1 March 1800 the value
    // is -36463 + 0.75 = -36462.25, which has to be rounded down to -36463, a Saturday; cutting
    // off the fraction would give -36462, a Sunday.
    EXPECT_EQ(rt::DayOfWeek(TDateTime(d.Value + 0.75)), c.dayOfWeek);
  }
}

TEST(DateTime, ImpossibleDatesAreRefused) {
  struct Case {
    int year, month, day;
  };
  // 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 has one.
  for (const Case& c : std::vector<Case>{{2023, 2, 29},
                                         {1900, 2, 29},
                                         {2024, 4, 31},
                                         {2024, 13, 1},
                                         {2024, 0, 1},
                                         {2024, 1, 0}}) {
    // The starting value of -1 shows that a refused date leaves the output argument untouched.
    TDateTime out(-1);
    EXPECT_FALSE(rt::TryEncodeDate(c.year, c.month, c.day, out));
    EXPECT_EQ(out.Value, -1);
    EXPECT_THROW(EncodeDate(c.year, c.month, c.day), rt::EConvertError);
  }
  EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
  EXPECT_THROW(EncodeTime(24, 0, 0), rt::EConvertError);
}

TEST(DateTime, TimeOfDay) {
  const TDateTime t = At(2026, 12, 26, 23, 59, 59);
  const rt::TimeParts parts = rt::DecodeTime(t);
  EXPECT_EQ(parts.Hour, 23);
  EXPECT_EQ(parts.Minute, 59);
  EXPECT_EQ(parts.Second, 59);
  EXPECT_EQ(rt::DateOf(t).Value, 46382);
  // Adding 46382 to the fraction costs some of its low bits, so the time taken back out is
  // compared within 1e-9 of a day, about 0.09 milliseconds.
  EXPECT_NEAR(rt::TimeOf(t).Value, EncodeTime(23, 59, 59).Value, 1e-9);
  EXPECT_EQ(rt::DecodeTime(TDateTime(0.5)).Hour, 12);
  // The last millisecond of a second must neither drop to 998 nor carry into the next second.
  EXPECT_EQ(rt::DecodeTime(EncodeTime(10, 20, 30, 999)).Millisecond, 999);
}

TEST(DateTime, WholeDayDifferences) {
  struct Case {
    double from, to;
    int64_t daysBetween, dateDifference;
  };
  // DaysBetween counts full 24-hour spans without a sign, and DateDifference subtracts calendar
  // dates with one. From 1.9 to 0.0 the span of 1.9 days counts as 1, while the dates give 0 - 1 =
  // -1.
  for (const Case& c :
       std::vector<Case>{{0.0, 0.0, 0, 0},
                         {0.0, 1.9, 1, 1},
                         {1.9, 0.0, 1, -1},
                         {0.9, 1.1, 0, 1},            // less than a day apart, on two dates
                         {0.0, 0.99999999999, 1, 0},  // a day stored a hair short still counts
                         {At(2024, 1, 1).Value, At(2025, 1, 1).Value, 366, 366}}) {
    EXPECT_EQ(rt::DaysBetween(TDateTime(c.from), TDateTime(c.to)), c.daysBetween)
        << c.from << " " << c.to;
    EXPECT_EQ(rt::DateDifference(TDateTime(c.from), TDateTime(c.to)), c.dateDifference)
        << c.from << " " << c.to;
  }
}

TEST(DateTime, IncMonthClampsToTheMonthEnd) {
  struct Case {
    TDateTime from;
    int months;
    TDateTime expected;
  };
  // The day is kept where the target month has it and otherwise becomes that month's last day, so
  // 31 January plus one month is 29 February in 2024 and 28 February in 2023. Steps cross years
  // both ways: 13 months back from January 2024 is December 2022. The time of day stays.
  for (const Case& c : std::vector<Case>{{At(2024, 1, 31), 1, At(2024, 2, 29)},
                                         {At(2023, 1, 31), 1, At(2023, 2, 28)},
                                         {At(2024, 3, 31), -1, At(2024, 2, 29)},
                                         {At(2024, 11, 15), 3, At(2025, 2, 15)},
                                         {At(2024, 12, 31), 12, At(2025, 12, 31)},
                                         {At(2024, 1, 15), -13, At(2022, 12, 15)},
                                         {At(2024, 5, 31), 0, At(2024, 5, 31)},
                                         {At(2024, 8, 31, 10, 30), 1, At(2024, 9, 30, 10, 30)}}) {
    EXPECT_NEAR(rt::IncMonth(c.from, c.months).Value, c.expected.Value, 1e-9)
        << c.from.Value << " + " << c.months;
  }
}

TEST(DateTime, CalendarFacts) {
  EXPECT_TRUE(rt::IsLeapYear(2000));
  EXPECT_FALSE(rt::IsLeapYear(1900));
  EXPECT_TRUE(rt::IsLeapYear(2024));
  EXPECT_EQ(rt::DaysInMonth(2024, 2), 29);
  EXPECT_EQ(rt::DaysInMonth(2023, 2), 28);
  EXPECT_EQ(rt::DaysInMonth(2023, 4), 30);
  // A month that does not exist has 0 days and raises no error.
  EXPECT_EQ(rt::DaysInMonth(2023, 13), 0);
}

}  // namespace
