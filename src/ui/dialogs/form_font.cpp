#include "ui/dialogs/form_font.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextEdit>
#include <algorithm>
#include <climits>

namespace tarvik {
namespace {

constexpr char kSizedToText[] = "tarvikSizedToText";
constexpr char kOwnSize[] = "tarvikOwnSize";
constexpr char kProgramPointSize[] = "tarvikProgramPointSize";  // the window's size, captions fit from it
constexpr char kRuleProgramSize[] = "tarvikRuleProgramSize";    // the program font's own size
constexpr char kForeignText[] = "tarvikForeignText";
constexpr char kWidestText[] = "tarvikWidestText";
// The margin a line edit keeps on each side of its text (the toolkit's own, not a style metric).
constexpr int kLineEditTextMargin = 2;

// A caption that does not fit is set smaller in these steps, down to the smallest size.
constexpr double kFitStep = 0.5;
constexpr double kSmallestPointSize = 6.0;
// A caption that reaches past its control ends this far inside its window's right edge.
constexpr int kEdgeGapPixels = 4;
// Controls whose boxes share fewer rows than this are not on one line.
constexpr int kSameLinePixels = 3;

bool IsImage(const QLabel& label) { return !label.pixmap().isNull(); }

bool IsLine(const QWidget& widget) {
  const auto* frame = qobject_cast<const QFrame*>(&widget);
  return frame && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
}

// A control that shows text in a font of its own (its inner widgets follow it).
bool HasFont(const QWidget& widget) {
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) return !IsImage(*label);
  return qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QAbstractButton*>(&widget) ||
         qobject_cast<const QAbstractItemView*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
         qobject_cast<const QAbstractSpinBox*>(&widget) || qobject_cast<const QTextEdit*>(&widget) ||
         qobject_cast<const QPlainTextEdit*>(&widget) || qobject_cast<const QGroupBox*>(&widget);
}

bool HasNoFont(const QWidget& widget) {
  return qobject_cast<const QMenuBar*>(&widget) || qobject_cast<const QMenu*>(&widget) ||
         qobject_cast<const QAbstractSlider*>(&widget) || IsLine(widget);
}

// The width a control's caption needs in its current font.
int CaptionWidth(const QWidget& control) {
  if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
    // The text within the button's frame and margins (the style's smallest button width aside).
    const QStyle* style = control.style();
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    return control.fontMetrics().horizontalAdvance(text) + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &control) +
           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &control);
  }
  return control.sizeHint().width();  // labels, check boxes and option buttons: text and indicator
}

// The width a control's caption may take: the control's own, and never past its window's edge
// or into the next control to its right on the same line. A label sized to its text has no
// width of its own to keep. Labels that keep their own size (another program's text, placed
// after their caption) are no limit.
int CaptionRoom(const QWidget& control) {
  const QWidget* parent = control.parentWidget();
  if (!parent) return INT_MAX;
  int room = parent->width() - kEdgeGapPixels - control.x();
  const auto* label = qobject_cast<const QLabel*>(&control);
  if (!label || !IsSizedToText(*label)) room = std::min(room, control.width());
  const int top = control.y();
  const int bottom = control.y() + control.height();
  for (const QObject* child : parent->children()) {
    const auto* other = qobject_cast<const QWidget*>(child);
    if (!other || other == &control || other->isWindow() || other->isHidden()) continue;
    if (other->property(kOwnSize).toBool() || other->x() <= control.x()) continue;
    // On the same line: more than touching the caption's box at its top or bottom.
    if (std::min(bottom, other->y() + other->height()) - std::max(top, other->y()) < kSameLinePixels) continue;
    room = std::min(room, other->x() - control.x());
  }
  return room;
}

bool HasCaption(const QWidget& control) {
  if (control.property(kOwnSize).toBool()) return false;
  if (const auto* label = qobject_cast<const QLabel*>(&control)) return !IsImage(*label);
  return qobject_cast<const QAbstractButton*>(&control) != nullptr;
}

