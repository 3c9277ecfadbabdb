// The KWin layer against a real KWin (virtual output, XWayland), with each window in a client
// process of its own: native Wayland windows and X11 windows through XWayland, both placed
// through the same script.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/list_builder.h"
#include "fakes/fake_watch_controls.h"
#include "kwin/kwin_session.h"
#include "kwin/kwin_test_window.h"
#include "platform/kwin/kwin_window_system.h"
#include "platform/session_bus/session_bus.h"
#include "support/rects.h"
#include "support/wait.h"
#include "watch/watch_cycle.h"

namespace tarvik::testing {
namespace {

KWinSession* Session() { return KWinEnvironment::Session(); }

// Handles the event loop (the bus among it) until `done` or the timeout.
template <class Done>
bool Pump(Done done, std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
  return WaitUntil(
      [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
      },
      timeout, std::chrono::milliseconds(1));
}

using TestWindow = KWinTestWindow;

// The probe's first line of `kind` for the window titled `title`.
std::optional<ProbeLine> FirstProbeLine(const std::string& title, const std::string& kind) {
  for (const ProbeLine& l : ProbeLines(Session()->Log(), title)) {
    if (l.kind == kind) return l;
  }
  return std::nullopt;
}

class KWinLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Session(), nullptr);
    ws = std::make_unique<KWinWindowSystem>(TARVIK_KWIN_SCRIPT, [this](const Notice& n) { warnings.push_back(n.line); });
    ASSERT_TRUE(Pump([&] { return ws->Ready(); })) << (warnings.empty() ? "" : warnings.front());
  }
  void TearDown() override {
    windows.clear();
    ws.reset();
  }
  TestWindow& Open(TestWindow::Kind kind, const std::string& title, int width = 300, int height = 200) {
    windows.push_back(std::make_unique<TestWindow>(Session()->env(), kind, title, width, height));
    return *windows.back();
  }
  // The handle of the window titled `title`, once KWin has reported it.
  WindowHandle Find(const std::string& title) {
    WindowHandle h = 0;
    Pump([&] { return (h = ws->FindWindow(std::nullopt, text::FromUtf8(title))) != 0; });
    return h;
  }

  std::unique_ptr<KWinWindowSystem> ws;
  std::vector<std::string> warnings;
  std::vector<std::unique_ptr<TestWindow>> windows;
};

