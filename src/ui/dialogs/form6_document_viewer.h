// The document viewer: a plain-text document of the program, one line per list row.
#pragma once

#include <string>

#include "ports/files.h"
#include "core/program_layout.h"
#include "ports/message_boxes.h"
#include "ui/dialogs/dialog_form.h"

class QListWidget;

namespace tarvik {

class Form6Dialog : public DialogForm {
 public:
  // Reads `docName` from the program's files while it loads.
  Form6Dialog(const DialogContext& context, Files& files, const ProgramLayout& layout, const Text& docName,
              MessageBoxes& boxes);

 private:
  QListWidget* list1_ = nullptr;
};

}  // namespace tarvik
