// The dialogs through their widgets, Qt offscreen: what is typed, scrolled, checked and clicked
// reaches the rules, and only Set or OK stores anything.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "fakes/fake_message_boxes.h"
#include "platform/posix/posix_files.h"
#include "platform/qt/qt_text.h"
#include "qt_test_app.h"
#include "ui/dialogs/form4_font_dialog.h"
#include "ui/dialogs/form6_document_viewer.h"
#include "ui/dialogs/form7_delay_dialog.h"
#include "ui/dialogs/form8_offset_dialog.h"

namespace tarvik::testing {
namespace {

// Each test builds a dialog on context, finds its widgets by object name, drives them with Qt
// events, then compares the stored lines in writes and the messages in boxes. GoogleTest makes a
// new fixture for each test, so changes to context, writes or boxes in one test do not reach the
// next.
class Dialogs : public ::testing::Test {
 protected:
  template <class T>
  static T* Find(QWidget& dialog, const char* name) {
    // A missing widget is a non-fatal failure and gives null. A caller that uses the pointer at
    // once crashes right after the message that names the widget.
    T* w = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!w) ADD_FAILURE() << "no " << name;
    return w;
  }
  // Types into the box at its caret: ASCII key by key, anything else as an input method
  // commits it, character by character.
  static void Type(QLineEdit* box, const QString& typed) {
    // One character at a time lets the dialog correct the text between keystrokes, so a test sees
    // the effect of each intermediate text and not just of the final one.
    for (const QChar c : typed) {
      if (c.unicode() < 0x80) {
        QTest::keyClicks(box, QString(c));
      } else {
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        // sendEvent delivers before it returns and does not take ownership, so an event on the
        // stack will do and the next character meets the updated text.
        QCoreApplication::sendEvent(box, &commit);
      }
    }
  }
  // Selects the whole text and types over it.
  static void TypeOver(QLineEdit* box, const QString& typed) {
    box->setFocus();
    // Only the first character typed replaces the selection. The later ones go in at the caret,
    // wherever the dialog's correction has left it.
    box->selectAll();
    Type(box, typed);
  }
  // Backspace on a full selection removes it in one step, so the box meets an empty text once. The
  // dialog may fill it again at once.
  static void Empty(QLineEdit* box) {
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
  }
  // The up arrow adds 1, the down arrow subtracts 1.
  static void Up(QScrollBar* bar) { bar->triggerAction(QAbstractSlider::SliderSingleStepSub); }
  // The directions are the reverse of Qt's: SliderSingleStepAdd raises the value QScrollBar itself
  // keeps, but must lower what UpwardScrollBar's Value() gives.
  static void Down(QScrollBar* bar) { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }
  // The cast is not checked at run time: bar must really be an UpwardScrollBar, though Find looks
  // it up as a plain QScrollBar.
  static int Value(QScrollBar* bar) { return static_cast<UpwardScrollBar*>(bar)->Value(); }

  // Records each write as "key=value" in order, so comparing the whole vector also catches extra
  // or reordered writes. It reports success each time. The lambda holds this, so a dialog that
  // uses it must not outlive the fixture; the tests keep their dialogs as locals.
  KeyWriter Writer() {
    return [this](ProfileKeyName key, const Text& value) {
      writes.push_back(std::string(key.Name()) + "=" + text::ToUtf8(value));
      return true;
    };
  }

