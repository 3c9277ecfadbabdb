// Titles written into other windows, the register's questions and their cost, the program's own
// hidden windows, the taskbar state, the screen saver and the pointer, on every window manager.
#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

#include "core/text.h"
#include "x11/desktop_fixture.h"

namespace tarvik::testing {
namespace {

using text::FromUtf8;

class WindowControl : public DesktopTest {};

const char* const kAnnouncement = "15 時 00 分 だよ～ ﾀｰﾋﾞｯｸ";

TEST_P(WindowControl, TitleWrittenIntoAnotherWindowReadsBack) {
  WindowSpec modern;
  modern.title = "Memo";
  WindowSpec legacy;  // names itself through WM_NAME only, as xterm does
  legacy.title = "legacy";
  legacy.netWmName = false;
  const xcb_window_t a = Managed(modern);
  const xcb_window_t b = Managed(legacy);
  ws->BeginTick();
  for (xcb_window_t w : {a, b}) ws->SetWindowText(w, FromUtf8(kAnnouncement));
  EXPECT_EQ(ws->GetWindowText(a), FromUtf8(kAnnouncement));
  EXPECT_EQ(ws->GetWindowText(b), FromUtf8(kAnnouncement));
  // What the server holds, read by others.
  EXPECT_EQ(client->Property(a, "_NET_WM_NAME"), kAnnouncement);
  EXPECT_EQ(client->WmNameUtf8(a), kAnnouncement);
  EXPECT_EQ(client->WmNameUtf8(b), kAnnouncement);
  EXPECT_EQ(client->Property(b, "_NET_WM_NAME"), std::nullopt)
      << "a window without _NET_WM_NAME gets none, or its own WM_NAME changes would be hidden";
  auto other = X11WindowSystem::Open(display().c_str());
  EXPECT_EQ(other->GetWindowText(a), FromUtf8(kAnnouncement));
  EXPECT_EQ(other->GetWindowText(b), FromUtf8(kAnnouncement));
  // The window names itself again: that is what reads.
  client->SetWmName(b, "legacy again");
  EXPECT_TRUE(Eventually([&] { return ws->GetWindowText(b) == U"legacy again"; }));
}

TEST_P(WindowControl, XtermTitleWrittenAndReadBack) {
  Xterm xterm(display(), "xterm title");
  ASSERT_TRUE(xterm.ok());
  ws->BeginTick();
  ws->SetWindowText(xterm.window(), FromUtf8(kAnnouncement));
  auto other = X11WindowSystem::Open(display().c_str());
  EXPECT_EQ(other->GetWindowText(xterm.window()), FromUtf8(kAnnouncement));
  ws->SetWindowText(xterm.window(), U"xterm title");
  EXPECT_EQ(client->WmNameUtf8(xterm.window()), "xterm title");
}

TEST_P(WindowControl, TidyUpQuestionsCostConstantRoundTrips) {
  for (const int count : {1, 40}) {
    std::vector<xcb_window_t> windows;
    for (int i = 0; i < count; ++i) windows.push_back(client->Create(WindowSpec{}));
    for (xcb_window_t w : windows) ASSERT_TRUE(client->WaitManaged(w));
    auto tidyUp = [&] {
      ws->BeginTick();
      const auto before = ws->RoundTrips();
      for (xcb_window_t w : windows) {
        EXPECT_TRUE(ws->IsWindow(w));
        EXPECT_FALSE(ws->IsIconic(w));
      }
      return ws->RoundTrips() - before;
    };
    tidyUp();  // first sight of the windows
    // Let the window manager's own updates settle, then a quiet tick asks the server nothing.
    ASSERT_TRUE(WaitUntil([&] { return tidyUp() == 0; })) << count << " windows";
    EXPECT_EQ(tidyUp(), 0u);
    // Every window's state changes: one round trip for all of them.
    for (xcb_window_t w : windows) client->SetCardinals(w, "WM_STATE", "WM_STATE", {1, 0});
    client->Sync();
    EXPECT_EQ(tidyUp(), 1u) << count << " windows";
    for (xcb_window_t w : windows) xcb_destroy_window(client->connection(), w);
    client->Sync();
  }
}

TEST_P(WindowControl, WindowDestroyedInTheMiddleOfATidyUp) {
  std::vector<xcb_window_t> windows;
  for (int i = 0; i < 12; ++i) windows.push_back(client->Create(WindowSpec{}));
  for (xcb_window_t w : windows) ASSERT_TRUE(client->WaitManaged(w));
  ws->BeginTick();
  for (xcb_window_t w : windows) ASSERT_TRUE(ws->IsWindow(w));
  ws->BeginTick();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (i == 6) {
      xcb_destroy_window(client->connection(), windows[6]);
      xcb_destroy_window(client->connection(), windows[7]);
      client->Sync();
    }
    ws->IsWindow(windows[i]);
    ws->IsIconic(windows[i]);
    ws->GetWindowRect(windows[i]);
    ws->GetWindowText(windows[i]);
  }
  EXPECT_EQ(ws->GetWindowRect(windows[7]), Rect{}) << "what is fetched of a vanished window reads as nothing";
  ws->BeginTick();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const bool gone = i == 6 || i == 7;
    EXPECT_EQ(ws->IsWindow(windows[i]), !gone) << i;
    if (gone) {
      EXPECT_EQ(ws->GetWindowRect(windows[i]), Rect{});
      EXPECT_EQ(ws->GetClassName(windows[i]), Text());
    }
  }
  EXPECT_FALSE(ws->ConnectionLost());
}

