// The real program in a GNOME session: with its extension enabled it chooses GNOME Shell by
// itself and places Wayland and X11 windows named in its set file; while the extension is not
// there it says how to enable it and places X11 windows through Xwayland. Only the owner of the
// program's bus name may ask the extension, so while the program runs the test sees a Wayland
// window resized from the window's own side and an X11 window from the X server's, and, once
// the program has ended, reads the frames through the GNOME layer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "e2e/program_directory.h"
#include "platform/gnome/gnome_window_system.h"
#include "platform/gnome/shell_link.h"
#include "platform/x11/x11_window_system.h"
#include "resources/texts.h"
#include "support/desktop_root.h"
#include "support/gnome_session.h"
#include "support/rects.h"
#include "support/wait.h"
#include "support/window_process.h"
#include "support/x_client.h"

namespace tarvik::testing {
namespace {

using namespace std::chrono_literals;

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "gnome_program_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// How often `line` occurs in `text`.
int Count(const std::string& text, const std::string& line) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find(line, at)) != std::string::npos; at += line.size()) ++n;
  return n;
}

// Whether the Wayland window reported a size other than `from` after the first `skip` characters
// of its output: something outside it resized it.
bool ResizedFrom(const WaylandWindowProcess& window, const std::string& from, std::size_t skip = 0) {
  const std::string out = window.Output();
  for (std::size_t at = skip; (at = out.find("size ", at)) != std::string::npos; ++at) {
    const std::size_t end = out.find('\n', at);
    if (end != std::string::npos && out.compare(at, end - at, "size " + from) != 0) return true;
  }
  return false;
}

// The program on the session of `session`, with its files in a scratch directory, and the test's
// own view of the windows: the X11 layer on the session's Xwayland, and the GNOME layer while the
// program is not running.
class ProgramInSession : protected ProgramDirectory {
 protected:
  bool Open(const GnomeSession& session) {
    session_ = &session;
    App();
    ::setenv("XAUTHORITY", session.xauthority().c_str(), 1);
    x11_ = X11WindowSystem::Open(session.display().c_str());
    return x11_ != nullptr;
  }
  ChildProcess Start() {
    std::map<std::string, std::string> env = session_->ClientEnvironment();
    env["WINDIR"] = dir + "windows";
    // Unset: the program puts its own windows on Xwayland by itself.
    env["QT_QPA_PLATFORM"] = "";
    env["XDG_SESSION_TYPE"] = "wayland";
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    // The extension serves the program installed beside it: this test's copy from now on.
    session_->ServeProgram(dir + "tarvik32");
    return ChildProcess({dir + "tarvik32"}, env, {}, dir + "tarvik32.log");
  }
  bool Said(const std::string& line, std::chrono::milliseconds timeout = 20s) {
    return WaitUntil([&] { return Count(ReadFile("tarvik32.log"), line) > 0; }, timeout, 50ms);
  }
  bool NameReleased() {
    return WaitUntil([&] { return !session_->BusHasName(ShellLink::kProgramName); }, 10s, 20ms);
  }

  // The GNOME layer of the test's own, holding the program's bus name while it lives (the test
  // then stands for the program the extension serves).
  std::unique_ptr<GnomeWindowSystem> Layer() {
    session_->ServeProgram({});
    auto gnome = std::make_unique<GnomeWindowSystem>(
        *x11_, [](const Notice&) {},
        session_->busAddress());
    gnome->Start();
    EXPECT_TRUE(Until([&] { return gnome->ExtensionActive(); }));
    return gnome;
  }
  template <class Predicate>
  bool Until(Predicate done, std::chrono::milliseconds timeout = 10s) {
    return WaitUntil(
        [&] {
          QCoreApplication::processEvents();
          x11_->BeginTick();
          return done();
        },
        timeout, 20ms);
  }
  // Asks `again` once a second until `done`: a Shell under load may let a request pass unheeded.
  template <class Predicate>
  bool EachSecondUntil(const std::function<void()>& again, Predicate done, std::chrono::milliseconds timeout = 20s) {
    auto next = std::chrono::steady_clock::now();
    return Until(
        [&] {
          if (std::chrono::steady_clock::now() >= next) {
            again();
            next = std::chrono::steady_clock::now() + 1s;
          }
          return done();
        },
        timeout);
  }