// What KWin knows of a window, for Wayland and XWayland windows alike; a closed window's handle
// reads as no window and is not given to the next one.
TEST_F(KWinLayer, WindowsAsKWinReportsThem) {
  TestWindow& native = Open(TestWindow::Wayland, "Native one");
  Open(TestWindow::X11, "X11 one");
  const WindowHandle n = Find("Native one");
  const WindowHandle x = Find("X11 one");
  ASSERT_NE(n, 0u);
  ASSERT_NE(x, 0u);
  EXPECT_NE(n, x);
  EXPECT_EQ(ws->GetClassName(n), U"tarvik_wayland_window.tarvik_wayland_window");
  // KWin 5.27 gives an X11 window's class in lower case, KWin 6 as the window states it.
  Text xClass = ws->GetClassName(x);
  for (char32_t& c : xClass) c = (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c;
  EXPECT_EQ(xClass, U"tarvik-test.tarviktest");
  EXPECT_EQ(ws->GetWindowProcessId(n), static_cast<std::uint32_t>(native.pid()));
  // The X11 test window states no _NET_WM_PID: its process is unknown, never another's.
  EXPECT_NE(ws->GetWindowProcessId(x), ws->GetWindowProcessId(n));
  EXPECT_TRUE(ws->IsWindow(n) && ws->IsWindowVisible(n));
  EXPECT_FALSE(ws->IsIconic(n) || ws->IsZoomed(n));
  // The frame holds the client's 300x200 and KWin's decorations.
  EXPECT_GE(ws->GetWindowRect(n).Width(), 300) << Show(ws->GetWindowRect(n));
  EXPECT_GE(ws->GetWindowRect(n).Height(), 200) << Show(ws->GetWindowRect(n));
  EXPECT_EQ(ws->PrimaryOutput(), At(0, 0, 1280, 800));

  ws->SetForegroundWindow(n);
  EXPECT_TRUE(Pump([&] { return ws->GetForegroundWindow() == n; })) << ws->GetForegroundWindow() << " " << n << " " << x;
  ws->SetForegroundWindow(x);
  EXPECT_TRUE(Pump([&] { return ws->GetForegroundWindow() == x; }));

  native.Stop();
  ASSERT_TRUE(Pump([&] { return !ws->IsWindow(n); }));
  EXPECT_EQ(ws->GetWindowText(n), U"");
  EXPECT_EQ(ws->GetWindowRect(n), Rect{});
  EXPECT_EQ(ws->GetWindowProcessId(n), std::nullopt);
  Open(TestWindow::Wayland, "Native one");
  const WindowHandle again = Find("Native one");
  EXPECT_NE(again, 0u);
  EXPECT_NE(again, n);
  EXPECT_NE(again, x);
}

// The pointer is known only while it is followed: before, and again after the following stops,
// it is unknown, so that a position from an earlier following is never taken for the pointer's.
TEST_F(KWinLayer, CursorOnlyWhileFollowed) {
  const auto onScreen = [&] {
    const std::optional<Point> p = ws->GetCursorPos();
    return p && p->x >= 0 && p->y >= 0 && p->x < 1280 && p->y < 800;
  };
  Pump([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(ws->GetCursorPos(), std::nullopt);
  ws->FollowCursor(true);
  EXPECT_TRUE(Pump(onScreen));
  ws->FollowCursor(false);
  EXPECT_FALSE(onScreen());
  Pump([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(ws->GetCursorPos(), std::nullopt) << "no report once the following stopped";
  ws->FollowCursor(true);
  EXPECT_TRUE(Pump(onScreen)) << "reported again at once, though it has not moved";
}

// Only KWin may report windows: a call from another process on the bus is refused and changes
// nothing.
TEST_F(KWinLayer, ReportsFromOthersOnTheBusAreRefused) {
  QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("intruder"));
  ASSERT_TRUE(other.isConnected());
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.example.Tarvik32"), QStringLiteral("/KWinScript"),
                                                     QStringLiteral("org.example.Tarvik32.KWinScript"), QStringLiteral("Window"));
  call << QStringLiteral("{00000000-0000-0000-0000-000000000001}") << QStringLiteral("Forged") << QStringLiteral("c")
       << QStringLiteral("n") << QStringLiteral("1") << QStringLiteral("0") << QStringLiteral("1 0 0")
       << QStringLiteral("0 0 10 10");
  QDBusPendingCall pending = other.asyncCall(call);
  ASSERT_TRUE(Pump([&] { return pending.isFinished(); }));
  EXPECT_TRUE(pending.isError());
  EXPECT_EQ(pending.error().name(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
  QCoreApplication::processEvents();
  EXPECT_EQ(ws->FindWindow(std::nullopt, U"Forged"), 0u);
  QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
}

// KWin 5.27 numbers a new script by how many are loaded: with a script unloaded before another
// that is still loaded, a new script gets that other's number, and the other's object answers
// at the path of that number. The layer runs its own script all the same, and never another
// program's loaded script that has not been run.
TEST_F(KWinLayer, RunsOnlyItsOwnScript) {
  ws.reset();
  const std::string other = Session()->dir() + "/other-program.js";
  std::ofstream(other) << "print(\"tarvik-other-ran\");\n";
  ASSERT_NE(Session()->Scripting("loadScript", {other, "other-first"}), "int32 -1");
  ASSERT_NE(Session()->Scripting("loadScript", {other, "other-second"}), "int32 -1");
  Session()->Scripting("unloadScript", {"other-first"});
  ws = std::make_unique<KWinWindowSystem>(TARVIK_KWIN_SCRIPT, [this](const Notice& n) { warnings.push_back(n.line); });
  EXPECT_TRUE(Pump([&] { return ws->Ready(); })) << (warnings.empty() ? "" : warnings.front());
  Open(TestWindow::Wayland, "Own script");
  EXPECT_NE(Find("Own script"), 0u);
  EXPECT_EQ(Session()->Log().find("tarvik-other-ran"), std::string::npos);
  EXPECT_EQ(Session()->Scripting("isScriptLoaded", {"other-second"}), "boolean true");
  Session()->Scripting("unloadScript", {"other-second"});
}

// The desktop's services on the session bus as the layer sees them: the screen saver's state
// follows its ActiveChanged signal, and a notification reaches the notification server.
class FakeDesktopServices : public QDBusVirtualObject {
 public:
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == QLatin1String("GetActive")) {
      connection.send(message.createReply(QVariant(active)));
      return true;
    }
    if (message.member() == QLatin1String("Notify")) {
      const QList<QVariant> args = message.arguments();
      if (args.size() == 8) bodies.push_back(args[4].toString());
      connection.send(message.createReply(QVariant(1u)));
      return true;
    }
    return false;
  }
  QString introspect(const QString&) const override { return {}; }
  bool active = true;
  QStringList bodies;
};

TEST_F(KWinLayer, ScreenSaverAndNotificationsOnTheBus) {
  QDBusConnection desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop"));
  FakeDesktopServices services;
  ASSERT_TRUE(desktop.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &services));
  ASSERT_TRUE(desktop.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &services));
  ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
  ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
  // A saver that comes onto the bus is asked once; after that its signal counts.
  EXPECT_TRUE(Pump([&] { return ws->IsScreenSaverRunning(); }));
  QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                    QStringLiteral("org.freedesktop.ScreenSaver"),
                                                    QStringLiteral("ActiveChanged"));
  changed << false;
  desktop.send(changed);
  EXPECT_TRUE(Pump([&] { return !ws->IsScreenSaverRunning(); }));

  BusNotifier notifier;
  notifier.Notify(U"15 時 00 分 だよ～");
  EXPECT_TRUE(Pump([&] { return !services.bodies.isEmpty(); }));
  EXPECT_EQ(services.bodies, QStringList{QStringLiteral("15 時 00 分 だよ～")});
  // A saver that leaves the bus leaves nothing running behind.
  changed.setArguments({true});
  desktop.send(changed);
  EXPECT_TRUE(Pump([&] { return ws->IsScreenSaverRunning(); }));
  desktop.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
  desktop.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
  EXPECT_TRUE(Pump([&] { return !ws->IsScreenSaverRunning(); }));
  QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
}