TEST_P(WindowControl, WindowsDestroyedBetweenTheQuestionAndTheMoveHundredsOfTimes) {
  // The watch cycle's road for a window in front, with the window gone at every step in turn:
  // after the foreground question, after its title, after its rectangle, and before the move.
  for (int i = 0; i < 300; ++i) {
    WindowSpec spec;
    spec.title = "Vanishing " + std::to_string(i);
    const xcb_window_t w = client->Create(spec);
    client->Activate(w);
    client->Sync();
    ws->BeginTick();
    const int step = i % 4;
    auto vanish = [&](int at) {
      if (at != step) return;
      client->Destroy(w);
      client->Sync();
    };
    vanish(0);
    ws->GetForegroundWindow();
    ws->IsIconic(w);
    ws->IsZoomed(w);
    vanish(1);
    ws->GetClassName(w);
    ws->GetWindowText(w);
    vanish(2);
    ws->GetWindowRect(w);
    ws->GetWindowProcessId(w);
    vanish(3);
    ws->ShowWindow(w, ShowCommand::Normal);
    ws->SetWindowPos(w, 10 + i, 20, 300, 200);
  }
  EXPECT_FALSE(ws->ConnectionLost());
  // The layer still answers and moves: a window that stays is placed exactly.
  const xcb_window_t stays = Managed(WindowSpec{});
  ws->BeginTick();
  ws->SetWindowPos(stays, 40, 50, 320, 240);
  EXPECT_TRUE(WaitUntil([&] { return client->FrameRect(stays) == Rect{40, 50, 360, 290}; }, 10000ms))
      << wm();
}

TEST_P(WindowControl, OwnHiddenWindowIsFoundShownAndHidden) {
  WindowSpec spec;
  spec.title = "TARVIK32";
  spec.instance = "tarvik32";
  spec.windowClass = "Tarvik32";
  spec.map = false;
  const xcb_window_t w = client->Create(spec);
  client->Sync();
  ws->BeginTick();
  EXPECT_EQ(ws->FindWindow(U"tarvik32.Tarvik32", U"TARVIK32"), w);
  EXPECT_FALSE(ws->IsWindowVisible(w)) << client->WmState(w) << " " << client->ClientList().size();
  ws->ShowWindow(w, ShowCommand::Normal);
  EXPECT_TRUE(client->WaitManaged(w));
  EXPECT_TRUE(Eventually([&] { return ws->IsWindowVisible(w); }));
  EXPECT_EQ(ws->FindWindow(U"tarvik32.Tarvik32", U"TARVIK32"), w);
  ws->ShowWindow(w, ShowCommand::Hide);
  EXPECT_TRUE(Eventually([&] { return !ws->IsWindowVisible(w); }));
  EXPECT_EQ(ws->FindWindow(std::nullopt, U"TARVIK32"), w);
}

