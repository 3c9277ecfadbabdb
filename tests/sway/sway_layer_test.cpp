// The sway layer against a real sway (headless, with Xwayland): native Wayland windows and X11
// windows through Xwayland, each in a client process of its own, read from sway's tree and
// placed through its IPC. What the test checks is read back with swaymsg, not through the layer.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sway/sway_window_system.h"
#include "support/gnome_session.h"
#include "support/wait.h"
#include "support/x_client.h"
#include "sway/sway_environment.h"
#include "sway/sway_session.h"

namespace tarvik::testing {
namespace {

std::optional<SwaySession::TreeWindow> InTree(const std::string& title) { return g_session->FindWindow(title); }

std::string Show(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.Width()) + "x" +
         std::to_string(r.Height());
}

// One test window of either kind in a process of its own.
class TestWindow {
 public:
  TestWindow(bool wayland, const std::string& title) : wayland_(wayland) {
    std::map<std::string, std::string> env = g_session->env();
    if (wayland) {
      native_ = std::make_unique<WaylandWindowProcess>(env, title);
    } else {
      env["WAYLAND_DISPLAY"] = "";
      x11_ = ChildProcess({TARVIK_TEST_WINDOW, title, "300", "200"}, env, {}, dir_.path() + "/window.log");
    }
  }
  pid_t pid() const { return wayland_ ? native_->pid() : x11_.pid(); }
  // Changes the title as the program itself would; false when the window was not found.
  bool SetTitle(const std::string& title) {
    if (wayland_) return native_->Command("title " + title);
    XClient x(g_session->env().at("DISPLAY"));
    // The X window is the one the window manager lists under the title, once it lists it.
    xcb_window_t w = 0;
    if (!WaitUntil([&] { return (w = x.FindClientByTitle(current_)) != 0; }, 10s)) return false;
    x.SetUtf8Property(w, "_NET_WM_NAME", title);
    x.Sync();
    return true;
  }
  void Stop() {
    if (native_) native_->Stop();
    x11_.Stop();
  }
  void Remember(const std::string& title) { current_ = title; }

 private:
  bool wayland_;
  TempDir dir_;
  std::unique_ptr<WaylandWindowProcess> native_;
  ChildProcess x11_;
  std::string current_;
};

class SwayLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(g_session, nullptr);
    ws = SwayWindowSystem::Connect(g_session->env().at("SWAYSOCK"), "", [this](const Notice& n) { told.push_back(n); });
    ASSERT_NE(ws, nullptr);
    ws->SetChangeHandler([this] { ++changes; });
  }
  // Handles the layer's events until `done` or the deadline.
  template <class Done>
  bool Until(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    return WaitUntil(
        [&] {
          QCoreApplication::processEvents();
          return done();
        },
        timeout, 2ms);
  }
  // The handle of the window titled `title` once sway has it.
  WindowHandle Handle(const std::string& title) {
    WindowHandle h = 0;
    Until([&] {
      ws->BeginTick();
      h = ws->FindWindow(std::nullopt, text::FromUtf8(title));
      return h != 0;
    });
    return h;
  }

  std::unique_ptr<SwayWindowSystem> ws;
  std::vector<Notice> told;
  int changes = 0;
};

// What sway's tree says of a window, for both kinds: title, class, process, outer frame; a closed
// window's handle names nothing, and a new window never gets it.
TEST_F(SwayLayer, ReadsWaylandAndXwaylandWindowsFromTheTree) {
  for (const bool wayland : {true, false}) {
    const std::string title = wayland ? "Tree native" : "Tree x11";
    SCOPED_TRACE(title);
    TestWindow window(wayland, title);
    const WindowHandle h = Handle(title);
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(ws->IsWindow(h));
    EXPECT_EQ(ws->GetClassName(h), wayland ? U"tarvik_wayland_test_window.tarvik_wayland_test_window"
                                           : U"tarvik-test.TarvikTest");
    EXPECT_EQ(ws->GetWindowProcessId(h), static_cast<std::uint32_t>(window.pid()));
    const auto tree = InTree(title);
    ASSERT_TRUE(tree);
    EXPECT_EQ(ws->GetWindowRect(h), tree->outer) << Show(ws->GetWindowRect(h)) << " / " << Show(tree->outer);
    // A new window is tiled and takes the focus.
    EXPECT_TRUE(Until([&] { return ws->GetForegroundWindow() == h; }));
    window.Stop();
    EXPECT_TRUE(Until([&] { return !ws->IsWindow(h); }));
    TestWindow again(wayland, title);
    const WindowHandle h2 = Handle(title);
    EXPECT_NE(h2, 0u);
    EXPECT_NE(h2, h);
  }
  EXPECT_TRUE(told.empty());
}

