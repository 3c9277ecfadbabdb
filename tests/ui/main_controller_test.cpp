// The main window wired to its rules, on fakes: what the user does with the widgets reaches the
// rules, and what the rules decide shows in the widgets.
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <QMenu>
#include <QMenuBar>

#include "controller_fixture.h"
#include "extras/extras_fakes.h"

namespace tarvik::testing {
namespace {

using Controller = ControllerFixture;

TEST_F(Controller, FirstStartShowsTheEmptyListAndTheFirstRunMessage) {
  StartController();
  ASSERT_TRUE(started);
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, U"TARVIK 初期メッセージ");
  EXPECT_TRUE(std::filesystem::exists(dir / "TARVIK_1.INI"));
  EXPECT_EQ(FromQString(Find<QLineEdit>("Text1")->text()), U"wwww,hhhh,xxxx,yyyy:移動したいｳｨﾝﾄﾞｳのﾀｲﾄﾙﾊﾞｰ文字");
  EXPECT_FALSE(Find<QLineEdit>("Text1")->isEnabled());
  EXPECT_TRUE(Find<QRadioButton>("Option1_0")->isChecked());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarvik 32"));
}

TEST_F(Controller, EditingThroughTheWidgetsKeepsListAndSaveButtonInStep) {
  WriteFile("TARVIK_1.INI", "");
  StartController();
  QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
  auto* list = Find<QListWidget>("List1");
  ASSERT_EQ(list->count(), 1);
  auto* text1 = Find<QLineEdit>("Text1");
  EXPECT_TRUE(text1->isEnabled());
  EXPECT_EQ(text1->text(), QStringLiteral("0000,0000,0000,0000:"));
  text1->setFocus();
  text1->setCursorPosition(20);
  QTest::keyClicks(text1, QStringLiteral("Editor"));
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("0000,0000,0000,0000:Editor"));
  EXPECT_EQ(controller->Watch().List.EntryTitle[0], U"Editor");
  // The watch cycle enables Save within a second of the edit.
  EXPECT_TRUE(Eventually([&] { return Find<QPushButton>("Command4")->isEnabled(); }));
  QTest::mouseClick(Find<QPushButton>("Command4"), Qt::LeftButton);
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0000,0000,0000,0000:Editor\r\n");
  EXPECT_EQ(boxes.shown.back().text, U"設定を保存しました。");
  EXPECT_TRUE(Eventually([&] { return !Find<QPushButton>("Command4")->isEnabled(); }));
}

TEST_F(Controller, ScreenSizeIsTheScreensPixelsWhateverTheTwipsPerPixelAndFollowsTheMonitors) {
  const auto label = [](int width, int height) {
    return QStringLiteral("Screen Width = %1 , Height = %2    数値は必ず４桁")
        .arg(width, 4, 10, QLatin1Char('0'))
        .arg(height, 4, 10, QLatin1Char('0'));
  };
  windows.screen = {0, 0, 1366, 768};
  for (double perPixel : {15.0, 1440.0 / 110.0, 10.0}) {
    twipsPerPixel = perPixel;
    WriteFile("TARVIK_1.INI", "");
    StartController();
    EXPECT_EQ(Find<QLabel>("Label2")->text(), label(1366, 768)) << perPixel;
    EXPECT_EQ(controller->State().ScreenWidth, 1366) << perPixel;
    controller.reset();
    window.reset();
  }
  // Another primary monitor: shown from the next watch cycle on.
  StartController();
  windows.screen = {0, 0, 1024, 600};
  EXPECT_TRUE(Eventually([&] { return Find<QLabel>("Label2")->text() == label(1024, 600); }));
  EXPECT_EQ(controller->State().ScreenHeight, 600);
}

TEST_F(Controller, TheListTakingTheFocusSelectsNothing) {
  WriteFile("TARVIK_1.INI", "0100,0100,0100,0100:One\r\n");
  StartController();
  window->activateWindow();
  Find<QListWidget>("List1")->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  EXPECT_EQ(controller->Model().list1Selected, -1);
  EXPECT_FALSE(Find<QLineEdit>("Text1")->isEnabled());
  QTest::mouseClick(Find<QListWidget>("List1")->viewport(), Qt::LeftButton, {},
                    Find<QListWidget>("List1")->visualItemRect(Find<QListWidget>("List1")->item(0)).center());
  EXPECT_EQ(controller->Model().list1Selected, 0);
  EXPECT_TRUE(Find<QLineEdit>("Text1")->isEnabled());
}

