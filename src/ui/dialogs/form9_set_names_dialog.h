// The set names dialog: the captions of the nine items of the set-switch menu.
#pragma once

#include <array>
#include <functional>

#include "ui/dialogs/dialog_form.h"
#include "dialog_rules/set_names_rules.h"

namespace tarvik {

class Form9Dialog : public DialogForm {
 public:
  using SetCaption = std::function<void(int setNumber, const Text& name)>;
  Form9Dialog(const DialogContext& context, std::array<Text, 10>& setNames, KeyWriter write, SetCaption setCaption);

 private:
  std::array<Text, 10>& setNames_;
  KeyWriter write_;
  SetCaption setCaption_;
  std::array<QLineEdit*, 9> text1_{};
};

}  // namespace tarvik
