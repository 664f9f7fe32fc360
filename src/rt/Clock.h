// The current date and time as the rules read them. Now() and Date() ask one
// process-wide clock: the system's local time by default, or a clock put in
// place with SetClock (tests use FixedClock to pin an instant). Not
// thread-safe: the clock is set from the user-interface thread or from tests.
#pragma once

#include <functional>

#include "rt/DateTime.h"

namespace rt {

using ClockSource = std::function<TDateTime()>;

// Local date and time of the clock in force, to the millisecond.
TDateTime Now();
// Today's date without time: DateOf(Now()).
TDateTime Date();
// The system's local date and time, whatever clock is in force (for those
// that keep a clock of their own, as the application server does).
TDateTime SystemNow();

// Puts `clock` in force and returns the one it replaces (empty when that was
// the system clock). An empty `clock` puts the system clock back.
ClockSource SetClock(ClockSource clock);

// While it lives, Now() returns `instant`; the clock in force before comes back
// when it is destroyed.
class FixedClock {
 public:
  explicit FixedClock(TDateTime instant);
  ~FixedClock();
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;

  // Moves the pinned instant.
  void Set(TDateTime instant) { instant_ = instant; }

 private:
  TDateTime instant_;
  ClockSource previous_;
};

}  // namespace rt