TEST_F(Controller, OptionBoxesAndSetSelectorsRunTheirRules) {
  WriteFile("TARVIK_1.INI", "0100,0100,0100,0100:One\r\n");
  WriteFile("TARVIK_2.INI", "0200,0200,0200,0200:Two\r\n");
  StartController();
  Find<QCheckBox>("Check5")->click();
  EXPECT_TRUE(Find<QCheckBox>("Check1")->isEnabled());
  Find<QCheckBox>("Check2")->click();
  EXPECT_FALSE(Find<QCheckBox>("Check5")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("Check1")->isEnabled());
  EXPECT_EQ(boxes.shown.back().title, U"常時監視");
  EXPECT_EQ(profile->Get("AllTime"), "ON");
  EXPECT_EQ(profile->Get("Only1st"), "OFF");

  Find<QRadioButton>("Option1_1")->click();
  auto* list = Find<QListWidget>("List1");
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("0200,0200,0200,0200:Two"));
  EXPECT_EQ(profile->Get("File_No"), "2");
}

// A profile that cannot be written (here a directory in its place): the user hears of it once,
// at the first write of the start-up, and not again at every option clicked.
TEST_F(Controller, AProfileThatCannotBeWrittenIsToldOfOnceNamingItsPath) {
  WriteFile("TARVIK_1.INI", "0100,0100,0100,0100:One\r\n");
  std::filesystem::create_directories(dir / "windows" / "WIN.INI");
  StartController();
  ASSERT_TRUE(started);
  Find<QCheckBox>("Check2")->click();
  Find<QCheckBox>("Check3")->click();
  std::vector<Text> told;
  for (const auto& shown : boxes.shown) {
    if (shown.title == U"オプション設定の書き込み") told.push_back(shown.text);
  }
  EXPECT_EQ(told, std::vector<Text>{ProfileNotWrittenMessage((dir / "windows" / "WIN.INI").string())});
  EXPECT_TRUE(std::filesystem::is_directory(dir / "windows" / "WIN.INI"));
}

TEST_F(Controller, TheWatchCyclePlacesTheForegroundWindowAndShowsItAsPlainText) {
  WriteFile("TARVIK_1.INI", "0640,0480,0100,0050:Editor\r\n");
  StartController();
  const WindowHandle w = windows.Add({.title = U"<b>Untitled</b> - Editor", .className = U"editor.Editor",
                                      .rect = {300, 300, 600, 500}});
  windows.foreground = w;
  EXPECT_TRUE(Eventually([&] { return windows[w].moves == 1; }));
  EXPECT_EQ(windows[w].rect, (Rect{100, 50, 740, 530}));
  auto* label8 = Find<QLabel>("Label8");
  EXPECT_TRUE(Eventually([&] { return label8->text() == QStringLiteral("<b>Untitled</b> - Editor"); }));
  EXPECT_EQ(label8->textFormat(), Qt::PlainText);
}

// With quick placement, events of the window system that change the foreground window run the
// watch cycle at once, and new windows are held unseen until the cycle has looked at them;
// without it, and while the capture has stopped Timer1, they do not.
TEST_F(Controller, QuickMovePlacesOnTheForegroundChange) {
  WriteFile("TARVIK_1.INI", "0640,0480,0100,0050:Editor\r\n");
  for (const char* quickMove : {"", "on", "ON"}) {
    profile->Set("QuickMove", quickMove);
    StartController();
    const bool on = std::string(quickMove) == "ON";
    const WindowHandle w = windows.Add({.title = U"Editor", .rect = {300, 300, 600, 500}});
    windows.foreground = w;
    controller->WindowEventsRead();
    EXPECT_EQ(windows[w].moves, on ? 1 : 0) << quickMove;
    EXPECT_EQ(windows.holding, on) << quickMove;
    controller.reset();
    window.reset();
  }
}

