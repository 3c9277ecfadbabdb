// The real program while the desktop around it fails: its window manager is killed and another
// takes over, and windows vanish the moment they come to the front.
#include <chrono>
#include <cstdio>

#include "program_fixture.h"

namespace tarvik::testing {
namespace {

class XFaults : public Program {
 protected:
  // A window titled `title`, brought to the front; true once its outer rectangle is `wanted`.
  bool OpenAndWaitPlaced(XClient& x, const std::string& title, const Rect& wanted, xcb_window_t* out = nullptr) {
    WindowSpec spec;
    spec.title = title;
    spec.x = 500;
    spec.y = 300;
    const xcb_window_t w = x.Create(spec);
    if (!x.WaitManaged(w)) return false;
    x.Activate(w);
    if (out) *out = w;
    const bool placed = WaitUntil([&] { return x.FrameRect(w) == wanted; }, 15000ms, 50ms);
    if (!placed) {
      const Rect r = x.FrameRect(w);
      std::printf("%s: frame at %d,%d %dx%d\n", title.c_str(), r.left, r.top, r.Width(), r.Height());
    }
    return placed;
  }
};

TEST_F(XFaults, PlacementGoesOnWhenTheWindowManagerIsReplacedAndBack) {
  WriteFile("TARVIK_1.INI",
            "0640,0400,0100,0080:Under openbox\r\n0500,0300,0200,0150:Under fluxbox\r\n"
            "0400,0250,0050,0060:Openbox again\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\r\nFile_No=1\r\n");
  ChildProcess program = Start();
  XClient x(desktop.server.display());
  ASSERT_NE(WaitForTitle(x, "Tarvik 32"), 0u) << ReadFile("tarvik32.log");
  EXPECT_TRUE(OpenAndWaitPlaced(x, "Under openbox", Rect{100, 80, 740, 480}));

  desktop.manager.reset();
  desktop.manager = std::make_unique<WindowManager>("fluxbox", desktop.server.display());
  ASSERT_TRUE(desktop.manager->ok()) << desktop.manager->error();
  EXPECT_TRUE(OpenAndWaitPlaced(x, "Under fluxbox", Rect{200, 150, 700, 450}));
  EXPECT_TRUE(program.Running());

  desktop.manager.reset();
  desktop.manager = std::make_unique<WindowManager>("openbox", desktop.server.display());
  ASSERT_TRUE(desktop.manager->ok()) << desktop.manager->error();
  EXPECT_TRUE(OpenAndWaitPlaced(x, "Openbox again", Rect{50, 60, 450, 310}));
  EXPECT_TRUE(program.Running()) << ReadFile("tarvik32.log");
}

TEST_F(XFaults, WindowsThatVanishAsTheyComeToTheFrontNeitherStopNorStallTheProgram) {
  WriteFile("TARVIK_1.INI", "0300,0200,0100,0100:Vanishing\r\n0640,0400,0100,0080:Survivor\r\n");
  WriteFile("windows/WIN.INI", "[Tarvik]\r\nFile_No=1\r\nAllTime=ON\r\n");
  ChildProcess program = Start();
  XClient x(desktop.server.display());
  ASSERT_NE(WaitForTitle(x, "Tarvik 32"), 0u) << ReadFile("tarvik32.log");
  // Each window is destroyed at a different moment after it came to the front, so that some go
  // between the program's question and its move.
  const auto start = std::chrono::steady_clock::now();
  int destroyed = 0;
  for (int i = 0; i < 200; ++i) {
    WindowSpec spec;
    spec.title = "Vanishing " + std::to_string(i);
    const xcb_window_t w = x.Create(spec);
    x.Activate(w);
    std::this_thread::sleep_for(std::chrono::milliseconds((i * 37) % 23));
    x.Destroy(w);
    x.Sync();
    ++destroyed;
  }
  std::printf("%d windows destroyed in %lld ms\n", destroyed,
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()));
  EXPECT_TRUE(program.Running()) << ReadFile("tarvik32.log");
  // Still placing, and not spinning: the next window is placed as usual.
  EXPECT_TRUE(OpenAndWaitPlaced(x, "Survivor", Rect{100, 80, 740, 480})) << ReadFile("tarvik32.log");
}

}  // namespace
}  // namespace tarvik::testing
