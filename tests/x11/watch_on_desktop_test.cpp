// The watch cycle over the real X11 layer, with every window in a client process of its own as
// real programs have them: a program started after another one ended often gets the X id the
// other's window had, and a maximised window is restored by the window manager in its own time.
#include <algorithm>
#include <vector>

#include "core/list_builder.h"
#include "core/moved_register.h"
#include "fakes/fake_watch_controls.h"
#include "support/rects.h"
#include "support/window_process.h"
#include "watch/watch_cycle.h"
#include "x11/desktop_fixture.h"

namespace tarvik::testing {
namespace {

class WatchOnDesktop : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    controls.screenWidth = 1280;
    controls.screenHeight = 1024;
    cycle = std::make_unique<WatchCycle>(*ws, state, controls);
  }
  void TearDown() override {
    cycle.reset();
    for (auto& p : processes) p->Stop();
    processes.clear();
    DesktopTest::TearDown();
  }
  WindowProcess& Start(const std::string& title, int width, int height, int x, int y) {
    processes.push_back(std::make_unique<WindowProcess>(display(), title, width, height, x, y));
    EXPECT_TRUE(processes.back()->ok()) << title;
    return *processes.back();
  }
  // Brings `w` to the front and runs the cycle and the tidy-up, as the program's timers do,
  // until the window's frame is `place`.
  bool PlacedAt(xcb_window_t w, const Rect& place) {
    client->Activate(w);
    return WaitUntil(
        [&] {
          cycle->OnTimer3();
          cycle->OnTimer1();
          return client->FrameRect(w) == place;
        },
        std::chrono::milliseconds(5000), std::chrono::milliseconds(20));
  }
  bool Gone(xcb_window_t w) {
    return WaitUntil([&] { return !client->Exists(w); });
  }

  FakeWatchControls controls;
  WatchState state;
  std::unique_ptr<WatchCycle> cycle;
  std::vector<std::unique_ptr<WindowProcess>> processes;
};

// A window whose X id an earlier, closed window had is a new window: it is placed, the closed
// window's register row goes, and neither "first time only" nor "ignore the same application"
// takes it for the one that closed.
TEST_P(WatchOnDesktop, WindowWithAReusedIdIsPlaced) {
  state.List = MakeList({{U"0400,0300,0050,0060", U"Reuse"}});
  const Rect place = At(50, 60, 400, 300);
  struct Case {
    const char* name;
    int check;  // 0: none
  };
  for (const Case& c : {Case{"no option", 0}, Case{"first time only", 5}, Case{"same application", 3}}) {
    SCOPED_TRACE(c.name);
    controls.checks = {};
    state.Moved.Clear();
    state.LastHandledWindow = 0;
    if (c.check) controls.checks[static_cast<std::size_t>(c.check)] = true;
    WindowProcess& first = Start("Reuse one", 200, 150, 600, 500);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(PlacedAt(first.window(), place));
    const xcb_window_t id = first.window();
    first.Stop();
    ASSERT_TRUE(Gone(id));
    WindowProcess& second = Start("Reuse two", 200, 150, 600, 500);
    ASSERT_TRUE(second.ok());
    ASSERT_EQ(second.window(), id) << "the server did not hand the freed id on; the case shows nothing";
    EXPECT_TRUE(PlacedAt(second.window(), place)) << "frame " << client->FrameRect(second.window()).left << ","
                                                  << client->FrameRect(second.window()).top;
    EXPECT_EQ(state.Moved.MovedCount, 1) << "the closed window's row is tidied away";
    second.Stop();
    ASSERT_TRUE(Gone(id));
    cycle->OnTimer3();
    EXPECT_EQ(state.Moved.MovedCount, 0);
  }
}

// Undo maximise: the window is restored before it is placed, so a 0 field keeps the restored
// size, not the maximised one.
TEST_P(WatchOnDesktop, MaximisedWindowIsPlacedWithItsRestoredSize) {
  state.List = MakeList({{U"0000,0000,0100,0100", U"Maxi"}});
  controls.maxResetMode = U"ON";
  WindowProcess& p = Start("Maxi", 300, 200, 400, 300);
  ASSERT_TRUE(p.ok());
  const xcb_window_t w = p.window();
  const Rect before = client->FrameRect(w);
  client->ChangeNetState(w, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
  ASSERT_TRUE(WaitUntil([&] {
    // Both states (some window managers set them one after the other) and the maximised size.
    return client->HasNetState(w, "_NET_WM_STATE_MAXIMIZED_VERT") &&
           client->HasNetState(w, "_NET_WM_STATE_MAXIMIZED_HORZ") && client->FrameRect(w).Width() > 600 &&
           client->FrameRect(w).Height() > 600;
  }));
  EXPECT_TRUE(PlacedAt(w, At(100, 100, before.Width(), before.Height())))
      << "frame " << client->FrameRect(w).left << "," << client->FrameRect(w).top << " "
      << client->FrameRect(w).Width() << "x" << client->FrameRect(w).Height();
  EXPECT_FALSE(client->HasNetState(w, "_NET_WM_STATE_MAXIMIZED_VERT"));
  EXPECT_FALSE(client->HasNetState(w, "_NET_WM_STATE_MAXIMIZED_HORZ"));
}

TARVIK_ON_EVERY_WINDOW_MANAGER(WatchOnDesktop);

}  // namespace
}  // namespace tarvik::testing
