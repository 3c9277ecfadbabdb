// The GNOME layer against a real GNOME Shell (headless, with Xwayland) running the program's
// extension: real Wayland windows and X11 windows, each in a process of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/list_builder.h"
#include "probe_log.h"
#include "fakes/fake_watch_controls.h"
#include "platform/gnome/gnome_window_system.h"
#include "platform/x11/x11_window_system.h"
#include "resources/texts.h"
#include "support/gnome_session.h"
#include "support/rects.h"
#include "support/wait.h"
#include "support/window_process.h"
#include "watch/watch_cycle.h"

namespace tarvik {
namespace {

using testing::At;
using testing::Show;
using testing::GnomeSession;
using testing::WaylandWindowProcess;
using testing::WindowProcess;
using namespace std::chrono_literals;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "gnome_window_system_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// The program's side of one session: the X11 layer on the session's Xwayland as the fallback,
// the GNOME layer on the session's bus, and the lines it had the user told.
struct Program {
  explicit Program(const GnomeSession& session) {
    App();
    // The X11 layer and the X11 test windows find the authority file Mutter wrote here.
    ::setenv("XAUTHORITY", session.xauthority().c_str(), 1);
    x11 = X11WindowSystem::Open(session.display().c_str());
    if (!x11) return;
    windows = std::make_unique<GnomeWindowSystem>(
        *x11, [this](const Notice& n) { told.push_back(n.line); }, session.busAddress());
    windows->Start();
  }
  // Handles the bus's messages and the X server's events until `done` holds.
  template <class Predicate>
  bool Until(Predicate done, std::chrono::milliseconds timeout = 15000ms) {
    return testing::WaitUntil(
        [&] {
          QCoreApplication::processEvents();
          x11->BeginTick();
          windows->BeginTick();
          return done();
        },
        timeout);
  }
  WindowHandle Find(const std::string& title) { return windows->FindWindow(std::nullopt, text::FromUtf8(title)); }

  std::unique_ptr<X11WindowSystem> x11;
  std::unique_ptr<GnomeWindowSystem> windows;
  std::vector<std::string> told;
};

// The frame of the window titled `title` once the Shell has placed it: reported, and the same
// for half a second.
Rect SettledFrame(Program& p, const std::string& title) {
  Rect last;
  auto since = std::chrono::steady_clock::now();
  p.Until([&] {
    const WindowHandle w = p.Find(title);
    const Rect now = w != 0 ? p.windows->GetWindowRect(w) : Rect{};
    if (now != last) {
      last = now;
      since = std::chrono::steady_clock::now();
    }
    return now.Width() > 0 && std::chrono::steady_clock::now() - since >= 500ms;
  });
  return last;
}

class GnomeShellTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { session_ = new GnomeSession(TARVIK_GNOME_EXTENSION_DIR); }
  static void TearDownTestSuite() {
    EXPECT_EQ(session_->ExtensionTrouble(), "");
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(session_->ok()) << session_->error();
    program_ = std::make_unique<Program>(*session_);
    ASSERT_TRUE(program_->x11) << "no X connection to " << session_->display();
    // The layer asks for the extension's state without waiting: it is there a moment later.
    ASSERT_TRUE(program_->Until([&] { return program_->windows->ExtensionActive(); }));
  }