// With quick placement and the main window minimised, Timer1 rests: no cycle runs while nothing
// changes, a change still places at once, and a start delay that runs out places the window
// waiting for it without a firing. Without quick placement the cycle runs each second.
TEST_F(Controller, QuickMoveRestsWhileTheMainWindowIsAway) {
  WriteFile("TARVIK_1.INI", "0640,0480,0100,0050:Editor\r\n");
  for (const bool quickMove : {false, true}) {
    profile->Set("QuickMove", quickMove ? "ON" : "OFF");
    profile->Set("IcoMode", "ON");
    profile->Set("TimeLag", "OFF");
    StartController();
    ASSERT_EQ(controller->Model().showState, WindowShowState::Minimised);
    const int ticks = windows.ticks;
    QTest::qWait(1300);
    EXPECT_EQ(windows.ticks > ticks, !quickMove) << quickMove;
    if (quickMove) {
      const WindowHandle w = windows.Add({.title = U"Editor", .rect = {300, 300, 600, 500}});
      windows.foreground = w;
      controller->WindowEventsRead();
      EXPECT_EQ(windows[w].moves, 1);
    }
    controller.reset();
    window.reset();
  }

  profile->Set("QuickMove", "ON");
  profile->Set("TimeLag", "ON");
  profile->Set("SetTime", "1");
  StartController();
  const WindowHandle w = windows.Add({.title = U"Editor", .rect = {300, 300, 600, 500}});
  windows.foreground = w;
  controller->WindowEventsRead();
  EXPECT_EQ(windows[w].moves, 0);
  EXPECT_TRUE(Eventually([&] { return windows[w].moves == 1; }));
}

// The tidy-up drops a closed window's row when the window system's events are read, or on Timer3
// while the register holds rows, and Timer3 rests while it holds none.
TEST_F(Controller, ClosedWindowLeavesTheRegisterAtOnce) {
  WriteFile("TARVIK_1.INI", "0640,0480,0100,0050:Editor\r\n");
  StartController();
  const WindowHandle w = windows.Add({.title = U"Editor", .rect = {300, 300, 600, 500}});
  windows.foreground = w;
  ASSERT_TRUE(Eventually([&] { return controller->Watch().Moved.MovedCount == 1; }));
  windows.foreground = 0;
  windows.Destroy(w);
  EXPECT_TRUE(QTest::qWaitFor([&] { return controller->Watch().Moved.MovedCount == 0; }, 500));
  const int ticks = windows.ticks;
  QTest::qWait(350);
  EXPECT_LE(windows.ticks - ticks, 1);  // no tidy-up every 100 ms with nothing to tidy

  const WindowHandle x = windows.Add({.title = U"Editor", .rect = {300, 300, 600, 500}});
  windows.foreground = x;
  controller->TidyUpOnWindowEvents();
  ASSERT_TRUE(Eventually([&] { return controller->Watch().Moved.MovedCount == 1; }));
  windows.Destroy(x);
  controller->WindowEventsRead();
  EXPECT_EQ(controller->Watch().Moved.MovedCount, 0);
}

TEST_F(Controller, ExitWithChangesAsksAndSavesWithoutTheSavedMessage) {
  WriteFile("TARVIK_1.INI", "0100,0100,0100,0100:One\r\n");
  StartController();
  Find<QListWidget>("List1")->setCurrentRow(0);
  QTest::mouseClick(Find<QPushButton>("Command2"), Qt::LeftButton);  // Delete
  boxes.shown.clear();
  window->close();
  EXPECT_TRUE(exited);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, U"変更した設定を保存しますか？");
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "");
}

