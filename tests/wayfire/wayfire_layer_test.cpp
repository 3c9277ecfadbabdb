// The Wayfire layer against a real Wayfire (headless, Xwayland), a Wayfire of its own for each
// test, with each window in a client process of its own: native Wayland windows and X11 windows
// through Xwayland, both placed through Wayfire's IPC socket.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <memory>
#include <vector>

#include "platform/wayfire/wayfire_window_system.h"
#include "resources/texts.h"
#include "support/rects.h"
#include "support/wait.h"
#include "wayfire/wayfire_session.h"
#include "wayfire/wayfire_test_window.h"

namespace tarvik::testing {
namespace {

using TestWindow = WayfireTestWindow;

// Handles the event loop (Wayfire's connection among it) until `done` or the timeout.
template <class Done>
bool Pump(Done done, std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
  return WaitUntil(
      [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
      },
      timeout, std::chrono::milliseconds(1));
}

class WayfireLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    session = std::make_unique<WayfireSession>();
    ASSERT_TRUE(session->ok()) << session->error();
    ws = std::make_unique<WayfireWindowSystem>(session->socket(), [this](const Notice& n) { warnings.push_back(n.line); });
    ASSERT_TRUE(ws->Ready()) << (warnings.empty() ? "" : warnings.front());
  }
  void TearDown() override {
    windows.clear();
    ws.reset();
    session.reset();
  }
  TestWindow& Open(TestWindow::Kind kind, const std::string& title, int width = 300, int height = 200) {
    windows.push_back(std::make_unique<TestWindow>(session->env(), kind, title, width, height));
    return *windows.back();
  }
  // The handle of the window titled `title`, once Wayfire has reported it.
  WindowHandle Find(const std::string& title) {
    WindowHandle h = 0;
    Pump([&] { return (h = ws->FindWindow(std::nullopt, text::FromUtf8(title))) != 0; });
    return h;
  }

  std::unique_ptr<WayfireSession> session;
  std::unique_ptr<WayfireWindowSystem> ws;
  std::vector<std::string> warnings;
  std::vector<std::unique_ptr<TestWindow>> windows;
};

// What Wayfire tells of a window, for Wayland and Xwayland windows alike; a closed window's
// handle reads as no window and is not given to the next one.
TEST_F(WayfireLayer, WindowsAsWayfireReportsThem) {
  TestWindow& native = Open(TestWindow::Wayland, "Native one");
  TestWindow& x11 = Open(TestWindow::X11, "X11 one");
  const WindowHandle n = Find("Native one");
  const WindowHandle x = Find("X11 one");
  ASSERT_NE(n, 0u);
  ASSERT_NE(x, 0u);
  EXPECT_NE(n, x);
  EXPECT_EQ(ws->GetClassName(n), U"tarvik_wayland_test_window.tarvik_wayland_test_window");
  // An Xwayland window's app id is the class part of WM_CLASS.
  EXPECT_EQ(ws->GetClassName(x), U"TarvikTest.TarvikTest");
  EXPECT_EQ(ws->GetWindowProcessId(n), static_cast<std::uint32_t>(native.pid()));
  EXPECT_EQ(ws->GetWindowProcessId(x), static_cast<std::uint32_t>(x11.pid()));
  EXPECT_TRUE(ws->IsWindow(n) && ws->IsWindowVisible(n));
  EXPECT_FALSE(ws->IsIconic(n) || ws->IsZoomed(n));
  // The rectangle is the outer frame: Wayfire's decorations around the X11 client's 300x200.
  const Rect xFrame = ws->GetWindowRect(x);
  EXPECT_GT(xFrame.Width(), 300) << Show(xFrame);
  EXPECT_GT(xFrame.Height(), 200) << Show(xFrame);
  EXPECT_EQ(ws->PrimaryOutput(), At(0, 0, 1280, 800));
  EXPECT_EQ(ws->GetScreenRect(), At(0, 0, 1280, 800));

  ws->SetForegroundWindow(n);
  EXPECT_TRUE(Pump([&] { return ws->GetForegroundWindow() == n; })) << ws->GetForegroundWindow() << " " << n;
  ws->SetForegroundWindow(x);
  EXPECT_TRUE(Pump([&] { return ws->GetForegroundWindow() == x; }));

  ws->ShowWindow(n, ShowCommand::Hide);
  EXPECT_TRUE(Pump([&] { return ws->IsIconic(n); }));
  ws->ShowWindow(n, ShowCommand::Normal);
  EXPECT_FALSE(ws->IsIconic(n));

  native.Stop();
  ASSERT_TRUE(Pump([&] { return !ws->IsWindow(n); }));
  EXPECT_EQ(ws->GetWindowText(n), U"");
  EXPECT_EQ(ws->GetWindowRect(n), Rect{});
  EXPECT_EQ(ws->GetWindowProcessId(n), std::nullopt);
  Open(TestWindow::Wayland, "Native one");
  const WindowHandle again = Find("Native one");
  EXPECT_NE(again, 0u);
  EXPECT_NE(again, n);
  EXPECT_NE(again, x);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// A title that comes after the window was shown is the window's title at once, and so is a
// change of it.
TEST_F(WayfireLayer, LateTitles) {
  TestWindow& w = Open(TestWindow::Wayland, "First title");
  const WindowHandle h = Find("First title");
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(w.Command("title 遅い題名 \"late\""));
  EXPECT_TRUE(Pump([&] { return ws->GetWindowText(h) == U"遅い題名 \"late\""; })) << text::ToUtf8(ws->GetWindowText(h));
  EXPECT_EQ(Find("遅い題名 \"late\""), h);
}

// Both kinds of window are placed exactly, on either output, in the screen's coordinates: the
// first output's corner is (0,0), the second lies right of it, and Wayfire is given coordinates
// relative to the output the window goes on.
TEST_F(WayfireLayer, PlacesOnTwoOutputs) {
  const int second = session->AddOutput(1024, 768);
  ASSERT_GT(second, 0);
  Open(TestWindow::Wayland, "Native placed");
  Open(TestWindow::X11, "X11 placed");
  const WindowHandle n = Find("Native placed");
  const WindowHandle x = Find("X11 placed");
  ASSERT_NE(n, 0u);
  ASSERT_NE(x, 0u);
  struct Case {
    WindowHandle w;
    Rect to;
    int output;
  } cases[] = {
      {n, At(10, 20, 400, 300), 1},
      {x, At(200, 150, 420, 330), 1},
      {n, At(1300, 40, 500, 350), second},
      {x, At(1500, 300, 300, 250), second},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ws->PlaceWindow(c.w, c.to.left, c.to.top, c.to.Width(), c.to.Height())) << Show(c.to);
    EXPECT_EQ(ws->GetWindowRect(c.w), c.to) << Show(ws->GetWindowRect(c.w));
  }
  // Wayfire's own account: on the second output, 20 pixels from its left edge.
  const std::string info = session->Call("window-rules/list-views");
  const auto at = info.find("\"title\":\"Native placed\"");
  ASSERT_NE(at, std::string::npos) << info;
  const std::string native = info.substr(at, info.find("\"type\"", at) - at);
  EXPECT_NE(native.find("\"geometry\":{\"x\":20,\"y\":40,\"width\":500,\"height\":350}"), std::string::npos)
      << native;
  EXPECT_NE(native.find("\"output-id\":" + std::to_string(second) + ","), std::string::npos)
      << native << "\n" << session->Call("window-rules/list-outputs");
  // A window left where it is needs no request.
  EXPECT_TRUE(ws->PlaceWindow(n, 1300, 40, 500, 350));
}