  static GnomeSession* session_;
  std::unique_ptr<Program> program_;
};

GnomeSession* GnomeShellTest::session_ = nullptr;

// The session bus carries none of the window service: every one of its calls there is unknown
// to whoever makes it, and the one call there is, Connect, is refused to a process that does not
// own the program's name.
TEST_F(GnomeShellTest, AnswersNoCallerButTheProgram) {
  WaylandWindowProcess window(*session_, "refused caller target");
  ASSERT_TRUE(window.ok());
  Program& p = *program_;
  ASSERT_TRUE(p.Until([&] { return p.Find("refused caller target") != 0; }));
  const Rect before = p.windows->GetWindowRect(p.Find("refused caller target"));
  const std::string call = "--dest org.example.Tarvik32.Shell --object-path /org/example/Tarvik32/Shell --method "
                           "org.example.Tarvik32.Shell.";
  for (const std::string method : {"GetWindows", "GetFocus", "MoveResizeFrame 1 0 0 10 10", "Activate 1", "Restore 1",
                                   "GetPointer", "GetPrimaryMonitor"}) {
    bool ok = true;
    const std::string out = session_->Gdbus(call + method, &ok);
    EXPECT_FALSE(ok) << method << ": " << out;
    EXPECT_NE(out.find("org.freedesktop.DBus.Error.UnknownMethod"), std::string::npos) << method << ": " << out;
  }
  bool ok = true;
  const std::string out = session_->Gdbus(call + "Handshake.Connect", &ok);
  EXPECT_FALSE(ok) << out;
  EXPECT_NE(out.find("org.freedesktop.DBus.Error.AccessDenied"), std::string::npos) << out;
  EXPECT_EQ(p.windows->GetWindowRect(p.Find("refused caller target")), before);
}

// Another process that owns the program's name after the program ended, instead of it, or
// before it started (the program then runs without its name) runs another file than the
// program: the extension gives it no connection, so it gets no window list, moves nothing, and
// no title reaches it, not even of a window that retitles itself meanwhile.
TEST_F(GnomeShellTest, AProcessOwningTheProgramsNameGetsNothing) {
  WaylandWindowProcess window(*session_, "Squatted target");
  ASSERT_TRUE(window.ok());
  const Rect before = SettledFrame(*program_, "Squatted target");
  std::string title;
  for (const std::string when : {"after", "instead", "before"}) {
    SCOPED_TRACE(when);
    program_.reset();
    ASSERT_TRUE(testing::WaitUntil([&] { return !session_->BusHasName("org.example.Tarvik32"); }, 10000ms));
    testing::TempDir dir;
    testing::ChildProcess squatter({TARVIK_BUS_NAME_HOLDER, "org.example.Tarvik32", "--ask-shell"},
                                   {{"DBUS_SESSION_BUS_ADDRESS", session_->busAddress()}}, {}, dir.path() + "/out");
    const auto output = [&] { return ReadAll(dir.path() + "/out"); };
    ASSERT_TRUE(testing::WaitUntil([&] { return output().find("holding") != std::string::npos; }, 10000ms)) << output();
    // Started after the squatter, the program goes without its name.
    std::unique_ptr<Program> nameless;
    if (when == "before") nameless = std::make_unique<Program>(*session_);
    ASSERT_TRUE(testing::WaitUntil([&] { return output().find("done") != std::string::npos; }, 10000ms)) << output();
    EXPECT_NE(output().find("connect\torg.freedesktop.DBus.Error.AccessDenied"), std::string::npos) << output();
    title = "Squatted target " + when;
    ASSERT_TRUE(window.Command("title " + title));
    if (nameless) {
      EXPECT_FALSE(nameless->Until([&] { return nameless->windows->ExtensionActive(); }, 1000ms));
    }
    squatter.Stop();
    nameless.reset();
    EXPECT_EQ(output().find("signal"), std::string::npos) << output();
    EXPECT_EQ(output().find("windows\tok"), std::string::npos) << output();
  }
  // The program, started afresh, hears of the last title; nothing moved the window meanwhile.
  program_ = std::make_unique<Program>(*session_);
  ASSERT_TRUE(program_->Until([&] { return program_->windows->ExtensionActive() && program_->Find(title) != 0; }));
  EXPECT_EQ(program_->windows->GetWindowRect(program_->Find(title)), before);
}

// A program of another file than the one installed beside the extension, though it owns the
// program's name and speaks the program's part, is turned away: it says so in the extension's
// words and places X11 windows only.
TEST_F(GnomeShellTest, AProgramOfAnotherFileIsTurnedAway) {
  program_.reset();
  ASSERT_TRUE(testing::WaitUntil([&] { return !session_->BusHasName("org.example.Tarvik32"); }, 10000ms));
  struct Serve {
    GnomeSession& session;
    ~Serve() { session.ServeProgram({}); }
  } serve{*session_};
  session_->ServeProgram("/bin/true");
  Program other(*session_);
  ASSERT_TRUE(other.Until([&] { return !other.told.empty(); })) << "nothing told";
  EXPECT_EQ(other.told[0].rfind(texts::kGnomeExtensionRefusedBefore, 0), 0u) << other.told[0];
  EXPECT_NE(other.told[0].find("/bin/tarvik32 may connect"), std::string::npos) << other.told[0];
  EXPECT_FALSE(other.windows->ExtensionActive());
  EXPECT_EQ(other.told.size(), 1u);
}

// The socket the extension hands the program takes no connection but the program's: a process
// that read its address off the bus and connects first is turned away, and the program's own
// connection still comes through afterwards.
TEST_F(GnomeShellTest, TheProgramsSocketTakesNoOtherProcess) {
  WaylandWindowProcess window(*session_, "Socket target");
  ASSERT_TRUE(window.ok());
  const Rect before = SettledFrame(*program_, "Socket target");
  program_.reset();
  ASSERT_TRUE(testing::WaitUntil([&] { return !session_->BusHasName("org.example.Tarvik32"); }, 10000ms));
  // The program's handshake, made by hand so that the other process can connect first.
  App();
  QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(session_->busAddress()),
                                                      QStringLiteral("handshake-by-hand"));
  ASSERT_TRUE(bus.registerService(QStringLiteral("org.example.Tarvik32")));
  const QDBusMessage connect = bus.call(
      QDBusMessage::createMethodCall(QStringLiteral("org.example.Tarvik32.Shell"), QStringLiteral("/org/example/Tarvik32/Shell"),
                                     QStringLiteral("org.example.Tarvik32.Shell.Handshake"), QStringLiteral("Connect")),
      QDBus::Block, 5000);
  ASSERT_EQ(connect.type(), QDBusMessage::ReplyMessage) << connect.errorMessage().toStdString();
  const QString address = connect.arguments().at(0).toString();
  {
    testing::TempDir dir;
    testing::ChildProcess other({TARVIK_BUS_NAME_HOLDER, "--peer", address.toStdString()}, {}, {}, dir.path() + "/out");
    const auto output = [&] { return ReadAll(dir.path() + "/out"); };
    ASSERT_TRUE(testing::WaitUntil([&] { return output().find("done") != std::string::npos; }, 15000ms)) << output();
    EXPECT_EQ(output().find("windows\tok"), std::string::npos) << output();
    EXPECT_EQ(output().find("move\tok"), std::string::npos) << output();
  }
  {
    QDBusConnection peer = QDBusConnection::connectToPeer(address, QStringLiteral("program-peer"));
    ASSERT_TRUE(peer.isConnected());
    const QDBusMessage windows = peer.call(
        QDBusMessage::createMethodCall(QString(), QStringLiteral("/org/example/Tarvik32/Shell"),
                                       QStringLiteral("org.example.Tarvik32.Shell"), QStringLiteral("GetWindows")),
        QDBus::Block, 5000);
    EXPECT_EQ(windows.type(), QDBusMessage::ReplyMessage) << windows.errorMessage().toStdString();
  }
  QDBusConnection::disconnectFromPeer(QStringLiteral("program-peer"));
  bus.unregisterService(QStringLiteral("org.example.Tarvik32"));
  QDBusConnection::disconnectFromBus(QStringLiteral("handshake-by-hand"));
  program_ = std::make_unique<Program>(*session_);
  ASSERT_TRUE(program_->Until([&] { return program_->windows->ExtensionActive() && program_->Find("Socket target") != 0; }));
  EXPECT_EQ(program_->windows->GetWindowRect(program_->Find("Socket target")), before);
}