  // The program places the foreground window; a new Wayland window is not given the focus in a
  // session without input devices, so the test makes it the foreground window itself, through
  // the extension, while the program is not running.
  void MakeForeground(const std::string& title) {
    {
      std::unique_ptr<GnomeWindowSystem> gnome = Layer();
      WindowHandle w = 0;
      ASSERT_TRUE(Until([&] { return (w = gnome->FindWindow(std::nullopt, text::FromUtf8(title))) != 0; })) << title;
      ASSERT_TRUE(
          EachSecondUntil([&] { gnome->SetForegroundWindow(w); }, [&] { return gnome->GetForegroundWindow() == w; }))
          << title;
    }
    ASSERT_TRUE(NameReleased());
  }
  // An X11 window is brought to the front through the X server: it takes the input focus.
  bool ActivateX11Until(xcb_window_t window, const std::function<bool()>& done) {
    XClient x(session_->display());
    return x.ok() && EachSecondUntil([&] { x.Focus(window); }, done);
  }
  // The outer frame of an X11 window as the X11 layer reads it (the window manager's frame
  // extents around the client).
  Rect X11Frame(xcb_window_t window) { return x11_->GetWindowRect(x11_->HandleOfX11Window(window)); }
  // The frames of the windows titled `titles`, as the Shell reports them, once the program has
  // ended; empty for a window not found.
  std::vector<Rect> ShellFrames(const std::vector<std::string>& titles) {
    std::vector<Rect> frames(titles.size());
    std::unique_ptr<GnomeWindowSystem> gnome = Layer();
    Until([&] {
      for (std::size_t i = 0; i < titles.size(); ++i) {
        const WindowHandle w = gnome->FindWindow(std::nullopt, text::FromUtf8(titles[i]));
        frames[i] = w != 0 ? gnome->GetWindowRect(w) : Rect{};
      }
      return std::all_of(frames.begin(), frames.end(), [](const Rect& r) { return r.Width() > 0; });
    });
    return frames;
  }

  const GnomeSession* session_ = nullptr;
  std::unique_ptr<X11WindowSystem> x11_;
};

class ProgramOnGnome : public ::testing::Test, protected ProgramInSession {
 protected:
  static void SetUpTestSuite() { shared_ = new GnomeSession(TARVIK_GNOME_EXTENSION_DIR); }
  static void TearDownTestSuite() {
    EXPECT_EQ(shared_->ExtensionTrouble(), "");
    delete shared_;
    shared_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(shared_->ok()) << shared_->error();
    ASSERT_TRUE(Open(*shared_)) << "no X connection to " << shared_->display();
  }

  static GnomeSession* shared_;
};

GnomeSession* ProgramOnGnome::shared_ = nullptr;

// Both kinds of window are placed through the extension at their outer frame, exactly.
TEST_F(ProgramOnGnome, PlacesWaylandAndX11WindowsItsSetFileNames) {
  WriteFile("TARVIK_1.INI", "0400,0300,0050,0060:Placed native\r\n0420,0320,0600,0100:Placed x11\r\n");
  // The main window starts minimised: mapped, it could take the focus from the test's window.
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\nQuickMove=ON\nIcoMode=ON\n");
  const Rect wantedNative{50, 60, 450, 360}, wantedX11{600, 100, 1020, 420};
  WaylandWindowProcess native(*shared_, "Placed native", 300, 200);
  ASSERT_TRUE(native.ok());
  MakeForeground("Placed native");

  ChildProcess program = Start();
  // Nothing but the program changes the window's size.
  EXPECT_TRUE(WaitUntil([&] { return ResizedFrom(native, "300 200"); }, 30s, 20ms)) << native.Output() << "\n"
                                                                                    << ReadFile("tarvik32.log");
  WindowProcess x11(shared_->display(), "Placed x11", 300, 200, 100, 100);
  ASSERT_TRUE(x11.ok());
  EXPECT_TRUE(ActivateX11Until(x11.window(), [&] { return X11Frame(x11.window()) == wantedX11; }))
      << Show(X11Frame(x11.window())) << "\n"
      << ReadFile("tarvik32.log");
  EXPECT_TRUE(program.Running());
  const std::string log = ReadFile("tarvik32.log");
  EXPECT_EQ(log.find("only X11 windows"), std::string::npos) << log;
  EXPECT_EQ(log.find("extension"), std::string::npos) << log;
  program.Stop();
  ASSERT_TRUE(NameReleased());

  // The frames where the set file puts them, in the Shell's own report.
  const std::vector<Rect> frames = ShellFrames({"Placed native", "Placed x11"});
  EXPECT_EQ(frames[0], wantedNative) << Show(frames[0]);
  EXPECT_EQ(frames[1], wantedX11) << Show(frames[1]);
}

