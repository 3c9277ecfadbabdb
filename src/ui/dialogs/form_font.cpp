#include "ui/dialogs/form_font.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tarvik {
namespace {

constexpr char kSizedToText[] = "tarvikSizedToText";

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

void ApplyToControl(QWidget& control, const QString& face, int pointSize, const FormFontHeights& heights,
                    const Twips& twips) {
  QFont font = control.font();
  font.setFamilies({face});
  font.setPointSize(pointSize);
  control.setFont(font);
  if (auto* label = qobject_cast<QLabel*>(&control)) {
    if (IsSizedToText(*label)) label->adjustSize();
    if (heights.labels) twips.SetHeight(*label, *heights.labels);
  } else if (qobject_cast<QLineEdit*>(&control) && heights.textBoxes) {
    twips.SetHeight(control, *heights.textBoxes);
  }
}

void ApplyBelow(QWidget& parent, const QString& face, int pointSize, const FormFontHeights& heights,
                const Twips& twips) {
  for (QObject* child : parent.children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || widget->isWindow() || HasNoFont(*widget)) continue;
    if (HasFont(*widget)) {
      ApplyToControl(*widget, face, pointSize, heights, twips);
      // A group box holds controls of its own; other controls' inner widgets follow their font.
      if (qobject_cast<QGroupBox*>(widget)) ApplyBelow(*widget, face, pointSize, heights, twips);
    } else {
      ApplyBelow(*widget, face, pointSize, heights, twips);  // a plain container
    }
  }
}

}  // namespace

void ApplyFormFontRule(QWidget& window, const QString& face, int pointSize, const FormFontHeights& heights,
                       const Twips& twips) {
  ApplyBelow(window, face, pointSize, heights, twips);
}

void MarkSizedToText(QLabel& label) {
  label.setProperty(kSizedToText, true);
  label.adjustSize();
}

bool IsSizedToText(const QLabel& label) { return label.property(kSizedToText).toBool(); }

void FitWidthToText(QLabel& label) {
  if (IsSizedToText(label)) label.resize(label.sizeHint().width(), label.height());
}

}  // namespace tarvik