// What a monitor of the session bus sees while the program works: the handshake, and no title
// of any window, not of those there at the start, new ones, or a retitled one.
TEST_F(GnomeShellTest, AMonitorOfTheSessionBusSeesNoTitle) {
  WaylandWindowProcess first(*session_, "Monitored early Kx4711");
  ASSERT_TRUE(first.ok());
  program_.reset();
  ASSERT_TRUE(testing::WaitUntil([&] { return !session_->BusHasName("org.example.Tarvik32"); }, 10000ms));
  testing::TempDir dir;
  testing::ChildProcess monitor({"dbus-monitor", "--address", session_->busAddress()}, {}, {}, dir.path() + "/monitor");
  const auto seen = [&] { return ReadAll(dir.path() + "/monitor"); };
  ASSERT_TRUE(testing::WaitUntil([&] { return seen().find("NameAcquired") != std::string::npos; }, 10000ms)) << seen();
  program_ = std::make_unique<Program>(*session_);
  Program& p = *program_;
  ASSERT_TRUE(p.Until([&] { return p.windows->ExtensionActive() && p.Find("Monitored early Kx4711") != 0; }));
  WaylandWindowProcess second(*session_, "Monitored late Kx4712");
  ASSERT_TRUE(second.ok());
  ASSERT_TRUE(p.Until([&] { return p.Find("Monitored late Kx4712") != 0; }));
  ASSERT_TRUE(second.Command("title Monitored retitled Kx4713"));
  ASSERT_TRUE(p.Until([&] { return p.Find("Monitored retitled Kx4713") != 0; }));
  EXPECT_NE(seen().find("member=Connect"), std::string::npos) << seen();
  EXPECT_EQ(seen().find("Monitored"), std::string::npos) << seen();
  // Nor any later part of a title (a tag no field of the monitor's own holds, unlike numbers).
  EXPECT_EQ(seen().find("Kx47"), std::string::npos) << seen();
}

TEST_F(GnomeShellTest, ReportsWaylandAndX11Windows) {
  WaylandWindowProcess wayland(*session_, "report wayland", 320, 240);
  WindowProcess x11(session_->display(), "report x11", 300, 200);
  ASSERT_TRUE(wayland.ok());
  ASSERT_TRUE(x11.ok());
  Program& p = *program_;
  ASSERT_TRUE(p.Until([&] { return p.Find("report wayland") != 0 && p.Find("report x11") != 0; }));
  const WindowHandle w = p.Find("report wayland"), x = p.Find("report x11");
  EXPECT_GE(w, GnomeWindowSystem::kFirstHandle);
  EXPECT_NE(w, x);
  EXPECT_EQ(p.windows->GetClassName(w), U"tarvik_wayland_test_window");
  EXPECT_EQ(p.windows->GetClassName(x), U"tarvik-test.TarvikTest");
  EXPECT_EQ(p.windows->GetWindowProcessId(w), static_cast<std::uint32_t>(wayland.pid()));
  EXPECT_TRUE(p.windows->IsWindowVisible(w));
  EXPECT_FALSE(p.windows->IsIconic(w));
  EXPECT_FALSE(p.windows->IsZoomed(w));
  // The frame holds the client and the decorations the toolkit draws. A window named before the
  // Shell has shown it gets its frame reported when it is shown.
  EXPECT_TRUE(p.Until([&] { return p.windows->GetWindowRect(w).Width() >= 320; }));
  EXPECT_GE(p.windows->GetWindowRect(w).Height(), 240);
  // The X11 window is known by its X id too, as the program's own windows are.
  EXPECT_EQ(p.windows->HandleOfX11Window(x11.window()), x);
  EXPECT_EQ(p.windows->GetScreenRect(), (Rect{0, 0, 1280, 800}));
}

TEST_F(GnomeShellTest, PlacesTheFrameExactlyAndActivates) {
  WaylandWindowProcess wayland(*session_, "place wayland");
  WindowProcess x11(session_->display(), "place x11");
  ASSERT_TRUE(wayland.ok());
  ASSERT_TRUE(x11.ok());
  Program& p = *program_;
  ASSERT_TRUE(p.Until([&] { return p.Find("place wayland") != 0 && p.Find("place x11") != 0; }));
  const struct {
    const char* title;
    Rect target;
  } cases[] = {{"place wayland", {100, 150, 600, 500}}, {"place x11", {640, 300, 1040, 620}}};
  for (const auto& c : cases) {
    const WindowHandle h = p.Find(c.title);
    p.windows->SetWindowPos(h, c.target.left, c.target.top, c.target.Width(), c.target.Height());
    EXPECT_TRUE(p.Until([&] { return p.windows->GetWindowRect(h) == c.target; }))
        << c.title << " is at " << p.windows->GetWindowRect(h).left << "," << p.windows->GetWindowRect(h).top << " "
        << p.windows->GetWindowRect(h).Width() << "x" << p.windows->GetWindowRect(h).Height();
    p.windows->SetForegroundWindow(h);
    EXPECT_TRUE(p.Until([&] { return p.windows->GetForegroundWindow() == h; })) << c.title;
  }
}

