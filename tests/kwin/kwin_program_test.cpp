// The real program in a KWin session: it chooses KWin by itself, loads its script and places
// native Wayland windows and X11 windows named in its set file. A probe script of the test's own
// in KWin records each window's frame as KWin shows and changes it.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "ports/window_system.h"
#include "e2e/program_directory.h"
#include "kwin/kwin_session.h"
#include "support/desktop_root.h"
#include "support/x_client.h"
#include "support/wait.h"

namespace tarvik::testing {
namespace {

KWinSession* Session() { return KWinEnvironment::Session(); }

std::vector<ProbeLine> ProbeOf(const std::string& caption) { return ProbeLines(Session()->Log(), caption); }

std::optional<Rect> LastFrame(const std::string& caption) {
  const auto lines = ProbeOf(caption);
  if (lines.empty()) return std::nullopt;
  return lines.back().frame;
}

class ProgramOnKWin : public ::testing::Test, protected ProgramDirectory {
 protected:
  void SetUp() override {
    ASSERT_NE(Session(), nullptr);
    std::filesystem::copy_file(TARVIK_KWIN_SCRIPT, dir + "tarvik32_kwin.js");
  }
  ChildProcess Start(const std::string& log = "tarvik32.log") {
    std::map<std::string, std::string> env = Session()->env();
    env["WINDIR"] = dir + "windows";
    // Unset: the program puts its own windows on XWayland by itself.
    env["QT_QPA_PLATFORM"] = "";
    env["XDG_SESSION_TYPE"] = "wayland";
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    // The program a package installed in the compositor's root, run there, instead of this
    // build's: it keeps the user's files in its configuration directory, which is this one.
    if (const char* installed = std::getenv("TARVIK_TEST_INSTALLED_PROGRAM"); installed && *installed) {
      std::filesystem::create_directories(dir + "config");
      std::error_code ec;
      std::filesystem::create_directory_symlink(dir, dir + "config/tarvik", ec);
      env["XDG_CONFIG_HOME"] = dir + "config";
      env["XDG_STATE_HOME"] = dir + "state";
      return ChildProcess(InDesktopSystem({installed}, {}), env, {}, dir + log);
    }
    return ChildProcess({dir + "tarvik32"}, env, {}, dir + log);
  }
  ChildProcess Window(bool wayland, const std::string& title) {
    std::map<std::string, std::string> env = Session()->env();
    if (wayland) {
      env["QT_QPA_PLATFORM"] = "wayland";
      return ChildProcess({TARVIK_WAYLAND_WINDOW, title, "300", "200"}, env);
    }
    env.erase("WAYLAND_DISPLAY");
    return ChildProcess({TARVIK_TEST_WINDOW, title, "300", "200", "600", "400"}, env);
  }
  // Brings the window titled `caption` to the front (again each second) until it is at `wanted`.
  bool PlacedAt(const std::string& caption, const Rect& wanted) {
    auto next = std::chrono::steady_clock::now();
    return WaitUntil(
        [&] {
          if (std::chrono::steady_clock::now() >= next) {
            Session()->Activate(caption);
            next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
          }
          return LastFrame(caption) == wanted;
        },
        std::chrono::seconds(20), 20ms);
  }
  bool Shown(const std::string& caption) {
    return WaitUntil([&] { return LastFrame(caption).has_value(); }, std::chrono::seconds(20), 20ms);
  }
};

std::string Show(const std::optional<Rect>& r) {
  if (!r) return "none";
  return std::to_string(r->left) + "," + std::to_string(r->top) + " " + std::to_string(r->Width()) + "x" +
         std::to_string(r->Height());
}

// Both kinds of window are placed at their outer frame; with quick placement, a new window is
// placed as soon as it comes, and the test says whether KWin showed it before it was placed.
TEST_F(ProgramOnKWin, PlacesWaylandAndX11WindowsItsSetFileNames) {
  WriteFile("TARVIK_1.INI", "0400,0300,0050,0060:Placed\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\nQuickMove=ON\n");
  ChildProcess program = Start();
  // The program's own main window, on XWayland, through KWin.
  ASSERT_TRUE(Shown("Tarvik 32")) << ReadFile("tarvik32.log");
  const Rect wanted{50, 60, 450, 360};
  for (const bool wayland : {true, false}) {
    const std::string title = wayland ? "Placed native" : "Placed x11";
    SCOPED_TRACE(title);
    ChildProcess window = Window(wayland, title);
    ASSERT_TRUE(Shown(title));
    EXPECT_TRUE(PlacedAt(title, wanted))
        << Show(LastFrame(title)) << "\n" << ReadFile("tarvik32.log");
    // What KWin showed first, and how long after the window came it was placed.
    const auto lines = ProbeOf(title);
    std::optional<Rect> firstShown;
    long long added = 0, placed = 0;
    for (const ProbeLine& l : lines) {
      // KWin adds a Wayland window once it has a first frame to show; an X11 window is shown later.
      if (l.kind == "added") {
        added = l.ms;
        if (wayland) firstShown = l.frame;
      }
      if (l.kind == "shown" && !firstShown) firstShown = l.frame;
      if (l.frame == wanted && placed == 0) placed = l.ms;
    }
    std::cout << "[ quick placement ] " << title << ": first shown at " << Show(firstShown) << ", placed "
              << (placed - added) << " ms after KWin added it, "
              << (firstShown == wanted ? "before it was first shown" : "after it was first shown") << "\n";
    window.Stop();
  }
  EXPECT_TRUE(program.Running());
  const std::string log = ReadFile("tarvik32.log");
  EXPECT_EQ(log.find("only X11 windows"), std::string::npos) << log;
  EXPECT_EQ(log.find("does not run"), std::string::npos) << log;
}

// The script stopped inside KWin (unloaded, as a restarted KWin would have lost it): the program
// says so once, loads it again and goes on placing.
TEST_F(ProgramOnKWin, LoadsTheScriptAgainWhenItStopped) {
  WriteFile("TARVIK_1.INI", "0400,0300,0070,0080:Again\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\n");
  ChildProcess program = Start();
  // The program's main window first, so that the test window comes in front of it.
  ASSERT_TRUE(Shown("Tarvik 32")) << ReadFile("tarvik32.log");
  const Rect wanted{70, 80, 470, 380};
  // A window placed: the script runs.
  ChildProcess before = Window(true, "Again before");
  ASSERT_TRUE(Shown("Again before"));
  ASSERT_TRUE(PlacedAt("Again before", wanted))
      << Show(LastFrame("Again before")) << "\n" << ReadFile("tarvik32.log");
  Session()->UnloadProgramScript();
  // Noticed once the held request call is answered and the script does not ask again.
  ASSERT_TRUE(WaitUntil([&] { return ReadFile("tarvik32.log").find("does not run") != std::string::npos; },
                        std::chrono::seconds(40), 50ms))
      << ReadFile("tarvik32.log");
  ChildProcess after = Window(true, "Again after");
  ASSERT_TRUE(Shown("Again after"));
  EXPECT_TRUE(PlacedAt("Again after", wanted))
      << Show(LastFrame("Again after")) << "\n" << ReadFile("tarvik32.log");
  const std::string log = ReadFile("tarvik32.log");
  EXPECT_EQ(log.find("does not run"), log.rfind("does not run")) << "said once: " << log;
}

// A second client on the bus that holds the program's bus name; what it was called with.
class NameHolder {
 public:
  NameHolder(const std::string& dir, const std::string& name)
      : log_(dir + "holder.log"), process_({TARVIK_BUS_NAME_HOLDER, name}, Session()->env(), {}, log_) {}
  bool Holding() {
    return WaitUntil([&] { return Output().find("holding ") != std::string::npos || !process_.Running(); },
                     std::chrono::seconds(10), 20ms) &&
           process_.Running();
  }
  std::string Output() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  pid_t pid() const { return process_.pid(); }

