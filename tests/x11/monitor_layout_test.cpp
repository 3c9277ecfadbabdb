#include "platform/x11/monitor_layout.h"

#include <gtest/gtest.h>

#include <climits>

namespace tarvik::x11monitors {
namespace {

constexpr Rect kRoot{0, 0, 2304, 1024};
constexpr Rect kLeft{0, 0, 1280, 1024};
constexpr Rect kRight{1280, 0, 2304, 768};

TEST(MonitorLayout, ThePrimaryIsTheMarkedMonitorElseTheFirstElseTheRoot) {
  struct Case {
    std::vector<Monitor> monitors;
    Rect primary;
    const char* what;
  } cases[] = {
      {{{kLeft, false}, {kRight, true}}, kRight, "marked primary, listed second"},
      {{{kRight, true}, {kLeft, false}}, kRight, "marked primary, listed first"},
      {{{kLeft, false}, {kRight, false}}, kLeft, "none marked (primary output switched off): the first"},
      {{{{1280, 0, 1280, 768}, true}, {kLeft, false}}, kLeft, "a marked monitor without an area shows nothing"},
      {{}, kRoot, "no monitors: the root window"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrimaryArea(c.monitors, kRoot), c.primary) << c.what;
}

TEST(MonitorLayout, CrtcsGiveOneMonitorPerShownAreaMarkedByThePrimaryOutput) {
  // Two monitors, a CRTC without a mode, a clone of the right monitor, and a mode without an output.
  const std::vector<Crtc> crtcs{
      {kLeft, true, {61}}, {kRight, true, {62}}, {{}, false, {}}, {kRight, true, {63}}, {{0, 0, 800, 600}, true, {}},
  };
  EXPECT_EQ(MonitorsFromCrtcs(crtcs, 62), (std::vector<Monitor>{{kLeft, false}, {kRight, true}}));
  EXPECT_EQ(MonitorsFromCrtcs(crtcs, 63), (std::vector<Monitor>{{kLeft, false}, {kRight, true}}))
      << "the primary output on a clone marks the area";
  EXPECT_EQ(MonitorsFromCrtcs(crtcs, 0), (std::vector<Monitor>{{kLeft, false}, {kRight, false}})) << "no primary";
  EXPECT_EQ(PrimaryArea(MonitorsFromCrtcs(crtcs, 99), kRoot), kLeft) << "a primary output that is off";
}

TEST(MonitorLayout, RootAndScreenCoordinatesDifferByThePrimarysCorner) {
  const Point right{1280, 0};
  // A window at root (1380,50) lies at (100,50) on the primary; one on the monitor to its left
  // has a negative position.
  EXPECT_EQ(RootToScreen(Rect{1380, 50, 1780, 350}, right), (Rect{100, 50, 500, 350}));
  EXPECT_EQ(RootToScreen(Rect{100, 50, 300, 250}, right), (Rect{-1180, 50, -980, 250}));
  EXPECT_EQ(RootToScreen(Point{0, 767}, Point{0, 0}), (Point{0, 767})) << "one monitor: unchanged";
  EXPECT_EQ(ScreenToRoot(Point{100, 50}, right), (Point{1380, 50}));
  EXPECT_EQ(ScreenToRoot(Point{-1180, 50}, right), (Point{100, 50}));
  EXPECT_EQ(RootToScreen(Point{0, 0}, Point{-1024, -768}), (Point{1024, 768})) << "a primary at negative root";

  // Values near the 32-bit limits, as outside input may bring, stay at the limits.
  EXPECT_EQ(ScreenToRoot(Point{INT32_MAX, INT32_MIN}, Point{1280, 10}), (Point{INT32_MAX, INT32_MIN + 10}));
  EXPECT_EQ(RootToScreen(Rect{INT32_MIN, 0, 0, 1}, right), (Rect{INT32_MIN, 0, -1280, 1}));
}

}  // namespace
}  // namespace tarvik::x11monitors