// A window moved the moment it is first reported, before the Shell has shown it (as quick
// placement does with a window that takes the focus as it maps): the frame asked for is given
// as the Shell shows it, whatever the Shell tells of that on its own.
TEST_F(GnomeShellTest, PlacesAWindowMovedBeforeTheShellShowsIt) {
  Program& p = *program_;
  const struct {
    const char* title;
    bool wayland;
    Rect target;
  } cases[] = {{"early x11", false, {610, 110, 1010, 430}}, {"early wayland", true, {120, 130, 520, 430}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    WindowHandle moved = 0;
    p.windows->SetChangeHandler([&] {
      const WindowHandle h = p.Find(c.title);
      if (h == 0 || moved != 0) return;
      moved = h;
      p.windows->SetWindowPos(h, c.target.left, c.target.top, c.target.Width(), c.target.Height());
    });
    // The layer's reports are taken as they come while the window's process starts.
    const auto meanwhile = [&] {
      QCoreApplication::processEvents();
      p.x11->BeginTick();
      p.windows->BeginTick();
    };
    std::unique_ptr<WindowProcess> x11;
    std::unique_ptr<WaylandWindowProcess> wayland;
    if (c.wayland)
      wayland = std::make_unique<WaylandWindowProcess>(*session_, c.title, 300, 200, 20s, meanwhile);
    else
      x11 = std::make_unique<WindowProcess>(session_->display(), c.title, 300, 200, 100, 100, 10s, meanwhile);
    ASSERT_TRUE(c.wayland ? wayland->ok() : x11->ok());
    EXPECT_TRUE(p.Until([&] { return moved != 0; }));
    EXPECT_TRUE(p.Until([&] { return moved != 0 && p.windows->GetWindowRect(moved) == c.target; }))
        << Show(moved != 0 ? p.windows->GetWindowRect(moved) : Rect{});
    // And it stays there once the Shell is done with it.
    EXPECT_FALSE(p.Until([&] { return p.windows->GetWindowRect(moved) != c.target; }, 700ms))
        << Show(p.windows->GetWindowRect(moved));
    p.windows->SetChangeHandler({});
  }
}

// With quick placement a new window is held unseen as the Shell shows it until the program has
// looked at it as the foreground window: one it places is first seen in its place, one it leaves
// is seen as it was. A program that does not answer holds a window no longer than the bound;
// without quick placement nothing is held. What the Shell shows is told by the benchmark's probe
// (which also gives each window the focus as it is shown).
TEST(GnomeShellHold, HoldsANewWindowUnseenUntilTheProgramHasLookedAtIt) {
  GnomeSession session(TARVIK_GNOME_EXTENSION_DIR, GnomeSession::Extension::Enabled, 60s, {TARVIK_GNOME_PROBE});
  ASSERT_TRUE(session.ok()) << session.error();
  Program p(session);
  ASSERT_TRUE(p.x11);
  ASSERT_TRUE(p.Until([&] { return p.windows->ExtensionActive(); }));
  bench::ProbeLog probe(session.ClientEnvironment().at("HOME") + "/probe.log", 1);
  const auto window = [&](const std::string& title) {
    probe.Read();
    return probe.ByFirstTitle(title);
  };
  const auto event = [&](const std::string& title, const std::string& kind) -> const bench::ProbeEvent* {
    const bench::ProbedWindow* w = window(title);
    if (w == nullptr) return nullptr;
    for (const bench::ProbeEvent& e : w->events) {
      if (e.kind == kind) return &e;
    }
    return nullptr;
  };
  const Rect target{60, 70, 480, 380};
  const struct {
    const char* title;
    bool wayland;
    bool placed;
  } cases[] = {{"Held wayland placed", true, true}, {"Held x11 placed", false, true}, {"Held wayland left", true, false}};
  const char* current = nullptr;
  bool place = false, moved = false;
  p.windows->SetChangeHandler([&] {
    if (current == nullptr || !place || moved) return;
    const WindowHandle h = p.Find(current);
    if (h == 0 || p.windows->GetForegroundWindow() != h) return;
    moved = true;
    p.windows->SetWindowPos(h, target.left, target.top, target.Width(), target.Height());
  });
  // A bound that no answer on a loaded machine comes near.
  p.windows->SetHoldBound(5000);
  p.windows->HoldNewWindows(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    current = c.title;
    place = c.placed;
    moved = false;
    const auto meanwhile = [&] { QCoreApplication::processEvents(); };
    std::unique_ptr<WindowProcess> x11;
    std::unique_ptr<WaylandWindowProcess> wayland;
    if (c.wayland)
      wayland = std::make_unique<WaylandWindowProcess>(session, c.title, 300, 200, 20s, meanwhile);
    else
      x11 = std::make_unique<WindowProcess>(session.display(), c.title, 300, 200, 100, 100, 10s, meanwhile);
    ASSERT_TRUE(p.Until([&] { return event(c.title, "seen") != nullptr; }));
    ASSERT_NE(event(c.title, "unseen"), nullptr);
    const Rect seenAt = event(c.title, "seen")->frame;
    EXPECT_EQ(seenAt, c.placed ? target : event(c.title, "shown")->frame) << Show(seenAt);
    // Let go as the program has answered, far within the bound (loaded machine or not).
    EXPECT_LT(event(c.title, "seen")->us - event(c.title, "unseen")->us, 1000000);
  }
  // The answers went on their own socket, not as calls.
  EXPECT_TRUE(p.windows->AnswersOnTheirOwnSocket());
  current = nullptr;

  // A program that does not answer (its events not handled here meanwhile).
  p.windows->HoldNewWindows(false);
  p.windows->SetHoldBound(50);
  p.windows->HoldNewWindows(true);
  p.Until([] { return false; }, 300ms);
  {
    WaylandWindowProcess unanswered(session, "Held unanswered");
    ASSERT_TRUE(unanswered.ok());
    ASSERT_TRUE(testing::WaitUntil([&] { return event("Held unanswered", "seen") != nullptr; }, 4s, 5ms));
    ASSERT_NE(event("Held unanswered", "unseen"), nullptr);
    // Within the bound, but for a loaded machine's delay.
    EXPECT_LT(event("Held unanswered", "seen")->us - event("Held unanswered", "unseen")->us, 1000000);
  }

  // Without quick placement.
  p.windows->HoldNewWindows(false);
  p.Until([] { return false; }, 300ms);
  WaylandWindowProcess plain(session, "Not held");
  ASSERT_TRUE(plain.ok());
  ASSERT_TRUE(p.Until([&] { return event("Not held", "shown") != nullptr; }));
  p.Until([] { return false; }, 100ms);
  EXPECT_EQ(event("Not held", "unseen"), nullptr);
  p.windows->SetChangeHandler({});
}

TEST_F(GnomeShellTest, FollowsTitlesAndClosedWindows) {
  Program& p = *program_;
  auto first = std::make_unique<WaylandWindowProcess>(*session_, "title before");
  ASSERT_TRUE(first->ok());
  ASSERT_TRUE(p.Until([&] { return p.Find("title before") != 0; }));
  const WindowHandle h = p.Find("title before");
  ASSERT_TRUE(first->Command("title title after ☃"));
  EXPECT_TRUE(p.Until([&] { return p.windows->GetWindowText(h) == U"title after ☃"; }));
  first->Stop();
  EXPECT_TRUE(p.Until([&] { return !p.windows->IsWindow(h); }));
  EXPECT_EQ(p.windows->GetWindowText(h), U"");
  EXPECT_EQ(p.windows->GetWindowRect(h), Rect{});
  // A window made afterwards gets a handle of its own.
  WaylandWindowProcess second(*session_, "title after ☃");
  ASSERT_TRUE(second.ok());
  ASSERT_TRUE(p.Until([&] { return p.Find("title after ☃") != 0; }));
  EXPECT_NE(p.Find("title after ☃"), h);
}

TEST_F(GnomeShellTest, SetsAndPutsBackTheTitleOfAnX11WindowOnly) {
  Program& p = *program_;
  WaylandWindowProcess wayland(*session_, "own title wayland");
  WindowProcess x11(session_->display(), "own title x11");
  ASSERT_TRUE(wayland.ok());
  ASSERT_TRUE(x11.ok());
  ASSERT_TRUE(p.Until([&] { return p.Find("own title wayland") != 0 && p.Find("own title x11") != 0; }));
  const WindowHandle x = p.Find("own title x11");
  EXPECT_EQ(p.windows->SaveTitle(p.Find("own title wayland")), nullptr) << "no program may retitle a Wayland window";
  const auto saved = p.windows->SaveTitle(x);
  ASSERT_NE(saved, nullptr);
  p.windows->SetWindowText(x, U"12時です");
  EXPECT_TRUE(p.Until([&] { return p.windows->GetWindowText(x) == U"12時です"; }));
  p.windows->RestoreTitle(x, *saved);
  EXPECT_TRUE(p.Until([&] { return p.windows->GetWindowText(x) == U"own title x11"; }));
}

TEST_F(GnomeShellTest, RestoresAMaximisedWindowBeforeItReturns) {
  Program& p = *program_;
  WaylandWindowProcess window(*session_, "restore me", 400, 300);
  ASSERT_TRUE(window.ok());
  ASSERT_TRUE(p.Until([&] { return p.Find("restore me") != 0; }));
  const WindowHandle h = p.Find("restore me");
  // Asked before its first frame was presented, the client takes the maximised size as told but
  // goes on drawing at its own, and the Shell keeps the window's frame at that.
  ASSERT_TRUE(p.Until([&] { return window.Painted(); }));
  ASSERT_TRUE(window.Command("maximize"));
  ASSERT_TRUE(p.Until([&] { return p.windows->IsZoomed(h) && p.windows->GetWindowRect(h).Width() == 1280; }));
  p.windows->ShowWindow(h, ShowCommand::Normal);
  // Answered at once, with no event handled in between.
  EXPECT_FALSE(p.windows->IsZoomed(h));
  EXPECT_LT(p.windows->GetWindowRect(h).Width(), 1280);
  ASSERT_TRUE(window.Command("minimize"));
  ASSERT_TRUE(p.Until([&] { return p.windows->IsIconic(h); }));
  p.windows->ShowWindow(h, ShowCommand::Normal);
  EXPECT_FALSE(p.windows->IsIconic(h));
  EXPECT_TRUE(p.Until([&] { return !p.windows->IsIconic(h); }, 2000ms));
}

// A restore the Shell does not answer (the Shell stopped) is waited out asleep, not by looking
// again and again; the answer that comes once the Shell goes on is taken all the same.
TEST_F(GnomeShellTest, AnUnansweredRestoreWaitsAsleep) {
  Program& p = *program_;
  WaylandWindowProcess window(*session_, "restore unanswered", 400, 300);
  ASSERT_TRUE(window.ok());
  ASSERT_TRUE(p.Until([&] { return p.Find("restore unanswered") != 0; }));
  const WindowHandle h = p.Find("restore unanswered");
  ASSERT_TRUE(window.Command("maximize"));
  ASSERT_TRUE(p.Until([&] { return p.windows->IsZoomed(h); }));
  const pid_t shell = session_->ShellPid();
  ASSERT_GT(shell, 0);
  const auto threadCpu = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  };
  ASSERT_EQ(::kill(shell, SIGSTOP), 0);
  const auto cpuBefore = threadCpu();
  const auto wallBefore = std::chrono::steady_clock::now();
  p.windows->ShowWindow(h, ShowCommand::Normal);
  const auto wall = std::chrono::steady_clock::now() - wallBefore;
  const auto cpu = threadCpu() - cpuBefore;
  ::kill(shell, SIGCONT);
  EXPECT_GE(wall, 1500ms);
  EXPECT_LT(cpu, wall / 5) << std::chrono::duration_cast<std::chrono::milliseconds>(cpu).count() << " ms of CPU in "
                           << std::chrono::duration_cast<std::chrono::milliseconds>(wall).count() << " ms";
  EXPECT_TRUE(p.Until([&] { return !p.windows->IsZoomed(h); }));
}

