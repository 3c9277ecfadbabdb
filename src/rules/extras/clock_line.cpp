#include "extras/clock_line.h"

namespace tarvik {
namespace {

// `value` as exactly `digits` decimal digits (the last ones when it has more). Worked out by
// hand: the clock line is made every second.
std::string Digits(int value, int digits) {
  std::string s(static_cast<std::size_t>(digits), '0');
  unsigned rest = value < 0 ? 0U : static_cast<unsigned>(value);
  for (auto it = s.rbegin(); it != s.rend() && rest != 0; ++it, rest /= 10) *it = static_cast<char>('0' + rest % 10);
  return s;
}

}  // namespace

Text ClockLineText(const LocalTime& t) {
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
