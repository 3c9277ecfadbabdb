// The real program in a Wayfire session: it chooses Wayfire by the session's IPC socket and places
// native Wayland windows and X11 windows named in its set file, on either of two outputs, also one
// whose title comes late. What Wayfire itself lists is the measure.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "ports/window_system.h"
#include "e2e/program_directory.h"
#include "support/rects.h"
#include "support/wait.h"
#include "wayfire/wayfire_session.h"
#include "wayfire/wayfire_test_window.h"

namespace tarvik::testing {
namespace {

class ProgramOnWayfire : public ::testing::Test, protected ProgramDirectory {
 protected:
  void SetUp() override {
    session = std::make_unique<WayfireSession>();
    ASSERT_TRUE(session->ok()) << session->error();
  }
  ChildProcess Start(const std::vector<std::string>& args = {}, bool withSocket = true) {
    std::map<std::string, std::string> env = session->env();
    if (!withSocket) env["WAYFIRE_SOCKET"] = "";
    std::vector<std::string> argv{dir + "tarvik32"};
    argv.insert(argv.end(), args.begin(), args.end());
    env["WINDIR"] = dir + "windows";
    // Unset: the program puts its own windows on Xwayland by itself.
    env["QT_QPA_PLATFORM"] = "";
    env["XDG_SESSION_TYPE"] = "wayland";
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    return ChildProcess(argv, env, {}, dir + "tarvik32.log");
  }
  // Focuses the window titled `title` (again each second, as a user would) until Wayfire has it
  // at `wanted` on output `output`.
  bool PlacedAt(const std::string& title, long long output, const Rect& wanted) {
    auto next = std::chrono::steady_clock::now();
    return WaitUntil(
        [&] {
          if (std::chrono::steady_clock::now() >= next) {
            session->Focus(title);
            next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
          }
          const auto view = session->FindView(title);
          return view && view->output == output && view->geometry == wanted;
        },
        std::chrono::seconds(20), 20ms);
  }
  std::string Where(const std::string& title) {
    const auto view = session->FindView(title);
    return view ? "output " + std::to_string(view->output) + " " + Show(view->geometry) : "not listed";
  }

  std::unique_ptr<WayfireSession> session;
};

// Both kinds of window are placed at their outer frame, in the screen's coordinates: the first
// output's corner is (0,0), and a place right of it lies on the second output.
TEST_F(ProgramOnWayfire, PlacesWaylandAndX11WindowsOnBothOutputs) {
  const int second = session->AddOutput(1024, 768);
  ASSERT_GT(second, 0);
  WriteFile("TARVIK_1.INI", "0400,0300,0050,0060:Placed\r\n0360,0280,1300,0040:Right\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\nQuickMove=ON\n");
  ChildProcess program = Start();
  ASSERT_TRUE(WaitUntil([&] { return session->FindView("Tarvik 32").has_value(); }, std::chrono::seconds(20), 20ms))
      << ReadFile("tarvik32.log");
  struct Case {
    WayfireTestWindow::Kind kind;
    const char* title;
    long long output;
    Rect wanted;
  } cases[] = {
      {WayfireTestWindow::Wayland, "Placed native", 1, At(50, 60, 400, 300)},
      {WayfireTestWindow::X11, "Placed x11", 1, At(50, 60, 400, 300)},
      {WayfireTestWindow::Wayland, "Right native", second, At(20, 40, 360, 280)},
      {WayfireTestWindow::X11, "Right x11", second, At(20, 40, 360, 280)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    WayfireTestWindow window(session->env(), c.kind, c.title);
    EXPECT_TRUE(PlacedAt(c.title, c.output, c.wanted))
        << Where(c.title) << "\n" << ReadFile("tarvik32.log") << "\nwindow (running: " << window.Running()
        << "):\n" << window.Output() << "\nviews: " << session->Call("window-rules/list-views") << "\n"
        << session->error();
  }
  EXPECT_TRUE(program.Running());
  const std::string log = ReadFile("tarvik32.log");
  EXPECT_EQ(log.find("only X11 windows"), std::string::npos) << log;
  EXPECT_EQ(log.find("Wayfire"), std::string::npos) << log;
}

// A window shown under another title is placed once its title names it, without quick placement:
// the once-a-second look sees the new title.
TEST_F(ProgramOnWayfire, PlacesAWindowWhoseTitleComesLate) {
  WriteFile("TARVIK_1.INI", "0500,0350,0120,0090:Late named\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\n");
  ChildProcess program = Start();
  ASSERT_TRUE(WaitUntil([&] { return session->FindView("Tarvik 32").has_value(); }, std::chrono::seconds(20), 20ms))
      << ReadFile("tarvik32.log");
  WayfireTestWindow window(session->env(), WayfireTestWindow::Wayland, "Loading");
  ASSERT_TRUE(WaitUntil([&] { return session->FindView("Loading").has_value(); }, std::chrono::seconds(20), 20ms));
  ASSERT_TRUE(window.Command("title Late named window"));
  EXPECT_TRUE(PlacedAt("Late named window", 1, At(120, 90, 500, 350)))
      << Where("Late named window") << "\n" << ReadFile("tarvik32.log");
}

// Asked to place through Wayfire without its socket, the program says why in one line and goes
// on with X11.
TEST_F(ProgramOnWayfire, WithoutTheSocketSaysSo) {
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\n");
  ChildProcess program = Start({"--window-system=wayfire"}, false);
  EXPECT_TRUE(WaitUntil([&] { return ReadFile("tarvik32.log").find("WAYFIRE_SOCKET is not set") != std::string::npos; },
                        std::chrono::seconds(20), 20ms))
      << ReadFile("tarvik32.log");
  EXPECT_TRUE(program.Running());
}

}  // namespace
}  // namespace tarvik::testing
