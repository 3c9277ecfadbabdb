// The sway layer against a stand-in for sway's socket: what it makes of a tree (the outer frame,
// Xwayland classes, the scratchpad and fullscreen, the first output as the screen), what it
// sends, and what it tells the user when sway refuses a command, answers with no tree or goes.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <vector>

#include "platform/sway/sway_window_system.h"
#include "support/wait.h"
#include "sway/fake_sway.h"

namespace tarvik::testing {
namespace {

constexpr std::uint32_t kCommand = 0, kTree = 4, kWindowEvent = 0x80000003;

// Two outputs, the first in sway's order lying right of the other; on it a tiled Wayland window
// under a title bar (its deco_rect placed relative to the gaps), a split container that shows no
// client, a fullscreen Xwayland window whose title is written to break a command, and a window
// in the scratchpad.
const char kTreeJson[] = R"({
  "id": 1, "type": "root", "name": "root", "rect": {"x": 0, "y": 0, "width": 2560, "height": 800},
  "nodes": [
    {"id": 2147483647, "type": "output", "name": "__i3", "nodes": [
      {"id": 2147483646, "type": "workspace", "name": "__i3_scratch", "nodes": [], "floating_nodes": [
        {"id": 9, "type": "floating_con", "name": "Put away", "shell": "xdg_shell", "app_id": "foot", "pid": 40,
         "rect": {"x": 10, "y": 20, "width": 300, "height": 200}, "deco_rect": {"x": 0, "y": 0, "width": 300, "height": 0},
         "nodes": [], "floating_nodes": []}]}]},
    {"id": 3, "type": "output", "name": "DP-1", "rect": {"x": 1280, "y": 0, "width": 1280, "height": 800}, "nodes": [
      {"id": 4, "type": "workspace", "name": "1", "rect": {"x": 1280, "y": 0, "width": 1280, "height": 800}, "nodes": [
        {"id": 5, "type": "con", "name": null, "layout": "splitv", "rect": {"x": 1290, "y": 10, "width": 600, "height": 780},
         "nodes": [
          {"id": 7, "type": "con", "name": "Editor", "shell": "xdg_shell", "app_id": "org.example.Editor", "pid": 41,
           "focused": true, "window": null,
           "rect": {"x": 1290, "y": 35, "width": 600, "height": 365},
           "deco_rect": {"x": 5, "y": 7, "width": 600, "height": 25}, "nodes": [], "floating_nodes": []}],
         "floating_nodes": []}],
       "floating_nodes": []}]},
    {"id": 6, "type": "output", "name": "HDMI-A-1", "rect": {"x": 0, "y": 0, "width": 1280, "height": 800}, "nodes": [
      {"id": 8, "type": "workspace", "name": "2", "nodes": [
        {"id": 11, "type": "con", "name": "x\"]; exec touch /tmp/owned; [title=\"", "shell": "xwayland", "app_id": null,
         "window": 4194311, "pid": 42, "fullscreen_mode": 1,
         "window_properties": {"class": "XTerm", "instance": "xterm", "title": "x"},
         "rect": {"x": 0, "y": 0, "width": 1280, "height": 800}, "deco_rect": {"x": 0, "y": 0, "width": 0, "height": 0},
         "nodes": [], "floating_nodes": []}],
       "floating_nodes": []}]}
  ]
})";

class SwayAnswers : public ::testing::Test {
 protected:
  void SetUp() override { fake.Answer(kTree, kTreeJson); }
  std::unique_ptr<SwayWindowSystem> Connect() {
    return SwayWindowSystem::Connect(fake.path(), "", [this](const Notice& n) { told.push_back(n); });
  }
  FakeSway fake;
  std::vector<Notice> told;
};

