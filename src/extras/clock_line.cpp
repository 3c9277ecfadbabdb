/*
 * Formats a local time as fixed-width text: Digits pads with zeros and turns negatives into 0, so
 * fields keep their positions and HourAnnouncement can cut hour and minute out by index.
 */
#include "extras/clock_line.h"

#include <cstdio>

namespace tarvik {
namespace {

// `value` as exactly `digits` decimal digits (the last ones when it has more).
std::string Digits(int value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", digits, value < 0 ? 0 : value);
  const std::string s(buffer);
  return s.substr(s.size() - static_cast<std::size_t>(digits));
}

}  // namespace

Text ClockLineText(const LocalTime& t) {
  // Hours 0 and 12 both show as 12, and 13 becomes 1, printed "01 ... pm".
  const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  const std::string line = std::string(14, ' ') + Digits(t.year, 4) + "-" + Digits(t.month, 2) + "-" +
                           Digits(t.day, 2) + "  " + Digits(hour12, 2) + ":" + Digits(t.minute, 2) + ":" +
                           Digits(t.second, 2) + (t.hour < 12 ? " am" : " pm");
  return text::FromUtf8(line);
}

Text TimeOfDayText(const LocalTime& t) {
  return text::FromUtf8(Digits(t.hour, 2) + ":" + Digits(t.minute, 2) + ":" + Digits(t.second, 2));
}

}  // namespace tarvik
