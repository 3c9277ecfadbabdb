// The main window and the dialogs at every program font size, in the program's default face:
// each window shows one size, every caption is whole inside its control and its window and clear
// of the control to its right, every text box shows its text whole, and every check box and
// option button shows its whole indicator, while the controls keep their laid-out places.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <climits>
#include <functional>
#include <map>
#include <memory>

#include "fakes/fake_message_boxes.h"
#include "platform/qt/qt_japanese.h"
#include "platform/qt/qt_text.h"
#include "resources/texts.h"
#include "ui/dialogs/form4_font_dialog.h"
#include "ui/dialogs/form5_version_dialog.h"
#include "ui/dialogs/form7_delay_dialog.h"
#include "ui/dialogs/form8_offset_dialog.h"
#include "ui/dialogs/form9_set_names_dialog.h"
#include "ui/main/form1_window.h"
#include "ui/qt_test_app.h"

namespace tarvik {
namespace {

// The widest line of a control's text in its font.
int TextWidth(const QWidget& control, QString text) {
  text.remove(QLatin1Char('&'));
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    widest = std::max(widest, control.fontMetrics().horizontalAdvance(line));
  }
  return widest;
}

// Where the next control to the right on the same line begins, relative to `control`.
int NextOnTheLine(const QWidget& control, const QStringList& freeText) {
  int next = INT_MAX;
  for (const QWidget* other : control.parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other == &control || other->x() <= control.x() || freeText.contains(other->objectName())) continue;
    // Sharing a row or two of pixels at the top or bottom is no overlap of the text.
    if (std::min(control.y() + control.height(), other->y() + other->height()) - std::max(control.y(), other->y()) < 3) {
      continue;
    }
    next = std::min(next, other->x() - control.x());
  }
  return next;
}

// Checks every caption below `window`; `freeText` names the labels that show another program's
// text, which may run to the window's edge.
void ExpectWholeCaptions(QWidget& window, const QStringList& freeText) {
  for (QWidget* control : window.findChildren<QWidget*>()) {
    if (freeText.contains(control->objectName())) continue;
    const QWidget* parent = control->parentWidget();
    // What of the control can be seen: inside its window and before the next control.
    const int visible =
        std::min({control->width(), parent->width() - control->x(), NextOnTheLine(*control, freeText)});
    SCOPED_TRACE(control->objectName().toStdString());
    if (auto* label = qobject_cast<QLabel*>(control)) {
      if (label->text().isEmpty()) continue;
      EXPECT_LE(TextWidth(*label, label->text()), visible) << label->text().toStdString();
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
      const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
      EXPECT_LE(TextWidth(*button, button->text()) + 2 * frame, visible) << button->text().toStdString();
    } else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
      auto* box = static_cast<QAbstractButton*>(control);
      EXPECT_LE(box->sizeHint().width(), visible) << box->text().toStdString();
      const auto metric = qobject_cast<QCheckBox*>(control) ? QStyle::PM_IndicatorHeight
                                                            : QStyle::PM_ExclusiveIndicatorHeight;
      EXPECT_GE(box->height(), box->style()->pixelMetric(metric, nullptr, box)) << "indicator cut";
    }
  }
}

// Every control of `window` that shows text does so in one size, but a font sample; returns it.
double ExpectOneSize(QWidget& window, const QStringList& samples) {
  double size = 0;
  std::string first;
  for (QWidget* control : window.findChildren<QWidget*>()) {
    const bool showsText = qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control) ||
                           qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractItemView*>(control);
    if (!showsText || samples.contains(control->objectName())) continue;
    if (const auto* label = qobject_cast<QLabel*>(control); label && !label->pixmap().isNull()) continue;
    if (size == 0) {
      size = control->font().pointSizeF();
      first = control->objectName().toStdString();
    }
    EXPECT_EQ(control->font().pointSizeF(), size)
        << control->objectName().toStdString() << " is not in the size of " << first;
  }
  return size;
}

// Every text box shows `widest`, or its own text, whole: as wide and as tall as its text area.
void ExpectWholeTextBoxes(QWidget& window, const std::map<QString, QString>& widest) {
  for (QLineEdit* box : window.findChildren<QLineEdit*>()) {
    const auto it = widest.find(box->objectName());
    const QString text = it != widest.end() ? it->second : box->text();
    QStyleOptionFrame panel;
    panel.initFrom(box);
    panel.rect = box->rect();
    panel.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, box);
    const QRect area = box->style()->subElementRect(QStyle::SE_LineEditContents, &panel, box);
    SCOPED_TRACE(box->objectName().toStdString());
    EXPECT_LE(box->fontMetrics().height(), area.height()) << "cut at the top or bottom";
    EXPECT_LE(box->fontMetrics().horizontalAdvance(text) + 5, area.width()) << text.toStdString();
  }
}

