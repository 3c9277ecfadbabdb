// The delay dialog: the wait before placing while the delay option is on.
#pragma once

#include "ui/dialogs/dialog_form.h"
#include "dialog_rules/delay_offset_rules.h"

namespace tarvik {

class Form7Dialog : public DialogForm {
 public:
  Form7Dialog(const DialogContext& context, int& delaySeconds, KeyWriter write);

 private:
  void Render();

  int& delaySeconds_;
  KeyWriter write_;
  DelayDialogRules rules_;
  QLineEdit* text1_ = nullptr;
  UpwardScrollBar* vscroll1_ = nullptr;
};

}  // namespace tarvik