// The extension disabled and enabled again in the same GNOME Shell: meanwhile the X11 layer finds
// the windows, while the extension's handles stay those of their windows, as last reported; once
// it is back each window has its handle of before, and one that closed meanwhile has ended.
TEST_F(GnomeShellTest, FallsBackWhileTheExtensionIsDisabledAndTakesItUpAgain) {
  Program& p = *program_;
  WaylandWindowProcess wayland(*session_, "fallback wayland");
  WindowProcess x11(session_->display(), "fallback x11");
  auto closing = std::make_unique<WaylandWindowProcess>(*session_, "closing meanwhile");
  ASSERT_TRUE(wayland.ok());
  ASSERT_TRUE(x11.ok());
  ASSERT_TRUE(closing->ok());
  ASSERT_TRUE(p.Until([&] {
    return p.Find("fallback wayland") != 0 && p.Find("fallback x11") != 0 && p.Find("closing meanwhile") != 0;
  }));
  const WindowHandle before = p.Find("fallback wayland");
  const WindowHandle x11Before = p.Find("fallback x11");
  const WindowHandle gone = p.Find("closing meanwhile");

  ASSERT_TRUE(session_->SetExtensionEnabled(false));
  ASSERT_TRUE(p.Until([&] { return !p.windows->ExtensionActive(); }));
  // The X11 window is found through the X11 layer now; the extension's windows are still known
  // by their handles.
  EXPECT_TRUE(p.Until([&] { return p.Find("fallback x11") != 0; }));
  EXPECT_LT(p.Find("fallback x11"), GnomeWindowSystem::kFirstHandle);
  EXPECT_EQ(p.Find("fallback wayland"), 0u);
  EXPECT_TRUE(p.windows->IsWindow(before));
  EXPECT_EQ(p.windows->GetWindowText(before), U"fallback wayland");
  closing.reset();

  ASSERT_TRUE(session_->SetExtensionEnabled(true));
  ASSERT_TRUE(p.Until([&] { return p.windows->ExtensionActive() && p.Find("fallback wayland") != 0; }));
  EXPECT_EQ(p.Find("fallback wayland"), before);
  EXPECT_EQ(p.Find("fallback x11"), x11Before);
  EXPECT_FALSE(p.windows->IsWindow(gone));
  EXPECT_EQ(p.told, (std::vector<std::string>{texts::kGnomeExtensionGone, texts::kGnomeExtensionBack}));
}

