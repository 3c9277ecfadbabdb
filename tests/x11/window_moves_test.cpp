// Moving and sizing other programs' windows: the outer rectangle lands where it was asked, to
// the pixel, on every window manager.
#include <algorithm>
#include <climits>

#include "support/rects.h"
#include "x11/desktop_fixture.h"

namespace tarvik::testing {
namespace {

// Places windows through the layer (`ws`) and checks the resulting outer frame twice: as the
// test's own `client` measures it and as the layer reports it. A test creates a window, brings it
// into some state (undecorated, size-limited, maximised and so on), asks for a rectangle and polls
// until both readings match. Polling is needed because the window manager acts on requests in its
// own time. `MovedTo` holds that sequence for rectangles expected exactly; tests that expect
// another size, or change something mid-move, spell it out themselves.
class WindowMoves : public DesktopTest {
 protected:
  // Moves `w` and waits until the frame stands at `want`; true when it did.
  bool MovedTo(xcb_window_t w, const Rect& want) {
    // `Rect` holds edges while the call takes a position and a size, so {10, 20, 410, 320} goes
    // out as 10, 20, 400, 300.
    ws->SetWindowPos(w, want.left, want.top, want.Width(), want.Height());
    return Eventually([&] { return client->FrameRect(w) == want && ws->GetWindowRect(w) == want; });
  }
};

TEST_P(WindowMoves, OuterRectangleLandsExactlyAndStackingStays) {
  WindowSpec lowerSpec;
  lowerSpec.title = "lower";
  WindowSpec upperSpec;
  upperSpec.title = "upper";
  const xcb_window_t lower = Managed(lowerSpec);
  const xcb_window_t upper = Managed(upperSpec);
  const auto stacking = client->StackingOrder();
  // Each target starts from where the last one left the window, and both position and size change
  // every time, the third to an odd 123 x 77.
  const Rect targets[] = {{10, 20, 410, 320}, {0, 0, 640, 480}, {300, 250, 423, 327}, {700, 400, 1280, 900}};
  for (const Rect& want : targets) {
    EXPECT_TRUE(MovedTo(lower, want)) << wm() << " asked " << Show(want) << ", frame " << Show(client->FrameRect(lower))
                                      << ", layer " << Show(ws->GetWindowRect(lower));
  }
  EXPECT_EQ(client->StackingOrder(), stacking) << "the move restacked windows";
  EXPECT_TRUE(MovedTo(upper, {5, 5, 205, 105})) << Show(client->FrameRect(upper));
}

// Numbers from hand-edited files reach the layer at the 32-bit limits: they are clamped to
// what X11 coordinates hold, with no sum that wraps on the way, and the window can be placed again.
TEST_P(WindowMoves, MovesAtThe32BitLimitsAreClamped) {
  const xcb_window_t w = Managed(WindowSpec{});
  ws->BeginTick();
  // Added as 32-bit values, left and width would wrap here: INT32_MAX + INT32_MAX is 4294967294.
  // The second call adds a negative width and a zero height.
  ws->SetWindowPos(w, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX);
  ws->SetWindowPos(w, INT32_MIN, INT32_MAX, INT32_MIN, 0);
  client->Sync();
  ws->BeginTick();
  EXPECT_TRUE(ws->IsWindow(w));
  EXPECT_TRUE(MovedTo(w, {40, 50, 440, 350})) << Show(client->FrameRect(w));
}

TEST_P(WindowMoves, StaticGravityWindowLandsExactly) {
  WindowSpec spec;
  spec.title = "static gravity, as Qt windows have it";
  // With static gravity a requested position refers to the client area, not the frame's corner, so
  // sending 222, 111 unadjusted would leave the frame off by its decorations.
  spec.gravity = XCB_GRAVITY_STATIC;
  const xcb_window_t w = Managed(spec);
  ws->BeginTick();
  const Rect want{222, 111, 622, 411};
  EXPECT_TRUE(MovedTo(w, want)) << Show(client->FrameRect(w));
}

TEST_P(WindowMoves, WindowJustTakenOnLandsExactly) {
  WindowSpec spec;
  spec.title = "just mapped";
  const xcb_window_t w = client->Create(spec);
  // Move it as soon as the window manager lists it, before it has settled.
  ASSERT_TRUE(WaitUntil([&] {
    const auto list = client->ClientList();
    return std::find(list.begin(), list.end(), w) != list.end();
  }));
  ws->BeginTick();
  const Rect want{60, 70, 560, 470};
  EXPECT_TRUE(MovedTo(w, want)) << Show(client->FrameRect(w));
}

TEST_P(WindowMoves, DecorationsThatChangeAreFollowed) {
  const xcb_window_t w = Managed(WindowSpec{});
  // Decorations gone before the move: the new frame extents are used.
  client->SetDecorated(w, false);
  // The extents come as left, right, top, bottom, so `e[2]` is the top edge; under 10 pixels
  // counts as undecorated. The size check comes first because the property may be absent.
  ASSERT_TRUE(WaitUntil([&] {
    const auto e = client->Cardinals(w, "_NET_FRAME_EXTENTS");
    return e.size() == 4 && e[2] < 10;
  })) << "no undecorated frame on " << wm();
  ws->BeginTick();
  EXPECT_TRUE(MovedTo(w, {40, 40, 340, 240})) << Show(client->FrameRect(w));
  // Decorations back right after a move: the move is made again with the new extents.
  const Rect want{80, 90, 480, 390};
  ws->SetWindowPos(w, want.left, want.top, want.Width(), want.Height());
  client->SetDecorated(w, true);
  // The move went out while the window was undecorated and the test doesn't repeat it. Requiring a
  // top edge of 10 or more keeps an early match of the still undecorated frame from passing.
  EXPECT_TRUE(Eventually([&] {
    const auto e = client->Cardinals(w, "_NET_FRAME_EXTENTS");
    return e.size() == 4 && e[2] >= 10 && client->FrameRect(w) == want && ws->GetWindowRect(w) == want;
  })) << Show(client->FrameRect(w));
}

TEST_P(WindowMoves, SizeTheWindowRefusesBecomesTheNearestItAccepts) {
  WindowSpec spec;
  spec.title = "limited size";
  spec.minWidth = 250, spec.minHeight = 150, spec.maxWidth = 500, spec.maxHeight = 400;
  const xcb_window_t w = Managed(spec);
  ws->BeginTick();
  const Rect frame = client->FrameRect(w);
  const auto [clientWidth, clientHeight] = client->ClientSize(w);
  // The size limits apply to the client area but the layer is asked for outer sizes, so the
  // difference is measured here and added to the expected frame.
  const int decorationWidth = frame.Width() - clientWidth, decorationHeight = frame.Height() - clientHeight;
  struct Case {
    Rect asked;
    int clientWidth, clientHeight;
  } cases[] = {{{50, 60, 150, 140}, 250, 150}, {{20, 30, 920, 830}, 500, 400}, {{70, 80, 370, 330}, 0, 0}};
  for (const Case& c : cases) {
    const Rect want = c.clientWidth ? Rect{c.asked.left, c.asked.top, c.asked.left + c.clientWidth + decorationWidth,
                                           c.asked.top + c.clientHeight + decorationHeight}
                                    : c.asked;
    ws->SetWindowPos(w, c.asked.left, c.asked.top, c.asked.Width(), c.asked.Height());
    EXPECT_TRUE(Eventually([&] { return client->FrameRect(w) == want && ws->GetWindowRect(w) == want; }))
        << wm() << " asked " << Show(c.asked) << ", want " << Show(want) << ", frame " << Show(client->FrameRect(w));
  }
}

TEST_P(WindowMoves, MaximisedWindowIsRestoredThenPlaced) {
  const xcb_window_t w = Managed(WindowSpec{});
  client->ChangeNetState(w, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
  ASSERT_TRUE(Eventually([&] { return ws->IsZoomed(w); }));
  const Rect want{100, 120, 500, 420};
  EXPECT_TRUE(MovedTo(w, want)) << Show(client->FrameRect(w));
  EXPECT_TRUE(Eventually([&] { return !ws->IsZoomed(w); }));
  // Read again once the maximised state is gone, since leaving it can bring back an earlier
  // geometry.
  EXPECT_EQ(client->FrameRect(w), want);
}

TEST_P(WindowMoves, MinimisedAndMaximisedWindowsAreRestored) {
  const xcb_window_t w = Managed(WindowSpec{});
  client->Iconify(w);
  ASSERT_TRUE(Eventually([&] { return ws->IsIconic(w); }));
  EXPECT_TRUE(ws->IsWindowVisible(w)) << "a minimised window counts as visible";
  ws->ShowWindow(w, ShowCommand::Normal);
  EXPECT_TRUE(Eventually([&] { return !ws->IsIconic(w) && client->WmState(w) == 1; }));

  client->ChangeNetState(w, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
  ASSERT_TRUE(Eventually([&] { return ws->IsZoomed(w); }));
  ws->ShowWindow(w, ShowCommand::Normal);
  EXPECT_TRUE(Eventually([&] { return !ws->IsZoomed(w); }));
}

TEST_P(WindowMoves, XtermLandsWithinOneCharacterCell) {
  Xterm xterm(display(), "tarvik xterm");
  ASSERT_TRUE(xterm.ok());
  const xcb_window_t w = xterm.window();
  ws->BeginTick();
  EXPECT_EQ(ws->FindWindow(U"xterm.XTerm", U"tarvik xterm"), w);
  EXPECT_EQ(ws->GetWindowProcessId(w), static_cast<std::uint32_t>(xterm.pid()));
  const Rect want{30, 40, 670, 520};
  ws->SetWindowPos(w, want.left, want.top, want.Width(), want.Height());
  // Window managers that honour size increments round the size down to whole 6 x 13 cells.
  EXPECT_TRUE(Eventually([&] {
    const Rect got = client->FrameRect(w);
    const int dw = want.Width() - got.Width();
    const int dh = want.Height() - got.Height();
    // The position must be exact, but a 640 x 480 request may come out up to 5 pixels narrower and
    // 12 shorter. The layer must report the size the window really got.
    return got.left == want.left && got.top == want.top && dw >= 0 && dw < 6 && dh >= 0 && dh < 13 &&
           ws->GetWindowRect(w) == got;
  })) << Show(client->FrameRect(w));
}

TARVIK_ON_EVERY_WINDOW_MANAGER(WindowMoves);

}  // namespace
}  // namespace tarvik::testing
