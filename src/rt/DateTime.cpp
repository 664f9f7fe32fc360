/*
 * Treats a date and time as one double: the whole part counts days from 1899-12-30 and the
 * fraction is the time of day. Encoding and decoding go through a day count from 1970, shifted by
 * kEpochOffset. Splitting uses floor, so the fraction runs forward from midnight even for dates
 * before day 0: -0.25 is 18:00 of day -1.
 */
#include "rt/DateTime.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "rt/Exception.h"

namespace rt {
namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is taken to begin in March, which puts the leap day at its end: January 2024 counts
  // in 2023.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted first to round down: year -1
  // belongs to era -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

DateParts CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365, so that the last day of a leap year does not
  // spill into the next year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return DateParts{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Its value is -25569, so 1970-01-01 encodes as 25569.
constexpr int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);  // 1899-12-30 in days since 1970

int64_t WholeDays(TDateTime value) {
  return static_cast<int64_t>(std::floor(value.Value));
}

}  // namespace

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return false;
  // Reached only with a valid date; on failure the caller's result is left untouched.
  result = TDateTime(static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffset));
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime result;
  if (!TryEncodeDate(year, month, day, result))
    throw EConvertError("Invalid argument to date encode: " + std::to_string(year) + "-" +
                        std::to_string(month) + "-" + std::to_string(day));
  return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999)
    throw EConvertError("Invalid argument to time encode");
  const double ms = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond;
  return TDateTime(ms / 86400000.0);
}

DateParts DecodeDate(TDateTime value) {
  return CivilFromDays(WholeDays(value) + kEpochOffset);
}

TimeParts DecodeTime(TDateTime value) {
  const double fraction = value.Value - std::floor(value.Value);
  int64_t ms = static_cast<int64_t>(std::llround(fraction * 86400000.0));
  // A fraction just below 1 can round up to a full day. The date is decoded separately and would
  // not advance, so the time stops at 23:59:59.999.
  if (ms >= 86400000) ms = 86399999;
  TimeParts t;
  t.Millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  t.Second = static_cast<int>(ms % 60);
  ms /= 60;
  t.Minute = static_cast<int>(ms % 60);
  t.Hour = static_cast<int>(ms / 60);
  return t;
}

TDateTime DateOf(TDateTime value) {
  return TDateTime(std::floor(value.Value));
}
TDateTime TimeOf(TDateTime value) {
  return TDateTime(value.Value - std::floor(value.Value));
}

int YearOf(TDateTime value) {
  return DecodeDate(value).Year;
}
int MonthOf(TDateTime value) {
  return DecodeDate(value).Month;
}
int DayOf(TDateTime value) {
  return DecodeDate(value).Day;
}

int DayOfWeek(TDateTime value) {
  // 30 December 1899 was a Saturday.
  const int64_t d = WholeDays(value);
  // Sunday is 1 and Saturday 7: day 0 gives 6 + 1 = 7. The second remainder keeps days before day
  // 0 in range.
  return static_cast<int>(((d + 6) % 7 + 7) % 7) + 1;
}

// Counts full 24-hour spans regardless of the order of the arguments: from 23:00 to 01:00 the next
// day is 0, where DateDifference gives 1.
int64_t DaysBetween(TDateTime from, TDateTime to) {
  const double diff = std::fabs(to.Value - from.Value);
  // Half a millisecond of tolerance so that 1.0 stored as 0.99999999 still counts.
  return static_cast<int64_t>(std::floor(diff + 0.5 / 86400000.0));
}

// Counts midnights crossed, negative when `to` falls on an earlier date.
int64_t DateDifference(TDateTime from, TDateTime to) {
  return WholeDays(to) - WholeDays(from);
}

TDateTime IncMonth(TDateTime value, int months) {
  const DateParts d = DecodeDate(value);
  // Months are counted from year 0 so that years carry over: 31 January 2024 plus 1 gives 24289,
  // which is year 2024, month 2, and the day is cut to 29.
  int64_t total = static_cast<int64_t>(d.Year) * 12 + (d.Month - 1) + months;
  const int year = static_cast<int>(total / 12);
  const int month = static_cast<int>(total % 12) + 1;
  const int day = std::min(d.Day, DaysInMonth(year, month));
  // The time of day is kept; a result outside years 1 to 9999 raises EConvertError from
  // EncodeDate.
  return TDateTime(EncodeDate(year, month, day).Value + TimeOf(value).Value);
}

}  // namespace rt