  // Declared first because members are initialised in this order and Qt widgets need the
  // application object to exist before them.
  QApplication& app = TestApplication();
  // No main window and 15 twips to the pixel, so 2340 twips make 156 pixels. Tests that need a
  // main window or another font change this copy before building the dialog.
  DialogContext context{nullptr, Twips(15), U"DejaVu Sans", 9};
  std::vector<std::string> writes;
  FakeMessageBoxes boxes;
};

TEST_F(Dialogs, FontSizeBoxNeverLeavesEightToTwelve) {
  Text face = U"DejaVu Sans";
  int size = 9;
  Form4Dialog dialog(context, {U"DejaVu Sans"}, ProgramFont{face, size}, Writer(), boxes);
  dialog.show();
  auto* text1 = Find<QLineEdit>(dialog, "Text1");
  auto* bar = Find<QScrollBar>(dialog, "VScroll1");
  auto* sample = Find<QLabel>(dialog, "Label3");
  EXPECT_EQ(text1->text(), QStringLiteral("9"));
  EXPECT_EQ(Value(bar), 9);

  // An empty box counts as too small and shows the lower limit at once.
  Empty(text1);
  EXPECT_EQ(text1->text(), QStringLiteral("8"));
  TypeOver(text1, QStringLiteral("1"));
  EXPECT_EQ(text1->text(), QStringLiteral("8"));
  TypeOver(text1, QStringLiteral("13"));  // "1" gives 8, then "83" gives 12
  EXPECT_EQ(text1->text(), QStringLiteral("12"));
  EXPECT_EQ(Value(bar), 12);
  EXPECT_EQ(sample->font().pointSizeF(), 12.0);

  Up(bar);
  EXPECT_EQ(text1->text(), QStringLiteral("12"));
  // From 12, five steps down would reach 7; the last one must stop at 8.
  for (int i = 0; i < 5; ++i) Down(bar);
  EXPECT_EQ(text1->text(), QStringLiteral("8"));
  EXPECT_EQ(Value(bar), 8);
  // Two steps up from 8 give 10, which shows that the surplus step down was not remembered.
  Up(bar);
  Up(bar);
  EXPECT_EQ(text1->text(), QStringLiteral("10"));
  EXPECT_EQ(sample->font().pointSizeF(), 10.0);
  // Typing and scrolling changed the box, the bar and the sample, but nothing is stored before OK.
  EXPECT_TRUE(writes.empty());
}

TEST_F(Dialogs, FontListDropsVerticalNamesAndNamesInEarlierOnesAndOkStoresTheChoice) {
  Text face = U"Courier New";
  int size = 11;
  // The two names with @ are dropped, and "Courier" goes because the earlier "Courier New"
  // contains it. "IPAGothic" stays although "@IPAGothic" before it contains it, so dropped
  // vertical names must not count in that comparison.
  Form4Dialog dialog(context, {U"@IPAGothic", U"IPAGothic", U"Courier New", U"Courier", U"@Courier New"},
                     ProgramFont{face, size}, Writer(), boxes);
  dialog.show();
  auto* list = Find<QListWidget>(dialog, "List1");
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("IPAGothic"));
  EXPECT_EQ(list->item(1)->text(), QStringLiteral("Courier New"));
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(Find<QLineEdit>(dialog, "Text1")->text(), QStringLiteral("11"));

  // The rows belong to the viewport: visualItemRect gives viewport coordinates, and the click has
  // to be sent there too.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  EXPECT_EQ(Find<QLabel>(dialog, "Label3")->font().family(), QStringLiteral("IPAGothic"));
  Down(Find<QScrollBar>(dialog, "VScroll1"));
  QTest::mouseClick(Find<QPushButton>(dialog, "Command1"), Qt::LeftButton);
  // The value is the size in two digits followed directly by the face: 11 less one step is 10,
  // then IPAGothic.
  EXPECT_EQ(writes, (std::vector<std::string>{"FONTSET=10IPAGothic"}));
  // OK also changes the test's own variables through ProgramFont, not only the stored key.
  EXPECT_EQ(face, U"IPAGothic");
  EXPECT_EQ(size, 10);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, U"この設定は、次回起動時より有効です。");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The font system names IPAGothic IPAゴシック in Japanese: the dialog opens on that row, and a
