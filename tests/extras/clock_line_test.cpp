/*
 * Pins the exact text of the clock line and of the hour announcement. The announcement is built
 * from a separate twenty-four-hour text, not from the clock line, so the two are checked apart, on
 * plain values without a clock or window.
 */
#include "extras/clock_line.h"

#include <gtest/gtest.h>

#include "extras/hourly_chime.h"

namespace tarvik {
namespace {

TEST(ClockLine, TwelveHourClockAfterFourteenBlanks) {
  struct Case {
    LocalTime time;
    const char32_t* line;
  };
  // Hour 13 prints as 01 pm, while hours 0 and 12 both print as 12 and differ only in am or pm. A
  // short year is filled up with zeros.
  const Case cases[] = {
      {{2000, 1, 3, 13, 5, 9}, U"              2000-01-03  01:05:09 pm"},
      {{2000, 1, 3, 0, 0, 0}, U"              2000-01-03  12:00:00 am"},   // midnight
      {{2000, 1, 3, 12, 0, 0}, U"              2000-01-03  12:00:00 pm"},  // noon
      {{2000, 1, 3, 0, 59, 59}, U"              2000-01-03  12:59:59 am"},
      {{2000, 1, 3, 11, 59, 59}, U"              2000-01-03  11:59:59 am"},
      {{1999, 12, 31, 23, 59, 59}, U"              1999-12-31  11:59:59 pm"},
      {{987, 7, 4, 9, 8, 7}, U"              0987-07-04  09:08:07 am"},
      {{12345, 7, 4, 9, 8, 7}, U"              2345-07-04  09:08:07 am"},  // the last four digits
  };
  for (const Case& c : cases) EXPECT_EQ(ClockLineText(c.time), c.line) << text::ToUtf8(c.line);
}

TEST(ClockLine, AnnouncementTakesHourAndMinuteOfTheTwentyFourHourClock) {
  EXPECT_EQ(TimeOfDayText({2000, 1, 3, 15, 0, 0}), U"15:00:00");
  EXPECT_EQ(HourAnnouncement(TimeOfDayText({2000, 1, 3, 15, 0, 0})), U"15 時 00 分 だよ～");
  EXPECT_EQ(HourAnnouncement(TimeOfDayText({2000, 1, 3, 0, 0, 0})), U"00 時 00 分 だよ～");
  // The seconds are dropped.
  EXPECT_EQ(HourAnnouncement(U"09:41:07"), U"09 時 41 分 だよ～");
}

}  // namespace
}  // namespace tarvik
