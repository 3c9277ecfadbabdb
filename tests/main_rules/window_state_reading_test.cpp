#include "ui/main/rules/window_state_reading.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

using State = WindowShowState;

TEST(WindowStateReading, MinimisedOnlyOnceTheWindowHasLeftTheScreen) {
  WindowStateReading reading;
  EXPECT_FALSE(reading.Reported());
  auto r = reading.Read(false, true);
  EXPECT_EQ(r.state, State::Normal);
  EXPECT_TRUE(r.changed) << "the first reading is reported";
  EXPECT_TRUE(reading.Reported());

  // Announced, still on the screen: normal, and looked at again a few times.
  for (int i = 0; i < WindowStateReading::kRechecks; ++i) {
    r = reading.Read(true, true);
    EXPECT_EQ(r.state, State::Normal);
    EXPECT_FALSE(r.changed);
    EXPECT_TRUE(r.lookAgain) << i;
  }
  EXPECT_FALSE(reading.Read(true, true).lookAgain) << "no more than a few times";

  r = reading.Read(true, false);
  EXPECT_EQ(r.state, State::Minimised);
  EXPECT_TRUE(r.changed);
  EXPECT_FALSE(r.lookAgain);
  EXPECT_FALSE(reading.Read(true, false).changed) << "reported once";

  // A new disagreement starts a new count.
  EXPECT_TRUE(reading.Read(false, true).changed);
  EXPECT_TRUE(reading.Read(true, true).lookAgain);
}

}  // namespace
}  // namespace tarvik