// change of the size alone keeps the face as it was stored.
TEST_F(Dialogs, FontDialogFindsTheFaceByAnyOfItsNamesAndKeepsItWhenOnlyTheSizeChanges) {
  const std::vector<ScreenFace> screen{ScreenFace(U"DejaVu Sans", {U"DejaVu Sans"}),
                                       ScreenFace(U"IPAゴシック", {U"IPAGothic", U"IPAゴシック"}),
                                       ScreenFace(U"IPA Pゴシック", {U"IPAPGothic", U"IPA Pゴシック"})};
  struct Case {
    Text face;
    const char* fontSet;
  };
  // Either name of the second face selects row 1. A face the screen lacks selects no row (-1), yet
  // must survive OK with the new size.
  for (const Case& c : {Case{U"IPAGothic", "FONTSET=10IPAGothic"}, Case{U"IPAゴシック", "FONTSET=10IPAゴシック"},
                        Case{U"Missing face", "FONTSET=10Missing face"}}) {
    SCOPED_TRACE(c.fontSet);
    // The fixture's list outlives each round, so without this the second case would also see the
    // first one's write.
    writes.clear();
    // OK writes through ProgramFont, so each round needs a variable of its own; c.face stays as
    // the expected value.
    Text face = c.face;
    int size = 9;
    Form4Dialog dialog(context, screen, ProgramFont{face, size}, Writer(), boxes);
    dialog.show();
    auto* list = Find<QListWidget>(dialog, "List1");
    EXPECT_EQ(list->currentRow(), c.face == U"Missing face" ? -1 : 1);
    Up(Find<QScrollBar>(dialog, "VScroll1"));
    QTest::mouseClick(Find<QPushButton>(dialog, "Command1"), Qt::LeftButton);
    EXPECT_EQ(writes, (std::vector<std::string>{c.fontSet}));
    EXPECT_EQ(face, c.face);
    EXPECT_EQ(size, 10);
  }
  // Another face chosen is stored by its first name, which every locale knows.
  Text face = U"IPAGothic";
  int size = 9;
  writes.clear();
  Form4Dialog dialog(context, screen, ProgramFont{face, size}, Writer(), boxes);
  dialog.show();
  auto* list = Find<QListWidget>(dialog, "List1");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
  EXPECT_EQ(Find<QLabel>(dialog, "Label3")->font().family(), QStringLiteral("IPAPGothic"));
  QTest::mouseClick(Find<QPushButton>(dialog, "Command1"), Qt::LeftButton);
  // A one-digit size is padded, 9 to 09, so the face starts at the third character.
  EXPECT_EQ(writes, (std::vector<std::string>{"FONTSET=09IPAPGothic"}));
}

TEST_F(Dialogs, FontCancelChangesNothing) {
  Text face = U"Missing face";  // not among the screen's: no line is selected
  int size = 9;
  Form4Dialog dialog(context, {U"IPAGothic"}, ProgramFont{face, size}, Writer(), boxes);
  dialog.show();
  EXPECT_EQ(Find<QListWidget>(dialog, "List1")->currentRow(), -1);
  // Gives Cancel a pending change, 9 to 10, to throw away.
  Up(Find<QScrollBar>(dialog, "VScroll1"));
  QTest::mouseClick(Find<QPushButton>(dialog, "Command2"), Qt::LeftButton);
  EXPECT_EQ(face, U"Missing face");
  EXPECT_EQ(size, 9);
  EXPECT_TRUE(writes.empty());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Dialogs, DelayBoxClampsToOneToSixtyAndCancelKeepsZero) {
  // 0 lies outside the dialog's range. The box must show 1 for it, but only as display: closing
  // without Set leaves the variable at 0.
  int delay = 0;
  Form7Dialog dialog(context, delay, Writer());
  dialog.show();
  auto* text1 = Find<QLineEdit>(dialog, "Text1");
  auto* bar = Find<QScrollBar>(dialog, "VScroll1");
  EXPECT_EQ(text1->text(), QStringLiteral("1"));
  EXPECT_EQ(Value(bar), 1);
  Down(bar);
  EXPECT_EQ(text1->text(), QStringLiteral("1"));

  struct Case {
    const char* typed;
    const char* text;
    int scroll;
  };
  // Typed text keeps only its digits, full-width ones read as digits, before the clamp.
  for (const Case& c : {Case{"75", "60", 60}, Case{"0", "1", 1}, Case{"q", "1", 1}, Case{"2.5", "25", 25},
                        Case{"1-3", "13", 13}, Case{"１２", "12", 12}, Case{"1bc", "1", 1}}) {
    SCOPED_TRACE(c.typed);
    // The text is corrected after each character: "75" passes through 7 and ends at 60, while
    // "1-3" loses its hyphen and goes on to 13. Text with no digit, such as "q", gives the
    // minimum.
    TypeOver(text1, QString::fromUtf8(c.typed));
    EXPECT_EQ(text1->text(), QString::fromLatin1(c.text));
    EXPECT_EQ(Value(bar), c.scroll);
  }
  dialog.close();  // the close box
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(delay, 0);
  EXPECT_TRUE(writes.empty());
}

