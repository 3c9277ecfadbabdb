// The GNOME layer against a real GNOME Shell (headless, with Xwayland) running the program's
// extension: real Wayland windows and X11 windows, each in a process of its own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gnome/gnome_window_system.h"
#include "platform/x11/x11_window_system.h"
#include "resources/texts.h"
#include "support/gnome_session.h"
#include "support/wait.h"
#include "support/window_process.h"

namespace tarvik {
namespace {

using testing::GnomeSession;
using testing::WaylandWindowProcess;
using testing::WindowProcess;
using namespace std::chrono_literals;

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
        *x11, [this](std::uint32_t xid) { return x11->HandleOf(xid); },
        [this](const std::string& line) { told.push_back(line); }, session.busAddress());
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

class GnomeShellTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { session_ = new GnomeSession(TARVIK_GNOME_EXTENSION_DIR); }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(session_->ok()) << session_->error();
    program_ = std::make_unique<Program>(*session_);
    ASSERT_TRUE(program_->x11) << "no X connection to " << session_->display();
    ASSERT_TRUE(program_->windows->ExtensionActive());
  }

  static GnomeSession* session_;
  std::unique_ptr<Program> program_;
};

GnomeSession* GnomeShellTest::session_ = nullptr;

TEST_F(GnomeShellTest, AnswersNoCallerButTheProgram) {
  WaylandWindowProcess window(*session_, "refused caller target");
  ASSERT_TRUE(window.ok());
  Program& p = *program_;
  ASSERT_TRUE(p.Until([&] { return p.Find("refused caller target") != 0; }));
  const Rect before = p.windows->GetWindowRect(p.Find("refused caller target"));
  // Every method, called by a process of the session that does not own the program's name.
  const std::string call = "--dest org.example.Tarvik32.Shell --object-path /org/example/Tarvik32/Shell --method "
                           "org.example.Tarvik32.Shell.";
  for (const std::string method : {"GetWindows", "GetFocus", "MoveResizeFrame 1 0 0 10 10", "Activate 1", "Restore 1",
                                   "GetPointer", "GetPrimaryMonitor"}) {
    bool ok = true;
    const std::string out = session_->Gdbus(call + method, &ok);
    EXPECT_FALSE(ok) << method << ": " << out;
    EXPECT_NE(out.find("org.freedesktop.DBus.Error.AccessDenied"), std::string::npos) << method << ": " << out;
  }
  // Not even with a window id it knows: nothing moves.
  bool ok = true;
  const std::string windows = session_->Gdbus(call + "GetWindows", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.windows->GetWindowRect(p.Find("refused caller target")), before);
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
  EXPECT_EQ(p.windows->HandleOf(x11.window()), x);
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

TEST_F(GnomeShellTest, FallsBackWhileTheExtensionIsDisabledAndTakesItUpAgain) {
  Program& p = *program_;
  WaylandWindowProcess wayland(*session_, "fallback wayland");
  WindowProcess x11(session_->display(), "fallback x11");
  ASSERT_TRUE(wayland.ok());
  ASSERT_TRUE(x11.ok());
  ASSERT_TRUE(p.Until([&] { return p.Find("fallback wayland") != 0 && p.Find("fallback x11") != 0; }));
  const WindowHandle before = p.Find("fallback wayland");

  ASSERT_TRUE(session_->SetExtensionEnabled(false));
  ASSERT_TRUE(p.Until([&] { return !p.windows->ExtensionActive(); }));
  // Only the X11 window is found now, through the X11 layer; the extension's handles have ended.
  EXPECT_TRUE(p.Until([&] { return p.Find("fallback x11") != 0; }));
  EXPECT_LT(p.Find("fallback x11"), GnomeWindowSystem::kFirstHandle);
  EXPECT_EQ(p.Find("fallback wayland"), 0u);
  EXPECT_FALSE(p.windows->IsWindow(before));

  ASSERT_TRUE(session_->SetExtensionEnabled(true));
  ASSERT_TRUE(p.Until([&] { return p.windows->ExtensionActive() && p.Find("fallback wayland") != 0; }));
  EXPECT_NE(p.Find("fallback wayland"), before);
  EXPECT_GE(p.Find("fallback x11"), GnomeWindowSystem::kFirstHandle);
  EXPECT_EQ(p.told, (std::vector<std::string>{texts::kGnomeExtensionGone, texts::kGnomeExtensionBack}));
}

// Without the extension at work: one line that says how to enable it, and the X11 layer meanwhile.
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
    EXPECT_EQ(p.told, std::vector<std::string>{c.told});
    WindowProcess x11(session.display(), "x11 meanwhile");
    ASSERT_TRUE(x11.ok());
    EXPECT_TRUE(p.Until([&] { return p.Find("x11 meanwhile") != 0; }));
  }
}

}  // namespace
}  // namespace tarvik
