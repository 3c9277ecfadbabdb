// The real program on a dummy Xorg with two monitors, driven as a user drives it: "the screen" is
// the primary monitor for the entries' places, centring, the cascade, the program's own windows,
// the screen-saver corner and the capture, and a change of the monitors is followed without a
// restart.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <tuple>

#include "program_directory.h"
#include "support/child_process.h"
#include "support/dummy_xorg.h"
#include "support/wait.h"
#include "support/x_client.h"

namespace tarvik::testing {
namespace {

Rect On(const Rect& primary, const Rect& r) {
  return Rect{primary.left + r.left, primary.top + r.top, primary.left + r.right, primary.top + r.bottom};
}

std::string Show(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Four characters, as the place field holds a number.
std::string Four(int v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d", v);
  return buffer;
}

class ProgramOnMonitors : public ::testing::TestWithParam<std::tuple<std::string, TwoMonitors>>,
                          protected ProgramDirectory {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktop.ok()) << desktop.error();
    ASSERT_TRUE(x.ok());
  }

  Rect Primary() const { return PrimaryOf(std::get<1>(GetParam())); }
  const std::string& display() const { return desktop.server.display(); }

  ChildProcess Start() { return StartOn(display()); }

  xcb_window_t WaitForTitle(const std::string& title, std::chrono::milliseconds timeout = 20000ms) {
    xcb_window_t w = 0;
    WaitUntil([&] { return (w = x.FindClientByTitle(title)) != 0; }, timeout, 20ms);
    return w;
  }
  xcb_window_t WaitForMainWindow() {
    const xcb_window_t main = WaitForTitle("Tarvik 32");
    return main && x.WaitManaged(main) ? main : 0;
  }

  // A window that the user brings to the front; the program places it within a few cycles.
  xcb_window_t Open(const std::string& title, int left = 500, int top = 300) {
    WindowSpec spec;
    spec.title = title;
    spec.x = left;
    spec.y = top;
    const xcb_window_t w = x.Create(spec);
    if (!x.WaitManaged(w)) return 0;
    x.Activate(w);
    return w;
  }
  ::testing::AssertionResult LandsAt(xcb_window_t w, const Rect& want) {
    if (WaitUntil([&] { return x.FrameRect(w) == want; }, 10000ms, 50ms)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "frame at " << Show(x.FrameRect(w)) << ", wanted " << Show(want);
  }
  // The outer frame of `w` (or its client window: dialogs centre that) is centred on `area` (to a
  // pixel) once it has settled.
  ::testing::AssertionResult CentredOn(xcb_window_t w, const Rect& area, bool client = false) {
    Rect frame;
    int same = 0;
    const auto centred = [&] {
      return std::abs(frame.left - (area.left + (area.Width() - frame.Width()) / 2)) <= 1 &&
             std::abs(frame.top - (area.top + (area.Height() - frame.Height()) / 2)) <= 1;
    };
    WaitUntil(
        [&] {
          const Rect now = client ? x.WindowRect(w) : x.FrameRect(w);
          same = now == frame ? same + 1 : 0;
          frame = now;
          return same >= 3 && centred();
        },
        10000ms, 50ms);
    if (centred()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "frame at " << Show(frame) << " on " << Show(area);
  }

  bool Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess tool(argv, {{"DISPLAY", display()}});
    return WaitUntil([&] { return !tool.Running(); }, 10000ms);
  }
  // A click at a point of the client window `w`.
  bool Click(xcb_window_t w, int left, int top) {
    return Xdotool(
        {"mousemove", "--window", std::to_string(w), std::to_string(left), std::to_string(top), "click", "1"});
  }

  MonitorDesktop desktop{std::get<0>(GetParam()), std::get<1>(GetParam())};
  XClient x{desktop.server.display()};
};

TEST_P(ProgramOnMonitors, PlacesCentresAndCascadesOnThePrimaryAndCentresItsOwnWindowsThere) {
  WriteFile("TARVIK_1.INI",
            "0640,0480,0100,0050:Placed\r\n0400,0300,0000,0000:Centred\r\n0300,0200,0010,0020:Cascade\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\nWinLeft=30\nWin_Top=40\n");
  WriteFile("TARVIK32.DOC", "manual\r\n");
  ChildProcess program = Start();
  const xcb_window_t main = WaitForMainWindow();
  ASSERT_NE(main, 0u) << ReadFile("tarvik32.log");
  EXPECT_TRUE(CentredOn(main, Primary())) << "the main window";

  const Rect primary = Primary();
  const xcb_window_t placed = Open("Placed");
  EXPECT_TRUE(LandsAt(placed, On(primary, {100, 50, 740, 530}))) << "an entry's place";
  const xcb_window_t centred = Open("Centred");
  EXPECT_TRUE(LandsAt(centred, On(primary, {312, 234, 712, 534}))) << "centred";
  const xcb_window_t first = Open("Cascade 1");
  EXPECT_TRUE(LandsAt(first, On(primary, {10, 20, 310, 220}))) << "the first of a cascade";
  const xcb_window_t second = Open("Cascade 2");
  EXPECT_TRUE(LandsAt(second, On(primary, {40, 60, 340, 260}))) << "the second of a cascade";

  // The document viewer (the help menu's first item) opens centred on the screen.
  ASSERT_TRUE(x.ActivateAndWait(main));
  ASSERT_TRUE(Click(main, 12, 8));
  ASSERT_TRUE(Xdotool({"key", "--delay", "150", "Right", "Right", "Right", "Return"}));
  xcb_window_t viewer = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (xcb_window_t w : x.ClientList()) {
          if (x.WmNameUtf8(w).value_or("").find("TARVIK32.DOC") != std::string::npos) viewer = w;
        }
        return viewer != 0 && x.WaitManaged(viewer, 100ms);
      },
      10000ms, 50ms))
      << "no document viewer";
  EXPECT_TRUE(CentredOn(viewer, primary, true)) << "the document viewer";
  EXPECT_TRUE(program.Running());
}