// A move and size in one step puts the outer frame exactly where it was asked: the position
// exactly, the size within the client's size step (a terminal's character cell). A window with
// client-side decorations is placed by its visible frame, its shadow left out.
TEST_F(KWinLayer, PlacedAtTheOuterFrame) {
  struct Case {
    TestWindow::Kind kind;
    const char* title;
    int step;
  };
  for (const Case& c : {Case{TestWindow::Wayland, "Frame wayland", 0}, Case{TestWindow::X11, "Frame x11", 0},
                        Case{TestWindow::Xterm, "Frame xterm", 20}, Case{TestWindow::CsdWayland, "Application Class", 0},
                        Case{TestWindow::CsdX11, "Application Class", 0}}) {
    SCOPED_TRACE(std::string(c.title) + (c.kind == TestWindow::CsdX11 ? " (X11)" : ""));
    TestWindow& window = Open(c.kind, c.title);
    const WindowHandle w = Find(c.title);
    ASSERT_NE(w, 0u);
    const Rect want = At(50, 60, 420, 310);
    ws->SetWindowPos(w, 50, 60, 420, 310);
    EXPECT_TRUE(Pump([&] {
      const Rect r = ws->GetWindowRect(w);
      return r.left == want.left && r.top == want.top && std::abs(r.Width() - want.Width()) <= c.step &&
             std::abs(r.Height() - want.Height()) <= c.step && (c.step > 0 || r == want);
    })) << Show(ws->GetWindowRect(w));
    window.Stop();
    ASSERT_TRUE(Pump([&] { return !ws->IsWindow(w); }));
  }
}