// A check box or option button is at least as tall as the style's indicator, which would be cut
// off otherwise; it grows downwards.
void FitIndicator(QWidget& control) {
  QStyle::PixelMetric metric;
  if (qobject_cast<QCheckBox*>(&control)) {
    metric = QStyle::PM_IndicatorHeight;
  } else if (qobject_cast<QRadioButton*>(&control)) {
    metric = QStyle::PM_ExclusiveIndicatorHeight;
  } else {
    return;
  }
  const int indicator = control.style()->pixelMetric(metric, nullptr, &control);
  if (control.height() < indicator) control.resize(control.width(), indicator);
}

// The text a text box must show whole: the widest it is given (a number box's largest number),
// else the text it holds when the rule runs.
QString FitText(const QLineEdit& box) {
  const QVariant widest = box.property(kWidestText);
  return widest.isValid() ? widest.toString() : box.text();
}

// Whether `box` shows `text` whole in `font`: as wide as the box's text area less the caret, and
// as tall as it.
bool TextBoxShowsWhole(const QLineEdit& box, const QFont& font, const QString& text) {
  QStyleOptionFrame panel;
  panel.initFrom(&box);
  panel.rect = box.rect();
  panel.lineWidth = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, &box);
  panel.midLineWidth = 0;
  panel.state |= QStyle::State_Sunken;
  panel.features = QStyleOptionFrame::None;
  const QRect area = box.style()->subElementRect(QStyle::SE_LineEditContents, &panel, &box) - box.textMargins();
  const QFontMetrics metrics(font);
  return metrics.height() <= area.height() &&
         metrics.horizontalAdvance(text) + 2 * kLineEditTextMargin + 1 <= area.width();
}

// The largest size, from `pointSize` down in the fitting steps, at which `box` shows its text whole.
double TextBoxFitSize(const QLineEdit& box, double pointSize) {
  QFont font = box.font();
  font.setPointSizeF(pointSize);
  const QString text = FitText(box);
  while (!TextBoxShowsWhole(box, font, text) && font.pointSizeF() - kFitStep >= kSmallestPointSize) {
    font.setPointSizeF(font.pointSizeF() - kFitStep);
  }
  return font.pointSizeF();
}

void ApplyToControl(QWidget& control, const QString& face, double pointSize, const FormFontHeights& heights,
                    const Twips& twips) {
  QFont font = control.font();
  font.setFamilies({face});
  // A font sample keeps the program font's own size; everything else takes the window's.
  const double size =
      control.property(kOwnSize).toBool() && !control.property(kForeignText).toBool()
          ? control.property(kRuleProgramSize).toDouble()
          : pointSize;
  font.setPointSizeF(size);
  control.setFont(font);
  control.setProperty(kProgramPointSize, pointSize);
  if (auto* label = qobject_cast<QLabel*>(&control)) {
    if (IsSizedToText(*label)) label->adjustSize();
    if (heights.labels) twips.SetHeight(*label, *heights.labels);
    FitCaption(*label);  // in the label's final height, which tells what stands on its line
  } else if (qobject_cast<QLineEdit*>(&control) && heights.textBoxes) {
    twips.SetHeight(control, *heights.textBoxes);
  } else {
    FitCaption(control);
    FitIndicator(control);
  }
}

void ApplyBelow(QWidget& parent, const QString& face, double pointSize, const FormFontHeights& heights,
                const Twips& twips, int programSize) {
  for (QObject* child : parent.children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || widget->isWindow() || HasNoFont(*widget)) continue;
    if (HasFont(*widget)) {
      widget->setProperty(kRuleProgramSize, programSize);
      ApplyToControl(*widget, face, pointSize, heights, twips);
      // A group box holds controls of its own; other controls' inner widgets follow their font.
      if (qobject_cast<QGroupBox*>(widget)) ApplyBelow(*widget, face, pointSize, heights, twips, programSize);
    } else {
      ApplyBelow(*widget, face, pointSize, heights, twips, programSize);  // a plain container
    }
  }
}

