#include "ui/dialogs/form_font.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QWidget>

#include "platform/qt/qt_japanese.h"
#include "ui/qt_test_app.h"

namespace tarvik {
namespace {

// A window with one control of every kind the rule treats differently.
struct SampleWindow {
  SampleWindow() {
    bold = new QLabel(QStringLiteral("bold"), &window);
    QFont f = bold->font();
    f.setBold(true);
    bold->setFont(f);
    // At 15 twips per pixel this is 100 by 40 pixels, the laid-out size the height and width
    // checks below start from.
    twips.Place(*bold, 0, 0, 1500, 600);
    sized = new QLabel(QStringLiteral("sized to its text"), &window);
    twips.Move(*sized, 0, 700);
    MarkSizedToText(*sized);
    edit = new QLineEdit(&window);
    twips.Place(*edit, 0, 1000, 1500, 600);
    inner = new QWidget(&window);  // a plain container: its controls count too
    box = new QCheckBox(QStringLiteral("box"), inner);
    list = new QListWidget(&window);
    scroll = new QScrollBar(&window);
    // Taken before any rule runs, so a test can show that the scroll bar, like the menu bar below,
    // keeps its font.
    scrollFont = scroll->font();
    bar = new QMenuBar(&window);
    barFont = bar->font();
  }
  // Declared ahead of window because members are initialised in order of declaration, and a
  // QWidget cannot be constructed without a QApplication.
  QApplication& app = testing::TestApplication();
  Twips twips{15};
  QWidget window;
  // The controls are owned by window through their Qt parents, so these pointers need no delete.
  QLabel* bold;
  QLabel* sized;
  QLineEdit* edit;
  QWidget* inner;
  QCheckBox* box;
  QListWidget* list;
  QScrollBar* scroll;
  QFont scrollFont;
  QMenuBar* bar;
  QFont barFont;
};

TEST(FormFontRule, GivesEveryTextControlTheFaceAndSizeAndKeepsBold) {
  SampleWindow w;
  const QString face = QStringLiteral("DejaVu Serif");
  // With room for every text at 11 (no fixed heights), every control shows 11.
  ApplyFormFontRule(w.window, face, 11, kDocumentViewerFontHeights, w.twips);
  for (QWidget* control : std::initializer_list<QWidget*>{w.bold, w.sized, w.edit, w.box, w.list}) {
    SCOPED_TRACE(control->metaObject()->className());
    EXPECT_EQ(control->font().family(), face);
    EXPECT_EQ(control->font().pointSize(), 11);
  }
  EXPECT_TRUE(w.bold->font().bold());
  EXPECT_FALSE(w.edit->font().bold());
  EXPECT_EQ(w.scroll->font(), w.scrollFont);
  EXPECT_EQ(w.bar->font(), w.barFont);
}

TEST(FormFontRule, FixesTextBoxAndLabelHeightsOrKeepsThemAsLaidOut) {
  {
    SampleWindow w;
    ApplyFormFontRule(w.window, QStringLiteral("DejaVu Sans"), 9, kMainWindowFontHeights, w.twips);
    // 285 / 15 = 19 exactly; for the label 220 / 15 = 14.67, which rounds up to 15.
    EXPECT_EQ(w.edit->height(), 19);  // 285 twips
    EXPECT_EQ(w.bold->height(), 15);  // 220 twips
    EXPECT_EQ(w.sized->height(), 15);
    EXPECT_EQ(w.bold->width(), 100);  // widths stay
    EXPECT_EQ(w.edit->width(), 100);
  }
  {
    // A new window is needed, as the first rule has already shrunk the label from its laid-out 40
    // pixels.
    SampleWindow w;
    ApplyFormFontRule(w.window, QStringLiteral("DejaVu Sans"), 9, kFontDialogFontHeights, w.twips);
    EXPECT_EQ(w.edit->height(), 19);
    EXPECT_EQ(w.bold->height(), 40);  // as laid out
  }
}

TEST(FormFontRule, SizesMarkedLabelsToTheirTextInTheNewFont) {
  SampleWindow w;
  ApplyFormFontRule(w.window, QStringLiteral("DejaVu Sans"), 12, kFontDialogFontHeights, w.twips);
  const int wide = w.sized->width();
  EXPECT_EQ(wide, w.sized->sizeHint().width());
  // Going from 12 to 8 points on the same window shows that a marked label also shrinks and does
  // not just grow.
  ApplyFormFontRule(w.window, QStringLiteral("DejaVu Sans"), 8, kFontDialogFontHeights, w.twips);
  EXPECT_LT(w.sized->width(), wide);
  EXPECT_EQ(w.bold->width(), 100);  // not marked: keeps its laid-out width

  w.sized->setText(QStringLiteral("a much longer caption than before"));
  // Read after the text changes and before the fit, so the last check shows that fitting alters
  // the width alone.
  const int height = w.sized->height();
  FitWidthToText(*w.sized);
  EXPECT_EQ(w.sized->width(), w.sized->sizeHint().width());
  EXPECT_EQ(w.sized->height(), height);
}

// Where something does not fit at the program font's size, the whole window takes the largest size
// at which everything fits: a caption, a text box's widest text, another program's text alike;
// only a font sample keeps the program font's size.
TEST(FormFontRule, OneSizeForTheWholeWindowTheLargestAtWhichEverythingFits) {
  const QString face = QStringLiteral("DejaVu Sans");
  for (const bool byTextBox : {false, true}) {
    SCOPED_TRACE(byTextBox ? "a text box's widest text" : "a caption");
    SampleWindow w;
    const QString needsRoom = QStringLiteral("needs more room");
    auto* tight = new QLabel(byTextBox ? QStringLiteral("x") : needsRoom, &w.window);
    w.twips.Place(*tight, 0, 2000, 1500, 300);  // 100 pixels
    if (byTextBox) SetWidestText(*w.edit, needsRoom);
    auto* foreign = new QLabel(QStringLiteral("another program's title"), &w.window);
    MarkForeignText(*foreign);
    auto* sample = new QLabel(QStringLiteral("sample"), &w.window);
    KeepOwnSize(*sample);
    ApplyFormFontRule(w.window, face, 12, kDocumentViewerFontHeights, w.twips);

    const double shown = w.bold->font().pointSizeF();
    EXPECT_LT(shown, 12);
    for (QWidget* control : std::initializer_list<QWidget*>{w.sized, w.edit, w.box, w.list, tight, foreign}) {
      EXPECT_EQ(control->font().pointSizeF(), shown) << control->metaObject()->className();
    }
    EXPECT_EQ(sample->font().pointSizeF(), 12);
    // The largest such size: half a point more and the text would not fit its 100 pixels.
    QFont larger = w.sized->font();
    larger.setPointSizeF(shown + 0.5);
    EXPECT_LE(QFontMetrics(w.sized->font()).horizontalAdvance(needsRoom), 100);
    EXPECT_GT(QFontMetrics(larger).horizontalAdvance(needsRoom), byTextBox ? 100 - 10 : 100);
  }
}

// Another program's text is measured in a way of its own: the width is the one the label's
// size hint asks for, whatever the text and the font.
TEST(FormFontRule, SizesAnotherProgramsTextAsItsSizeHintDoes) {
  QApplication& app = testing::TestApplication();
  (void)app;
  QWidget window;
  auto* label = new QLabel(&window);
  // Without this Qt would guess the format, and the sample with tags would be measured as rich
  // text instead of as its literal characters.
  label->setTextFormat(Qt::PlainText);
  MarkSizedToText(*label);
  KeepOwnSize(*label);
  // The height of 15 must survive every fit below, while the width is replaced each time.
  label->resize(10, 15);
  // Covers the empty string, tags and an ampersand, full and half width Japanese, narrow and wide
  // letters, outer spaces, and a line break with a tab.
  const QString texts[] = {QString(), QStringLiteral("BenchTarget churn 16"), QStringLiteral("<b>x</b> & y"),
                           QStringLiteral("無題 - メモ帳 ｱｸﾃｨﾌﾞ"), QStringLiteral("iiiiiiiiii WWWWWWWWWW .,;:'"),
                           QStringLiteral("  spaces around  "), QStringLiteral("two\nlines\tand a tab")};
  for (const char* face : {"DejaVu Sans", "DejaVu Serif"}) {
    for (const int points : {8, 9, 11}) {
      QFont font(QString::fromLatin1(face));
      font.setPointSize(points);
      label->setFont(font);
      for (const QString& text : texts) {
        SCOPED_TRACE(QStringLiteral("%1 %2pt: %3").arg(QString::fromLatin1(face)).arg(points).arg(text).toStdString());
        label->setText(text);
        FitWidthToText(*label);
        EXPECT_EQ(label->width(), label->sizeHint().width());
        EXPECT_EQ(label->height(), 15);
      }
    }
  }
}

// The program's default face is not installed here; Japanese text must still find its glyphs.
TEST(JapaneseFace, MissingDefaultFaceFallsBackToAnInstalledJapaneseFace) {
  testing::TestApplication();
  const QString face = QStringLiteral("ＭＳ ゴシック");
  if (QFontDatabase::hasFamily(face)) GTEST_SKIP() << "the face itself is installed";
  const QString used = SubstituteJapaneseFace(face);
  if (used.isEmpty()) GTEST_SKIP() << "no Japanese font installed";
  // Built after the substitute is set up and still asking for the missing face; QFontInfo then
  // tells which face is really used.
  QFont font(face, 9);
  EXPECT_EQ(QFontInfo(font).family(), used);
  const QFontMetrics metrics(font);
  for (char32_t c : std::u32string_view(U"編集欄ｱｸﾃｨﾌﾞ〃１")) {
    EXPECT_TRUE(metrics.inFontUcs4(c)) << static_cast<unsigned>(c);
  }
}

// Menus and message boxes have no program font: they take the application font, whose face is
// made the program's, so that Latin and Japanese captions are set in one face.
TEST(JapaneseFace, MenusAndMessageBoxesShowTheProgramFaceAtTheApplicationSize) {
  testing::TestApplication();
  const QString face = QStringLiteral("ＭＳ ゴシック");
  const QString used = QFontDatabase::hasFamily(face) ? face : SubstituteJapaneseFace(face);
  if (used.isEmpty()) GTEST_SKIP() << "no Japanese font installed";
  // The application font is shared by the whole process, so it is kept for restoring at the end.
  const QFont before = QApplication::font();
  UseFaceForApplication(face);
  QMenu menu;
  menu.addAction(QStringLiteral("Tarvik32の終了"));
  QMessageBox box(QMessageBox::Question, QStringLiteral("Tarvik"), QStringLiteral("既に起動されています"));
  for (QWidget* w : std::initializer_list<QWidget*>{&menu, &box}) {
    SCOPED_TRACE(w->metaObject()->className());
    EXPECT_EQ(QFontInfo(w->font()).family(), used);
    EXPECT_EQ(w->font().pointSizeF(), before.pointSizeF());
  }
  // Reached even when a check above fails, since EXPECT does not leave the test; an ASSERT there
  // would let the changed font leak into later tests.
  QApplication::setFont(before);
}

}  // namespace
}  // namespace tarvik
