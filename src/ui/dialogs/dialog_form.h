// What every dialog of the program shares: a fixed dialog border with a title and a close box
// only, no taskbar button, controls placed in twips, centring, and the program font.
#pragma once

#include <functional>

#include <QDialog>
#include <QRect>
#include <QScrollBar>

#include "core/text.h"
#include "ui/dialogs/form_font.h"
#include "ui/dialogs/twips.h"
#include "ui/dialogs/twips_layout.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvik {

// Where a dialog opens and the program font it takes.
struct DialogContext {
  QWidget* mainWindow = nullptr;
  Twips twips{15};
  Text fontFace;  // FormFontName; an empty name stands for the default face
  int fontSize = 9;
  // The screen (the primary monitor) in the toolkit's coordinates; without one, the toolkit's
  // primary screen.
  std::function<QRect()> screenArea;
};

// A vertical scroll bar with its larger value at the top: the up arrow adds 1, the down arrow
// subtracts 1, and a click in the track moves by 1.
class UpwardScrollBar : public QScrollBar {
 public:
  UpwardScrollBar(int lo, int hi, int value, QWidget* parent);
  int Value() const { return -value(); }
  // Sets the value without reporting it.
  void ShowValue(int v);
  // Calls `changed(value)` on every change the user makes.
  template <typename F>
  void OnChange(F changed) {
    connect(this, &QScrollBar::valueChanged, this, [this, changed](int) {
      if (!showing_) changed(Value());
    });
  }

 private:
  bool showing_ = false;
};

// Sets a line edit's text without reporting it; the caret goes to the end when it changes.
void ShowText(QLineEdit& box, const Text& text);

// Calls `typed` with the digits (TypedDigits) of every text the user types or pastes into a
// number box; the caret stays after the same digits when the box then shows them.
void OnTypedDigits(QLineEdit& box, std::function<void(const Text&)> typed);

// Makes a text box select its whole text whenever it gains the focus, so that typing replaces it.
void SelectAllOnFocus(QLineEdit& box);

// RAII: the screen-wide hourglass pointer while an object of this type lives.
class Hourglass {
 public:
  Hourglass();
  ~Hourglass();
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;
};

class DialogForm : public QDialog {
 public:
  DialogForm(const DialogContext& context, const char* name, const Text& caption, int widthTwips, int heightTwips);

  // The controls, laid out in twips as every form lays them out (TwipsLayout).
  TwipsLayout Layout() { return TwipsLayout(*this, TwipsScale()); }
  QLabel* AddLabel(const char* name, const Text& caption, int left, int top, int width, int height);
  QLabel* AddSizedLabel(const char* name, const Text& caption, int left, int top);
  QLineEdit* AddTextBox(const char* name, const Text& text, int left, int top, int width, int height);
  QPushButton* AddButton(const char* name, const Text& caption, int left, int top, int width, int height);
  UpwardScrollBar* AddScrollBar(const char* name, int lo, int hi, int value, int left, int top, int width,
                                int height);
  // The set or OK button: Return and keypad Enter press it wherever the focus is, since no button
  // becomes the default by taking the focus (TwipsLayout::AddButton). Esc is Cancel.
  void SetDefaultButton(QPushButton& button);

  // left = main left + (main width - dialog width) / 2, top likewise; kept on the screen.
  void CentreOverMainWindow();
  void CentreOnScreen();
  void ApplyProgramFont(const FormFontHeights& heights);

  const Twips& TwipsScale() const { return context_.twips; }

 private:
  void MoveOnScreen(QPoint topLeft);

  DialogContext context_;
};

}  // namespace tarvik
