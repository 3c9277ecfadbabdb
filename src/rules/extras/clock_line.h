// The clock line of the main window and the time-of-day text of the hourly chime.
#pragma once

#include "core/text.h"
#include "ports/clock.h"

namespace tarvik {

// 14 blanks and "YYYY-MM-DD  hh:mm:ss am/pm" on the 12-hour clock (12 for midnight and noon):
// "              2000-01-03  01:05:09 pm".
Text ClockLineText(const LocalTime& t);

// "hh:mm:ss" on the 24-hour clock.
Text TimeOfDayText(const LocalTime& t);

}  // namespace tarvik