// The corner is the primary's bottom-left pixel, not the other monitor's.
TEST_P(ProgramOnMonitors, TheScreenSaverCornerIsThePrimarysBottomLeftPixel) {
  WriteFile("TARVIK_1.INI", "");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\nSCRkido=ON\n");
  WriteFile("saver", "#!/bin/sh\nenv > \"$0.env\"\necho \"$@\" >> \"$0.log\"\n");
  ::chmod((dir + "saver").c_str(), 0755);
  WriteFile("windows/SYSTEM.INI", "[boot]\r\nSCRNSAVE.EXE=" + dir + "saver\r\n");
  ChildProcess program = Start();
  ASSERT_NE(WaitForMainWindow(), 0u) << ReadFile("tarvik32.log");
  const auto started = [&] { return std::filesystem::exists(dir + "saver.log"); };

  const Rect primary = Primary();
  const int otherLeft = primary.left == 0 ? 1024 : 0;
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(otherLeft), "1023"}));
  // Three cycles at the other monitor's corner start nothing.
  EXPECT_FALSE(WaitUntil(started, 3500ms, 100ms)) << "started from the other monitor's corner";
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(primary.left), std::to_string(primary.bottom - 1)}));
  EXPECT_TRUE(WaitUntil(started, 5000ms, 50ms)) << "not started from the primary's corner";
  EXPECT_TRUE(program.Running());
  // The saver gets the environment the program was started with, not the toolkit settings the
  // program made for itself.
  const std::string env = ReadFile("saver.env");
  EXPECT_NE(env.find("QT_QPA_PLATFORM=xcb\n"), std::string::npos) << env;
  EXPECT_EQ(env.find("QT_ENABLE_HIGHDPI_SCALING"), std::string::npos) << env;
  EXPECT_EQ(env.find("QT_XCB_NO_MITSHM"), std::string::npos) << env;
}

