// The real program in a sway session of its own: it chooses sway by itself from SWAYSOCK, and
// places native Wayland windows and X11 windows through Xwayland named in its set file, also
// one whose title comes late. What the test checks is read from sway's tree with swaymsg.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "e2e/program_directory.h"
#include "ports/window_system.h"
#include "support/gnome_session.h"
#include "support/wait.h"
#include "sway/sway_environment.h"
#include "sway/sway_session.h"

namespace tarvik::testing {
namespace {

std::string Show(const std::optional<Rect>& r) {
  if (!r) return "none";
  return std::to_string(r->left) + "," + std::to_string(r->top) + " " + std::to_string(r->Width()) + "x" +
         std::to_string(r->Height());
}

class ProgramOnSway : public ::testing::Test, protected ProgramDirectory {
 protected:
  void SetUp() override { ASSERT_NE(g_session, nullptr); }
  ChildProcess Start(const std::vector<std::string>& args = {}, const std::map<std::string, std::string>& more = {}) {
    std::map<std::string, std::string> env = g_session->env();
    env["WINDIR"] = dir + "windows";
    // Unset: the program puts its own windows on Xwayland by itself.
    env["QT_QPA_PLATFORM"] = "";
    env["XDG_SESSION_TYPE"] = "wayland";
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    for (const auto& [name, value] : more) env[name] = value;
    std::vector<std::string> argv{dir + "tarvik32"};
    argv.insert(argv.end(), args.begin(), args.end());
    return ChildProcess(argv, env, {}, dir + "tarvik32.log");
  }
  std::optional<Rect> Frame(const std::string& title) {
    const auto w = g_session->FindWindow(title);
    return w ? std::optional<Rect>(w->outer) : std::nullopt;
  }
  bool Shown(const std::string& title) {
    return WaitUntil([&] { return Frame(title).has_value(); }, std::chrono::seconds(20), 20ms);
  }
  bool PlacedAt(const std::string& title, const Rect& wanted) {
    return WaitUntil([&] { return Frame(title) == wanted; }, std::chrono::seconds(20), 20ms);
  }
  ChildProcess X11Window(const std::string& title) {
    std::map<std::string, std::string> env = g_session->env();
    env["WAYLAND_DISPLAY"] = "";
    return ChildProcess({TARVIK_TEST_WINDOW, title, "300", "200"}, env);
  }
};

// Both kinds of window are placed at their outer frame, title bar included, as soon as they come
// (quick placement); a tiled window becomes floating for it.
TEST_F(ProgramOnSway, PlacesWaylandAndX11WindowsItsSetFileNames) {
  WriteFile("TARVIK_1.INI", "0400,0300,0050,0060:Placed\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\nQuickMove=ON\n");
  ChildProcess program = Start();
  ASSERT_TRUE(Shown("Tarvik 32")) << ReadFile("tarvik32.log");
  const Rect wanted{50, 60, 450, 360};
  {
    WaylandWindowProcess native(g_session->env(), "Placed native");
    ASSERT_TRUE(native.ok());
    EXPECT_TRUE(PlacedAt("Placed native", wanted)) << Show(Frame("Placed native")) << "\n" << ReadFile("tarvik32.log");
  }
  ChildProcess x11 = X11Window("Placed x11");
  ASSERT_TRUE(Shown("Placed x11"));
  EXPECT_TRUE(PlacedAt("Placed x11", wanted)) << Show(Frame("Placed x11")) << "\n" << ReadFile("tarvik32.log");
  EXPECT_TRUE(program.Running());
  const std::string log = ReadFile("tarvik32.log");
  EXPECT_EQ(log.find("only X11 windows"), std::string::npos) << log;
}

// A window shown under another title is placed once its title names it, without quick placement:
// the once-a-second look sees the new title.
TEST_F(ProgramOnSway, PlacesAWindowWhoseTitleComesLate) {
  WriteFile("TARVIK_1.INI", "0500,0350,0120,0090:Late named\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\n");
  ChildProcess program = Start();
  ASSERT_TRUE(Shown("Tarvik 32")) << ReadFile("tarvik32.log");
  WaylandWindowProcess window(g_session->env(), "Loading");
  ASSERT_TRUE(window.ok());
  ASSERT_TRUE(Shown("Loading"));
  ASSERT_TRUE(window.Command("title Late named window"));
  EXPECT_TRUE(PlacedAt("Late named window", (Rect{120, 90, 620, 440})))
      << Show(Frame("Late named window")) << "\n" << ReadFile("tarvik32.log");
}

// The screen-saver corner switched on: sway cannot tell the pointer, which the program says once.
TEST_F(ProgramOnSway, SaysOnceThatTheScreenSaverCornerCannotWork) {
  WriteFile("TARVIK_1.INI", "");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\nSCRkido=ON\n");
  ChildProcess program = Start({"/s"});
  ASSERT_TRUE(Shown("Tarvik 32")) << ReadFile("tarvik32.log");
  const std::string line = "sway does not tell where the pointer is";
  ASSERT_TRUE(WaitUntil([&] { return ReadFile("tarvik32.log").find(line) != std::string::npos; }, std::chrono::seconds(10)))
      << ReadFile("tarvik32.log");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const std::string log = ReadFile("tarvik32.log");
  EXPECT_EQ(log.find(line), log.rfind(line)) << log;
}

// Two outputs: the one named with --output is the screen, and entries count from its corner.
TEST(ProgramOnSwayOutputs, TheNamedOutputIsTheScreen) {
  SwaySession session;
  ASSERT_TRUE(session.ok()) << session.error();
  session.Command("create_output");
  session.Command("output HEADLESS-2 resolution 1024x768 position 1280 0");
  ProgramDirectory program;
  program.WriteFile("TARVIK_1.INI", "0400,0300,0050,0060:Second output\r\n");
  program.WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\nQuickMove=ON\n");
  std::map<std::string, std::string> env = session.env();
  env["WINDIR"] = program.dir + "windows";
  env["QT_QPA_PLATFORM"] = "";
  env["XDG_SESSION_TYPE"] = "wayland";
  env["ASAN_OPTIONS"] = "detect_leaks=0";
  ChildProcess running({program.dir + "tarvik32", "--output=HEADLESS-2"}, env, {}, program.dir + "tarvik32.log");
  ASSERT_TRUE(WaitUntil([&] { return session.FindWindow("Tarvik 32").has_value(); }, std::chrono::seconds(20)))
      << program.ReadFile("tarvik32.log");
  WaylandWindowProcess window(session.env(), "Second output");
  ASSERT_TRUE(window.ok());
  const Rect wanted{1280 + 50, 60, 1280 + 450, 360};
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto w = session.FindWindow("Second output");
        return w && w->outer == wanted;
      },
      std::chrono::seconds(20)))
      << Show(session.FindWindow("Second output") ? std::optional<Rect>(session.FindWindow("Second output")->outer)
                                                  : std::nullopt)
      << "\n"
      << program.ReadFile("tarvik32.log");
}

// sway asked for by name where its socket is not named: the program says why in one line and
// runs on, through the X11 layer on Xwayland.
TEST_F(ProgramOnSway, ChosenWithoutItsSocketSaysWhy) {
  WriteFile("TARVIK_1.INI", "");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\n");
  ChildProcess program = Start({"--window-system=sway"}, {{"SWAYSOCK", ""}});
  ASSERT_TRUE(Shown("Tarvik 32")) << ReadFile("tarvik32.log");
  EXPECT_TRUE(WaitUntil([&] {
    return ReadFile("tarvik32.log").find("tarvik32: sway's IPC socket is not named (SWAYSOCK is not set)") !=
           std::string::npos;
  })) << ReadFile("tarvik32.log");
  EXPECT_TRUE(program.Running());
}

}  // namespace
}  // namespace tarvik::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new tarvik::testing::SwayEnvironment);
  return RUN_ALL_TESTS();
}
