// The entry editor as the user drives it: clicks on the list box, typing and arrow keys in the
// edit field, the five buttons. What the rules decide must show in the widgets, with the focus
// and the caret where the user expects them.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "controller_fixture.h"

namespace tarvik::testing {
namespace {

const QString kPrompt = QStringLiteral("wwww,hhhh,xxxx,yyyy:移動したいｳｨﾝﾄﾞｳのﾀｲﾄﾙﾊﾞｰ文字");
constexpr char32_t kCommaColon[] = U"ｶﾝﾏ(,)､ｺﾛﾝ(:) の位置を確認して下さい。";

// What the widgets showed at the moment a message box came up.
struct Behind {
  QString text1;
  int list1Row = -1;
};

class EditorWidgets : public ControllerFixture {
 protected:
  EditorWidgets() {
    boxes.onShow = [this](const ShownMessage&) {
      behind.push_back({text1()->text(), list1()->currentRow()});
    };
  }

  // Starts the program on a set file of `lines` and makes its window the active one.
  void Start(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& l : lines) bytes += l + "\r\n";
    WriteFile("TARVIK_1.INI", bytes);
    StartController();
    ASSERT_TRUE(started);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    boxes.shown.clear();
    behind.clear();
  }

  QLineEdit* text1() { return Find<QLineEdit>("Text1"); }
  QListWidget* list1() { return Find<QListWidget>("List1"); }
  QPushButton* command(int n) { return Find<QPushButton>(("Command" + std::to_string(n)).c_str()); }

  void ClickRow(int row) {
    QListWidget* list = list1();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }
  void Click(int commandNumber) { QTest::mouseClick(command(commandNumber), Qt::LeftButton); }
  // How often the foreground window was asked for since the window system's log was cleared.
  long ForegroundLooks() const { return std::count(windows.calls.begin(), windows.calls.end(), "GetForegroundWindow"); }
  std::string ReadSetFile() { return ReadFile("TARVIK_1.INI"); }

  // The edit field holds `line`, has the focus and the caret at `caret`; the list shows `line`
  // in the selected row `row`.
  void ExpectEditing(int row, const QString& line, int caret = 20) {
    EXPECT_EQ(list1()->currentRow(), row);
    ASSERT_GE(list1()->currentRow(), 0);
    EXPECT_TRUE(list1()->currentItem()->isSelected());
    EXPECT_EQ(list1()->currentItem()->text(), line);
    EXPECT_EQ(text1()->text(), line);
    EXPECT_TRUE(text1()->isEnabled());
    // The window's focus widget has the focus whenever the window is active.
    QWidget* focus = window->focusWidget();
    EXPECT_EQ(focus, text1()) << "focus on " << qPrintable(focus ? focus->objectName() : QStringLiteral("nothing"));
    EXPECT_EQ(text1()->cursorPosition(), caret);
    EXPECT_TRUE(command(2)->isEnabled() && command(3)->isEnabled() && command(5)->isEnabled());
  }

