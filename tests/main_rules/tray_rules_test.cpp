#include "main_rules/tray_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_message_boxes.h"

namespace tarvik {
namespace {

struct RecordingTrayHost : TrayHost {
  std::vector<std::string> calls;
  void AddTrayIcon() override { calls.push_back("add"); }
  void ModifyTrayIcon() override { calls.push_back("modify"); }
  void DeleteTrayIcon() override { calls.push_back("delete"); }
  void ShowApplicationWindow(bool show) override { calls.push_back(show ? "app:show" : "app:hide"); }
  void SetTimer4Interval(int ms) override { calls.push_back("timer4:" + std::to_string(ms)); }
  void ShowPopupAtCursor(PopupMenu menu) override { calls.push_back(menu == PopupMenu::Popup ? "show:popup" : "show:popup2"); }
  void BringMainWindowToFront() override { calls.push_back("front"); }
  void RestoreMainWindow() override { calls.push_back("restore"); }
};

struct TrayParts {
  Form1Model form;
  ProgramState state;
  testing::FakeMessageBoxes boxes;
  RecordingTrayHost host;
  std::vector<std::string> writes;
  TrayRules tray{form, state, boxes,
                 [this](ProfileKeyName k, const Text& v) {
                   writes.push_back(std::string(k.Name()) + "=" + text::ToUtf8(v));
                   return true;
                 },
                 host};
};

struct TrayFixture : ::testing::Test, TrayParts {};

TEST_F(TrayFixture, MouseEventsDispatch) {
  const std::pair<int, std::vector<std::string>> cases[] = {
      {512, {"modify"}}, {513, {"timer4:3000", "show:popup"}}, {516, {"timer4:3000", "show:popup2"}},
      {514, {}},         {515, {}},                            {517, {}},
      {518, {}},         {0, {}},
  };
  for (const auto& [event, expected] : cases) {
    TrayParts fresh;
    fresh.tray.TrayEvent(event);
    EXPECT_EQ(fresh.host.calls, expected) << event;
  }
}

TEST_F(TrayFixture, SecondLeftPressWithinThreeSecondsOnlyResetsTheMarker) {
  tray.TrayEvent(513);
  EXPECT_EQ(tray.OpenMarker(PopupMenu::Popup), U"ON");
  tray.TrayEvent(513);
  EXPECT_EQ(tray.OpenMarker(PopupMenu::Popup), U"OFF");
  tray.TrayEvent(513);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"timer4:3000", "show:popup", "timer4:0", "timer4:3000", "show:popup"}));
  // After the three seconds, the next press opens the menu again.
  host.calls.clear();
  tray.Timer4Tick();
  tray.TrayEvent(513);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"front", "timer4:0", "timer4:3000", "show:popup"}));
}

TEST_F(TrayFixture, APressThatClosesAMenuIsTheIconsNextPressUnlessItWouldReopenThatMenu) {
  tray.TrayEvent(513);
  EXPECT_TRUE(tray.ClosingPressCounts(PopupMenu::Popup, 513)) << "within the three seconds: it resets the marker";
  EXPECT_TRUE(tray.ClosingPressCounts(PopupMenu::Popup, 516)) << "the other menu opens";
  tray.Timer4Tick();
  EXPECT_FALSE(tray.ClosingPressCounts(PopupMenu::Popup, 513)) << "it would open the menu it has just closed";
  EXPECT_TRUE(tray.ClosingPressCounts(PopupMenu::Popup, 516));
  tray.TrayEvent(516);
  tray.Timer4Tick();
  EXPECT_FALSE(tray.ClosingPressCounts(PopupMenu::Popup2, 516));
  EXPECT_TRUE(tray.ClosingPressCounts(PopupMenu::Popup2, 513));
}

TEST_F(TrayFixture, RightPopupLeavesTheMenuBarUntilTheNextRestore) {
  tray.TrayEvent(516);
  tray.Timer4Tick();
  EXPECT_FALSE(form.popup2InMenuBar);
  tray.WindowStateChanged(true);
  EXPECT_FALSE(form.popup2InMenuBar);
  tray.WindowStateChanged(false);
  EXPECT_TRUE(form.popup2InMenuBar);
}

TEST_F(TrayFixture, MinimiseAndRestoreSetCaptionTagAndPopresize) {
  state.HideIconMode = U"ON";
  EXPECT_FALSE(form.popresize.enabled);
  tray.WindowStateChanged(true);
  EXPECT_EQ(form.caption, U"Tarvik32");
  EXPECT_EQ(state.MainWindowTag, U"ICON");
  EXPECT_TRUE(form.hidden);
  EXPECT_TRUE(form.popresize.enabled);
  tray.WindowStateChanged(false);
  EXPECT_EQ(form.caption, U"Tarvik 32");
  EXPECT_EQ(state.MainWindowTag, U"");
  EXPECT_FALSE(form.hidden);
  EXPECT_FALSE(form.popresize.enabled);
}

TEST_F(TrayFixture, SlashSRestoresOnlyTheFirstMinimise) {
  state.CommandLine = U"/s";
  tray.WindowStateChanged(true);
  tray.WindowStateChanged(false);
  tray.WindowStateChanged(true);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"restore"}));
  EXPECT_EQ(state.CommandLine, U"");
}

TEST_F(TrayFixture, WintaskAndHiconToggleWriteAndTell) {
  form.wintask.checked = true;
  tray.ClickWintask();
  tray.ClickWintask();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"app:hide", "delete", "app:show", "add"}));
  tray.ClickHICON();
  tray.ClickHICON();
  EXPECT_EQ(writes, (std::vector<std::string>{"MainWin=OFF", "MainWin=ON", "HIDEICO=ON", "HIDEICO=OFF"}));
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].title, U"アイコン非表示設定");
  EXPECT_EQ(boxes.shown[1].text, U"アイコン化したとき、タスクバー内に表示します。");
  EXPECT_EQ(state.HideIconMode, U"OFF");
}

// Without a tray, minimising with the hide-icon mode keeps the window (and its taskbar button)
// while the tray setting is on; a tray that comes hides it, one that goes shows it again.
TEST_F(TrayFixture, WithoutATrayTheMinimisedWindowKeepsItsTaskbarButton) {
  state.HideIconMode = U"ON";
  state.TrayMode = U"ON";
  tray.SetTrayAvailable(false);
  tray.WindowStateChanged(true);
  EXPECT_FALSE(form.hidden);
  EXPECT_EQ(form.caption, U"Tarvik32");
  EXPECT_EQ(state.MainWindowTag, U"ICON");
  tray.SetTrayAvailable(true);
  EXPECT_TRUE(form.hidden);
  tray.SetTrayAvailable(false);
  EXPECT_FALSE(form.hidden);
  tray.WindowStateChanged(false);
  tray.SetTrayAvailable(true);
  EXPECT_FALSE(form.hidden);  // not minimised: nothing to hide

  // With the tray setting off, the mode hides the window as it always did; so it does with a tray.
  const struct {
    const char32_t* trayMode;
    bool available;
    bool hidden;
  } cases[] = {{U"OFF", false, true}, {U"OFF", true, true}, {U"ON", true, true}, {U"ON", false, false}};
  for (const auto& c : cases) {
    TrayParts fresh;
    fresh.state.HideIconMode = U"ON";
    fresh.state.TrayMode = c.trayMode;
    fresh.tray.SetTrayAvailable(c.available);
    fresh.tray.WindowStateChanged(true);
    EXPECT_EQ(fresh.form.hidden, c.hidden) << text::ToUtf8(c.trayMode) << c.available;
  }
}

}  // namespace
}  // namespace tarvik