 private:
  std::string log_;
  ChildProcess process_;
};

// The program killed: its script, left in KWin, takes the silence for the program's end and
// unloads itself within seconds; a process that takes the program's bus name afterwards hears
// nothing of the windows, not even of one that opens then.
TEST_F(ProgramOnKWin, AScriptWhoseProgramWasKilledUnloadsItself) {
  WriteFile("TARVIK_1.INI", "0400,0300,0070,0080:Killed\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\n");
  ChildProcess program = Start();
  ASSERT_TRUE(Shown("Tarvik 32")) << ReadFile("tarvik32.log");
  ChildProcess before = Window(true, "Killed before");
  ASSERT_TRUE(Shown("Killed before"));
  ASSERT_TRUE(PlacedAt("Killed before", Rect{70, 80, 470, 380})) << ReadFile("tarvik32.log");
  ASSERT_TRUE(Session()->ProgramScriptLoaded());
  ::kill(program.pid(), SIGKILL);
  ASSERT_TRUE(WaitUntil([&] { return !program.Running(); }, std::chrono::seconds(10)));
  NameHolder holder(dir, "org.example.Tarvik32");
  ASSERT_TRUE(holder.Holding());
  ChildProcess after = Window(true, "KwBank statement - account 12345");
  ASSERT_TRUE(Shown("KwBank statement - account 12345"));
  const auto killed = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitUntil([&] { return !Session()->ProgramScriptLoaded(); }, std::chrono::seconds(20), 200ms));
  std::cout << "[ script end ] unloaded itself "
            << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed).count()
            << " ms after the window opened\n";
  EXPECT_EQ(holder.Output().find("call"), std::string::npos) << holder.Output();
}

