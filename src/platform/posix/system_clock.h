// The local time of the system, for the clock line and the hourly chime.
#pragma once

#include "ports/clock.h"

namespace tarvik {

class SystemClock : public Clock {
 public:
  LocalTime Now() override;
  double SecondsSinceMidnight() override;
};

}  // namespace tarvik