// With quick placement a new window is held unseen until the program has looked at it as the
// foreground window: one it places is first seen in its place, one it leaves is seen as it was.
// A program that does not answer holds a window no longer than the bound, and the next one not
// at all; without quick placement nothing is held.
TEST_F(KWinLayer, HoldsANewWindowUnseenUntilTheProgramHasLookedAtIt) {
  const auto lines = [](const std::string& title) { return ProbeLines(Session()->Log(), title); };
  const auto first = FirstProbeLine;
  const Rect target = At(60, 70, 420, 310);
  struct Case {
    TestWindow::Kind kind;
    const char* title;
    bool placed;
  };
  const Case cases[] = {{TestWindow::Wayland, "Held wayland placed", true},
                        {TestWindow::X11, "Held x11 placed", true},
                        {TestWindow::Wayland, "Held wayland left", false}};
  // The program's part: each new window is made the foreground one (nobody does in a session
  // without input devices), and one to be placed is placed once it is the foreground window.
  const Case* current = nullptr;
  WindowHandle activated = 0;
  bool moved = false;
  ws->SetChangeHandler([&] {
    if (current == nullptr) return;
    const WindowHandle h = ws->FindWindow(std::nullopt, text::FromUtf8(current->title));
    if (h != 0 && h != activated) {
      activated = h;
      ws->SetForegroundWindow(h);
    }
    if (current->placed && !moved && h != 0 && ws->GetForegroundWindow() == h) {
      moved = true;
      ws->SetWindowPos(h, target.left, target.top, target.Width(), target.Height());
    }
  });
  // A bound that no answer on a loaded machine comes near.
  ws->SetHoldBound(5000);
  ws->HoldNewWindows(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    current = &c;
    moved = false;
    Open(c.kind, c.title);
    ASSERT_TRUE(Pump([&] { return first(c.title, "seen").has_value(); })) << Session()->Log();
    ASSERT_TRUE(first(c.title, "unseen").has_value());
    const Rect seenAt = first(c.title, "seen")->frame;
    if (c.placed) {
      EXPECT_EQ(seenAt, target) << Show(seenAt);
    } else {
      EXPECT_EQ(seenAt, lines(c.title).front().frame) << Show(seenAt);
    }
  }
  current = nullptr;

  // A program that does not answer (its events not handled here meanwhile).
  ws->HoldNewWindows(false);
  ws->SetHoldBound(50);
  ws->HoldNewWindows(true);
  Pump([] { return false; }, std::chrono::milliseconds(300));
  Open(TestWindow::Wayland, "Held unanswered");
  ASSERT_TRUE(WaitUntil([&] { return first("Held unanswered", "seen").has_value(); }, std::chrono::seconds(4),
                        std::chrono::milliseconds(5)))
      << Session()->Log();
  ASSERT_TRUE(first("Held unanswered", "unseen").has_value());
  // Within the bound, but for a loaded machine's delay.
  EXPECT_LT(first("Held unanswered", "seen")->ms - first("Held unanswered", "unseen")->ms, 1000);
  Open(TestWindow::Wayland, "Held unanswered next");
  ASSERT_TRUE(WaitUntil([&] { return !lines("Held unanswered next").empty(); }, std::chrono::seconds(10),
                        std::chrono::milliseconds(5)));
  EXPECT_FALSE(first("Held unanswered next", "unseen").has_value());

  // Without quick placement.
  ws->HoldNewWindows(false);
  Pump([] { return false; }, std::chrono::milliseconds(300));
  Open(TestWindow::Wayland, "Not held");
  ASSERT_TRUE(Pump([&] { return !lines("Not held").empty(); }));
  Pump([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_FALSE(first("Not held", "unseen").has_value());
  ws->SetChangeHandler({});
}

// In a burst of new windows the program decides only on the one in front: a hold that runs out
// on another one meanwhile, while the program answers, does not stop the next window being held.
TEST_F(KWinLayer, AHoldRunningOutBesideAnsweredOnesKeepsHolding) {
  // The program's part: the windows titled so are made the foreground one as they come.
  const std::vector<std::string> inFront{"Burst in front", "After the burst"};
  std::set<WindowHandle> activated;
  ws->SetChangeHandler([&] {
    for (const std::string& title : inFront) {
      const WindowHandle h = ws->FindWindow(std::nullopt, text::FromUtf8(title));
      if (h != 0 && activated.insert(h).second) ws->SetForegroundWindow(h);
    }
  });
  // Long enough for the program to answer within the hold of the window it does not decide on,
  // and short of the program's own patience with a script whose calls it has not taken.
  ws->SetHoldBound(1000);
  ws->HoldNewWindows(true);
  Open(TestWindow::Wayland, "Burst in front");
  ASSERT_TRUE(Pump([&] { return FirstProbeLine("Burst in front", "seen").has_value(); })) << Session()->Log();
  ASSERT_TRUE(FirstProbeLine("Burst in front", "unseen").has_value());
  const WindowHandle front = Find("Burst in front");
  Pump([] { return false; }, std::chrono::milliseconds(200));
  // A window comes while the program is busy with another one: the program answers (it brings
  // that one to the front) but does not come to decide on the new one in its hold.
  Open(TestWindow::Wayland, "Burst behind");
  ASSERT_TRUE(WaitUntil([&] { return FirstProbeLine("Burst behind", "unseen").has_value(); },
                        std::chrono::seconds(10), std::chrono::milliseconds(5)))
      << Session()->Log();
  ws->SetForegroundWindow(front);
  ASSERT_TRUE(WaitUntil([&] { return FirstProbeLine("Burst behind", "seen").has_value(); },
                        std::chrono::seconds(10), std::chrono::milliseconds(5)))
      << Session()->Log();
  EXPECT_GE(FirstProbeLine("Burst behind", "seen")->ms - FirstProbeLine("Burst behind", "unseen")->ms, 900);
  Open(TestWindow::Wayland, "After the burst");
  Pump([&] { return FirstProbeLine("After the burst", "seen").has_value(); }, std::chrono::seconds(5));
  EXPECT_TRUE(FirstProbeLine("After the burst", "unseen").has_value()) << Session()->Log();
  ws->HoldNewWindows(false);
  ws->SetChangeHandler({});
}

// ShowWindow(Normal) returns once KWin reports the window restored, minimised or maximised.
TEST_F(KWinLayer, RestoreReturnsWithTheRestoredFrame) {
  Open(TestWindow::Wayland, "Restore me");
  const WindowHandle w = Find("Restore me");
  ASSERT_NE(w, 0u);
  ws->SetWindowPos(w, 200, 150, 400, 300);
  ASSERT_TRUE(Pump([&] { return ws->GetWindowRect(w) == At(200, 150, 400, 300); }));
  windows.back()->Signal(SIGUSR1);
  ASSERT_TRUE(Pump([&] { return ws->IsZoomed(w); }));
  ws->ShowWindow(w, ShowCommand::Normal);
  EXPECT_FALSE(ws->IsZoomed(w));
  EXPECT_EQ(ws->GetWindowRect(w), At(200, 150, 400, 300)) << Show(ws->GetWindowRect(w));
  windows.back()->Signal(SIGUSR2);
  ASSERT_TRUE(Pump([&] { return ws->IsIconic(w); }));
  ws->ShowWindow(w, ShowCommand::Normal);
  EXPECT_FALSE(ws->IsIconic(w));
}

// A restore that KWin never reports (the script stopped) ends at its bound, with the program's
// thread asleep between the events it handles meanwhile rather than looking again and again.
TEST_F(KWinLayer, AnUnansweredRestoreWaitsAsleep) {
  Open(TestWindow::Wayland, "Restore unanswered");
  const WindowHandle w = Find("Restore unanswered");
  ASSERT_NE(w, 0u);
  windows.back()->Signal(SIGUSR2);
  ASSERT_TRUE(Pump([&] { return ws->IsIconic(w); }));
  ws->Stop();
  const auto threadCpu = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  };
  const auto cpuBefore = threadCpu();
  const auto wallBefore = std::chrono::steady_clock::now();
  ws->ShowWindow(w, ShowCommand::Normal);
  const auto wall = std::chrono::steady_clock::now() - wallBefore;
  const auto cpu = threadCpu() - cpuBefore;
  EXPECT_GE(wall, std::chrono::milliseconds(450));
  EXPECT_LT(cpu, wall / 5) << std::chrono::duration_cast<std::chrono::milliseconds>(cpu).count() << " ms of CPU in "
                           << std::chrono::duration_cast<std::chrono::milliseconds>(wall).count() << " ms";
}

// The watch cycle over the KWin layer, as over X11.
class WatchOnKWin : public KWinLayer {
 protected:
  void SetUp() override {
    KWinLayer::SetUp();
    controls.screenWidth = 1280;
    controls.screenHeight = 800;
    cycle = std::make_unique<WatchCycle>(*ws, state, controls);
  }
  void TearDown() override {
    cycle.reset();
    KWinLayer::TearDown();
  }
  // Brings `w` to the front and runs the cycle as the program's timers do, until `done`.
  template <class Done>
  bool CycleUntil(WindowHandle w, Done done, std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
    ws->SetForegroundWindow(w);
    return Pump(
        [&] {
          cycle->OnTimer3();
          cycle->OnTimer1();
          return done();
        },
        timeout);
  }
  bool PlacedAt(WindowHandle w, const Rect& place) {
    return CycleUntil(w, [&] { return ws->GetWindowRect(w) == place; });
  }

  FakeWatchControls controls;
  WatchState state;
  std::unique_ptr<WatchCycle> cycle;
};

// A window whose title comes late is placed once it matches; with "first time only" a window
// the user moved afterwards stays where the user put it.
TEST_F(WatchOnKWin, TitleSetLateAndFirstTimeOnly) {
  state.List = MakeList({{U"0400,0300,0050,0060", U"Report"}});
  controls.checks[5] = true;
  TestWindow& p = Open(TestWindow::Wayland, "Untitled");
  const WindowHandle w = Find("Untitled");
  ASSERT_NE(w, 0u);
  const Rect before = ws->GetWindowRect(w);
  EXPECT_FALSE(CycleUntil(w, [&] { return ws->GetWindowRect(w) != before; }, std::chrono::milliseconds(1500)));
  p.SetTitle("Report 2026");
  EXPECT_TRUE(PlacedAt(w, At(50, 60, 400, 300))) << Show(ws->GetWindowRect(w));
  ws->SetWindowPos(w, 500, 400, 400, 300);
  ASSERT_TRUE(Pump([&] { return ws->GetWindowRect(w) == At(500, 400, 400, 300); }));
  EXPECT_FALSE(CycleUntil(w, [&] { return ws->GetWindowRect(w) != At(500, 400, 400, 300); },
                          std::chrono::milliseconds(1500)));
}

// Undo maximise: the window is restored first, so a 0 field keeps the restored size.
TEST_F(WatchOnKWin, MaximisedWindowIsPlacedWithItsRestoredSize) {
  state.List = MakeList({{U"0000,0000,0100,0100", U"Maxi"}});
  controls.maxResetMode = U"ON";
  Open(TestWindow::Wayland, "Maxi");
  const WindowHandle w = Find("Maxi");
  ASSERT_NE(w, 0u);
  const Rect before = ws->GetWindowRect(w);
  windows.back()->Signal(SIGUSR1);
  ASSERT_TRUE(Pump([&] { return ws->IsZoomed(w) && ws->GetWindowRect(w).Width() > 1000; }));
  EXPECT_TRUE(PlacedAt(w, At(100, 100, before.Width(), before.Height()))) << Show(ws->GetWindowRect(w));
  EXPECT_FALSE(ws->IsZoomed(w));
}

// A placed window that the user moves away, then minimises or maximises and restores, with first
// time only ticked. Minimised while move on return from icon is ticked, it leaves the register and
// is placed again once it is restored and in front; without that, and after a maximise, it stays
// where the user put it.
TEST_F(WatchOnKWin, PlacedAgainAfterARestoreFromIconOnly) {
  struct Case {
    const char* title;
    int userAsks;  // the client's request to KWin: SIGUSR2 minimise, SIGUSR1 maximise
    bool moveOnReturn;
    bool placedAgain;
  };
  const Rect entry = At(40, 30, 400, 300);
  const Rect user = At(600, 350, 400, 300);
  state.List = MakeList({{U"0400,0300,0040,0030", U"Comeback"}});
  controls.checks[5] = true;
  for (const Case& c : {Case{"Comeback minimised, move on return", SIGUSR2, true, true},
                        Case{"Comeback minimised", SIGUSR2, false, false},
                        Case{"Comeback maximised", SIGUSR1, true, false}}) {
    SCOPED_TRACE(c.title);
    controls.checks[1] = c.moveOnReturn;
    TestWindow& window = Open(TestWindow::Wayland, c.title);
    const WindowHandle w = Find(c.title);
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(PlacedAt(w, entry)) << Show(ws->GetWindowRect(w));
    ws->SetWindowPos(w, user.left, user.top, user.Width(), user.Height());
    ASSERT_TRUE(Pump([&] { return ws->GetWindowRect(w) == user; }));
    window.Signal(c.userAsks);
    ASSERT_TRUE(Pump([&] { return c.userAsks == SIGUSR2 ? ws->IsIconic(w) : ws->IsZoomed(w); }));
    // While it is minimised the once-a-second look goes on and sees another foreground window (or
    // none), as the program's own timer would; only then is the restored window new to it.
    if (c.userAsks == SIGUSR2) {
      ASSERT_TRUE(Pump([&] {
        cycle->OnTimer1();
        return ws->GetForegroundWindow() != w;
      }));
    }
    // The tidy-up drops a minimised window's row only with move on return ticked.
    cycle->OnTimer3();
    EXPECT_EQ(state.Moved.MovedCount, c.placedAgain ? 0 : 1);
    // Restored and in front: un-maximised by the user, un-minimised by the user's activation.
    if (c.userAsks == SIGUSR1) ws->ShowWindow(w, ShowCommand::Normal);
    const Rect want = c.placedAgain ? entry : user;
    EXPECT_TRUE(CycleUntil(w, [&] { return !ws->IsIconic(w) && !ws->IsZoomed(w) && ws->GetWindowRect(w) == want; }))
        << Show(ws->GetWindowRect(w));
    if (!c.placedAgain) {
      EXPECT_FALSE(CycleUntil(w, [&] { return ws->GetWindowRect(w) != want; }, std::chrono::milliseconds(1500)))
          << Show(ws->GetWindowRect(w));
    }
    window.Stop();
    ASSERT_TRUE(Pump([&] {
      cycle->OnTimer3();
      return !ws->IsWindow(w) && state.Moved.MovedCount == 0;
    }));
  }
}

// The script taken out of KWin and loaded again by the layer, as after a KWin that stalled: the
// windows keep their handles, so a window placed before is not placed again with "first time
// only", the cascade goes on from the window placed before, and a window that closed meanwhile
// is gone.
TEST_F(WatchOnKWin, TheScriptLoadedAgainKeepsHandlesAndTheRegister) {
  state.List = MakeList({{U"0300,0200,0100,0100", U"Steady"}});
  controls.checks[5] = true;
  controls.offsetLeft = 30;
  controls.offsetTop = 20;
  Open(TestWindow::Wayland, "Steady one");
  TestWindow& closing = Open(TestWindow::X11, "Closing meanwhile");
  const WindowHandle first = Find("Steady one");
  const WindowHandle gone = Find("Closing meanwhile");
  ASSERT_NE(first, 0u);
  ASSERT_NE(gone, 0u);
  ASSERT_TRUE(PlacedAt(first, At(100, 100, 300, 200))) << Show(ws->GetWindowRect(first));
  const Rect user = At(600, 400, 300, 200);
  ws->SetWindowPos(first, user.left, user.top, user.Width(), user.Height());
  ASSERT_TRUE(Pump([&] { return ws->GetWindowRect(first) == user; }));

  Session()->UnloadProgramScript();
  ASSERT_TRUE(Pump([&] { return !ws->Ready(); }, std::chrono::seconds(20)));
  closing.Stop();
  ASSERT_TRUE(Pump([&] { return ws->Ready() && !ws->IsWindow(gone); }, std::chrono::seconds(20)));
  EXPECT_EQ(Find("Steady one"), first);
  EXPECT_EQ(state.Moved.MovedCount, 1);
  EXPECT_FALSE(CycleUntil(first, [&] { return ws->GetWindowRect(first) != user; }, std::chrono::milliseconds(1500)))
      << "placed again at " << Show(ws->GetWindowRect(first));
  Open(TestWindow::Wayland, "Steady two");
  const WindowHandle second = Find("Steady two");
  ASSERT_NE(second, 0u);
  EXPECT_TRUE(PlacedAt(second, At(630, 420, 300, 200))) << Show(ws->GetWindowRect(second));
}

// Windows that end in the middle of a cycle: the cycle goes on, and their register rows go.
TEST_F(WatchOnKWin, WindowsVanishingMidCycle) {
  state.List = MakeList({{U"0300,0200,0010,0010", U"Brief"}});
  std::vector<WindowHandle> placed;
  for (int i = 0; i < 3; ++i) {
    TestWindow& p = Open(i % 2 ? TestWindow::X11 : TestWindow::Wayland, "Brief " + std::to_string(i));
    const WindowHandle w = Find(p.title());
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(PlacedAt(w, At(10, 10, 300, 200))) << Show(ws->GetWindowRect(w));
    placed.push_back(w);
    // Gone between the foreground question and the move: the layer reads it as no window.
    ws->SetForegroundWindow(w);
    p.Stop();
    cycle->OnTimer1();
    cycle->OnTimer3();
  }
  EXPECT_TRUE(Pump([&] {
    cycle->OnTimer3();
    return state.Moved.MovedCount == 0;
  }));
}

// Further windows of one entry are cascaded by the offsets; a window that a non-target entry
// names stays where it is, wherever that entry stands in the list.
TEST_F(WatchOnKWin, CascadeAndNonTargetEntries) {
  state.List = MakeList({{U"0300,0200,0100,0100", U"Cascade"}, {U"*******************", U"Keep"}});
  controls.offsetLeft = 30;
  controls.offsetTop = 20;
  Open(TestWindow::Wayland, "Cascade one");
  const WindowHandle first = Find("Cascade one");
  ASSERT_NE(first, 0u);
  EXPECT_TRUE(PlacedAt(first, At(100, 100, 300, 200))) << Show(ws->GetWindowRect(first));
  Open(TestWindow::X11, "Cascade two");
  const WindowHandle second = Find("Cascade two");
  ASSERT_NE(second, 0u);
  EXPECT_TRUE(PlacedAt(second, At(130, 120, 300, 200))) << Show(ws->GetWindowRect(second));
  Open(TestWindow::Wayland, "Cascade Keep");
  const WindowHandle kept = Find("Cascade Keep");
  ASSERT_NE(kept, 0u);
  const Rect before = ws->GetWindowRect(kept);
  EXPECT_FALSE(CycleUntil(kept, [&] { return ws->GetWindowRect(kept) != before; }, std::chrono::milliseconds(1500)));
}

}  // namespace
}  // namespace tarvik::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  ::testing::AddGlobalTestEnvironment(new tarvik::testing::KWinEnvironment({.outputs = 1, .enter = true, .script = TARVIK_KWIN_PROBE}));
  return RUN_ALL_TESTS();
}