// What goes wrong is told in a box once per change, after the start's own boxes and never
// inside a handler, and stays in the notices menu while it lasts.
TEST_F(Controller, ANoticeShowsOnceInABoxAndStaysInTheNoticesMenuWhileItLasts) {
  WriteFile("TARVIK_1.INI", "");
  // Before the main window is there: kept until it is shown.
  notices.Post({NoticeTopic::BusName, "tarvik32: another program holds the bus name"});
  StartController();
  ASSERT_TRUE(started);
  EXPECT_TRUE(boxes.shown.empty()) << "not inside the start's handler";
  ASSERT_TRUE(Eventually([&] { return boxes.shown.size() == 1; }));
  EXPECT_EQ(boxes.shown[0].text, U"another program holds the bus name");
  EXPECT_EQ(boxes.shown[0].title, U"ｾｯｼｮﾝﾊﾞｽの名前");
  EXPECT_EQ(boxes.shown[0].style, MessageStyle::Exclamation);
  auto* menu = Find<QMenu>("NOTICES");
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->menuAction()->isVisible());
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("ｾｯｼｮﾝﾊﾞｽの名前"));

  tell({NoticeTopic::KWinScript, "tarvik32: the window script does not run"});
  tell({NoticeTopic::KWinScript, "tarvik32: the window script does not run"});
  QTest::qWait(50);
  ASSERT_EQ(boxes.shown.size(), 2u) << "a repeat is no change";
  EXPECT_EQ(boxes.shown[1].title, U"KWinのｽｸﾘﾌﾟﾄ");
  ASSERT_EQ(menu->actions().size(), 2);

  // The menu item shows its notice again.
  menu->actions()[1]->trigger();
  ASSERT_EQ(boxes.shown.size(), 3u);
  EXPECT_EQ(boxes.shown[2].text, U"the window script does not run");

  tell({NoticeTopic::KWinScript, "tarvik32: the window script runs again", true});
  tell({NoticeTopic::BusName, "tarvik32: the bus name is ours", true});
  QTest::qWait(50);
  EXPECT_EQ(boxes.shown.size(), 3u) << "a problem over shows no box";
  EXPECT_TRUE(menu->actions().isEmpty());
  EXPECT_FALSE(menu->menuAction()->isVisible());
}

TEST_F(Controller, ANoticeThatComesWhileABoxWaitsFollowsThatBox) {
  // The first run's message waits for the user, the event loop running meanwhile, as a real box's.
  int depth = 0;
  int deepest = 0;
  boxes.onShow = [&](const ShownMessage& shown) {
    deepest = std::max(deepest, ++depth);
    if (shown.title == U"TARVIK 初期メッセージ") {
      tell({NoticeTopic::GnomeExtension, "tarvik32: the extension has gone"});
      QTest::qWait(100);
    }
    QTest::qWait(20);
    --depth;
  };
  StartController();
  ASSERT_TRUE(Eventually([&] { return boxes.shown.size() == 2; }));
  EXPECT_EQ(boxes.shown[0].title, U"TARVIK 初期メッセージ");
  EXPECT_EQ(boxes.shown[1].text, U"the extension has gone");
  EXPECT_EQ(deepest, 1) << "never one box inside another";
}

// A notice told during a watch cycle waits for the user while the watch goes on placing windows.
TEST_F(Controller, TheWatchGoesOnWhileANoticeWaits) {
  WriteFile("TARVIK_1.INI", "0640,0480,0100,0050:Editor\r\n");
  StartController();
  bool placedMeanwhile = false;
  boxes.onShow = [&](const ShownMessage&) {
    const WindowHandle w = windows.Add({.title = U"Editor", .className = U"editor.Editor", .rect = {300, 300, 600, 500}});
    windows.foreground = w;
    placedMeanwhile = Eventually([&] { return windows[w].moves == 1; });
  };
  // Told as the cycle reads the foreground window, as a layer tells of a script that stopped.
  windows.onForegroundAsked = [&] {
    windows.onForegroundAsked = nullptr;
    tell({NoticeTopic::KWinScript, "tarvik32: the window script does not run"});
  };
  ASSERT_TRUE(Eventually([&] { return boxes.shown.size() == 1; }));
  EXPECT_TRUE(placedMeanwhile);
}

TEST_F(Controller, EditsThatNoPlaceCouldKeepAreToldByTheDesktopWhenTheProgramEnds) {
  WriteFile("TARVIK_1.INI", "0100,0100,0100,0100:One\r\n");
  RecordingNotifier desktop;
  notifier = &desktop;
  StartController();
  Find<QListWidget>("List1")->setCurrentRow(0);
  QTest::mouseClick(Find<QPushButton>("Command2"), Qt::LeftButton);  // Delete
  std::filesystem::create_directory(dir / "TARVIK_1.INI.UNSAVED");     // beside the set file: a directory
  boxes.shown.clear();
  controller->EndFromOutside(false);
  EXPECT_TRUE(boxes.shown.empty()) << "no box waits while the program ends";
  ASSERT_EQ(desktop.shown.size(), 1u);
  EXPECT_EQ(desktop.shown[0].rfind(U"the unsaved edits of ", 0), 0u) << text::ToUtf8(desktop.shown[0]);
}

}  // namespace
}  // namespace tarvik::testing
