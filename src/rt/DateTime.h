// Dates and times as the system counts them: a double of days since
// 30 December 1899 (0 is that day, the zero date, which means "no date"); the
// fraction is the time of day. All calendar arithmetic is proleptic Gregorian.
#pragma once

#include <cstdint>

namespace rt {

struct TDateTime {
  double Value = 0.0;

  constexpr TDateTime() = default;
  constexpr explicit TDateTime(double days) : Value(days) {}
  constexpr operator double() const { return Value; }

  constexpr bool IsZero() const { return Value == 0.0; }
};

struct DateParts {
  int Year = 1899;
  int Month = 12;
  int Day = 30;
};

struct TimeParts {
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
};

// Raises rt::EConvertError for a month outside 1..12 or a day outside the month.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);
// Like EncodeDate, without raising: false for an impossible date.
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
DateParts DecodeDate(TDateTime value);
TimeParts DecodeTime(TDateTime value);

// The date without its time of day.
TDateTime DateOf(TDateTime value);
// The time of day without the date.
TDateTime TimeOf(TDateTime value);

int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);

// Whole days from `from` to `to`, ignoring fractions of a day that do not make
// a whole one (the difference truncated toward zero, always non-negative).
int64_t DaysBetween(TDateTime from, TDateTime to);
// Whole calendar days between the date parts: DateOf(to) - DateOf(from).
int64_t DateDifference(TDateTime from, TDateTime to);

// Adds months keeping the day, clamped to the last day of the target month;
// the time of day is kept. Negative counts move backwards.
TDateTime IncMonth(TDateTime value, int months);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

}  // namespace rt
