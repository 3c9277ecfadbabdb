// The version dialog: the program icon and the product line.
#pragma once

#include <QIcon>

#include "ui/dialogs/dialog_form.h"

namespace tarvik {

class Form5Dialog : public DialogForm {
 public:
  Form5Dialog(const DialogContext& context, const QIcon& icon);
};

}  // namespace tarvik
