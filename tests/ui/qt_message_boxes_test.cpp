/*
 * Checks the real modal boxes that QtMessageBoxes opens: their icon, buttons, texts, parent,
 * window flags and the answer a press gives. Show blocks until its box is answered, so a timer is
 * armed before the call; it fires inside the box's own event loop, finds the box as the active
 * modal widget, looks at it and answers it. What the callback saw comes back through locals
 * captured by reference and is compared once Show has returned, or is checked in the callback
 * itself. The tests share one QApplication, into which the Japanese Qt translation is installed
 * before the first of them runs.
 */
#include "platform/qt/qt_message_boxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/qt/qt_japanese.h"
#include "ui/qt_test_app.h"

namespace tarvik {
namespace {

// The defaults differ from what the tests expect, so a field that was never filled in cannot pass:
// the format starts as AutoText where PlainText is wanted, the icon as NoIcon.
struct SeenBox {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::StandardButtons buttons;
  QStringList buttonTexts;
  bool found = false;
};

// Waits (with a deadline) for the modal box that Show opens, records it and presses `press`.
int ShowAndPress(QtMessageBoxes& boxes, const Text& text, const Text& title, MessageStyle style,
                 QMessageBox::StandardButton press, SeenBox& seen) {
  QTimer poll;
  int waited = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      if (++waited > 500) QApplication::exit(99);  // no box within 5 s: let the test fail
      return;
    }
    // Stopped before the click, so that a further tick cannot record or press a second time.
    poll.stop();
    seen.found = true;
    seen.icon = box->icon();
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.format = box->textFormat();
    seen.buttons = box->standardButtons();
    for (QAbstractButton* b : box->buttons()) seen.buttonTexts << b->text();
    // Comes last because the press ends the box, so everything has to be read before it. `press`
    // must be one of the box's own buttons: button() gives null for others.
    box->button(press)->click();
  });
  poll.start(10);
  return boxes.Show(text, title, style);
}

class QtMessageBoxesTest : public ::testing::Test {
 protected:
  // Runs once for the suite, before any fixture object exists, so the application is there before
  // the first box. The result is kept for the one test that needs the Japanese captions.
  static void SetUpTestSuite() { translated = InstallJapaneseQtTranslation(testing::TestApplication()); }
  static bool translated;
  QtMessageBoxes boxes;
};
bool QtMessageBoxesTest::translated = false;

TEST_F(QtMessageBoxesTest, ExclamationIsAWarningWithOk) {
  SeenBox seen;
  const int answer = ShowAndPress(boxes, U"設定を保存しました。", U"設定保存", MessageStyle::Exclamation,
                                  QMessageBox::Ok, seen);
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(answer, kAnswerOk);
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
  EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(seen.title, QStringLiteral("設定保存"));
  EXPECT_EQ(seen.text, QStringLiteral("設定を保存しました。"));
}

TEST_F(QtMessageBoxesTest, QuestionHasYesAndNoInJapaneseAndAnswersSixOrSeven) {
  ASSERT_TRUE(translated) << "qtbase_ja.qm is not installed";
  const struct {
    QMessageBox::StandardButton press;
    int answer;
  } cases[] = {{QMessageBox::Yes, kAnswerYes}, {QMessageBox::No, kAnswerNo}};
  for (const auto& c : cases) {
    SeenBox seen;
    const int answer = ShowAndPress(boxes, U"変更した設定を保存しますか？", U"設定保存", MessageStyle::Question,
                                    c.press, seen);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    ASSERT_EQ(seen.buttonTexts.size(), 2);
    // Joined so that the order of the two buttons, which Qt takes from the platform's layout, does
    // not matter.
    const QString both = seen.buttonTexts.join(QLatin1Char('|'));
    EXPECT_TRUE(both.contains(QStringLiteral("はい"))) << both.toStdString();
    EXPECT_TRUE(both.contains(QStringLiteral("いいえ"))) << both.toStdString();
  }
}

