/*
 * Checks that the source behind Now and Date can be replaced and put back. The source is state
 * shared by the whole process, so each test must leave the system clock in force for the next one.
 */
#include <gtest/gtest.h>

#include "rt/Clock.h"

namespace {

TEST(Clock, FixedClockPinsNowAndDateAndRestores) {
  const rt::TDateTime instant(rt::EncodeDate(2026, 12, 26).Value + rt::EncodeTime(10, 30, 0).Value);
  {
    rt::FixedClock fixed(instant);
    EXPECT_EQ(rt::Now().Value, instant.Value);
    EXPECT_EQ(rt::Date().Value, rt::EncodeDate(2026, 12, 26).Value);
    fixed.Set(rt::TDateTime(5.25));
    EXPECT_EQ(rt::Now().Value, 5.25);
    {
      // Nested clocks unwind in reverse order: each restores the source it found, here the outer
      // one at 5.25.
      rt::FixedClock inner(rt::TDateTime(1.0));
      EXPECT_EQ(rt::Now().Value, 1.0);
    }
    EXPECT_EQ(rt::Now().Value, 5.25);
  }
  // The system clock is back.
  EXPECT_NE(rt::Now().Value, 5.25);
  EXPECT_GT(rt::Now().Value, rt::EncodeDate(2020, 1, 1).Value);
}

TEST(Clock, SystemClockIsLocalTime) {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // A leap second is reported as 60; the remainder turns it into 0, a second that can be encoded.
  const rt::TDateTime expected(
      rt::EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).Value +
      rt::EncodeTime(local.tm_hour, local.tm_min, local.tm_sec % 60).Value);
  EXPECT_NEAR(rt::Now().Value, expected.Value, 5.0 / 86400);
}

TEST(Clock, SetClockReturnsThePreviousSource) {
  rt::ClockSource previous = rt::SetClock([] { return rt::TDateTime(7.5); });
  EXPECT_FALSE(previous);
  EXPECT_EQ(rt::Now().Value, 7.5);
  EXPECT_EQ(rt::Date().Value, 7.0);
  // The previous source was empty, and setting an empty source brings the system clock back. Day
  // 40000 falls in 2009, so a later value is real time.
  rt::ClockSource mine = rt::SetClock(previous);
  EXPECT_EQ(mine().Value, 7.5);
  EXPECT_GT(rt::Now().Value, 40000);
}

}  // namespace