  std::vector<Behind> behind;
};

TEST_F(EditorWidgets, ClickingARowLoadsItWithTheCaretAfterTheColon) {
  Start({"0100,0200,0300,0400:Editor", "0100,0200,0300;0400:Editor", "*******************:Editor"});
  struct Case {
    int row;
    QString line;
    QString command5;
    bool warned;
  };
  const Case cases[] = {
      {0, QStringLiteral("0100,0200,0300,0400:Editor"), QStringLiteral("非対象"), false},
      {1, QStringLiteral("0100,0200,0300;0400:Editor"), QStringLiteral("非対象"), true},
      {2, QStringLiteral("*******************:Editor"), QStringLiteral("対象"), false},
      {0, QStringLiteral("0100,0200,0300,0400:Editor"), QStringLiteral("非対象"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    boxes.shown.clear();
    behind.clear();
    ClickRow(c.row);
    ExpectEditing(c.row, c.line);
    EXPECT_EQ(command(5)->text(), c.command5);
    if (c.warned) {
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].text, kCommaColon);
      EXPECT_EQ(boxes.shown[0].title, U"設定");
      // The line the message speaks of is on the screen behind it.
      EXPECT_EQ(behind[0].text1, c.line);
      EXPECT_EQ(behind[0].list1Row, c.row);
    } else {
      EXPECT_TRUE(boxes.shown.empty());
    }
  }
  EXPECT_NE(controller->State().ListChanged, U"ON");

  // Coming back into the edit field by the keyboard puts the caret after the colon again.
  QTest::keyClick(text1(), Qt::Key_Home);
  QTest::keyClick(text1(), Qt::Key_Tab);  // on to the list box...
  EXPECT_TRUE(list1()->hasFocus());
  QTest::keyClick(list1(), Qt::Key_Backtab);  // ...and back
  ExpectEditing(0, QStringLiteral("0100,0200,0300,0400:Editor"));
}

TEST_F(EditorWidgets, TypingEditsTheRowAndTheColonCannotBeDeleted) {
  Start({"0100,0200,0300,0400:Editor"});
  ClickRow(0);
  QTest::keyClicks(text1(), QStringLiteral("My "));
  ExpectEditing(0, QStringLiteral("0100,0200,0300,0400:My Editor"), 23);
  EXPECT_EQ(controller->Watch().List.EntryTitle[0], U"My Editor");

  QTest::keyClick(text1(), Qt::Key_Home);
  for (int i = 0; i < 20; ++i) QTest::keyClick(text1(), Qt::Key_Right);
  QTest::keyClick(text1(), Qt::Key_Backspace);  // the colon
  ExpectEditing(0, QStringLiteral("0100,0200,0300,0400:My Editor"), 19);
  EXPECT_EQ(controller->Watch().List.EntryPlace[0], U"0100,0200,0300,0400");
  EXPECT_EQ(controller->Watch().List.EntryTitle[0], U"My Editor");
  EXPECT_TRUE(boxes.shown.empty());
  // Typing goes on where the caret was put.
  QTest::keyClick(text1(), Qt::Key_Backspace);
  ExpectEditing(0, QStringLiteral("0100,0200,0300,040:My Editor"), 18);
  EXPECT_EQ(controller->State().ListChanged, U"ON");
  EXPECT_TRUE(Eventually([&] { return command(4)->isEnabled(); }));
}

// The list box has no type-ahead: keys typed while it has the focus select no other line, so
// that what follows them cannot go into a line the user did not choose.
TEST_F(EditorWidgets, KeysTypedInTheListChangeNoEntry) {
  const QString line0 = QStringLiteral("0100,0200,0300,0400:xterm");
  const QString line1 = QStringLiteral("0000,0000,0000,0000:gtk3-demo");
  Start({line0.toStdString(), line1.toStdString()});
  ClickRow(0);
  ExpectEditing(0, line0);
  // The blank area below the last line.
  QListWidget* list = list1();
  const QRect last = list->visualItemRect(list->item(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 20));
  ASSERT_TRUE(list->hasFocus());
  QTest::keyClicks(list, QStringLiteral("0600"));
  QTest::keyClicks(window->focusWidget(), QStringLiteral("g"));
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(list->item(0)->text(), line0);
  EXPECT_EQ(list->item(1)->text(), line1);
  EXPECT_EQ(controller->Watch().List.EntryTitle[1], U"gtk3-demo");
  EXPECT_NE(controller->State().ListChanged, U"ON");
}

TEST_F(EditorWidgets, ArrowKeysInTheEditFieldMoveTheSelection) {
  Start({"0100,0100,0100,0100:A", "0200,0200,0200,0200:B", "0300,0300,0300,0300:C"});
  const QString lines[] = {QStringLiteral("0100,0100,0100,0100:A"), QStringLiteral("0200,0200,0200,0200:B"),
                           QStringLiteral("0300,0300,0300,0300:C")};
  ClickRow(1);
  struct Step {
    Qt::Key key;
    int row;
  };
  // At either end the row is loaded again, the caret back after the colon.
  const Step steps[] = {{Qt::Key_Down, 2}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1},
                        {Qt::Key_Up, 0},   {Qt::Key_Up, 0},   {Qt::Key_Down, 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << (s.key == Qt::Key_Up ? "up to " : "down to ") << s.row);
    QTest::keyClick(text1(), Qt::Key_End);
    QTest::keyClick(text1(), s.key);
    ExpectEditing(s.row, lines[s.row]);
  }
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_NE(controller->State().ListChanged, U"ON");
}