TEST_F(QtMessageBoxesTest, TextIsPlainWithCrLfAsLineBreaks) {
  SeenBox seen;
  ShowAndPress(boxes, U"<b>既に</b>、TARVIK32.EXE が起動されています！\r\nそれでも強行に起動しますか？", U"<i>Tarvik</i>",
               MessageStyle::Question, QMessageBox::No, seen);
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.format, Qt::PlainText);
  // The tags come through literally, and the CR LF passed in has become a single LF.
  EXPECT_EQ(seen.text, QStringLiteral("<b>既に</b>、TARVIK32.EXE が起動されています！\nそれでも強行に起動しますか？"));
  EXPECT_EQ(seen.title, QStringLiteral("<i>Tarvik</i>"));
}

TEST_F(QtMessageBoxesTest, BoxStandsOverTheShownMainWindowOnly) {
  QWidget main;
  boxes.SetMainWindow(&main);
  // The values 1 and 2 are markers, compared but never dereferenced: 1 means the callback did not
  // run, 2 that no box was active. Neither can be mistaken for nullptr, which is the expected
  // result for a box without a parent.
  QWidget* parent = reinterpret_cast<QWidget*>(1);
  auto showAndSeeParent = [&] {
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      parent = box ? box->parentWidget() : reinterpret_cast<QWidget*>(2);
      // Without this Show would not return; the OK box accepts a close request.
      if (box) box->close();
    });
    boxes.Show(U"x", U"y", MessageStyle::Exclamation);
  };
  showAndSeeParent();
  EXPECT_EQ(parent, nullptr);  // not shown yet
  main.show();
  showAndSeeParent();
  EXPECT_EQ(parent, &main);
}

// A question must be answered: Esc and a close request (the window manager's close box) leave it
// open; Y and N answer like the buttons, and so does Esc on an OK box.
TEST_F(QtMessageBoxesTest, QuestionHasNoEscapeAnswer) {
  const struct {
    MessageStyle style;
    int key;
    int answer;
  } cases[] = {{MessageStyle::Question, Qt::Key_Y, kAnswerYes},
               {MessageStyle::Question, Qt::Key_N, kAnswerNo},
               {MessageStyle::Exclamation, Qt::Key_Escape, kAnswerOk}};
  for (const auto& c : cases) {
    bool stayedOpen = false;
    bool found = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      // The processEvents call below would otherwise let the timer fire again and enter this
      // callback a second time.
      poll.stop();
      found = true;
      if (c.style == MessageStyle::Question) {
        QTest::keyClick(box, Qt::Key_Escape);
        box->close();
        // Lets a close that was only queued take effect before the box is looked at.
        QApplication::processEvents();
        stayedOpen = box->isVisible() && QApplication::activeModalWidget() == box;
        // No close button offered to the window manager either.
        EXPECT_FALSE(box->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(box->windowFlags() & Qt::WindowMaximizeButtonHint);
      }
      // For a question this key goes to the same box that has just withstood Esc and close, so the
      // answer must come from Y or N.
      QTest::keyClick(box, static_cast<Qt::Key>(c.key));
    });
    poll.start(10);
    const int answer = boxes.Show(U"変更した設定を保存しますか？", U"設定保存", c.style);
    ASSERT_TRUE(found);
    EXPECT_EQ(answer, c.answer) << c.key;
    if (c.style == MessageStyle::Question) {
      EXPECT_TRUE(stayedOpen) << c.key;
    }
  }
}

// Neither a box nor its window manager offers to maximise it: fixed size, no such button.
TEST_F(QtMessageBoxesTest, BoxesAreFixedInSizeWithoutMaximise) {
  for (MessageStyle style : {MessageStyle::Exclamation, MessageStyle::Question}) {
    bool checked = false;
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (!box) return;
      checked = true;
      // Equal minimum and maximum sizes are how Qt expresses a fixed size.
      EXPECT_EQ(box->minimumSize(), box->maximumSize());
      EXPECT_FALSE(box->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
      EXPECT_EQ(bool(box->windowFlags() & Qt::WindowCloseButtonHint), style == MessageStyle::Exclamation);
      // Each style gets a key that answers it, N for the question and Return for the OK box, so
      // that Show returns.
      QTest::keyClick(box, style == MessageStyle::Question ? Qt::Key_N : Qt::Key_Return);
    });
    boxes.Show(U"x", U"y", style);
    EXPECT_TRUE(checked);
  }
}

}  // namespace
}  // namespace tarvik
