// The real program on a private display with openbox: it starts, places a window named in its
// set file, and a second start brings the first one forward instead of running twice, or asks
// when that window is the active one.
#include <sys/wait.h>

#include "program_fixture.h"
#include "support/rects.h"

#include <filesystem>

namespace tarvik::testing {
namespace {

TEST_F(Program, PlacesTheWindowItsSetFileNames) {
  WriteFile("TARVIK_1.INI", "0640,0400,0100,0080:Tarvik e2e\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\n");
  ChildProcess program = Start();
  XClient x(desktop.server.display());
  ASSERT_TRUE(x.ok());
  ASSERT_NE(WaitForTitle(x, "Tarvik 32"), 0u) << ReadFile("tarvik32.log");

  WindowSpec spec;
  spec.title = "Untitled - Tarvik e2e";
  spec.x = 500;
  spec.y = 300;
  const xcb_window_t w = x.Create(spec);
  ASSERT_TRUE(x.WaitManaged(w));
  x.Activate(w);
  const Rect wanted{100, 80, 740, 480};
  EXPECT_TRUE(WaitUntil([&] { return x.FrameRect(w) == wanted; }, 10000ms, 50ms))
      << "frame at " << x.FrameRect(w).left << "," << x.FrameRect(w).top << " " << x.FrameRect(w).Width() << "x"
      << x.FrameRect(w).Height();
  EXPECT_TRUE(program.Running());
  // Start-up wrote the chosen set and a first program font, and touched no set file.
  EXPECT_NE(ReadFile("windows/WIN.INI").find("File_No=1"), std::string::npos);
  EXPECT_NE(ReadFile("windows/WIN.INI").find("FontSet=09"), std::string::npos);
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0640,0400,0100,0080:Tarvik e2e\r\n");
}

// Resident with quick placement, the program's once-a-second look rests: the window system's
// events alone place a window that comes to the front, and one whose title names the entry only
// once it has come to the front.
TEST_F(Program, QuickPlacementWhileResidentPlacesOnEventsAlone) {
  WriteFile("TARVIK_1.INI", "0640,0400,0100,0080:Tarvik e2e\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\nIcoMode=ON\nQuickMove=ON\n");
  ChildProcess program = Start();
  XClient x(desktop.server.display());
  ASSERT_TRUE(x.ok());
  // Minimised, the main window bears the caption of the minimised state.
  ASSERT_NE(WaitForTitle(x, "Tarvik32"), 0u) << ReadFile("tarvik32.log");
  const Rect wanted{100, 80, 740, 480};
  const auto frameOf = [&](xcb_window_t w) {
    const Rect r = x.FrameRect(w);
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.Width()) + "x" +
           std::to_string(r.Height());
  };

  WindowSpec spec;
  spec.title = "Untitled - Tarvik e2e";
  spec.x = 500;
  spec.y = 300;
  const xcb_window_t w = x.Create(spec);
  ASSERT_TRUE(x.WaitManaged(w));
  x.Activate(w);
  EXPECT_TRUE(WaitUntil([&] { return x.FrameRect(w) == wanted; }, 10000ms, 20ms)) << frameOf(w);

