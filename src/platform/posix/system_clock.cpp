/*
 * Splits one reading of the system clock into local calendar fields and the fraction of the
 * running second. Each public call takes a fresh reading, so two calls in a row can fall on either
 * side of midnight.
 */
#include "platform/posix/system_clock.h"

#include <chrono>
#include <ctime>

namespace tarvik {
namespace {

struct Moment {
  std::tm local{};
  double fraction = 0;  // of the current second
};

Moment Current() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  Moment m;
  localtime_r(&seconds, &m.local);
  const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
  m.fraction = std::chrono::duration<double>(sinceSecond).count();
  // The standard lets to_time_t round up, which would make the fraction negative; it then counts
  // as 0.
  if (m.fraction < 0 || m.fraction >= 1) m.fraction = 0;
  return m;
}

}  // namespace

LocalTime SystemClock::Now() {
  const std::tm t = Current().local;
  return LocalTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

double SystemClock::SecondsSinceMidnight() {
  const Moment m = Current();
  // A leap second (tm_sec 60) counts as the last second of its minute.
  const int second = m.local.tm_sec > 59 ? 59 : m.local.tm_sec;
  // 01:02:03.5 gives 3600 + 120 + 3 + 0.5 = 3723.5.
  return m.local.tm_hour * 3600.0 + m.local.tm_min * 60.0 + second + m.fraction;
}

}  // namespace tarvik
