// Monotonic time, sleeping and the calendar.
#pragma once

#include <chrono>

#include "platform/types.h"

namespace qvl::platform {

// A point of monotonic time: the time since the machine started.
using Instant = std::chrono::nanoseconds;

Instant now();

// The one way to pause or to poll. Under virtual time it returns once the stack is idle.
void sleepFor(std::chrono::milliseconds duration);

struct CalendarTime {
  int year;   // in full
  int month;  // 1 to 12
  int day;
  int hour;
  int minute;
  int second;
  int millisecond;
  int weekday;  // 0 is Sunday
};

CalendarTime localTime();

// The time since 1970-01-01 00:00:00 UTC.
std::chrono::microseconds timeSinceEpoch();

// Sets the machine's clock. False when the operating system refuses.
bool setSystemClock(const CalendarTime& utc);

}  // namespace qvl::platform
