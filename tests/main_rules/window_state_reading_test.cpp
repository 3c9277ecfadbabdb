#include "main_rules/window_state_reading.h"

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

// Shown minimised from the start: a window manager that maps the window minimised is taken at
// its word; one that puts it on the screen in the normal state is asked once more, and only what
// then comes of it is reported.
TEST(WindowStateReading, MinimisedShowingThatTheWindowManagerPassedOver) {
  {
    WindowStateReading reading;
    reading.MinimisedShowingAsked();
    auto r = reading.Read(false, false);
    EXPECT_FALSE(r.changed || r.minimiseAgain) << "not mapped yet: nothing to say";
    r = reading.Read(true, false);
    EXPECT_EQ(r.state, State::Minimised);
    EXPECT_TRUE(r.changed);
    EXPECT_FALSE(r.minimiseAgain);
  }
  {
    WindowStateReading reading;
    reading.MinimisedShowingAsked();
    auto r = reading.Read(false, true);
    EXPECT_TRUE(r.minimiseAgain);
    EXPECT_FALSE(r.changed) << "the window manager's showing is not the user's restore";
    // The request is under way: the toolkit says minimised before the window leaves the screen.
    r = reading.Read(true, true);
    EXPECT_FALSE(r.changed || r.minimiseAgain);
    EXPECT_TRUE(r.lookAgain);
    r = reading.Read(true, false);
    EXPECT_EQ(r.state, State::Minimised);
    EXPECT_TRUE(r.changed);
    // A later restore is the user's.
    r = reading.Read(false, true);
    EXPECT_EQ(r.state, State::Normal);
    EXPECT_TRUE(r.changed);
    EXPECT_FALSE(r.minimiseAgain);
  }
  {
    // Refused again: the window is on the screen, and that is reported; asked no more.
    WindowStateReading reading;
    reading.MinimisedShowingAsked();
    EXPECT_TRUE(reading.Read(false, true).minimiseAgain);
    for (int i = 0; i < WindowStateReading::kRechecks; ++i) EXPECT_FALSE(reading.Read(true, true).changed) << i;
    auto r = reading.Read(true, true);
    EXPECT_EQ(r.state, State::Normal);
    EXPECT_TRUE(r.changed);
    r = reading.Read(false, true);
    EXPECT_FALSE(r.minimiseAgain || r.changed);
  }
}

}  // namespace
}  // namespace tarvik
