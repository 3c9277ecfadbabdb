// The font dialog: the program font's size and face, stored for the next start.
#pragma once

#include <vector>

#include "ui/dialogs/dialog_form.h"
#include "dialog_rules/font_dialog_rules.h"

class QListWidget;

namespace tarvik {

struct ProgramFont {
  Text& FormFontName;
  int& FormFontSize;
};

class Form4Dialog : public DialogForm {
 public:
  // `screenFonts` are the screen's face names in the platform's order (ScreenFontFamilies()).
  Form4Dialog(const DialogContext& context, const std::vector<ScreenFace>& screenFonts, ProgramFont font,
              KeyWriter write, MessageBoxes& boxes);

 private:
  void Render();
  void Confirm();

  ProgramFont font_;
  KeyWriter write_;
  MessageBoxes& boxes_;
  NumberBox size_ = FontSizeBox();
  FaceList faces_;
  QLineEdit* text1_ = nullptr;
  UpwardScrollBar* vscroll1_ = nullptr;
  QListWidget* list1_ = nullptr;
  QLabel* label3_ = nullptr;
};

// The font families the screen offers, each once, in the order of the names shown.
std::vector<ScreenFace> ScreenFontFamilies();

}  // namespace tarvik