// A window on the primary reads as the primary's; one on the monitor left of it is put at the
// primary's left edge with its own size.
TEST_P(ProgramOnMonitors, CaptureTakesThePrimarysCoordinates) {
  WriteFile("TARVIK_1.INI", "0100,0100,0100,0100:Old\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\n");
  ChildProcess program = Start();
  const xcb_window_t main = WaitForMainWindow();
  ASSERT_NE(main, 0u) << ReadFile("tarvik32.log");
  const Rect primary = Primary();
  const bool otherOnLeft = primary.left > 0;

  struct Case {
    const char* title;
    int left, top;  // the client's place, root coordinates
  } cases[] = {{"Behind on the primary", primary.left + 100, primary.top + 80},
               {"Behind on the other", otherOnLeft ? 200 : 1300, otherOnLeft ? 300 : 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const xcb_window_t behind = Open(c.title, c.left, c.top);
    ASSERT_NE(behind, 0u);
    ASSERT_TRUE(WaitUntil([&] { return x.ActiveWindow() == behind; }, 5000ms));
    const Rect frame = x.FrameRect(behind);
    const Rect r = Rect{frame.left - primary.left, frame.top - primary.top, frame.right - primary.left,
                        frame.bottom - primary.top};
    const int left = r.left < 1 ? 1 : r.left, top = r.top < 1 ? 1 : r.top;
    const int width = r.right - left < 1 ? r.Width() : r.right - left;
    const int height = r.bottom - top < 1 ? r.Height() : r.bottom - top;
    const std::string expected = Four(width) + "," + Four(height) + "," + Four(left) + "," + Four(top) + ":" + c.title;

    // The user selects the entry, captures (the main window goes away and the window behind
    // comes to the front), and saves. Places counted from the client's bottom edge, below the
    // menu bar: the list's first row and the Capture and Save buttons.
    ASSERT_TRUE(x.ActivateAndWait(main));
    const int height0 = x.ClientSize(main).second;
    ASSERT_TRUE(Click(main, 66, height0 - 259));
    ASSERT_TRUE(Click(main, 144, height0 - 21));
    ASSERT_TRUE(WaitUntil([&] { return x.ActiveWindow() == main; }, 10000ms)) << "the main window did not come back";
    // Save is enabled by the next watch cycle.
    EXPECT_TRUE(WaitUntil(
        [&] {
          Click(main, 332, height0 - 21);
          return ReadFile("TARVIK_1.INI") == expected + "\r\n";
        },
        10000ms, 500ms))
        << "frame " << Show(frame) << ", set file " << ReadFile("TARVIK_1.INI") << ", wanted " << expected;
    // The confirmation of the save goes with the Return key.
    const auto confirmation = [&] {
      for (xcb_window_t w : x.ClientList())
        if (w != main && w != behind) return w;
      return xcb_window_t{0};
    };
    xcb_window_t box = 0;
    WaitUntil([&] { return (box = confirmation()) != 0; }, 5000ms, 50ms);
    if (box) {
      x.ActivateAndWait(box);
      Xdotool({"key", "Return"});
      WaitUntil([&] { return confirmation() == 0; }, 5000ms, 50ms);
    }
    x.Destroy(behind);
  }
  EXPECT_TRUE(program.Running());
}

// A new primary monitor applies from the next cycle, without a restart.
class ProgramOnChangingMonitors : public ProgramOnMonitors {};

TEST_P(ProgramOnChangingMonitors, FollowsANewPrimaryWithoutARestart) {
  WriteFile("TARVIK_1.INI", "0640,0480,0100,0050:Placed\r\n0400,0300,0000,0000:Centred\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\nFile_No=1\n");
  ChildProcess program = Start();
  ASSERT_NE(WaitForMainWindow(), 0u) << ReadFile("tarvik32.log");
  EXPECT_TRUE(LandsAt(Open("Placed 1"), {1380, 50, 2020, 530}));

  // The left monitor (1280x1024 at 0,0) becomes the primary.
  ASSERT_TRUE(desktop.server.Xrandr({"--output", "DUMMY0", "--primary"}));
  EXPECT_TRUE(LandsAt(Open("Placed 2"), {100, 50, 740, 530}));
  EXPECT_TRUE(LandsAt(Open("Centred"), {440, 362, 840, 662}));
  EXPECT_TRUE(program.Running());
}

std::string Name(const ::testing::TestParamInfo<std::tuple<std::string, TwoMonitors>>& info) {
  return std::get<0>(info.param) + "_" + NameOf(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(TwoMonitorDesktops, ProgramOnMonitors,
                         ::testing::Combine(::testing::Values("openbox", "icewm"),
                                            ::testing::Values(TwoMonitors::PrimaryRight, TwoMonitors::PrimaryLeft)),
                         Name);
INSTANTIATE_TEST_SUITE_P(TwoMonitorDesktops, ProgramOnChangingMonitors,
                         ::testing::Combine(::testing::Values("openbox", "icewm"),
                                            ::testing::Values(TwoMonitors::PrimaryRight)),
                         Name);

}  // namespace
}  // namespace tarvik::testing
