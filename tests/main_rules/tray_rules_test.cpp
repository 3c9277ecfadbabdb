#include "main_rules/tray_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fakes/fake_message_boxes.h"

namespace tarvik {
namespace {

// The desktop as the tray rules leave it: the icon, the taskbar button, Timer4, the menus shown.
struct DesktopTrayHost : TrayHost {
  bool icon = false;
  int iconRefreshes = 0;
  bool applicationWindow = true;
  int timer4 = 0;
  // The pop-up menus shown at the cursor, each with Timer4's interval as it opened: the timer
  // runs while the modal menu is open.
  std::vector<std::pair<PopupMenu, int>> shown;
  // Times the main window was brought to the front, each with Timer4's interval then.
  std::vector<int> broughtToFront;
  int restores = 0;

  void AddTrayIcon() override { icon = true; }
  void ModifyTrayIcon() override { ++iconRefreshes; }
  void DeleteTrayIcon() override { icon = false; }
  void ShowApplicationWindow(bool show) override { applicationWindow = show; }
  void SetTimer4Interval(int ms) override { timer4 = ms; }
  void ShowPopupAtCursor(PopupMenu menu) override { shown.emplace_back(menu, timer4); }
  void BringMainWindowToFront() override { broughtToFront.push_back(timer4); }
  void RestoreMainWindow() override { ++restores; }
};

using Shown = std::vector<std::pair<PopupMenu, int>>;

struct TrayParts {
  Form1Model form;
  ProgramState state;
  testing::FakeMessageBoxes boxes;
  DesktopTrayHost host;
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
  const struct {
    int event;
    int refreshes;
    Shown shown;
  } cases[] = {
      {512, 1, {}}, {513, 0, {{PopupMenu::Popup, 3000}}}, {516, 0, {{PopupMenu::Popup2, 3000}}},
      {514, 0, {}}, {515, 0, {}}, {517, 0, {}}, {518, 0, {}}, {0, 0, {}},
  };
  for (const auto& c : cases) {
    TrayParts fresh;
    fresh.tray.TrayEvent(c.event);
    EXPECT_EQ(fresh.host.iconRefreshes, c.refreshes) << c.event;
    EXPECT_EQ(fresh.host.shown, c.shown) << c.event;
    EXPECT_EQ(fresh.host.timer4, c.shown.empty() ? 0 : 3000) << c.event;
    EXPECT_TRUE(fresh.host.broughtToFront.empty()) << c.event;
  }
}

TEST_F(TrayFixture, SecondLeftPressWithinThreeSecondsOnlyResetsTheMarker) {
  tray.TrayEvent(513);
  EXPECT_EQ(tray.OpenMarker(PopupMenu::Popup), U"ON");
  tray.TrayEvent(513);
  EXPECT_EQ(tray.OpenMarker(PopupMenu::Popup), U"OFF");
  EXPECT_EQ(host.shown.size(), 1u) << "no menu is shown";
  EXPECT_EQ(host.timer4, 0);
  tray.TrayEvent(513);
  EXPECT_EQ(host.shown, (Shown{{PopupMenu::Popup, 3000}, {PopupMenu::Popup, 3000}}));
  // After the three seconds the main window comes to the front, the timer stops, and the next
  // press opens the menu again.
  tray.Timer4Tick();
  EXPECT_EQ(host.broughtToFront, std::vector<int>{3000});
  EXPECT_EQ(host.timer4, 0);
  EXPECT_EQ(tray.OpenMarker(PopupMenu::Popup), U"OFF");
  tray.TrayEvent(513);
  EXPECT_EQ(host.shown.size(), 3u);
  EXPECT_EQ(host.timer4, 3000);
}

TEST_F(TrayFixture, APressThatClosesAMenuIsTheIconsNextPressUnlessItWouldReopenThatMenu) {
  tray.TrayEvent(513);
  EXPECT_TRUE(tray.ClosingPressCounts(PopupMenu::Popup, 513)) << "within the three seconds: it resets the marker";
  EXPECT_TRUE(tray.ClosingPressCounts(PopupMenu::Popup, 516)) << "the other menu opens";
  // The same question is asked before and after this tick; the marker that the tick clears is what
  // turns the answer from true to false.
  tray.Timer4Tick();
  EXPECT_FALSE(tray.ClosingPressCounts(PopupMenu::Popup, 513)) << "it would open the menu it has just closed";
  EXPECT_TRUE(tray.ClosingPressCounts(PopupMenu::Popup, 516));
  // The same rule with the menus swapped: after the tick a right press would reopen Popup2, while
  // a left press opens the other menu and so counts.
  tray.TrayEvent(516);
  tray.Timer4Tick();
  EXPECT_FALSE(tray.ClosingPressCounts(PopupMenu::Popup2, 516));
  EXPECT_TRUE(tray.ClosingPressCounts(PopupMenu::Popup2, 513));
}

TEST_F(TrayFixture, RightPopupLeavesTheMenuBarUntilTheNextRestore) {
  tray.TrayEvent(516);
  // Neither the tick nor the minimise below puts the menu back in the bar; that waits for the
  // change to the normal state.
  tray.Timer4Tick();
  EXPECT_FALSE(form.popup2InMenuBar);
  tray.WindowStateChanged(true);
  EXPECT_FALSE(form.popup2InMenuBar);
  tray.WindowStateChanged(false);
  EXPECT_TRUE(form.popup2InMenuBar);
}

TEST_F(TrayFixture, MinimiseAndRestoreSetCaptionTagAndPopresize) {
  // This mode is what lets the minimise hide the form. The caption, the tag and popresize follow
  // the window state alongside it.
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
  EXPECT_EQ(host.restores, 1);
  EXPECT_EQ(state.CommandLine, U"");
}

TEST_F(TrayFixture, WintaskAndHiconToggleWriteAndTell) {
  form.wintask.checked = true;
  host.icon = true;
  tray.ClickWintask();
  EXPECT_FALSE(host.icon);
  EXPECT_FALSE(host.applicationWindow);
  tray.ClickWintask();
  EXPECT_TRUE(host.icon);
  EXPECT_TRUE(host.applicationWindow);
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
  // The window stays visible in one row only, the tray setting on with no tray available; the
  // other three hide it.
  for (const auto& c : cases) {
    TrayParts fresh;
    fresh.state.HideIconMode = U"ON";
    fresh.state.TrayMode = c.trayMode;
    // Availability is set before the minimise, so the state change itself has to take it into
    // account.
    fresh.tray.SetTrayAvailable(c.available);
    fresh.tray.WindowStateChanged(true);
    EXPECT_EQ(fresh.form.hidden, c.hidden) << text::ToUtf8(c.trayMode) << c.available;
  }
}

}  // namespace
}  // namespace tarvik
