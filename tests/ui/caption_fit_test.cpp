// The main window and the dialogs at every program font size, in the program's default face:
// every caption is whole inside its control and its window and clear of the control to its
// right, and every check box and option button shows its whole indicator, while the controls
// keep their laid-out places.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <climits>
#include <functional>
#include <memory>

#include "fakes/fake_message_boxes.h"
#include "platform/qt_japanese.h"
#include "platform/qt_text.h"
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

class CaptionFit : public ::testing::TestWithParam<int> {
 protected:
  CaptionFit() : app_(testing::TestApplication()) {
    SubstituteJapaneseFace(ToQString(texts::kDefaultFontFace));
  }
  QApplication& app_;
};

TEST_P(CaptionFit, MainWindowShowsEveryCaptionWholeAndKeepsTheFontWhereItFits) {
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

  // Whatever fits keeps the program font's size; so does another program's title.
  for (const char* name : {"Label3", "Text1", "List1", "Label8"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(window.findChild<QWidget*>(QString::fromLatin1(name))->font().pointSizeF(), size);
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
  EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("Command5"))->font().pointSizeF(), size);
}

TEST_P(CaptionFit, DialogsShowEveryCaptionWhole) {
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
  for (const auto& [open, freeText] : dialogs) {
    const std::unique_ptr<QWidget> dialog = open();
    SCOPED_TRACE(dialog->objectName().toStdString());
    ExpectWholeCaptions(*dialog, freeText);
  }
}

INSTANTIATE_TEST_SUITE_P(ProgramFontSizes, CaptionFit, ::testing::Values(8, 9, 10, 11, 12));

}  // namespace
}  // namespace tarvik
