// Monotonic time, sleeping and the calendar.
#include "platform/clock.h"

#include <ctime>
#include <thread>

#include "platform/simulation.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace qvl::platform {

using namespace std::chrono;

// Reads, waits on and sets the clocks. now and sleepFor both turn to simulatedTime when there is
// one, so that a pause and the time measured around it agree; the calendar functions stay on the
// system clock. localTime gives local time while setSystemClock takes UTC, so the result of one
// does not fit the other.
Instant now() {
  if (simulatedTime != nullptr) return simulatedTime->now();
  return steady_clock::now().time_since_epoch();
}

void sleepFor(milliseconds duration) {
  if (simulatedTime != nullptr) return simulatedTime->sleep(duration);
  std::this_thread::sleep_for(duration);
}

microseconds timeSinceEpoch() {
  return duration_cast<microseconds>(system_clock::now().time_since_epoch());
}

#ifdef _WIN32

CalendarTime localTime() {
  SYSTEMTIME time;
  GetLocalTime(&time);
  return {time.wYear,   time.wMonth,  time.wDay,          time.wHour,
          time.wMinute, time.wSecond, time.wMilliseconds, time.wDayOfWeek};
}

bool setSystemClock(const CalendarTime& utc) {
  // Zeroed because the weekday is not filled in; SetSystemTime ignores it.
  SYSTEMTIME time{};
  time.wYear = utc.year;
  time.wMonth = utc.month;
  time.wDay = utc.day;
  time.wHour = utc.hour;
  time.wMinute = utc.minute;
  time.wSecond = utc.second;
  time.wMilliseconds = utc.millisecond;
  return SetSystemTime(&time) != 0;
}

#else

CalendarTime localTime() {
  constexpr int kFirstYear = 1900;
  // Read once, so that the second and the millisecond belong to the same moment: 12,345,678 us
  // gives second 12 and millisecond 345.
  const microseconds sinceEpoch = timeSinceEpoch();
  const std::time_t whole = floor<seconds>(sinceEpoch).count();
  const int millisecond = floor<milliseconds>(sinceEpoch % 1s).count();
  std::tm time{};
  localtime_r(&whole, &time);
  // tm counts years from 1900 and months from 0, so 124 and 0 become January 2024.
  return {time.tm_year + kFirstYear,
          time.tm_mon + 1,
          time.tm_mday,
          time.tm_hour,
          time.tm_min,
          time.tm_sec,
          millisecond,
          time.tm_wday};
}

bool setSystemClock(const CalendarTime& utc) {
  const year_month_day date = year{utc.year} / utc.month / utc.day;
  const hours hour{utc.hour};
  const minutes minute{utc.minute};
  const seconds second{utc.second};
  const milliseconds fraction{utc.millisecond};
  // date.ok() refuses days such as 30 February. Second 60 is refused too, so a leap second cannot
  // be set.
  if (!date.ok() || hour >= days{1} || minute >= 1h || second >= 1min || fraction >= 1s) {
    return false;
  }
  // For 1970-01-02 01:00:00 this is 86400 + 3600 = 90000.
  const seconds whole = sys_days{date}.time_since_epoch() + hour + minute + second;
  const timespec time{whole.count(), nanoseconds{fraction}.count()};
  return clock_settime(CLOCK_REALTIME, &time) == 0;
}

#endif

}  // namespace qvl::platform
