#include "watch/event_burst.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace {

// The layer's connection and the controller as the burst sees them. Each change of the active
// window is told on both connections, the toolkit's and the layer's, in either order; the
// controller looks at the foreground window whenever it is told of events, and each window it
// sees there is one watch cycle.
class BurstFixture : public ::testing::Test {
 protected:
  BurstFixture()
      : burst_({
            .readEvents = [this] { handled_ += std::exchange(pending_, 0); },
            .tell =
                [this] {
                  if (handled_ == told_) return;
                  told_ = handled_;
                  if (active_ != seen_) cycles_.push_back(active_);
                  seen_ = active_;
                },
            .quickMove = [this] { return quickMove_; },
            .foreground = [this] { return active_; },
            .foregroundSeen = [this] { return seen_; },
            .watchConnection = [this](bool on) { watched_ = on; },
            .startTimer = [this](int) { ++timersStarted_; },
            .stopTimer = [] {},
        }) {}

  // The window manager makes `w` the active window; the toolkit's connection has the notice.
  bool ToolkitNotice(WindowHandle w) {
    active_ = w;
    return burst_.ForegroundNotice() && (burst_.QueuedCheck(), true);
  }
  // An event arrives on the layer's connection.
  void OwnEvent() {
    ++pending_;
    if (watched_) burst_.ConnectionReadable();
  }

  EventBurst burst_;
  bool quickMove_ = true;
  WindowHandle active_ = 0, seen_ = 0;
  int pending_ = 0, handled_ = 0, told_ = 0;
  bool watched_ = true;
  int timersStarted_ = 0;
  std::vector<WindowHandle> cycles_;
};

constexpr WindowHandle kA = 0x400002, kB = 0x600002;

// The toolkit's notice of B comes first and the event loop sleeps before the layer's notice of it
// comes: B is still a change for the controller, although the layer has read B already. Then
// another window closes within the burst and nothing is active: B had its cycle before.
TEST_F(BurstFixture, AWindowActiveBetweenTwoBurstsHasItsCycle) {
  active_ = kA;
  OwnEvent();
  burst_.AboutToBlock();
  ASSERT_EQ(cycles_, (std::vector<WindowHandle>{kA}));

  EXPECT_FALSE(ToolkitNotice(kB));  // outside a burst the layer's own notice is waited for
  burst_.AboutToBlock();
  OwnEvent();
  EXPECT_EQ(cycles_, (std::vector<WindowHandle>{kA, kB}));

  OwnEvent();  // the closing window's events start a burst
  EXPECT_TRUE(burst_.Active());
  EXPECT_TRUE(ToolkitNotice(0));
  EXPECT_FALSE(burst_.Active());
  EXPECT_EQ(cycles_, (std::vector<WindowHandle>{kA, kB, 0}));
}

// Events that change no foreground window are told once, at the burst's end; without quick
// placement even the first of a burst is left for its end.
class BurstPaceTest : public BurstFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(BurstPaceTest, OtherEventsWaitForTheBurstsEnd) {
  quickMove_ = GetParam();
  active_ = seen_ = kA;
  for (int i = 0; i < 5; ++i) OwnEvent();
  burst_.AboutToBlock();
  EXPECT_TRUE(burst_.Active());
  EXPECT_EQ(timersStarted_, 1);
  EXPECT_FALSE(watched_);
  EXPECT_EQ(told_, 0);
  active_ = kB;  // told on the layer's connection, read with the rest
  burst_.TimerFired();
  EXPECT_TRUE(watched_);
  EXPECT_EQ(told_, 5);
  EXPECT_EQ(cycles_, (std::vector<WindowHandle>{kB}));
}

INSTANTIATE_TEST_SUITE_P(QuickMove, BurstPaceTest, ::testing::Bool());

}  // namespace
}  // namespace tarvik
