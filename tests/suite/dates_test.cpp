// Date and text utilities of the general-utilities module, on the dates the
// contract rules compute expiry and seniority dates from.
#include <gtest/gtest.h>

#include "rt/Exception.h"
#include "suite/DtmGnLibre.h"

namespace {

using rt::EncodeDate;
using rt::TDateTime;

// Keeps the case tables below short enough to read as dates.
TDateTime D(int y, int m, int d) {
  return EncodeDate(y, m, d);
}

// Writes the date without zero padding, as in "2025-4-30". Comparing these texts makes a failure
// readable, and it leaves out the time of day, which has tests of its own.
std::string Show(TDateTime t) {
  const rt::DateParts p = rt::DecodeDate(t);
  return std::to_string(p.Year) + "-" + std::to_string(p.Month) + "-" + std::to_string(p.Day);
}

struct MoveCase {
  const char* what;
  int amount;
  char unit;
  TDateTime from;
  bool mark;
  TDateTime expected;
};

// The steps of the worked expiry examples: the day before the start moved by
// whole months, then by the remaining days.
TEST(SumaAFecha, MovesByMonthsAndDaysAsTheExpiryRuleNeeds) {
  // A month step keeps the day number and clamps it to the length of the target month: 31 March
  // plus one gives 30 April, but 28 February plus one gives 28 March, not the 31st. With the mark
  // set, day moves do not count a 31st they pass: 19 January plus 15 would be 3 February, and
  // skipping 31 January makes it the 4th. Going back 15 from there returns to 19 January.
  const MoveCase cases[] = {
      {"start 1 April: 31 March plus a month is the end of April", 1, 'M', D(2025, 3, 31), false,
       D(2025, 4, 30)},
      {"start 1 March, common year: 28 February plus a month", 1, 'M', D(2025, 2, 28), false,
       D(2025, 3, 28)},
      {"... then the two February days", 2, 'D', D(2025, 3, 28), false, D(2025, 3, 30)},
      {"start 1 March, 60 days: two months", 2, 'M', D(2025, 2, 28), false, D(2025, 4, 28)},
      {"... then the two February days", 2, 'D', D(2025, 4, 28), false, D(2025, 4, 30)},
      {"start 1 March, leap year: 29 February plus a month", 1, 'M', D(2024, 2, 29), false,
       D(2024, 3, 29)},
      {"... then the one February day", 1, 'D', D(2024, 3, 29), false, D(2024, 3, 30)},
      {"fewer than 30 days: start 10 January, 20 days", 20, 'D', D(2025, 1, 9), false,
       D(2025, 1, 29)},
      {"actual days: start 10 January, 30 days", 30, 'D', D(2025, 1, 9), false, D(2025, 2, 8)},
      {"commercial days skip the 31st passed over", 15, 'D', D(2025, 1, 19), true, D(2025, 2, 4)},
      {"a mark on a move that passes no 31st changes nothing", 10, 'D', D(2025, 4, 5), true,
       D(2025, 4, 15)},
      {"backwards by a month clamps to the end of February", -1, 'M', D(2025, 3, 31), false,
       D(2025, 2, 28)},
      {"backwards in commercial days", -15, 'D', D(2025, 2, 4), true, D(2025, 1, 19)},
      {"lower-case unit", 1, 'm', D(2025, 1, 15), false, D(2025, 2, 15)},
  };
  suite::TDtmGnLibre libre;
  for (const MoveCase& c : cases)
    EXPECT_EQ(Show(libre.SumaAFecha(c.amount, c.unit, c.from, c.mark)), Show(c.expected)) << c.what;
}

TEST(SumaAFecha, KeepsTheTimeOfDayAndRefusesAnUnknownUnit) {
  suite::TDtmGnLibre libre;
  // The whole part of Value is the day and the fraction is the time, so adding 0.5 means noon.
  // Moving by 30 days must change the whole part alone.
  const TDateTime noon(D(2025, 1, 9).Value + 0.5);
  EXPECT_DOUBLE_EQ(libre.SumaAFecha(30, 'D', noon, false).Value, D(2025, 2, 8).Value + 0.5);
  // 'M' and 'D' are the units used here; another letter must raise an error and not return the
  // date unchanged.
  EXPECT_THROW(libre.SumaAFecha(1, 'Y', noon, false), rt::Exception);
}

TEST(UltimoDiaZozMes, GivesTheLastDayOfTheMonth) {
  suite::TDtmGnLibre libre;
  EXPECT_EQ(Show(libre.UltimoDiaZozMes(D(2025, 4, 30))), "2025-4-30");
  // Given 18:00 on 3 February 2024, the result is still 29 February: the time does not disturb it
  // and the leap year is respected.
  EXPECT_EQ(Show(libre.UltimoDiaZozMes(TDateTime(D(2024, 2, 3).Value + 0.75))), "2024-2-29");
  EXPECT_EQ(Show(libre.UltimoDiaZozMes(D(2025, 2, 3))), "2025-2-28");
  EXPECT_EQ(libre.Year(D(2025, 12, 31)), 2025);
}

struct CountCase {
  const char* what;
  TDateTime from;
  TDateTime to;
  const char* kind;
  int expected;
};

// A count is the inverse of the expiry computation: the days of the period
// that begins on From and ends on To.
TEST(DiasEntre, CountsThePeriodInclusivelyByCalendarKind) {
  // "C" counts on months of 30 days and "A" counts real days; both include the two ends. For 1
  // March to 30 April, "C" gives one month plus 29 days plus 1, which is 60. A 31st is read as the
  // 30th, and the last day of February as the 30th when it closes the span. From 1 January back to
  // 31 December this gives 0, the natural count for an empty span, and 5 May back to 1 May gives
  // -4 + 1 = -3.
  const CountCase cases[] = {
      {"a commercial month from the 1st", D(2025, 4, 1), D(2025, 4, 30), "C", 30},
      {"1 March to 30 March", D(2025, 3, 1), D(2025, 3, 30), "C", 30},
      {"two commercial months", D(2025, 3, 1), D(2025, 4, 30), "C", 60},
      {"the 31st counts as the 30th", D(2025, 1, 1), D(2025, 1, 31), "C", 30},
      {"February closing the span counts as 30 days", D(2025, 2, 1), D(2025, 2, 28), "C", 30},
      {"leap February too", D(2024, 2, 1), D(2024, 2, 29), "C", 30},
      {"a commercial year", D(2025, 1, 1), D(2025, 12, 31), "C", 360},
      {"the days after a 31 December end", D(2026, 1, 1), D(2026, 1, 4), "C", 4},
      {"an empty span after 31 December", D(2026, 1, 1), D(2025, 12, 31), "C", 0},
      {"actual days: 10 January to 8 February", D(2025, 1, 10), D(2025, 2, 8), "A", 30},
      {"actual days across February", D(2025, 2, 1), D(2025, 2, 28), "A", 28},
      {"an empty kind counts actual days", D(2025, 1, 10), D(2025, 2, 8), "", 30},
      {"one day", D(2025, 5, 5), D(2025, 5, 5), "A", 1},
      {"a reversed span is negative", D(2025, 5, 5), D(2025, 5, 1), "A", -3},
      {"the kind is read trimmed and in any case", D(2025, 1, 1), D(2025, 1, 31), " c ", 30},
  };
  suite::TDtmGnLibre libre;
  for (const CountCase& c : cases)
    EXPECT_EQ(libre.DiasEntre(c.from, c.to, c.kind), c.expected) << c.what;
}

TEST(DiasEntre, IgnoresTheTimeOfDay) {
  suite::TDtmGnLibre libre;
  // Only about five hours separate 21:36 and 02:24, yet two calendar dates are touched.
  // Subtracting the raw values would give the wrong count.
  EXPECT_EQ(libre.DiasEntre(TDateTime(D(2025, 1, 10).Value + 0.9),
                            TDateTime(D(2025, 1, 11).Value + 0.1), "A"),
            2);
}

// With kind 'C' the move runs on 30-day months and may land on a 30 February that does not exist.
// The mark decides what follows: set, the result is the last day of February; clear, the excess is
// carried into March, two days in 2025 (2 March) and one in 2024 (1 March). Kind 'A' moves by real
// days, so 30 back from 1 March 2025 is 30 January.
TEST(SumaAFechaComerc, MovesByCommercialOrActualDays) {
  const struct {
    const char* what;
    int amount;
    TDateTime from;
    bool mark;
    char kind;
    TDateTime expected;
  } cases[] = {
      {"back 30 commercial days from 1 March", -30, D(2025, 3, 1), true, 'C', D(2025, 2, 1)},
      {"back 30 actual days from 1 March", -30, D(2025, 3, 1), true, 'A', D(2025, 1, 30)},
      {"forward from the 31st starts at the 30th", 1, D(2025, 1, 31), true, 'C', D(2025, 2, 1)},
      {"landing on 30 February, marked: the end of February", 29, D(2025, 2, 1), true, 'C',
       D(2025, 2, 28)},
      {"landing on 30 February, unmarked: carried into March", 29, D(2025, 2, 1), false, 'C',
       D(2025, 3, 2)},
      {"landing on 30 February of a leap year, unmarked", 29, D(2024, 2, 1), false, 'C',
       D(2024, 3, 1)},
      {"across a year", -2, D(2025, 1, 1), true, 'C', D(2024, 12, 29)},
  };
  suite::TDtmGnLibre libre;
  for (const auto& c : cases)
    EXPECT_EQ(Show(libre.SumaAFechaComerc(c.amount, 'D', c.from, c.mark, c.kind)), Show(c.expected))
        << c.what;
}

// The seniority rule moves a hiring date back by the days of earlier
// contracts: moving the day after a span back by its count lands on its start.
TEST(SumaAFechaComerc, UndoesTheCountOfASpan) {
  const struct {
    TDateTime first;
    TDateTime last;
    char kind;
  } spans[] = {
      {D(2023, 3, 15), D(2023, 6, 20), 'C'},
      {D(2023, 1, 1), D(2023, 12, 31), 'C'},
      {D(2023, 3, 15), D(2023, 6, 20), 'A'},
      {D(2020, 2, 10), D(2022, 7, 31), 'A'},
  };
  suite::TDtmGnLibre libre;
  for (const auto& s : spans) {
    // Worked for 15 March to 20 June 2023, kind 'C': three months and five days plus one make 96.
    // The day after is 21 June; 90 days back is 21 March and six more reach 15 March, the start.
    // DiasEntre and SumaAFechaComerc must change together or this round trip breaks.
    const int days = libre.DiasEntre(s.first, s.last, std::string(1, s.kind));
    const TDateTime dayAfter = libre.SumaAFecha(1, 'D', s.last, false);
    EXPECT_EQ(Show(libre.SumaAFechaComerc(-days, 'D', dayAfter, true, s.kind)), Show(s.first))
        << Show(s.first) << " .. " << Show(s.last) << " kind " << s.kind;
  }
}

TEST(CorregirLongitud, FitsTheTextToTheWidth) {
  // The align letter names the side the text is pushed to: 'D' puts the fill on the left and 'I'
  // on the right. The cutFrom letter names the end that loses characters: 'D' turns "12345" into
  // "123", and 'I' into "345". Both letters are accepted in lower case. Width counts characters,
  // so "Año" takes one fill character to reach 4, although it occupies four bytes in UTF-8.
  const struct {
    int length;
    const char* text;
    char align;
    char fill;
    char cutFrom;
    const char* expected;
  } cases[] = {
      {2, "5", 'D', '0', 'D', "05"},       // a level code
      {3, "12", 'D', '0', 'D', "012"},     // a three-digit level code
      {3, "7", 'I', '0', 'D', "700"},      // filled on the right
      {3, "12345", 'D', '0', 'D', "123"},  // cut from the right end
      {3, "12345", 'D', '0', 'I', "345"},  // cut from the left end
      {9, "Contratos", 'D', ' ', 'I', "Contratos"},
      {12, "Contratos", 'D', ' ', 'I', "   Contratos"},
      {4, "Año", 'i', '*', 'd', "Año*"},  // characters, not bytes
      {2, "Añoñ", 'D', ' ', 'D', "Añ"},
      {0, "abc", 'D', '0', 'D', ""},
  };
  suite::TDtmGnLibre libre;
  for (const auto& c : cases)
    EXPECT_EQ(libre.CorregirLongitud(c.length, c.text, c.align, c.fill, c.cutFrom), c.expected)
        << c.length << " '" << c.text << "'";
}

}  // namespace
