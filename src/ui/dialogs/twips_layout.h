// How every form of the program (the main window and the dialogs) lays out its controls: each
// control is made on the form's client widget, named as the form knows it, and placed in twips.
#pragma once

#include "core/text.h"
#include "ui/dialogs/twips.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tarvik {

class TwipsLayout {
 public:
  TwipsLayout(QWidget& client, const Twips& twips) : client_(client), twips_(twips) {}

  QLabel* AddLabel(const char* name, const Text& caption, int left, int top, int width, int height) const;
  // A label sized to its text (MarkSizedToText), at the place given.
  QLabel* AddSizedLabel(const char* name, const Text& caption, int left, int top) const;
  QLineEdit* AddTextBox(const char* name, const Text& text, int left, int top, int width, int height) const;
  // A button that is never a default button of its own accord.
  QPushButton* AddButton(const char* name, const Text& caption, int left, int top, int width, int height) const;
  // Names and places a control made elsewhere on the client.
  void Place(QWidget& control, const char* name, int left, int top, int width, int height) const;

  QWidget& Client() const { return client_; }
  const Twips& Scale() const { return twips_; }

 private:
  QWidget& client_;
  Twips twips_;
};

}  // namespace tarvik