// The watch cycle over the GNOME layer, as over X11 and KWin, with Wayland and X11 windows.
class WatchOnGnome : public GnomeShellTest {
 protected:
  void SetUp() override {
    GnomeShellTest::SetUp();
    controls.screenWidth = 1280;
    controls.screenHeight = 800;
    cycle = std::make_unique<WatchCycle>(*program_->windows, state, controls);
  }
  void TearDown() override {
    cycle.reset();
    x11Windows.clear();
    waylandWindows.clear();
  }
  WaylandWindowProcess& Wayland(const std::string& title) {
    waylandWindows.push_back(std::make_unique<WaylandWindowProcess>(*session_, title));
    EXPECT_TRUE(waylandWindows.back()->ok()) << title;
    return *waylandWindows.back();
  }
  WindowProcess& X11(const std::string& title) {
    x11Windows.push_back(std::make_unique<WindowProcess>(session_->display(), title));
    EXPECT_TRUE(x11Windows.back()->ok()) << title;
    return *x11Windows.back();
  }
  WindowHandle Find(const std::string& title) {
    WindowHandle h = 0;
    program_->Until([&] { return (h = program_->Find(title)) != 0; });
    return h;
  }
  Rect RectOf(WindowHandle w) { return program_->windows->GetWindowRect(w); }
  // The frame of a new window once the Shell has placed it: reported, and the same for half a
  // second (its first frame comes before the Shell's own placement).
  Rect Settled(WindowHandle w) {
    Rect last;
    auto since = std::chrono::steady_clock::now();
    program_->Until([&] {
      const Rect now = RectOf(w);
      if (now != last) {
        last = now;
        since = std::chrono::steady_clock::now();
      }
      return now.Width() > 0 && std::chrono::steady_clock::now() - since >= 500ms;
    });
    return last;
  }
  // Brings `w` to the front (again each second: a Shell under load may let a request pass) and
  // runs the cycle as the program's timers do, until `done`.
  template <class Done>
  bool CycleUntil(WindowHandle w, Done done, std::chrono::milliseconds timeout = 10000ms) {
    auto next = std::chrono::steady_clock::now();
    return program_->Until(
        [&] {
          if (std::chrono::steady_clock::now() >= next) {
            program_->windows->SetForegroundWindow(w);
            next = std::chrono::steady_clock::now() + 1s;
          }
          cycle->OnTimer3();
          cycle->OnTimer1();
          return done();
        },
        timeout);
  }
  bool PlacedAt(WindowHandle w, const Rect& place) {
    return CycleUntil(w, [&] { return RectOf(w) == place; });
  }

  testing::FakeWatchControls controls;
  WatchState state;
  std::unique_ptr<WatchCycle> cycle;
  std::vector<std::unique_ptr<WaylandWindowProcess>> waylandWindows;
  std::vector<std::unique_ptr<WindowProcess>> x11Windows;
};

// A window whose title comes late is placed once it matches; with "first time only" a window
// the user moved afterwards stays where the user put it.
TEST_F(WatchOnGnome, TitleSetLateAndFirstTimeOnly) {
  state.List = testing::MakeList({{U"0400,0300,0050,0060", U"Report"}});
  controls.checks[5] = true;
  WaylandWindowProcess& window = Wayland("Untitled");
  const WindowHandle w = Find("Untitled");
  ASSERT_NE(w, 0u);
  const Rect before = Settled(w);
  EXPECT_FALSE(CycleUntil(
      w, [&] { return RectOf(w) != before; }, 1500ms))
      << Show(RectOf(w)) << " from " << Show(before);
  ASSERT_TRUE(window.Command("title Report 2026"));
  EXPECT_TRUE(PlacedAt(w, At(50, 60, 400, 300))) << Show(RectOf(w));
  program_->windows->SetWindowPos(w, 500, 400, 400, 300);
  ASSERT_TRUE(program_->Until([&] { return RectOf(w) == At(500, 400, 400, 300); }));
  EXPECT_FALSE(CycleUntil(
      w, [&] { return RectOf(w) != At(500, 400, 400, 300); }, 1500ms));
}

// Undo maximise: the window is restored first, so a 0 field keeps the restored size.
TEST_F(WatchOnGnome, MaximisedWindowIsPlacedWithItsRestoredSize) {
  state.List = testing::MakeList({{U"0000,0000,0100,0100", U"Maxi"}});
  controls.maxResetMode = U"ON";
  WaylandWindowProcess& window = Wayland("Maxi");
  const WindowHandle w = Find("Maxi");
  ASSERT_NE(w, 0u);
  const Rect before = Settled(w);
  ASSERT_TRUE(program_->Until([&] { return window.Painted(); }));
  ASSERT_TRUE(window.Command("maximize"));
  ASSERT_TRUE(program_->Until([&] { return program_->windows->IsZoomed(w) && RectOf(w).Width() == 1280; }));
  EXPECT_TRUE(PlacedAt(w, At(100, 100, before.Width(), before.Height())))
      << Show(RectOf(w)) << " from " << Show(before);
  EXPECT_FALSE(program_->windows->IsZoomed(w));
}