// The smallest size the captions below `parent` were fitted to, and the sizes at which its text
// boxes show their texts whole: below `pointSize` when something does not fit at it. The controls
// are those ApplyBelow gives the font.
double SmallestFittedSize(const QWidget& parent, double pointSize) {
  double smallest = pointSize;
  for (const QObject* child : parent.children()) {
    const auto* widget = qobject_cast<const QWidget*>(child);
    if (!widget || widget->isWindow() || HasNoFont(*widget)) continue;
    if (!HasFont(*widget) || qobject_cast<const QGroupBox*>(widget)) {
      smallest = std::min(smallest, SmallestFittedSize(*widget, pointSize));
    }
    if (!HasFont(*widget) || widget->property(kOwnSize).toBool()) continue;
    if (const auto* box = qobject_cast<const QLineEdit*>(widget)) {
      smallest = std::min(smallest, TextBoxFitSize(*box, pointSize));
    } else if (HasCaption(*widget)) {
      smallest = std::min(smallest, widget->font().pointSizeF());
    }
  }
  return smallest;
}

}  // namespace

void ApplyFormFontRule(QWidget& window, const QString& face, int pointSize, const FormFontHeights& heights,
                       const Twips& twips) {
  // One size for the whole window: the largest, from the program font's size down, at which every
  // caption and every text box's text fits, so that no control shows a size of its own.
  double size = pointSize;
  for (;;) {
    ApplyBelow(window, face, size, heights, twips, pointSize);
    const double fitted = SmallestFittedSize(window, size);
    if (fitted >= size) break;
    size = fitted;
  }
}

void MarkSizedToText(QLabel& label) {
  label.setProperty(kSizedToText, true);
  label.adjustSize();
}

bool IsSizedToText(const QLabel& label) { return label.property(kSizedToText).toBool(); }

void FitWidthToText(QLabel& label) {
  // Another program's text on one plain line (a title, a class name) changes with every window
  // the watch looks at: its width is measured once here, where the label's size hint would lay
  // the text out three times. Every other label is fitted as its caption is.
  const QString& text = label.text();
  // Control characters and line breaks (tabs, new lines) are laid out in ways of their own.
  const bool oneLine = std::none_of(text.begin(), text.end(), [](QChar c) {
    return c.unicode() < 0x20 || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
  });
  const bool plainLine = oneLine && !text.isEmpty() && !HasCaption(label) && IsSizedToText(label) &&
                         label.textFormat() == Qt::PlainText && !label.wordWrap() && label.indent() <= 0 &&
                         label.frameWidth() == 0 && !label.buddy() && label.minimumWidth() == 0;
  if (!plainLine) {
    FitCaption(label);
    return;
  }
  // The text's box as the label itself measures a plain line (left-aligned, in its direction).
  const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
  const int flags = static_cast<int>(QStyle::visualAlignment(direction, label.alignment()) &
                                     ~(Qt::AlignVCenter | Qt::AlignHCenter));
  const QMargins margins = label.contentsMargins();
  const int width = label.fontMetrics().boundingRect(0, 0, 2000, 2000, flags, text).width();
  label.resize(width + 2 * label.margin() + margins.left() + margins.right(), label.height());
}

void KeepOwnSize(QWidget& control) { control.setProperty(kOwnSize, true); }

void MarkForeignText(QWidget& control) {
  control.setProperty(kOwnSize, true);
  control.setProperty(kForeignText, true);
}

void SetWidestText(QLineEdit& box, const QString& text) { box.setProperty(kWidestText, text); }

void FitCaption(QWidget& control) {
  auto* label = qobject_cast<QLabel*>(&control);
  // Sized to its text, a label's width follows the font and so is no room to compare with.
  const bool sized = label && IsSizedToText(*label);
  if (HasCaption(control)) {
    // From the program font's size again, as the caption may have changed.
    const QVariant programSize = control.property(kProgramPointSize);
    QFont font = control.font();
    if (programSize.isValid() && font.pointSizeF() != programSize.toDouble()) {
      font.setPointSizeF(programSize.toDouble());
      control.setFont(font);
    }
    while (CaptionWidth(control) > CaptionRoom(control) && font.pointSizeF() - kFitStep >= kSmallestPointSize) {
      font.setPointSizeF(font.pointSizeF() - kFitStep);
      control.setFont(font);
    }
  }
  if (sized) label->resize(label->sizeHint().width(), label->height());
}

}  // namespace tarvik