// A title that comes after the window is shown is read from sway's title event, without a tick.
TEST_F(SwayLayer, FollowsLateTitles) {
  for (const bool wayland : {true, false}) {
    const std::string title = wayland ? "Late native" : "Late x11";
    SCOPED_TRACE(title);
    TestWindow window(wayland, title);
    window.Remember(title);
    const WindowHandle h = Handle(title);
    ASSERT_NE(h, 0u);
    const int before = changes;
    ASSERT_TRUE(window.SetTitle("ﾀｲﾄﾙ 遅れて " + title));
    const Text late = text::FromUtf8("ﾀｲﾄﾙ 遅れて " + title);
    EXPECT_TRUE(Until([&] { return ws->GetWindowText(h) == late; }))
        << text::ToUtf8(ws->GetWindowText(h)) << "; in sway's tree: " << (InTree(text::ToUtf8(late)) ? "retitled" : "not retitled");
    // The program is told of the change from the event loop.
    EXPECT_TRUE(Until([&] { return changes > before; }));
  }
}

// A new window is tiled: a move makes it floating and lands its outer frame exactly, title bar
// included, as sway's tree shows it.
TEST_F(SwayLayer, PlacesATiledWindowExactly) {
  for (const bool wayland : {true, false}) {
    const std::string title = wayland ? "Place native" : "Place x11";
    SCOPED_TRACE(title);
    TestWindow window(wayland, title);
    const WindowHandle h = Handle(title);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(InTree(title));
    EXPECT_EQ(InTree(title)->type, "con");
    const Rect wanted{130, 90, 130 + 420, 90 + 310};
    EXPECT_TRUE(ws->PlaceWindow(h, 130, 90, 420, 310));
    // A client's late commit of its tiled size may take the frame back for a moment; the layer
    // then places the window again from its event loop, so the frame is awaited.
    std::optional<SwaySession::TreeWindow> tree;
    EXPECT_TRUE(Until([&] { return (tree = InTree(title)) && tree->outer == wanted; }, 5s));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->type, "floating_con");
    EXPECT_EQ(tree->outer, wanted) << Show(tree->outer);
    ws->BeginTick();
    EXPECT_EQ(ws->GetWindowRect(h), wanted) << Show(ws->GetWindowRect(h));
    // Placed again where it already is: carried out.
    EXPECT_TRUE(ws->PlaceWindow(h, 130, 90, 420, 310));
  }
}

// sway clamps a size below its floating minimum or beyond the output and answers success: the
// move counts as not carried out, and nothing is told, as for any window that stays put.
TEST_F(SwayLayer, AClampedSizeIsNotCarriedOut) {
  TestWindow window(true, "Clamped");
  const WindowHandle h = Handle("Clamped");
  ASSERT_NE(h, 0u);
  struct Case {
    const char* what;
    Rect asked;
  };
  for (const Case& c : {Case{"below the minimum", Rect{100, 100, 140, 130}},
                        Case{"beyond the output", Rect{0, 0, 3000, 2000}}}) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ws->PlaceWindow(h, c.asked.left, c.asked.top, c.asked.Width(), c.asked.Height()));
    const auto tree = InTree("Clamped");
    ASSERT_TRUE(tree);
    EXPECT_NE(tree->outer, c.asked) << Show(tree->outer);
  }
  EXPECT_TRUE(ws->PlaceWindow(h, 100, 100, 300, 200));
  EXPECT_TRUE(told.empty());
}

// The focus goes where the layer asks, and the focus event tells the program.
TEST_F(SwayLayer, BringsAWindowToTheFront) {
  TestWindow first(true, "Focus first");
  const WindowHandle a = Handle("Focus first");
  TestWindow second(false, "Focus second");
  const WindowHandle b = Handle("Focus second");
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  ASSERT_TRUE(Until([&] { return ws->GetForegroundWindow() == b; }));
  const int before = changes;
  ws->SetForegroundWindow(a);
  EXPECT_EQ(ws->GetForegroundWindow(), a);
  EXPECT_TRUE(Until([&] { return changes > before; }));
}

// The pointer is unknown on sway: the screen-saver corner is told so once, the first time it
// is switched on.
TEST_F(SwayLayer, SaysOnceThatThePointerIsUnknown) {
  ws->FollowCursor(false);
  EXPECT_TRUE(told.empty());
  ws->FollowCursor(true);
  ws->FollowCursor(false);
  ws->FollowCursor(true);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].topic, NoticeTopic::Pointer);
  EXPECT_EQ(told[0].line,
            "tarvik32: sway does not tell where the pointer is, so the screen-saver corner cannot start the screen saver");
  EXPECT_EQ(ws->GetCursorPos(), std::nullopt);
  EXPECT_FALSE(ws->CanSetWindowText());
}

