// The window layer on an X server with two monitors: every rectangle and point is the primary
// monitor's, and a change of the monitors is followed from the next tick on. Each test has a
// dummy Xorg of its own, with a window manager started once the monitors are arranged.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/x11/x11_window_system.h"
#include "support/dummy_xorg.h"
#include "support/rects.h"
#include "support/wait.h"
#include "support/x_client.h"

namespace tarvik::testing {
namespace {

Rect Shifted(const Rect& r, const Rect& by) {
  return Rect{r.left + by.left, r.top + by.top, r.right + by.left, r.bottom + by.top};
}

class Monitors : public ::testing::TestWithParam<std::tuple<std::string, TwoMonitors>> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktop.ok()) << desktop.error();
    client = std::make_unique<XClient>(desktop.server.display());
    ASSERT_TRUE(client->ok());
    ws = X11WindowSystem::Open(desktop.server.display().c_str());
    ASSERT_TRUE(ws);
  }

  TwoMonitors layout() const { return std::get<1>(GetParam()); }
  template <class Predicate>
  bool Eventually(Predicate done) {
    return WaitUntil(
        [&] {
          ws->BeginTick();
          return done();
        },
        10000ms);
  }
  // A managed window, moved through the layer to `want` (screen coordinates); true once its
  // frame stands there on the root window and the layer reads it back.
  bool Placed(WindowHandle h, xcb_window_t w, const Rect& want, const Rect& primary) {
    ws->SetWindowPos(h, want.left, want.top, want.Width(), want.Height());
    return Eventually([&] { return client->FrameRect(w) == Shifted(want, primary) && ws->GetWindowRect(h) == want; });
  }
  bool PointerTo(int x, int y) {
    ChildProcess moving({"xdotool", "mousemove", std::to_string(x), std::to_string(y)},
                        {{"DISPLAY", desktop.server.display()}});
    return WaitUntil([&] { return !moving.Running(); }, 10000ms);
  }

  MonitorDesktop desktop{std::get<0>(GetParam()), std::get<1>(GetParam())};
  std::unique_ptr<XClient> client;
  std::unique_ptr<X11WindowSystem> ws;
};

TEST_P(Monitors, RectanglesAndPointsAreThePrimarys) {
  const Rect primary = PrimaryOf(layout());
  EXPECT_EQ(ws->GetScreenRect(), (Rect{0, 0, 1024, 768}));
  EXPECT_EQ(ws->PrimaryMonitor(), primary);

  const xcb_window_t w = client->Create(WindowSpec{});
  ASSERT_TRUE(client->WaitManaged(w));
  const WindowHandle h = ws->HandleOfX11Window(w);
  ws->BeginTick();
  // An entry's place, the other monitor (negative, or beyond the primary's width) and back.
  const Rect onOther = layout() == TwoMonitors::PrimaryRight ? Rect{-1180, 50, -780, 350} : Rect{1100, -200, 1500, 100};
  for (const Rect& want : {Rect{100, 50, 500, 350}, onOther, Rect{1, 1, 641, 481}}) {
    EXPECT_TRUE(Placed(h, w, want, primary)) << "asked " << Show(want) << ", frame " << Show(client->FrameRect(w))
                                             << ", layer " << Show(ws->GetWindowRect(h));
  }

  // The screen's bottom-left pixel is the primary's.
  ASSERT_TRUE(PointerTo(primary.left, primary.bottom - 1));
  EXPECT_EQ(ws->GetCursorPos(), (Point{0, 767}));
  ASSERT_TRUE(PointerTo(0, 1023));
  EXPECT_EQ(ws->GetCursorPos(), (Point{0 - primary.left, 1023 - primary.top}));
}

// A new primary and a monitor switched off apply from the next tick, without a new connection.
class MonitorChanges : public Monitors {};

TEST_P(MonitorChanges, ApplyFromTheNextTick) {
  const xcb_window_t w = client->Create(WindowSpec{});
  ASSERT_TRUE(client->WaitManaged(w));
  const WindowHandle h = ws->HandleOfX11Window(w);
  ws->BeginTick();
  ASSERT_EQ(ws->GetScreenRect(), (Rect{0, 0, 1024, 768}));

  // The left monitor becomes the primary.
  ASSERT_TRUE(desktop.server.Xrandr({"--output", "DUMMY0", "--primary"}));
  EXPECT_TRUE(Eventually([&] { return ws->GetScreenRect() == Rect{0, 0, 1280, 1024}; })) << Show(ws->GetScreenRect());
  EXPECT_EQ(ws->PrimaryMonitor(), (Rect{0, 0, 1280, 1024}));
  EXPECT_TRUE(Placed(h, w, {100, 50, 500, 350}, {0, 0, 1280, 1024})) << Show(client->FrameRect(w));

  // It is unplugged: the one left (xrandr moves it to 0,0) is the screen, though it is not
  // marked primary.
  ASSERT_TRUE(desktop.server.Xrandr({"--output", "DUMMY0", "--off"}));
  EXPECT_TRUE(Eventually([&] { return ws->GetScreenRect() == Rect{0, 0, 1024, 768}; })) << Show(ws->GetScreenRect());
  EXPECT_EQ(ws->PrimaryMonitor(), (Rect{0, 0, 1024, 768}));

  // Monitors set by a client (RandR 1.5) are followed too.
  ASSERT_TRUE(desktop.server.Xrandr({"--setmonitor", "*HALF", "512/135x768/203+512+0", "none"}));
  EXPECT_TRUE(Eventually([&] {
    return ws->PrimaryMonitor() == Rect{512, 0, 1024, 768};
  })) << Show(ws->PrimaryMonitor());
  EXPECT_EQ(ws->GetScreenRect(), (Rect{0, 0, 512, 768}));
  EXPECT_TRUE(Placed(h, w, {100, 50, 300, 250}, {512, 0, 1024, 768})) << Show(client->FrameRect(w));
}

std::string Name(const ::testing::TestParamInfo<std::tuple<std::string, TwoMonitors>>& info) {
  return std::get<0>(info.param) + "_" + NameOf(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(TwoMonitorDesktops, Monitors,
                         ::testing::Combine(::testing::Values("openbox", "fluxbox", "icewm"),
                                            ::testing::Values(TwoMonitors::PrimaryRight, TwoMonitors::PrimaryLeft)),
                         Name);
INSTANTIATE_TEST_SUITE_P(TwoMonitorDesktops, MonitorChanges,
                         ::testing::Combine(::testing::Values("openbox", "fluxbox", "icewm"),
                                            ::testing::Values(TwoMonitors::PrimaryRight)),
                         Name);

}  // namespace
}  // namespace tarvik::testing
