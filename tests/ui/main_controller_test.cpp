// The main window wired to its rules, on fakes: what the user does with the widgets reaches the
// rules, and what the rules decide shows in the widgets.
#include "ui/app/main_controller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "fakes/fake_message_boxes.h"
#include "fakes/fake_window_system.h"
#include "fakes/recording_profile_store.h"
#include "platform/posix_files.h"
#include "platform/qt_text.h"
#include "platform/qt_tray_icon.h"
#include "qt_test_app.h"

namespace tarvik::testing {
namespace {

class Controller : public ::testing::Test {
 protected:
  Controller() {
    dir = std::filesystem::temp_directory_path() /
          ("tarvik-controller-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    profile = std::make_unique<RecordingProfileStore>((dir / "windows" / "WIN.INI").string());
  }
  ~Controller() override { std::filesystem::remove_all(dir); }

  void Start() {
    window = std::make_unique<Form1Window>(15.0);
    AppServices services{windows, files, *profile, boxes, tray, dir.string() + "/", (dir / "windows").string() + "/",
                         commandLine,
                         [this] { return anotherInstance; },
                         [this](QWidget&, bool show) { taskbarButton = show; },
                         [](QWidget&) -> WindowHandle { return 0; },
                         [this] { exited = true; }};
    controller = std::make_unique<MainController>(std::move(services), *window);
    started = controller->Start();
  }

  template <class T>
  T* Find(const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
  }
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  QApplication& app = TestApplication();
  std::filesystem::path dir;
  FakeWindowSystem windows;
  PosixFiles files;
  std::unique_ptr<RecordingProfileStore> profile;
  FakeMessageBoxes boxes;
  TrayIcon tray{QIcon()};
  Text commandLine;
  bool anotherInstance = false;
  bool taskbarButton = true;
  bool exited = false;
  bool started = false;
  std::unique_ptr<Form1Window> window;
  std::unique_ptr<MainController> controller;
};

TEST_F(Controller, FirstStartShowsTheEmptyListAndTheFirstRunMessage) {
  Start();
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
  Start();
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
  QTRY_VERIFY_WITH_TIMEOUT(Find<QPushButton>("Command4")->isEnabled(), 3000);
  QTest::mouseClick(Find<QPushButton>("Command4"), Qt::LeftButton);
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "0000,0000,0000,0000:Editor\r\n");
  EXPECT_EQ(boxes.shown.back().text, U"設定を保存しました。");
  QTRY_VERIFY_WITH_TIMEOUT(!Find<QPushButton>("Command4")->isEnabled(), 3000);
}

TEST_F(Controller, TheListTakingTheFocusSelectsNothing) {
  WriteFile("TARVIK_1.INI", "0100,0100,0100,0100:One\r\n");
  Start();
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
  Start();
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

TEST_F(Controller, TheWatchCyclePlacesTheForegroundWindowAndShowsItAsPlainText) {
  WriteFile("TARVIK_1.INI", "0640,0480,0100,0050:Editor\r\n");
  Start();
  const WindowHandle w = windows.Add({.title = U"<b>Untitled</b> - Editor", .className = U"editor.Editor",
                                      .rect = {300, 300, 600, 500}});
  windows.foreground = w;
  QTRY_COMPARE_WITH_TIMEOUT(windows[w].moves, 1, 3000);
  EXPECT_EQ(windows[w].rect, (Rect{100, 50, 740, 530}));
  auto* label8 = Find<QLabel>("Label8");
  QTRY_COMPARE_WITH_TIMEOUT(label8->text(), QStringLiteral("<b>Untitled</b> - Editor"), 3000);
  EXPECT_EQ(label8->textFormat(), Qt::PlainText);
}

TEST_F(Controller, ExitWithChangesAsksAndSavesWithoutTheSavedMessage) {
  WriteFile("TARVIK_1.INI", "0100,0100,0100,0100:One\r\n");
  Start();
  Find<QListWidget>("List1")->setCurrentRow(0);
  QTest::mouseClick(Find<QPushButton>("Command2"), Qt::LeftButton);  // Delete
  boxes.shown.clear();
  window->close();
  EXPECT_TRUE(exited);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, U"変更した設定を保存しますか？");
  EXPECT_EQ(ReadFile("TARVIK_1.INI"), "");
}

}  // namespace
}  // namespace tarvik::testing
