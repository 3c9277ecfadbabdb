// The offset dialog: how further windows of one entry are spread out.
#pragma once

#include "ui/dialogs/dialog_form.h"
#include "dialog_rules/delay_offset_rules.h"

class QCheckBox;

namespace tarvik {

class Form8Dialog : public DialogForm {
 public:
  Form8Dialog(const DialogContext& context, OffsetValues values, KeyWriter write);

 private:
  void Render();

  OffsetValues values_;
  KeyWriter write_;
  OffsetDialogRules rules_;
  QLineEdit* text1_ = nullptr;
  QLineEdit* text2_ = nullptr;
  UpwardScrollBar* vscroll1_ = nullptr;
  UpwardScrollBar* vscroll2_ = nullptr;
  QCheckBox* check1_ = nullptr;
  QCheckBox* check2_ = nullptr;
};

}  // namespace tarvik