// A size the window does not take is a placement not carried out: an X11 window's frame without
// room for its content stays as it was, a Wayland client takes the smallest size it can draw.
TEST_F(WayfireLayer, ClampedSizeIsNotCarriedOut) {
  Open(TestWindow::Wayland, "Native clamped");
  Open(TestWindow::X11, "X11 clamped");
  const WindowHandle n = Find("Native clamped");
  const WindowHandle x = Find("X11 clamped");
  ASSERT_NE(n, 0u);
  ASSERT_NE(x, 0u);
  for (WindowHandle w : {n, x}) {
    ASSERT_TRUE(ws->PlaceWindow(w, 50, 60, 320, 240)) << (w == n ? "native " : "x11 ") << Show(ws->GetWindowRect(w));
    EXPECT_FALSE(ws->PlaceWindow(w, 70, 80, 1, 1));
    const Rect now = ws->GetWindowRect(w);
    EXPECT_TRUE(now.Width() > 1 && now.Height() > 1) << Show(now);
  }
  EXPECT_EQ(ws->GetWindowRect(x).Width(), 320) << Show(ws->GetWindowRect(x));
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// The pointer in the screen's coordinates: Wayfire starts it in the middle of its output.
TEST_F(WayfireLayer, Pointer) { EXPECT_EQ(ws->GetCursorPos(), (Point{640, 400})); }

// What the user is told when the layer cannot work, one line each, naming what to do.
TEST(WayfireLayerMessages, SocketMissingOrPluginsOff) {
  std::vector<std::string> told;
  const NoticeSink sink = [&](const Notice& n) { told.push_back(n.line); };
  {
    WayfireWindowSystem ws("", sink);
    EXPECT_FALSE(ws.Ready());
  }
  {
    TempDir dir;
    WayfireWindowSystem ws(dir.path() + "/no-such.socket", sink);
    EXPECT_FALSE(ws.Ready());
  }
  WayfireSession withoutRules("ipc decoration");
  ASSERT_TRUE(withoutRules.ok()) << withoutRules.error();
  {
    WayfireWindowSystem ws(withoutRules.socket(), sink);
    EXPECT_FALSE(ws.Ready());
  }
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0], texts::kWayfireNoSocket);
  EXPECT_NE(told[1].find("cannot reach Wayfire's IPC socket"), std::string::npos) << told[1];
  EXPECT_NE(told[1].find("No such file or directory"), std::string::npos) << told[1];
  EXPECT_EQ(told[2], texts::kWayfireNoRulesPlugin);
}

// Without the plugin wm-actions a window is not minimised, and the user is told once; Wayfire
// ending is told too, and its windows are gone with it.
TEST(WayfireLayerMessages, RefusedRequestAndWayfireGone) {
  auto session = std::make_unique<WayfireSession>("ipc ipc-rules");
  ASSERT_TRUE(session->ok()) << session->error();
  std::vector<std::string> told;
  WayfireWindowSystem ws(session->socket(), [&](const Notice& n) { told.push_back(n.line); });
  ASSERT_TRUE(ws.Ready());
  WayfireTestWindow window(session->env(), WayfireTestWindow::Wayland, "Lonely");
  WindowHandle h = 0;
  ASSERT_TRUE(Pump([&] { return (h = ws.FindWindow(std::nullopt, U"Lonely")) != 0; }));
  ws.ShowWindow(h, ShowCommand::Hide);
  ws.ShowWindow(h, ShowCommand::Hide);
  EXPECT_FALSE(ws.IsIconic(h));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], texts::kWayfireNoActions);
  session.reset();
  EXPECT_TRUE(Pump([&] { return !ws.IsWindow(h); }));
  EXPECT_FALSE(ws.Ready());
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1], texts::kWayfireGone);
}

}  // namespace
}  // namespace tarvik::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