  spec.title = "Loading";
  const xcb_window_t late = x.Create(spec);
  ASSERT_TRUE(x.WaitManaged(late));
  ASSERT_TRUE(x.ActivateAndWait(late));
  x.SetWmName(late, "Loaded - Tarvik e2e");
  x.SetUtf8Property(late, "_NET_WM_NAME", "Loaded - Tarvik e2e");
  EXPECT_TRUE(WaitUntil([&] { return x.FrameRect(late) == wanted; }, 10000ms, 20ms)) << frameOf(late);
  EXPECT_TRUE(program.Running());
}

// A window that maximises itself right after it was placed (as some do a moment after they are
// mapped) is restored and placed again with undo maximise on, though it stays in front.
TEST_F(Program, AWindowMaximisingItselfRightAfterItWasPlacedIsPlacedAgain) {
  WriteFile("TARVIK_1.INI", "0640,0400,0100,0080:Tarvik e2e\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\nMXReset=ON\n");
  ChildProcess program = Start();
  XClient x(desktop.server.display());
  ASSERT_TRUE(x.ok());
  ASSERT_NE(WaitForTitle(x, "Tarvik 32"), 0u) << ReadFile("tarvik32.log");
  WindowSpec spec;
  spec.title = "Untitled - Tarvik e2e";
  spec.x = 500;
  spec.y = 300;
  const xcb_window_t w = x.Create(spec);
  ASSERT_TRUE(x.WaitManaged(w));
  x.Activate(w);
  const Rect wanted{100, 80, 740, 480};
  ASSERT_TRUE(WaitUntil([&] { return x.FrameRect(w) == wanted; }, 10000ms, 10ms));
  x.ChangeNetState(w, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
  ASSERT_TRUE(WaitUntil([&] { return x.HasNetState(w, "_NET_WM_STATE_MAXIMIZED_VERT"); }, 5000ms, 5ms));
  EXPECT_TRUE(WaitUntil(
      [&] { return !x.HasNetState(w, "_NET_WM_STATE_MAXIMIZED_VERT") && x.FrameRect(w) == wanted; }, 5000ms, 20ms))
      << testing::Show(x.FrameRect(w));
  EXPECT_EQ(x.ActiveWindow(), w);
}

TEST_F(Program, SecondStartBringsTheFirstForwardAndEnds) {
  WriteFile("TARVIK_1.INI", "");
  ChildProcess first = Start();
  XClient x(desktop.server.display());
  const xcb_window_t main = WaitForTitle(x, "Tarvik 32");
  ASSERT_NE(main, 0u) << ReadFile("tarvik32.log");
  // Another window in front of it.
  WindowSpec spec;
  spec.title = "In front";
  const xcb_window_t other = x.Create(spec);
  ASSERT_TRUE(x.WaitManaged(other));
  ASSERT_TRUE(x.ActivateAndWait(other));

  ChildProcess second = Start({}, "second.log");
  EXPECT_TRUE(WaitUntil([&] { return !second.Running(); }, 20000ms, 50ms)) << ReadFile("second.log");
  EXPECT_TRUE(WaitUntil([&] { return x.ActiveWindow() == main; }, 5000ms));
  EXPECT_TRUE(first.Running());
}

// A client of another program planted as the guard's holder, its mark naming another program's
// window in front: the start is not fooled into raising that window and ending, but runs as the
// first instance and says in its window who held the guard.
TEST_F(Program, AGuardHolderThatIsNotTheProgramIsTakenOverAndNamed) {
  WriteFile("TARVIK_1.INI", "");
  XClient x(desktop.server.display());
  WindowSpec spec;
  spec.title = "Another program";
  const xcb_window_t other = x.Create(spec);
  ASSERT_TRUE(x.WaitManaged(other));
  WindowSpec front;
  front.title = "In front";
  const xcb_window_t inFront = x.Create(front);
  ASSERT_TRUE(x.WaitManaged(inFront));
  x.Activate(inFront);
  ASSERT_TRUE(WaitUntil([&] { return x.ActiveWindow() == inFront; }, 5000ms));
  ChildProcess squatter({TARVIK_GUARD_SQUATTER, std::to_string(other)}, {{"DISPLAY", desktop.server.display()}}, {},
                        dir + "squatter.log");
  ASSERT_TRUE(WaitUntil([&] { return ReadFile("squatter.log").find("holding") != std::string::npos; }, 10000ms));

  ChildProcess program = Start();
  const xcb_window_t main = WaitForTitle(x, "Tarvik 32");
  ASSERT_NE(main, 0u) << ReadFile("tarvik32.log");
  const std::string named = "process " + std::to_string(squatter.pid()) + " (" TARVIK_GUARD_SQUATTER ")";
  EXPECT_TRUE(WaitUntil([&] { return ReadFile("tarvik32.log").find(named) != std::string::npos; }, 10000ms))
      << ReadFile("tarvik32.log");
  EXPECT_TRUE(program.Running());
  EXPECT_NE(x.ActiveWindow(), other);
}

// Installed without its recommended packages, a machine may have no face for Japanese: the
// program says so, in a message the user can read without one, and on stderr.
TEST_F(Program, WithoutAJapaneseFontTheProgramSaysSo) {
  WriteFile("TARVIK_1.INI", "");
  std::filesystem::create_directories(dir + "fontcache");
  WriteFile("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                          "  <cachedir>" + dir + "fontcache</cachedir>\n</fontconfig>\n");
  ChildProcess program = Start({}, "tarvik32.log", {{"FONTCONFIG_FILE", dir + "fonts.conf"}});
  XClient x(desktop.server.display());
  EXPECT_NE(WaitForTitle(x, "Tarvik 32: no Japanese font"), 0u) << ReadFile("tarvik32.log");
  EXPECT_NE(ReadFile("tarvik32.log").find("tarvik32: no Japanese font is installed"), std::string::npos)
      << ReadFile("tarvik32.log");
}

TEST_F(Program, WithAJapaneseFontNothingIsSaid) {
  WriteFile("TARVIK_1.INI", "");
  ChildProcess program = Start();
  XClient x(desktop.server.display());
  ASSERT_NE(WaitForTitle(x, "Tarvik 32"), 0u) << ReadFile("tarvik32.log");
  EXPECT_EQ(x.FindClientByTitle("Tarvik 32: no Japanese font"), 0u);
  EXPECT_EQ(ReadFile("tarvik32.log").find("no Japanese font"), std::string::npos);
}

// Runs xdotool on the test's display and waits until it is done.
void Xdotool(const std::string& display, const std::vector<std::string>& args, const std::string& log) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess tool(argv, {{"DISPLAY", display}}, {}, log);
  ASSERT_TRUE(WaitUntil([&] { return !tool.Running(); }, 10000ms, 10ms));
}

// The client window of the process `pid` titled `title`; 0 when there is none yet.
xcb_window_t ClientOf(XClient& x, pid_t pid, const std::string& title) {
  for (const xcb_window_t w : x.ClientList()) {
    if (x.ProcessOf(w) == pid && x.WmNameUtf8(w) == title) return w;
  }
  return 0;
}

// With the main window active, a second start asks. A menu that was opened and closed leaves a
// window of the program behind that bears the minimised main window's caption; the second start
// must not take it for the main window (nor map it).
TEST_F(Program, SecondStartAsksWhenTheMainWindowIsActiveAfterAMenuWasUsed) {
  WriteFile("TARVIK_1.INI", "");
  ChildProcess first = Start();
  XClient x(desktop.server.display());
  const xcb_window_t main = WaitForTitle(x, "Tarvik 32");
  ASSERT_NE(main, 0u) << ReadFile("tarvik32.log");
  ASSERT_TRUE(WaitUntil([&] { return x.ActiveWindow() == main; }, 5000ms));
  // The first menu of the menu bar, three steps to the right and closed again.
  ASSERT_NO_FATAL_FAILURE(Xdotool(desktop.server.display(),
                                  {"mousemove", "--window", std::to_string(main), "30", "8", "click", "1", "sleep",
                                   "0.3", "key", "Right", "Right", "Right", "Escape", "Escape"},
                                  dir + "xdotool.log"));
  ASSERT_TRUE(WaitUntil([&] { return x.ActiveWindow() == main; }, 5000ms));

  ChildProcess second = Start({}, "second.log");
  xcb_window_t question = 0;
  ASSERT_TRUE(WaitUntil([&] { return (question = ClientOf(x, second.pid(), "Tarvik")) != 0; }, 20000ms, 50ms))
      << ReadFile("second.log");
  EXPECT_TRUE(second.Running());
  ASSERT_TRUE(x.ActivateAndWait(question));
  ASSERT_NO_FATAL_FAILURE(Xdotool(desktop.server.display(), {"key", "n"}, dir + "xdotool.log"));
  EXPECT_TRUE(WaitUntil([&] { return !second.Running(); }, 10000ms, 20ms));
  EXPECT_TRUE(first.Running());
  // Nothing of the first instance but its main window is on the screen.
  for (const xcb_window_t w : x.ClientList()) {
    if (x.ProcessOf(w) == first.pid()) {
      EXPECT_EQ(w, main) << x.WmNameUtf8(w).value_or("?");
    }
  }
}

// The guard is the display's, whatever its name; the instance started with the "yes" answer
// takes it over when the first ends, so that a later start finds that instance.
TEST_F(Program, TheInstanceStartedAnywayTakesTheGuardOverWhenTheFirstEnds) {
  WriteFile("TARVIK_1.INI", "");
  ChildProcess first = Start();
  XClient x(desktop.server.display());
  const xcb_window_t firstMain = WaitForTitle(x, "Tarvik 32");
  ASSERT_NE(firstMain, 0u) << ReadFile("tarvik32.log");
  ASSERT_TRUE(WaitUntil([&] { return x.ActiveWindow() == firstMain; }, 5000ms));

  const std::string display = desktop.server.display();
  ChildProcess second = StartOn("unix" + display.substr(display.find(':')), {}, "second.log");
  xcb_window_t question = 0;
  ASSERT_TRUE(WaitUntil([&] { return (question = ClientOf(x, second.pid(), "Tarvik")) != 0; }, 20000ms, 50ms))
      << "the same display under another name has the same guard\n"
      << ReadFile("second.log");
  ASSERT_TRUE(x.ActivateAndWait(question));
  ASSERT_NO_FATAL_FAILURE(Xdotool(display, {"key", "Return"}, dir + "xdotool.log"));
  xcb_window_t secondMain = 0;
  ASSERT_TRUE(WaitUntil([&] { return (secondMain = ClientOf(x, second.pid(), "Tarvik 32")) != 0; }, 20000ms, 50ms))
      << ReadFile("second.log");

  first.Stop();
  ASSERT_FALSE(first.Running());
  WindowSpec spec;
  spec.title = "In front";
  const xcb_window_t other = x.Create(spec);
  ASSERT_TRUE(x.WaitManaged(other));
  ASSERT_TRUE(x.ActivateAndWait(other));

  // A third start finds the second instance by its guard and brings its window forward. The
  // guard is taken over when the second instance sees the first one end: the third start comes
  // after that, or asks, which the test would see as a window of its own.
  ChildProcess third = Start({}, "third.log");
  EXPECT_TRUE(WaitUntil([&] { return !third.Running(); }, 20000ms, 50ms)) << ReadFile("third.log");
  EXPECT_TRUE(WIFEXITED(third.status()) && WEXITSTATUS(third.status()) == 0);
  EXPECT_TRUE(WaitUntil([&] { return x.ActiveWindow() == secondMain; }, 5000ms));
  EXPECT_TRUE(second.Running());
}

}  // namespace
}  // namespace tarvik::testing