// The extension disabled while the program runs: the program says so once, and what the
// Wayland window does meanwhile is not seen; enabled again in the same GNOME Shell, the program
// says so and knows the window as the one it placed: it is not placed again. (X11 windows are placed through Xwayland meanwhile, as at a start without the
// extension, below: the Wayland window keeps the focus here, since nothing but the extension
// could give it back.)
TEST_F(ProgramOnGnome, FallsBackWhileTheExtensionIsDisabledAndTakesItUpAgain) {
  WriteFile("TARVIK_1.INI", "0400,0300,0070,0080:Again native\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\nIcoMode=ON\n");
  const Rect wanted{70, 80, 470, 380};
  WaylandWindowProcess native(*shared_, "Again native", 300, 200);
  ASSERT_TRUE(native.ok());
  MakeForeground("Again native");
  ChildProcess program = Start();
  ASSERT_TRUE(WaitUntil([&] { return ResizedFrom(native, "300 200"); }, 30s, 20ms)) << native.Output() << "\n"
                                                                                    << ReadFile("tarvik32.log");

  // Enabled again whatever happens below: the other tests share the session.
  struct Enable {
    GnomeSession& session;
    ~Enable() { session.SetExtensionEnabled(true); }
  } enable{*shared_};
  ASSERT_TRUE(shared_->SetExtensionEnabled(false));
  ASSERT_TRUE(Said(texts::kGnomeExtensionGone)) << ReadFile("tarvik32.log");
  // Meanwhile the window sizes itself: only the extension could put it back.
  const std::size_t seen = native.Output().size();
  ASSERT_TRUE(native.Command("resize 310 210"));
  ASSERT_TRUE(WaitUntil([&] { return native.Output().find("size 310 210", seen) != std::string::npos; }, 10s, 20ms));
  const std::size_t resized = native.Output().size();

  ASSERT_TRUE(shared_->SetExtensionEnabled(true));
  ASSERT_TRUE(Said(texts::kGnomeExtensionBack)) << ReadFile("tarvik32.log");
  EXPECT_FALSE(WaitUntil([&] { return ResizedFrom(native, "310 210", resized); }, 3s, 20ms))
      << "placed again: " << native.Output();
  EXPECT_TRUE(program.Running());
  const std::string log = ReadFile("tarvik32.log");
  EXPECT_EQ(Count(log, texts::kGnomeExtensionGone), 1) << log;
  EXPECT_EQ(Count(log, texts::kGnomeExtensionBack), 1) << log;
  EXPECT_EQ(log.find("is not enabled"), std::string::npos) << log;
  program.Stop();
  ASSERT_TRUE(NameReleased());
  // Where the window sized itself, not where the entry puts it.
  EXPECT_NE(ShellFrames({"Again native"})[0], wanted) << Show(ShellFrames({"Again native"})[0]);
}

// Without the extension at work when the program starts: one line that says how to enable it
// (and names the package when it is not installed), and X11 windows placed through Xwayland.
// Installed is what the Shell found at its start, in the user's directory or a system one, or
// what was put there after it (a package installed during the session: a new login is needed).
class ProgramWithoutTheExtension : public ::testing::Test, protected ProgramInSession {};

