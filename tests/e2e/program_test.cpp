// The real program on a private display with openbox: it starts, places a window named in its
// set file, and a second start brings the first one forward instead of running twice.
#include "program_fixture.h"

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
  x.Activate(other);
  ASSERT_TRUE(WaitUntil([&] { return x.ActiveWindow() == other; }, 5000ms));

  ChildProcess second = Start({}, "second.log");
  EXPECT_TRUE(WaitUntil([&] { return !second.Running(); }, 20000ms, 50ms)) << ReadFile("second.log");
  EXPECT_TRUE(WaitUntil([&] { return x.ActiveWindow() == main; }, 5000ms));
  EXPECT_TRUE(first.Running());
}

}  // namespace
}  // namespace tarvik::testing