// Where sway's socket is not there, the layer is not made, and the user reads why.
TEST_F(SwayLayer, SaysWhySwayCannotBeReached) {
  std::vector<Notice> lines;
  const NoticeSink sink = [&](const Notice& n) { lines.push_back(n); };
  EXPECT_EQ(SwayWindowSystem::Connect("", "", sink), nullptr);
  EXPECT_EQ(SwayWindowSystem::Connect(g_session->dir() + "/no-such.sock", "", sink), nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].line,
            "tarvik32: sway's IPC socket is not named (SWAYSOCK is not set): only X11 windows are placed (Xwayland)");
  EXPECT_EQ(lines[1].line, "tarvik32: sway's IPC socket \"" + g_session->dir() +
                               "/no-such.sock\" cannot be reached (No such file or directory): only X11 windows are "
                               "placed (Xwayland)");
}

// A second output: the screen is sway's first output unless the user names another, and every
// rectangle is in the screen's coordinates.
TEST(SwayOutputs, TheScreenIsTheFirstOutputUnlessOneIsNamed) {
  SwaySession session;
  ASSERT_TRUE(session.ok()) << session.error();
  session.Command("create_output");
  session.Command("output HEADLESS-2 resolution 1024x768 position 1280 0");
  for (const std::string named : {"", "HEADLESS-2"}) {
    SCOPED_TRACE(named);
    std::vector<Notice> lines;
    auto ws = SwayWindowSystem::Connect(session.env().at("SWAYSOCK"), named, [&](const Notice& n) { lines.push_back(n); });
    ASSERT_NE(ws, nullptr);
    ws->BeginTick();
    const bool second = !named.empty();
    EXPECT_EQ(ws->PrimaryOutputName(), second ? "HEADLESS-2" : "HEADLESS-1");
    EXPECT_EQ(ws->GetScreenRect(), second ? (Rect{0, 0, 1024, 768}) : (Rect{0, 0, 1280, 800}));
    std::cout << "[ sway " << session.Version() << " ] output events: " << (ws->FollowsOutputEvents() ? "yes" : "no")
              << "\n";
    EXPECT_TRUE(lines.empty());
  }
  // A name sway does not know: its first output, and the user is told.
  std::vector<Notice> lines;
  auto ws = SwayWindowSystem::Connect(session.env().at("SWAYSOCK"), "DP-9", [&](const Notice& n) { lines.push_back(n); });
  ASSERT_NE(ws, nullptr);
  EXPECT_EQ(ws->PrimaryOutputName(), "HEADLESS-1");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].line, "tarvik32: sway has no output \"DP-9\": the screen is sway's first output, HEADLESS-1");

  // A window placed in the coordinates of the second output as the screen.
  auto onSecond = SwayWindowSystem::Connect(session.env().at("SWAYSOCK"), "HEADLESS-2", [](const Notice&) {});
  std::map<std::string, std::string> env = session.env();
  WaylandWindowProcess window(env, "On the second");
  ASSERT_TRUE(window.ok());
  WindowHandle h = 0;
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    onSecond->BeginTick();
    h = onSecond->FindWindow(std::nullopt, U"On the second");
    return h != 0;
  }, std::chrono::seconds(20)));
  EXPECT_TRUE(onSecond->PlaceWindow(h, 40, 30, 400, 300));
  // A window placed as it maps may take the size the client commits late for a moment (its tiled
  // size on the first output): the layer places it again from its event loop. The frame is
  // awaited in sway's tree and in the layer's screen coordinates at one look.
  std::optional<SwaySession::TreeWindow> tree;
  Rect seen;
  EXPECT_TRUE(WaitUntil(
      [&] {
        QCoreApplication::processEvents();
        onSecond->BeginTick();
        seen = onSecond->GetWindowRect(h);
        tree = session.FindWindow("On the second");
        return tree && tree->outer == (Rect{1320, 30, 1720, 330}) && seen == (Rect{40, 30, 440, 330});
      },
      std::chrono::seconds(5)))
      << (tree ? Show(tree->outer) : "none") << " / " << Show(seen);
}

}  // namespace
}  // namespace tarvik::testing

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new tarvik::testing::SwayEnvironment);
  return RUN_ALL_TESTS();
}
