/*
 * Keeps the clock in force in one function-local static, which SetClock swaps and Now consults,
 * falling back to the system when it is empty.
 */
#include "rt/Clock.h"

#include <ctime>

namespace rt {

TDateTime SystemNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  const int ms = static_cast<int>(ts.tv_nsec / 1000000);
  // A leap second reported as 60 becomes 0, since EncodeTime refuses it.
  return TDateTime(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).Value +
                   EncodeTime(local.tm_hour, local.tm_min, local.tm_sec % 60, ms).Value);
}

namespace {

ClockSource& Current() {
  static ClockSource clock;
  return clock;
}

}  // namespace

TDateTime Now() {
  return Current() ? Current()() : SystemNow();
}

TDateTime Date() {
  return DateOf(Now());
}

ClockSource SetClock(ClockSource clock) {
  ClockSource previous = std::move(Current());
  Current() = std::move(clock);
  return previous;
}

// The clock captures this object's address, so nested instances must be destroyed in reverse order
// of creation.
FixedClock::FixedClock(TDateTime instant)
    : instant_(instant), previous_(SetClock([this] { return instant_; })) {}

FixedClock::~FixedClock() {
  SetClock(std::move(previous_));
}

}  // namespace rt