// A placed window that the user moves away, then minimises or maximises and restores, with first
// time only ticked. Minimised while move on return from icon is ticked, it leaves the register and
// is placed again once it is restored and in front; without that, and after a maximise, it stays
// where the user put it.
TEST_F(WatchOnGnome, PlacedAgainAfterARestoreFromIconOnly) {
  struct Case {
    const char* title;
    const char* userAsks;  // the client's request to the Shell
    bool moveOnReturn;
    bool placedAgain;
  };
  const Rect entry = At(40, 30, 400, 300);
  const Rect user = At(600, 350, 400, 300);
  state.List = testing::MakeList({{U"0400,0300,0040,0030", U"Comeback"}});
  controls.checks[5] = true;
  GnomeWindowSystem& ws = *program_->windows;
  for (const Case& c :
       {Case{"Comeback minimised, move on return", "minimize", true, true},
        Case{"Comeback minimised", "minimize", false, false}, Case{"Comeback maximised", "maximize", true, false}}) {
    SCOPED_TRACE(c.title);
    controls.checks[1] = c.moveOnReturn;
    WaylandWindowProcess& window = Wayland(c.title);
    const WindowHandle w = Find(c.title);
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(PlacedAt(w, entry)) << Show(RectOf(w));
    ws.SetWindowPos(w, user.left, user.top, user.Width(), user.Height());
    ASSERT_TRUE(program_->Until([&] { return RectOf(w) == user; }));
    const bool minimise = std::string(c.userAsks) == "minimize";
    ASSERT_TRUE(window.Command(c.userAsks));
    // Minimised, it hands the focus on; a cycle runs meanwhile, as the program's timer does.
    ASSERT_TRUE(
        program_->Until([&] { return minimise ? ws.IsIconic(w) && ws.GetForegroundWindow() != w : ws.IsZoomed(w); }));
    cycle->OnTimer1();
    // The tidy-up drops a minimised window's row only with move on return ticked.
    cycle->OnTimer3();
    EXPECT_EQ(state.Moved.MovedCount, c.placedAgain ? 0 : 1);
    // Restored and in front: un-maximised by the user, un-minimised by the user's activation.
    if (!minimise) ws.ShowWindow(w, ShowCommand::Normal);
    const Rect want = c.placedAgain ? entry : user;
    EXPECT_TRUE(CycleUntil(w, [&] { return !ws.IsIconic(w) && !ws.IsZoomed(w) && RectOf(w) == want; }))
        << Show(RectOf(w));
    if (!c.placedAgain) {
      EXPECT_FALSE(CycleUntil(
          w, [&] { return RectOf(w) != want; }, 1500ms))
          << Show(RectOf(w));
    }
    window.Stop();
    ASSERT_TRUE(program_->Until([&] {
      cycle->OnTimer3();
      return !ws.IsWindow(w) && state.Moved.MovedCount == 0;
    }));
  }
}

// The extension disabled and enabled again while the same GNOME Shell runs, as GNOME Shell 43
// does to it at each lock and unlock of the screen (its session-modes list only the user's
// session; a headless Shell without a display manager has no screen shield to lock, so the
// test does the same by hand): the windows keep their handles, so the window in front is not
// placed again with "first time only", and the cascade goes on from the window placed before.
TEST_F(WatchOnGnome, TheExtensionBackInTheSameShellKeepsHandlesAndTheRegister) {
  state.List = testing::MakeList({{U"0300,0200,0100,0100", U"Locked"}});
  controls.checks[5] = true;
  controls.offsetLeft = 30;
  controls.offsetTop = 20;
  Wayland("Locked one");
  const WindowHandle first = Find("Locked one");
  ASSERT_NE(first, 0u);
  ASSERT_TRUE(PlacedAt(first, At(100, 100, 300, 200))) << Show(RectOf(first));
  const Rect user = At(600, 400, 300, 200);
  program_->windows->SetWindowPos(first, user.left, user.top, user.Width(), user.Height());
  ASSERT_TRUE(program_->Until([&] { return RectOf(first) == user; }));

  struct Enable {
    GnomeSession& session;
    ~Enable() { session.SetExtensionEnabled(true); }
  } enable{*session_};
  ASSERT_TRUE(session_->SetExtensionEnabled(false));
  // The cycle and the register's tidy-up go on meanwhile, as the program's timers do.
  ASSERT_TRUE(program_->Until([&] {
    cycle->OnTimer3();
    cycle->OnTimer1();
    return !program_->windows->ExtensionActive();
  }));
  program_->Until(
      [&] {
        cycle->OnTimer3();
        cycle->OnTimer1();
        return false;
      },
      1000ms);
  ASSERT_TRUE(session_->SetExtensionEnabled(true));
  ASSERT_TRUE(program_->Until([&] {
    cycle->OnTimer3();
    cycle->OnTimer1();
    return program_->windows->ExtensionActive();
  }));
  EXPECT_EQ(Find("Locked one"), first);
  EXPECT_EQ(state.Moved.MovedCount, 1);
  EXPECT_FALSE(CycleUntil(
      first, [&] { return RectOf(first) != user; }, 1500ms))
      << "placed again at " << Show(RectOf(first));
  Wayland("Locked two");
  const WindowHandle second = Find("Locked two");
  ASSERT_NE(second, 0u);
  EXPECT_TRUE(PlacedAt(second, At(630, 420, 300, 200))) << Show(RectOf(second));
}

// Windows that end in the middle of a cycle: the cycle goes on, and their register rows go.
TEST_F(WatchOnGnome, WindowsVanishingMidCycle) {
  state.List = testing::MakeList({{U"0300,0200,0010,0010", U"Brief"}});
  for (int i = 0; i < 3; ++i) {
    const std::string title = "Brief " + std::to_string(i);
    if (i % 2)
      X11(title);
    else
      Wayland(title);
    const WindowHandle w = Find(title);
    ASSERT_NE(w, 0u) << title;
    EXPECT_TRUE(PlacedAt(w, At(10, 10, 300, 200))) << title << " at " << Show(RectOf(w));
    // Gone between the foreground question and the move: the layer reads it as no window.
    program_->windows->SetForegroundWindow(w);
    if (i % 2)
      x11Windows.back()->Stop();
    else
      waylandWindows.back()->Stop();
    cycle->OnTimer1();
    cycle->OnTimer3();
  }
  EXPECT_TRUE(program_->Until([&] {
    cycle->OnTimer3();
    return state.Moved.MovedCount == 0;
  }));
}

// Further windows of one entry are cascaded by the offsets; a window that a non-target entry
// names stays where it is, wherever that entry stands in the list.
TEST_F(WatchOnGnome, CascadeAndNonTargetEntries) {
  state.List = testing::MakeList({{U"0300,0200,0100,0100", U"Cascade"}, {U"*******************", U"Keep"}});
  controls.offsetLeft = 30;
  controls.offsetTop = 20;
  Wayland("Cascade one");
  const WindowHandle first = Find("Cascade one");
  ASSERT_NE(first, 0u);
  EXPECT_TRUE(PlacedAt(first, At(100, 100, 300, 200))) << Show(RectOf(first));
  X11("Cascade two");
  const WindowHandle second = Find("Cascade two");
  ASSERT_NE(second, 0u);
  EXPECT_TRUE(PlacedAt(second, At(130, 120, 300, 200))) << Show(RectOf(second));
  Wayland("Cascade Keep");
  const WindowHandle kept = Find("Cascade Keep");
  ASSERT_NE(kept, 0u);
  const Rect before = Settled(kept);
  EXPECT_FALSE(CycleUntil(
      kept, [&] { return RectOf(kept) != before; }, 1500ms))
      << Show(RectOf(kept)) << " from " << Show(before);
}

