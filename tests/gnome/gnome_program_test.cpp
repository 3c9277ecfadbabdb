// The real program in a GNOME session with its extension enabled: it chooses GNOME Shell by
// itself and places a Wayland window named in its set file. Only the owner of the program's bus
// name may ask the extension, so the test sees the window resized from the window's own side
// and, once the program has ended, reads its frame through the GNOME layer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "e2e/program_directory.h"
#include "platform/gnome/gnome_window_system.h"
#include "platform/gnome/shell_link.h"
#include "platform/x11/x11_window_system.h"
#include "support/gnome_session.h"
#include "support/wait.h"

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

class ProgramOnGnome : public ::testing::Test, protected ProgramDirectory {
 protected:
  static void SetUpTestSuite() { session_ = new GnomeSession(TARVIK_GNOME_EXTENSION_DIR); }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(session_->ok()) << session_->error();
    App();
    ::setenv("XAUTHORITY", session_->xauthority().c_str(), 1);
    x11_ = X11WindowSystem::Open(session_->display().c_str());
    ASSERT_TRUE(x11_) << "no X connection to " << session_->display();
  }
  ChildProcess Start() {
    std::map<std::string, std::string> env = session_->ClientEnvironment();
    env["WINDIR"] = dir + "windows";
    // Unset: the program puts its own windows on Xwayland by itself.
    env["QT_QPA_PLATFORM"] = "";
    env["XDG_SESSION_TYPE"] = "wayland";
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    return ChildProcess({dir + "tarvik32"}, env, {}, dir + "tarvik32.log");
  }

  // The GNOME layer of the test's own, holding the program's bus name while it lives.
  std::unique_ptr<GnomeWindowSystem> Layer() {
    auto gnome = std::make_unique<GnomeWindowSystem>(
        *x11_, [this](std::uint32_t xid) { return x11_->HandleOf(xid); }, [](const std::string&) {},
        session_->busAddress());
    gnome->Start();
    EXPECT_TRUE(gnome->ExtensionActive());
    return gnome;
  }
  template <class Predicate>
  bool Until(Predicate done, std::chrono::milliseconds timeout = 10s) {
    return WaitUntil(
        [&] {
          QCoreApplication::processEvents();
          return done();
        },
        timeout, 20ms);
  }

  static GnomeSession* session_;
  std::unique_ptr<X11WindowSystem> x11_;
};

GnomeSession* ProgramOnGnome::session_ = nullptr;

// The program places the foreground window; a new window is not given the focus in a session
// without input devices, so the test makes it the foreground window itself, through the
// extension, before the program starts.
TEST_F(ProgramOnGnome, PlacesAWaylandWindowItsSetFileNames) {
  WriteFile("TARVIK_1.INI", "0400,0300,0050,0060:Placed\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\nQuickMove=ON\n");
  WaylandWindowProcess window(*session_, "Placed native", 300, 200);
  ASSERT_TRUE(window.ok());
  {
    std::unique_ptr<GnomeWindowSystem> gnome = Layer();
    WindowHandle w = 0;
    ASSERT_TRUE(Until([&] { return (w = gnome->FindWindow(std::nullopt, U"Placed native")) != 0; }));
    // Asked again each second: a Shell under load may let the first request pass unheeded.
    auto next = std::chrono::steady_clock::now();
    ASSERT_TRUE(Until(
        [&] {
          if (std::chrono::steady_clock::now() >= next) {
            gnome->SetForegroundWindow(w);
            next = std::chrono::steady_clock::now() + 1s;
          }
          return gnome->GetForegroundWindow() == w;
        },
        20s));
  }
  ASSERT_TRUE(WaitUntil([&] { return !session_->BusHasName(ShellLink::kProgramName); }, 10s, 20ms));

  ChildProcess program = Start();
  // Nothing but the program changes the window's size.
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::string out = window.Output();
        for (std::size_t at = 0; (at = out.find("size ", at)) != std::string::npos; ++at) {
          if (out.compare(at, 12, "size 300 200") != 0) return true;
        }
        return false;
      },
      30s, 20ms))
      << window.Output() << "\n" << ReadFile("tarvik32.log");
  EXPECT_TRUE(program.Running());
  const std::string log = ReadFile("tarvik32.log");
  EXPECT_EQ(log.find("only X11 windows"), std::string::npos) << log;
  EXPECT_EQ(log.find("extension"), std::string::npos) << log;
  program.Stop();
  ASSERT_TRUE(WaitUntil([&] { return !session_->BusHasName(ShellLink::kProgramName); }, 10s, 20ms));

  // The frame where the set file puts it, in the Shell's own report.
  std::unique_ptr<GnomeWindowSystem> gnome = Layer();
  const Rect wanted{50, 60, 450, 360};
  Rect frame;
  EXPECT_TRUE(Until([&] {
    const WindowHandle w = gnome->FindWindow(std::nullopt, U"Placed native");
    frame = w != 0 ? gnome->GetWindowRect(w) : Rect{};
    return frame == wanted;
  })) << frame.left << "," << frame.top << " " << frame.Width() << "x" << frame.Height();
}

}  // namespace
}  // namespace tarvik::testing
