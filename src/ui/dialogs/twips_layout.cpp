#include "ui/dialogs/twips_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/qt/qt_text.h"
#include "ui/dialogs/form_font.h"

namespace tarvik {

void TwipsLayout::Place(QWidget& control, const char* name, int left, int top, int width, int height) const {
  control.setObjectName(QString::fromLatin1(name));
  twips_.Place(control, left, top, width, height);
}

QLabel* TwipsLayout::AddLabel(const char* name, const Text& caption, int left, int top, int width,
                              int height) const {
  auto* label = new QLabel(&client_);
  // Qt's default would guess the format and could take a caption containing tags for rich text.
  label->setTextFormat(Qt::PlainText);
  label->setText(ToQString(caption));
  Place(*label, name, left, top, width, height);
  return label;
}

QLabel* TwipsLayout::AddSizedLabel(const char* name, const Text& caption, int left, int top) const {
  // Zero width and height, as the size comes from the text.
  QLabel* label = AddLabel(name, caption, left, top, 0, 0);
  MarkSizedToText(*label);
  return label;
}

QLineEdit* TwipsLayout::AddTextBox(const char* name, const Text& text, int left, int top, int width,
                                   int height) const {
  auto* box = new QLineEdit(&client_);
  box->setText(ToQString(text));
  Place(*box, name, left, top, width, height);
  return box;
}

QPushButton* TwipsLayout::AddButton(const char* name, const Text& caption, int left, int top, int width,
                                    int height) const {
  auto* button = new QPushButton(ToQString(caption), &client_);
  // Inside a QDialog push buttons are auto-default, and Enter could then press one.
  button->setAutoDefault(false);
  Place(*button, name, left, top, width, height);
  return button;
}

}  // namespace tarvik