class CaptionFit : public ::testing::TestWithParam<int> {
 protected:
  CaptionFit() : app_(testing::TestApplication()) {
    SubstituteJapaneseFace(ToQString(texts::kDefaultFontFace));
  }
  QApplication& app_;
};

TEST_P(CaptionFit, MainWindowShowsEveryCaptionWholeInOneSize) {
  const int size = GetParam();
  Form1Window window(15);
  window.ApplyFormFont(texts::kDefaultFontFace, size);
  Form1Model model;
  model.hidden = false;
  model.label2 =
      Text(texts::kScreenSizeWidth) + U"1920" + texts::kScreenSizeHeight + U"1080" + texts::kScreenSizeHint;
  model.label8 = U"A title far longer than the window is wide, as another program may have it";
  window.Render(model, {});
  ExpectWholeCaptions(window, {QStringLiteral("Label6"), QStringLiteral("Label8")});
  ExpectWholeTextBoxes(window, {{QStringLiteral("Text1"), ToQString(texts::kPromptText)}});

  // One size in the whole window, another program's title included: the program font's where
  // everything fits at it.
  const double shown = ExpectOneSize(*window.centralWidget(), {});
  EXPECT_LE(shown, size);
  if (size <= 9) {
    EXPECT_EQ(shown, size);
  }
  // At the default size every caption fits as laid out: the window looks as it always has.
  if (size == 9) {
    for (QWidget* control : window.centralWidget()->findChildren<QWidget*>()) {
      if (!qobject_cast<QLabel*>(control) && !qobject_cast<QAbstractButton*>(control)) continue;
      EXPECT_EQ(control->font().pointSizeF(), 9) << control->objectName().toStdString();
    }
  }
  // The places stay as laid out: the window does not grow.
  EXPECT_EQ(window.centralWidget()->width(), 382);

  // A caption that changes is fitted again, from the program font's size.
  model.command5Caption = texts::kCommand5Target;
  window.Render(model, {});
  ExpectWholeCaptions(window, {QStringLiteral("Label6"), QStringLiteral("Label8")});
  EXPECT_EQ(ExpectOneSize(*window.centralWidget(), {}), shown);
}

TEST_P(CaptionFit, DialogsShowEveryCaptionWholeInOneSize) {
  const DialogContext context{nullptr, Twips(15), texts::kDefaultFontFace, GetParam()};
  int delay = 5, left = 20, top = 30;
  Text right = U"ON", below = U"OFF";
  Text face = texts::kDefaultFontFace;
  int size = GetParam();
  std::array<Text, 10> names;
  for (int n = 1; n <= 9; ++n) names[static_cast<std::size_t>(n)] = Text(U"設定 ") + static_cast<char32_t>(U'0' + n);
  testing::FakeMessageBoxes boxes;
  const KeyWriter write = [](ProfileKeyName, const Text&) { return true; };
  // The font dialog's sample shows the face at the size chosen, as wide as that is.
  const std::vector<std::pair<std::function<std::unique_ptr<QWidget>()>, QStringList>> dialogs{
      {[&] {
         return std::make_unique<Form4Dialog>(context, std::vector<ScreenFace>{face}, ProgramFont{face, size}, write, boxes);
       },
       {QStringLiteral("Label3")}},
      {[&] { return std::make_unique<Form5Dialog>(context, QIcon()); }, {}},
      {[&] { return std::make_unique<Form9Dialog>(context, names, write, [](int, const Text&) {}); }, {}},
      {[&] { return std::make_unique<Form7Dialog>(context, delay, write); }, {}},
      {[&] { return std::make_unique<Form8Dialog>(context, OffsetValues{left, top, right, below}, write); }, {}},
  };
  const std::map<QString, QString> widest{
      {QStringLiteral("Form4"), QStringLiteral("12")}, {QStringLiteral("Form7"), QStringLiteral("60")},
      {QStringLiteral("Form8"), QStringLiteral("1000")}};
  for (const auto& [open, freeText] : dialogs) {
    const std::unique_ptr<QWidget> dialog = open();
    SCOPED_TRACE(dialog->objectName().toStdString());
    ExpectWholeCaptions(*dialog, freeText);
    const auto number = widest.find(dialog->objectName());
    std::map<QString, QString> numbers;
    if (number != widest.end()) {
      for (const char* box : {"Text1", "Text2"}) numbers[QString::fromLatin1(box)] = number->second;
    }
    ExpectWholeTextBoxes(*dialog, numbers);
    const double shown = ExpectOneSize(*dialog, freeText);
    EXPECT_LE(shown, GetParam());
    if (GetParam() <= 9) {
      EXPECT_EQ(shown, GetParam());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ProgramFontSizes, CaptionFit, ::testing::Values(8, 9, 10, 11, 12));

}  // namespace
}  // namespace tarvik