// The main window hidden while minimised, as the hide-icon mode does, and shown again by a
// second start: some window managers leave WM_STATE Iconic on the withdrawn window.
TEST_P(WindowControl, WindowWithdrawnWhileMinimisedComesBackNormal) {
  const xcb_window_t w = Managed(WindowSpec{});
  client->Iconify(w);
  ASSERT_TRUE(Eventually([&] { return ws->IsIconic(w); }));
  client->Withdraw(w);
  client->Sync();
  // The window manager has let it go once it is off the client list or no longer Iconic.
  const bool released = Eventually([&] {
    const auto list = client->ClientList();
    return std::find(list.begin(), list.end(), w) == list.end() || client->WmState(w) != 3;
  });
  ASSERT_TRUE(released) << "WM_STATE " << client->WmState(w);
  ws->BeginTick();
  ws->ShowWindow(w, ShowCommand::Normal);
  EXPECT_TRUE(client->WaitManaged(w));
  EXPECT_TRUE(Eventually([&] { return ws->IsWindowVisible(w) && !ws->IsIconic(w); }));
}

TEST_P(WindowControl, SkipTaskbarOnMappedAndUnmappedWindows) {
  const xcb_window_t w = Managed(WindowSpec{});
  ws->BeginTick();
  ws->SetSkipTaskbar(w, true);
  EXPECT_TRUE(WaitUntil([&] { return client->HasNetState(w, "_NET_WM_STATE_SKIP_TASKBAR"); }));
  ws->SetSkipTaskbar(w, false);
  EXPECT_TRUE(WaitUntil([&] { return !client->HasNetState(w, "_NET_WM_STATE_SKIP_TASKBAR"); }));

  client->Withdraw(w);
  ASSERT_TRUE(WaitUntil([&] {
    const auto listed = client->ClientList();
    return client->WmState(w) != 1 && std::find(listed.begin(), listed.end(), w) == listed.end();
  })) << client->WmState(w) << " " << client->ClientList().size();
  ws->SetSkipTaskbarBeforeMap(w, true);
  client->Map(w);
  ASSERT_TRUE(client->WaitManaged(w));
  EXPECT_TRUE(WaitUntil([&] { return client->HasNetState(w, "_NET_WM_STATE_SKIP_TASKBAR"); }));
}

TEST_P(WindowControl, ScreenSaverPointerAndScreen) {
  ws->BeginTick();
  EXPECT_EQ(ws->GetScreenSize(), (ScreenSize{1280, 1024}));
  EXPECT_FALSE(ws->IsScreenSaverRunning());
  WindowSpec saver;
  saver.instance = "saver";
  saver.windowClass = "WindowsScreenSaverClass";
  const xcb_window_t w = Managed(saver);
  EXPECT_TRUE(Eventually([&] { return ws->IsScreenSaverRunning(); }));
  client->Destroy(w);
  EXPECT_TRUE(Eventually([&] { return !ws->IsScreenSaverRunning(); }));
  // The server's own screen saver.
  xcb_force_screen_saver(client->connection(), XCB_SCREEN_SAVER_ACTIVE);
  client->Sync();
  EXPECT_TRUE(Eventually([&] { return ws->IsScreenSaverRunning(); }));
  xcb_force_screen_saver(client->connection(), XCB_SCREEN_SAVER_RESET);
  client->Sync();
  EXPECT_TRUE(Eventually([&] { return !ws->IsScreenSaverRunning(); }));

  xcb_warp_pointer(client->connection(), XCB_NONE, client->root(), 0, 0, 0, 0, 0, 1023);
  client->Sync();
  EXPECT_EQ(ws->GetCursorPos(), (Point{0, 1023}));
}

TARVIK_ON_EVERY_WINDOW_MANAGER(WindowControl);

}  // namespace
}  // namespace tarvik::testing
