// The time of day as the extras read it: the clock line, the hourly chime and its wait.
#pragma once

namespace tarvik {

// A local date and time, to the second.
struct LocalTime {
  int year = 2000;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;   // 0 to 23
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // The current local date and time.
  virtual LocalTime Now() = 0;
  // Seconds since local midnight, with their fraction.
  virtual double SecondsSinceMidnight() = 0;
};

}  // namespace tarvik