// The program's bus name held by another process before the program starts: the program names
// that process, loads no script into KWin, and places XWayland's windows through X11.
TEST_F(ProgramOnKWin, ANameTakenBeforeTheStartIsNamedAndX11WindowsArePlaced) {
  NameHolder holder(dir, "org.example.Tarvik32");
  ASSERT_TRUE(holder.Holding());
  WriteFile("TARVIK_1.INI", "0400,0300,0070,0080:Squatted\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\n");
  ChildProcess program = Start();
  ASSERT_TRUE(Shown("Tarvik 32")) << ReadFile("tarvik32.log");
  const std::string named = "another program holds the bus name org.example.Tarvik32: process " + std::to_string(holder.pid());
  EXPECT_TRUE(WaitUntil([&] { return ReadFile("tarvik32.log").find(named) != std::string::npos; }, std::chrono::seconds(10)))
      << ReadFile("tarvik32.log");
  ChildProcess x11 = Window(false, "Squatted x11");
  ASSERT_TRUE(Shown("Squatted x11"));
  EXPECT_TRUE(PlacedAt("Squatted x11", Rect{70, 80, 470, 380})) << Show(LastFrame("Squatted x11")) << "\n"
                                                                  << ReadFile("tarvik32.log");
  EXPECT_FALSE(Session()->ProgramScriptLoaded());
  EXPECT_EQ(holder.Output().find("call"), std::string::npos) << holder.Output();
}

// A window that maximises itself right after it was placed is restored and placed again with
// undo maximise on, though it stays in front.
TEST_F(ProgramOnKWin, AWindowMaximisingItselfRightAfterItWasPlacedIsPlacedAgain) {
  WriteFile("TARVIK_1.INI", "0400,0300,0050,0060:Self maximising\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\nMXReset=ON\n");
  ChildProcess program = Start();
  ASSERT_TRUE(Shown("Tarvik 32")) << ReadFile("tarvik32.log");
  const Rect wanted{50, 60, 450, 360};
  ChildProcess window = Window(true, "Self maximising");
  ASSERT_TRUE(Shown("Self maximising"));
  ASSERT_TRUE(PlacedAt("Self maximising", wanted)) << Show(LastFrame("Self maximising"));
  ::kill(window.pid(), SIGUSR1);  // the client asks KWin to maximise it
  ASSERT_TRUE(WaitUntil([&] { return LastFrame("Self maximising")->Width() > 1000; }, std::chrono::seconds(5), 5ms))
      << Show(LastFrame("Self maximising"));
  EXPECT_TRUE(WaitUntil([&] { return LastFrame("Self maximising") == wanted; }, std::chrono::seconds(5), 20ms))
      << Show(LastFrame("Self maximising"));
}

// A second start brings the running instance's main window forward and ends, as on X11: the
// running instance holds KWin's script and its bus name, so the second finds that window through
// X11, where it is.
TEST_F(ProgramOnKWin, SecondStartBringsTheFirstForwardAndEnds) {
  WriteFile("TARVIK_1.INI", "");
  ChildProcess first = Start();
  ASSERT_TRUE(Shown("Tarvik 32")) << ReadFile("tarvik32.log");
  const auto& env = Session()->env();
  if (env.count("XAUTHORITY") && !env.at("XAUTHORITY").empty()) ::setenv("XAUTHORITY", env.at("XAUTHORITY").c_str(), 1);
  XClient x(env.at("DISPLAY"));
  ASSERT_TRUE(x.ok());
  xcb_window_t main = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const xcb_window_t w : x.ClientList()) {
          if (x.ProcessOf(w) == first.pid() && x.WmNameUtf8(w) == "Tarvik 32") main = w;
        }
        return main != 0;
      },
      std::chrono::seconds(10), 20ms));
  ChildProcess front = Window(false, "In front");
  ASSERT_TRUE(Shown("In front"));
  ASSERT_TRUE(WaitUntil(
      [&] {
        Session()->Activate("In front");
        return x.ActiveWindow() != main && x.ActiveWindow() != 0;
      },
      std::chrono::seconds(10), 200ms));

  ChildProcess second = Start("second.log");
  EXPECT_TRUE(WaitUntil([&] { return !second.Running(); }, std::chrono::seconds(20), 50ms)) << ReadFile("second.log");
  EXPECT_TRUE(WaitUntil([&] { return x.ActiveWindow() == main; }, std::chrono::seconds(5), 20ms));
  EXPECT_TRUE(first.Running());
}

}  // namespace
}  // namespace tarvik::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new tarvik::testing::KWinEnvironment({.outputs = 1, .enter = false, .script = TARVIK_KWIN_PROBE}));
  return RUN_ALL_TESTS();
}