TEST_F(Dialogs, DelaySetWritesTheDigitsTypedAndTheCaretStaysAmongThem) {
  int delay = 0;
  Form7Dialog dialog(context, delay, Writer());
  dialog.show();
  auto* text1 = Find<QLineEdit>(dialog, "Text1");
  TypeOver(text1, QStringLiteral("１２"));  // as an input method types them
  EXPECT_EQ(text1->text(), QStringLiteral("12"));
  TypeOver(text1, QStringLiteral("２"));
  QTest::keyClick(text1, Qt::Key_Home);
  // Dropping these characters must leave the caret at the front. If correcting the text moved it
  // to the end, the 1 typed next would give 21 and not 12.
  Type(text1, QStringLiteral("x."));
  EXPECT_EQ(text1->text(), QStringLiteral("2"));
  EXPECT_EQ(text1->cursorPosition(), 0);
  QTest::keyClick(text1, Qt::Key_1);
  EXPECT_EQ(text1->text(), QStringLiteral("12")) << "a digit goes where the caret is";
  EXPECT_EQ(text1->cursorPosition(), 1);
  TypeOver(text1, QStringLiteral("1２"));
  QTest::mouseClick(Find<QPushButton>(dialog, "Command1"), Qt::LeftButton);
  EXPECT_EQ(delay, 12);
  // The full-width digit is stored as an ASCII one.
  EXPECT_EQ(writes, (std::vector<std::string>{"SetTime=12"}));
}

TEST_F(Dialogs, OffsetBoxesTakeDigitsOnlyAndClamp) {
  int left = 0, top = 0;
  Text right = U"OFF", below = U"OFF";
  Form8Dialog dialog(context, OffsetValues{left, top, right, below}, Writer());
  dialog.show();
  auto* text1 = Find<QLineEdit>(dialog, "Text1");
  auto* text2 = Find<QLineEdit>(dialog, "Text2");
  // The minus sign is dropped like a letter, so no negative offset can be typed.
  TypeOver(text1, QStringLiteral("-5"));
  EXPECT_EQ(text1->text(), QStringLiteral("5"));
  // The text grows through 1, 15 and 150; 1500 then exceeds the upper limit of 1000.
  TypeOver(text1, QStringLiteral("1500"));
  EXPECT_EQ(text1->text(), QStringLiteral("1000"));
  EXPECT_EQ(Value(Find<QScrollBar>(dialog, "VScroll1")), 1000);
  TypeOver(text2, QStringLiteral("7abc"));
  EXPECT_EQ(text2->text(), QStringLiteral("7"));
  EXPECT_EQ(Value(Find<QScrollBar>(dialog, "VScroll2")), 7);
  TypeOver(text2, QStringLiteral("abc"));  // no digits: 0, and the scroll bar's 0 replaces the text
  EXPECT_EQ(text2->text(), QStringLiteral("0"));
  EXPECT_EQ(Value(Find<QScrollBar>(dialog, "VScroll2")), 0);
  QTest::mouseClick(Find<QPushButton>(dialog, "Command1"), Qt::LeftButton);
  // One click stores all four keys in this order, including the two settings that were not
  // touched.
  EXPECT_EQ(writes, (std::vector<std::string>{"WinLeft=1000", "Win_Top=0", "WinPosL=OFF", "WinPosT=OFF"}));
  EXPECT_EQ(left, 1000);
  EXPECT_EQ(top, 0);
}

TEST_F(Dialogs, OffsetLineUpDisablesTheBoxButItsScrollBarStillSetsIt) {
  int left = 5, top = 7;
  // ON in below opens the dialog with Check2 ticked and Text2 disabled; right does the same for
  // Check1 and Text1.
  Text right = U"OFF", below = U"ON";
  Form8Dialog dialog(context, OffsetValues{left, top, right, below}, Writer());
  dialog.show();
  auto* text1 = Find<QLineEdit>(dialog, "Text1");
  EXPECT_TRUE(text1->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(dialog, "Text2")->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>(dialog, "Check2")->isChecked());
  QTest::mouseClick(Find<QCheckBox>(dialog, "Check1"), Qt::LeftButton);
  EXPECT_FALSE(text1->isEnabled());
  Up(Find<QScrollBar>(dialog, "VScroll1"));
  EXPECT_EQ(text1->text(), QStringLiteral("6"));
  QTest::mouseClick(Find<QPushButton>(dialog, "Command1"), Qt::LeftButton);
  // The number of a disabled box is stored as well: 6 from the scroll bar, and 7 as it was.
  EXPECT_EQ(writes, (std::vector<std::string>{"WinLeft=6", "Win_Top=7", "WinPosL=ON", "WinPosT=ON"}));
  EXPECT_EQ(right, U"ON");
  EXPECT_EQ(left, 6);
}

