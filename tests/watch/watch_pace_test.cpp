#include "watch/watch_pace.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

// With quick placement the cycle runs on events, and Timer1 fires each second only for what no
// event tells of; without it Timer1 always does.
TEST(WatchPaceTest, TimerOneRestsOnlyWithQuickPlacementAndNothingToFollow) {
  struct Case {
    WatchPaceFacts facts;
    bool everySecond;
  };
  const Case cases[] = {
      {{.quickMove = false}, true},
      {{.quickMove = false, .mainWindowShown = true}, true},
      {{.quickMove = true}, false},
      {{.quickMove = true, .mainWindowShown = true}, true},  // the clock line and the buttons
      {{.quickMove = true, .screenSaverCorner = true}, true},
      {{.quickMove = true, .handleAgain = true}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CycleEverySecond(c.facts), c.everySecond)
        << c.facts.quickMove << c.facts.mainWindowShown << c.facts.screenSaverCorner << c.facts.handleAgain;
  }
}

// The chime's wake lands just past a full hour, this hour's while its first moment is still to
// come, and never at once again once it has passed (which would wake the program in a loop).
TEST(WatchPaceTest, ChimeWakeIsJustPastTheNextFullHour) {
  struct Case {
    double now;
    int ms;
  };
  const Case cases[] = {
      {0.0, 200},                      // midnight itself
      {0.1, 100},                      // the hour's wake still to come
      {0.2, 3600000},                  // woken: the next hour
      {0.3, 3599900},
      {13 * 3600 + 59 * 60 + 59.5, 700},
      {23 * 3600 + 1800.0, 1800200},   // across midnight
      {86399.9, 300},
  };
  for (const Case& c : cases) EXPECT_EQ(MillisecondsToChime(c.now), c.ms) << c.now;
}

}  // namespace
}  // namespace tarvik