TEST_F(SwayAnswers, ReadsTheTreeInTheFirstOutputsCoordinates) {
  auto ws = Connect();
  ASSERT_NE(ws, nullptr);
  EXPECT_EQ(ws->PrimaryOutputName(), "DP-1");
  EXPECT_EQ(ws->GetScreenRect(), (Rect{0, 0, 1280, 800}));
  const WindowHandle editor = ws->FindWindow(std::nullopt, U"Editor");
  ASSERT_NE(editor, 0u);
  EXPECT_EQ(ws->GetForegroundWindow(), editor);
  EXPECT_EQ(ws->GetClassName(editor), U"org.example.Editor.org.example.Editor");
  EXPECT_EQ(ws->GetWindowProcessId(editor), 41u);
  // The title bar's height above `rect`; deco_rect's own place does not count.
  EXPECT_EQ(ws->GetWindowRect(editor), (Rect{10, 10, 610, 400}));
  EXPECT_FALSE(ws->IsZoomed(editor));
  EXPECT_FALSE(ws->IsIconic(editor));

  const WindowHandle x = ws->FindWindow(U"xterm.XTerm", std::nullopt);
  ASSERT_NE(x, 0u);
  EXPECT_EQ(ws->HandleOfX11Window(4194311), x);
  EXPECT_TRUE(ws->IsZoomed(x));
  EXPECT_EQ(ws->GetWindowRect(x), (Rect{-1280, 0, 0, 800}));

  const WindowHandle away = ws->FindWindow(std::nullopt, U"Put away");
  ASSERT_NE(away, 0u);
  EXPECT_TRUE(ws->IsIconic(away));
  EXPECT_TRUE(ws->IsWindowVisible(away));
  // A container that shows no client is no window.
  EXPECT_EQ(ws->FindWindow(std::nullopt, U""), 0u);
  EXPECT_TRUE(told.empty());
}

// Every command names its window by number: a title never goes into one, whatever it holds.
TEST_F(SwayAnswers, CommandsNameWindowsByNumberOnly) {
  fake.Answer(kCommand, R"([{"success": true}])");
  auto ws = Connect();
  ASSERT_NE(ws, nullptr);
  const WindowHandle x = ws->FindWindow(U"xterm.XTerm", std::nullopt);
  ws->ShowWindow(x, ShowCommand::Normal);
  ws->SetForegroundWindow(x);
  EXPECT_FALSE(ws->PlaceWindow(x, -100, 20, 400, 300));
  const std::vector<std::string> expected{
      "[con_id=11] fullscreen disable",
      "[con_id=11] focus",
      "[con_id=11] floating enable, resize set 400 300, move absolute position 1180 20",
      // The stand-in's tree keeps the old frame, as for a clamp: asked once more, then not
      // carried out.
      "[con_id=11] floating enable, resize set 400 300, move absolute position 1180 20",
  };
  EXPECT_EQ(fake.Commands(), expected);
}

// A refusal is told with sway's reason, and its end once sway carries commands out again.
TEST_F(SwayAnswers, SaysWhenSwayRefusesACommand) {
  fake.Answer(kCommand, R"([{"success": true}, {"success": false, "parse_error": false, "error": "No matching node."}])");
  auto ws = Connect();
  ASSERT_NE(ws, nullptr);
  const WindowHandle editor = ws->FindWindow(std::nullopt, U"Editor");
  EXPECT_FALSE(ws->PlaceWindow(editor, 0, 0, 400, 300));
  EXPECT_FALSE(ws->PlaceWindow(editor, 0, 0, 400, 300));
  fake.Answer(kCommand, R"([{"success": true}])");
  ws->SetForegroundWindow(editor);
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0].topic, NoticeTopic::Sway);
  EXPECT_EQ(told[0].line, "tarvik32: sway refused the program's command: No matching node.");
  EXPECT_FALSE(told[0].solved);
  EXPECT_EQ(told[2].line, "tarvik32: sway carries out the program's commands again");
  EXPECT_TRUE(told[2].solved);
}

TEST_F(SwayAnswers, SaysWhenTheSocketGivesNoTree) {
  fake.Answer(kTree, "[]");
  EXPECT_EQ(Connect(), nullptr);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].line, "tarvik32: sway did not answer with its windows: only X11 windows are placed (Xwayland)");
}

// A window event makes the tree be read again; sway's end is told, and its windows are gone.
TEST_F(SwayAnswers, FollowsEventsUntilSwayEnds) {
  auto ws = Connect();
  ASSERT_NE(ws, nullptr);
  int changes = 0;
  ws->SetChangeHandler([&] { ++changes; });
  const WindowHandle editor = ws->FindWindow(std::nullopt, U"Editor");
  std::string renamed = kTreeJson;
  renamed.replace(renamed.find("\"Editor\""), 8, "\"Renamed\"");
  fake.Answer(kTree, renamed);
  fake.Event(kWindowEvent, R"({"change": "title", "container": {"id": 7}})");
  const auto pump = [&](auto done) {
    return WaitUntil([&] {
      QCoreApplication::processEvents();
      return done();
    });
  };
  EXPECT_TRUE(pump([&] { return ws->GetWindowText(editor) == U"Renamed" && changes > 0; }));
  fake.Close();
  EXPECT_TRUE(pump([&] { return !ws->IsWindow(editor); }));
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back().line, "tarvik32: the connection to sway ended: no window is placed");
  EXPECT_FALSE(ws->Ready());
}

}  // namespace
}  // namespace tarvik::testing

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