TEST_F(Dialogs, OffsetCancelAfterChangingEverythingKeepsAllValues) {
  int left = 5, top = 7;
  Text right = U"OFF", below = U"ON";
  Form8Dialog dialog(context, OffsetValues{left, top, right, below}, Writer());
  dialog.show();
  // Changes one control after another, so that Cancel has a typed number, a scrolled one and both
  // check boxes to discard.
  TypeOver(Find<QLineEdit>(dialog, "Text1"), QStringLiteral("99"));
  Up(Find<QScrollBar>(dialog, "VScroll2"));
  QTest::mouseClick(Find<QCheckBox>(dialog, "Check1"), Qt::LeftButton);
  QTest::mouseClick(Find<QCheckBox>(dialog, "Check2"), Qt::LeftButton);
  QTest::mouseClick(Find<QPushButton>(dialog, "Command2"), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(left, 5);
  EXPECT_EQ(top, 7);
  EXPECT_EQ(right, U"OFF");
  EXPECT_EQ(below, U"ON");
  EXPECT_TRUE(writes.empty());
}

TEST_F(Dialogs, DialogsOpenCentredOverTheMainWindowAndTheViewerOnTheScreen) {
  QWidget main;
  main.setGeometry(300, 200, 400, 360);
  main.show();
  // The dialogs are declared after main and so are destroyed before it; the window that context
  // points to outlasts them.
  context.mainWindow = &main;
  int delay = 5;
  Form7Dialog delayDialog(context, delay, Writer());
  EXPECT_EQ(delayDialog.size(), QSize(156, 110));  // 2340 x 1650 twips
  // With these numbers the corner is at 300 + 122 = 422 and 200 + 125 = 325.
  EXPECT_EQ(delayDialog.geometry().topLeft(), QPoint(300 + (400 - 156) / 2, 200 + (360 - 110) / 2));
  EXPECT_TRUE(delayDialog.isModal());

  // Near the screen's edge the dialog stays on the screen.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Plain centring would start the dialog 122 pixels right of and 125 below the main window's
  // corner, which is 22 and 75 pixels beyond the screen's edges.
  main.setGeometry(area.right() - 100, area.bottom() - 50, 400, 360);
  Form7Dialog edgeDialog(context, delay, Writer());
  EXPECT_TRUE(area.contains(edgeDialog.geometry())) << edgeDialog.geometry().x() << "," << edgeDialog.geometry().y();

  PosixFiles files;
  // The directory does not exist, so there is no document to show; only the position matters here.
  // The viewer ignores the main window in context and centres on the screen.
  Form6Dialog viewer(context, files, ProgramLayout{false, "/nonexistent/", {"/nonexistent/"}}, U"TARVIK32.DOC", boxes);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(viewer.geometry().topLeft(),
            QPoint((screen.width() - viewer.width()) / 2, (screen.height() - viewer.height()) / 2));
}

// The font dialog's OK without a face leaves the program face empty until the next start, which
// then takes the default face; dialogs opened before then take that face already.
TEST_F(Dialogs, AnEmptyProgramFaceStandsForTheDefaultFace) {
  int delay = 5;
  // Must come before the dialog is built, since the dialog is never shown and the checks read what
  // its constructor set.
  context.fontFace.clear();
  context.fontSize = 8;
  Form7Dialog dialog(context, delay, Writer());
  auto* text1 = Find<QLineEdit>(dialog, "Text1");
  EXPECT_EQ(text1->font().family(), QStringLiteral("ＭＳ ゴシック"));
  EXPECT_EQ(text1->font().pointSize(), 8);
  EXPECT_EQ(text1->height(), 19);  // 285 twips
  // 220 / 15 is 14.67, so sizes are rounded to the nearest pixel and not cut off; the 285 twips
  // above divide evenly into 19.
  EXPECT_EQ(Find<QLabel>(dialog, "Label1")->height(), 15);  // 220 twips
}

}  // namespace
}  // namespace tarvik::testing