TEST_F(EditorWidgets, AddNonTargetAndDeleteThroughTheButtons) {
  Start({"0100,0100,0100,0100:A", "0200,0200,0200,0200:B", "0300,0300,0300,0300:C"});
  Click(1);  // Add
  ASSERT_EQ(list1()->count(), 4);
  ExpectEditing(3, QStringLiteral("0000,0000,0000,0000:"));
  EXPECT_EQ(controller->Watch().List.EntryCount, 4);
  QTest::keyClicks(text1(), QStringLiteral("Editor"));

  Click(5);  // Non-target
  ExpectEditing(3, QStringLiteral("*******************:Editor"));
  EXPECT_EQ(command(5)->text(), QStringLiteral("対象"));
  Click(5);
  ExpectEditing(3, QStringLiteral("0000,0000,0000,0000:Editor"));
  EXPECT_EQ(command(5)->text(), QStringLiteral("非対象"));

  ClickRow(1);
  // With Save enabled, Delete's own button going disabled would hand the focus on to it.
  ASSERT_TRUE(Eventually([&] { return command(4)->isEnabled(); }));
  Click(2);  // Delete
  ASSERT_EQ(list1()->count(), 3);
  EXPECT_EQ(list1()->item(1)->text(), QStringLiteral("0300,0300,0300,0300:C"));
  EXPECT_TRUE(list1()->selectedItems().isEmpty());
  EXPECT_EQ(text1()->text(), kPrompt);
  EXPECT_FALSE(text1()->isEnabled());
  EXPECT_FALSE(command(2)->isEnabled() || command(3)->isEnabled() || command(5)->isEnabled());
  EXPECT_EQ(command(5)->text(), QStringLiteral("非対象"));
  EXPECT_TRUE(list1()->hasFocus());
  EXPECT_EQ(controller->Watch().List.EntryCount, 3);
  EXPECT_EQ(controller->Watch().List.EntryTitle[2], U"Editor");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(EditorWidgets, SaveWritesTheFileAndSelectsTheBadLine) {
  Start({"0100,0100,0100,0100:A", "0200.0200,0200,0200:B"});
  ClickRow(0);
  QTest::keyClicks(text1(), QStringLiteral("x"));
  ASSERT_TRUE(Eventually([&] { return command(4)->isEnabled(); }));
  Click(4);  // Save
  EXPECT_EQ(ReadSetFile(), "0100,0100,0100,0100:xA\r\n0200.0200,0200,0200:B\r\n");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, kCommaColon);
  EXPECT_EQ(behind[0].text1, QStringLiteral("0200.0200,0200,0200:B"));
  EXPECT_EQ(behind[0].list1Row, 1);
  ExpectEditing(1, QStringLiteral("0200.0200,0200,0200:B"));
  EXPECT_EQ(controller->State().ListChanged, U"OFF");
  EXPECT_TRUE(Eventually([&] { return !command(4)->isEnabled(); }));

  // A colon that is not the 20th character is such a line too.
  ClickRow(0);
  text1()->setCursorPosition(19);
  QTest::keyClicks(text1(), QStringLiteral("0"));
  ASSERT_EQ(text1()->text(), QStringLiteral("0100,0100,0100,01000:xA"));
  boxes.shown.clear();
  behind.clear();
  ASSERT_TRUE(Eventually([&] { return command(4)->isEnabled(); }));
  Click(4);
  EXPECT_EQ(ReadSetFile(), "0100,0100,0100,01000:xA\r\n0200.0200,0200,0200:B\r\n");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, kCommaColon);
  ExpectEditing(1, QStringLiteral("0200.0200,0200,0200:B"));

  ClickRow(1);
  text1()->setCursorPosition(4);
  QTest::keyClick(text1(), Qt::Key_Delete);
  QTest::keyClicks(text1(), QStringLiteral(","));
  ASSERT_EQ(text1()->text(), QStringLiteral("0200,0200,0200,0200:B"));
  boxes.shown.clear();
  ASSERT_TRUE(Eventually([&] { return command(4)->isEnabled(); }));
  Click(4);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, kCommaColon);
  ExpectEditing(0, QStringLiteral("0100,0100,0100,01000:xA"));
}

TEST_F(EditorWidgets, CaptureWaitsASecondHiddenWithTheWatchStopped) {
  profile->Set("QuickMove", "ON");  // a change of the foreground window runs no cycle either
  Start({"0100,0100,0100,0100:A"});
  // A placed window gives the register's tidy-up a row to look after.
  const WindowHandle placed = windows.Add({.title = U"A", .rect = {0, 0, 50, 50}});
  windows.foreground = placed;
  ASSERT_TRUE(Eventually([&] { return controller->Watch().Moved.MovedCount == 1; }));
  windows.foreground = 0;
  const WindowHandle editor = windows.Add({.title = U"Editor", .className = U"editor", .rect = {-4, -4, 1028, 772}});
  ClickRow(0);
  ASSERT_TRUE(command(3)->isEnabled());

  // What the second of waiting looks like, half-way through.
  bool probed = false, visibleDuringWait = true;
  int ticksBefore = 0, ticksDuringWait = 0;
  QTimer::singleShot(500, [&] {
    probed = true;
    visibleDuringWait = window->isVisible();
    ticksDuringWait = windows.ticks;
    // The window the user worked in comes to the front once the main window is gone.
    windows.foreground = editor;
    controller->WindowEventsRead();
  });
  windows.calls.clear();
  ticksBefore = windows.ticks;
  QElapsedTimer clock;
  clock.start();
  Click(3);
  const qint64 waited = clock.elapsed();

  EXPECT_TRUE(probed);  // events were processed during the wait
  EXPECT_FALSE(visibleDuringWait);
  EXPECT_GT(ticksDuringWait, ticksBefore);  // the register's tidy-up goes on
  EXPECT_GE(waited, 1000);
  // The watch cycle did not look at the foreground window meanwhile: only the capture did.
  EXPECT_EQ(ForegroundLooks(), 1);
  EXPECT_TRUE(window->isVisible());
  ExpectEditing(0, QStringLiteral("1027,0771,0001,0001:Editor"));
  EXPECT_EQ(controller->Watch().List.EntryPlace[0], U"1027,0771,0001,0001");
  EXPECT_TRUE(boxes.shown.empty());
  // The watch runs again.
  EXPECT_TRUE(Eventually([&] { return ForegroundLooks() > 1; }));
  EXPECT_TRUE(Eventually([&] { return command(4)->isEnabled(); }));
}

}  // namespace
}  // namespace tarvik::testing