TEST_F(ProgramWithoutTheExtension, SaysHowToEnableItAndPlacesX11Windows) {
  const struct {
    const char* name;
    GnomeSession::Extension extension;
    bool installedDuringTheSession;
    const char* told;
  } cases[] = {
      {"in the user's directory", GnomeSession::Extension::Installed, false, texts::kGnomeExtensionNotEnabled},
      {"for all users", GnomeSession::Extension::InstalledForAll, false, texts::kGnomeExtensionNotEnabled},
      {"during the session", GnomeSession::Extension::Absent, true, texts::kGnomeExtensionNeedsLogin},
      {"not installed", GnomeSession::Extension::Absent, false, texts::kGnomeExtensionNotInstalled},
  };
  WriteFile("TARVIK_1.INI", "0420,0320,0500,0110:Fallback x11\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\n");
  const Rect wanted{500, 110, 920, 430};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir + "tarvik32.log");
    GnomeSession session(TARVIK_GNOME_EXTENSION_DIR, c.extension);
    ASSERT_TRUE(session.ok()) << session.error();
    ASSERT_TRUE(Open(session));
    if (c.installedDuringTheSession) {
      ASSERT_TRUE(session.InstallExtension());
    }
    ChildProcess program = Start();
    const std::string told = texts::NamingExtension(c.told, session.uuid());
    ASSERT_TRUE(Said(told)) << ReadFile("tarvik32.log");
    WindowProcess x11(session.display(), "Fallback x11", 300, 200, 100, 100);
    ASSERT_TRUE(x11.ok());
    EXPECT_TRUE(ActivateX11Until(x11.window(), [&] { return X11Frame(x11.window()) == wanted; }))
        << Show(X11Frame(x11.window())) << "\n"
        << ReadFile("tarvik32.log");
    EXPECT_TRUE(program.Running());
    const std::string log = ReadFile("tarvik32.log");
    EXPECT_EQ(Count(log, "tarvik32: the GNOME Shell extension"), 1) << log;
    EXPECT_EQ(Count(log, told), 1) << log;
    program.Stop();
    x11_.reset();
  }
}

}  // namespace
}  // namespace tarvik::testing

namespace tarvik::testing {
namespace {

// GNOME Shell restarted while the program runs. On Wayland the Shell is the display server, and
// its end ends Xwayland and with it the program; in an X11 session (the GNOME backend chosen by
// --window-system=gnome) the Shell is replaced while the X server and the program go on: the
// program says so once, places X11 windows meanwhile, and takes the new Shell's extension up.
TEST(ProgramOnGnomeX11, TakesTheExtensionUpAgainAfterGnomeShellRestarted) {
  // The X11 session is run on this machine's GNOME only (GNOME Shell 49 and later have none).
  if (!DesktopRoot().empty()) GTEST_SKIP() << "GNOME Shell in an X11 session runs on this machine's generation only";
  GnomeX11Session session(TARVIK_GNOME_EXTENSION_DIR);
  ASSERT_TRUE(session.ok()) << session.error();
  ProgramDirectory program;
  program.WriteFile("TARVIK_1.INI", "0420,0320,0500,0110:Restart\r\n");
  program.WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\n");
  std::map<std::string, std::string> env = session.ClientEnvironment();
  env["WINDIR"] = program.dir + "windows";
  env["QT_QPA_PLATFORM"] = "";
  env["XDG_SESSION_TYPE"] = "x11";
  env["ASAN_OPTIONS"] = "detect_leaks=0";
  session.ServeProgram(program.dir + "tarvik32");
  ChildProcess running({program.dir + "tarvik32", "--window-system=gnome"}, env, {}, program.dir + "tarvik32.log");
  const auto log = [&] { return program.ReadFile("tarvik32.log"); };
  std::unique_ptr<X11WindowSystem> x11 = X11WindowSystem::Open(session.display().c_str());
  ASSERT_TRUE(x11);
  XClient x(session.display());
  ASSERT_TRUE(x.ok());
  const Rect wanted{500, 110, 920, 430};
  // An X11 window given the focus (again each second) until the program has placed it.
  const auto placed = [&](const WindowProcess& window) {
    auto next = std::chrono::steady_clock::now();
    return WaitUntil(
        [&] {
          if (std::chrono::steady_clock::now() >= next) {
            x.Focus(window.window());
            next = std::chrono::steady_clock::now() + 1s;
          }
          x11->BeginTick();
          return x11->GetWindowRect(x11->HandleOfX11Window(window.window())) == wanted;
        },
        20s, 20ms);
  };

  WindowProcess before(session.display(), "Restart before", 300, 200, 100, 100);
  ASSERT_TRUE(before.ok());
  EXPECT_TRUE(placed(before)) << log();
  ASSERT_TRUE(session.RestartShell()) << log();
  ASSERT_TRUE(WaitUntil([&] { return Count(log(), texts::kGnomeExtensionBack) > 0; }, 20s, 50ms)) << log();
  WindowProcess after(session.display(), "Restart after", 300, 200, 100, 100);
  ASSERT_TRUE(after.ok());
  EXPECT_TRUE(placed(after)) << log();
  EXPECT_TRUE(running.Running());
  EXPECT_EQ(Count(log(), texts::kGnomeExtensionGone), 1) << log();
  EXPECT_EQ(Count(log(), texts::kGnomeExtensionBack), 1) << log();
  running.Stop();
}

}  // namespace
}  // namespace tarvik::testing