// Two monitors side by side: the screen is the first, and a Wayland and an X11 window go
// pixel-exact onto the second, in the first one's coordinates.
TEST(GnomeShellTwoMonitors, PlacesWindowsOnTheSecondMonitor) {
  GnomeSession session(TARVIK_GNOME_EXTENSION_DIR, GnomeSession::Extension::Enabled, 60000ms, {}, 2);
  ASSERT_TRUE(session.ok()) << session.error();
  Program p(session);
  ASSERT_TRUE(p.x11);
  ASSERT_TRUE(p.Until([&] { return p.windows->ExtensionActive() && p.windows->GetScreenRect().Width() > 0; }));
  EXPECT_EQ(p.windows->GetScreenRect(), (Rect{0, 0, 1280, 800}));
  WaylandWindowProcess wayland(session, "second monitor wayland");
  WindowProcess x11(session.display(), "second monitor x11");
  ASSERT_TRUE(wayland.ok());
  ASSERT_TRUE(x11.ok());
  ASSERT_TRUE(p.Until([&] { return p.Find("second monitor wayland") != 0 && p.Find("second monitor x11") != 0; }));
  const struct {
    const char* title;
    Rect target;
  } cases[] = {{"second monitor wayland", At(1400, 120, 420, 310)}, {"second monitor x11", At(1300, 500, 300, 250)}};
  for (const auto& c : cases) {
    const WindowHandle h = p.Find(c.title);
    p.windows->SetWindowPos(h, c.target.left, c.target.top, c.target.Width(), c.target.Height());
    EXPECT_TRUE(p.Until([&] { return p.windows->GetWindowRect(h) == c.target; }))
        << c.title << " is at " << Show(p.windows->GetWindowRect(h));
  }
  EXPECT_EQ(session.ExtensionTrouble(), "");
}

// Without the extension at work: one line that says how to enable it, and the X11 layer meanwhile.
// Installed but not enabled, the program may offer to enable it, and GNOME Shell does so when
// asked.
TEST(GnomeShellWithoutExtension, SaysHowToEnableItAndPlacesX11Windows) {
  const struct {
    GnomeSession::Extension extension;
    const char* told;
  } cases[] = {{GnomeSession::Extension::Installed, texts::kGnomeExtensionNotEnabled},
               {GnomeSession::Extension::Absent, texts::kGnomeExtensionNotInstalled}};
  for (const auto& c : cases) {
    GnomeSession session(TARVIK_GNOME_EXTENSION_DIR, c.extension);
    ASSERT_TRUE(session.ok()) << session.error();
    Program p(session);
    ASSERT_TRUE(p.x11);
    EXPECT_FALSE(p.windows->ExtensionActive());
    const std::string told = texts::NamingExtension(c.told, session.uuid());
    EXPECT_EQ(p.told, std::vector<std::string>{told});
    EXPECT_EQ(p.windows->EnableOffered(), c.extension == GnomeSession::Extension::Installed);
    WindowProcess x11(session.display(), "x11 meanwhile");
    ASSERT_TRUE(x11.ok());
    EXPECT_TRUE(p.Until([&] { return p.Find("x11 meanwhile") != 0; }));
    if (c.extension == GnomeSession::Extension::Installed) {
      // The user says yes to the offer: the extension places the windows from then on.
      ASSERT_TRUE(p.windows->EnableExtension());
      EXPECT_TRUE(p.Until(
          [&] { return p.windows->ExtensionActive() && p.Find("x11 meanwhile") >= GnomeWindowSystem::kFirstHandle; }));
      EXPECT_EQ(p.told, (std::vector<std::string>{told, texts::kGnomeExtensionEnabled}));
    }
  }
}

// An extension that GNOME Shell refused, as out of date or for an error, is told as such, the
// error with the Shell's own text; neither is offered to be enabled.
TEST(GnomeShellWithoutExtension, TellsAnExtensionOutOfDateOrFailedAsSuch) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    std::string marker;  // what the form carries that makes the Shell refuse it
    const char* told;
  } cases[] = {{"out of date", "", texts::kGnomeExtensionOutOfDate},
               {"failed", "broken on purpose by the test", texts::kGnomeExtensionFailed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir copy;
    fs::copy(TARVIK_GNOME_EXTENSION_DIR, copy.path(), fs::copy_options::recursive);
    // The form the Shell loads, made to fail or to fit no Shell.
    const std::string uuid = testing::ExtensionFormFor(copy.path());
    ASSERT_FALSE(uuid.empty());
    const std::string form = copy.path() + "/" + uuid;
    if (c.marker.empty()) {
      std::ifstream in(form + "/metadata.json");
      std::string metadata((std::istreambuf_iterator<char>(in)), {});
      const auto from = metadata.find("\"shell-version\"");
      metadata = metadata.substr(0, from) + "\"shell-version\": [\"0\"]\n}\n";
      std::ofstream(form + "/metadata.json") << metadata;
    } else {
      std::ofstream(form + "/extension.js", std::ios::app)
          << "\nthrow new Error('" << c.marker << "');\n";
    }
    GnomeSession session(copy.path(), GnomeSession::Extension::EnabledNotWaited);
    ASSERT_TRUE(session.ok()) << session.error();
    ASSERT_EQ(session.uuid(), uuid);
    Program p(session);
    ASSERT_EQ(p.told.size(), 1u);
    const std::string& line = p.told[0];
    const std::string expected = texts::NamingExtension(c.told, uuid, "@ERROR@");
    EXPECT_EQ(line.substr(0, expected.find("@ERROR@")), expected.substr(0, expected.find("@ERROR@"))) << line;
    if (!c.marker.empty()) {
      EXPECT_NE(line.find(c.marker), std::string::npos) << line;
    }
    EXPECT_FALSE(p.windows->EnableOffered());
  }
}

}  // namespace
}  // namespace tarvik
