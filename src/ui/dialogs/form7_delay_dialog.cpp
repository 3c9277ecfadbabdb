#include "ui/dialogs/form7_delay_dialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "platform/qt/qt_text.h"
#include "resources/texts.h"

namespace tarvik {

Form7Dialog::Form7Dialog(const DialogContext& context, int& delaySeconds, KeyWriter write)
    : DialogForm(context, "Form7", texts::kForm7Caption, 2340, 1650),
      delaySeconds_(delaySeconds),
      write_(std::move(write)),
      rules_(delaySeconds) {
  AddLabel("Label1", texts::kForm7Label1, 180, 180, 2475, 255);
  AddLabel("Label3", texts::kForm7Label3, 300, 780, 735, 195);
  text1_ = AddTextBox("Text1", texts::kForm7Text1, 960, 720, 495, 285);
  vscroll1_ = AddScrollBar("VScroll1", kDelayMin, kDelayMax, 1, 1500, 690, 240, 360);
  AddLabel("Label2", texts::kForm7Label2, 1800, 780, 375, 195);
  QPushButton* set = AddButton("Command1", texts::kForm7Command1, 360, 1200, 735, 315);
  QPushButton* cancel = AddButton("Command2", texts::kForm7Command2, 1320, 1200, 675, 315);
  SetDefaultButton(*set);

  SelectAllOnFocus(*text1_);
  SetWidestText(*text1_, QStringLiteral("60"));
  OnTypedDigits(*text1_, [this](const Text& digits) {
    rules_.Text1().SetText(digits);
    Render();
  });
  vscroll1_->OnChange([this](int value) {
    rules_.Text1().SetScroll(value);
    Render();
  });
  connect(set, &QPushButton::clicked, this, [this] {
    rules_.Set(delaySeconds_, write_);
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  CentreOverMainWindow();
  Render();
  ApplyProgramFont(kDelayDialogFontHeights);
}

void Form7Dialog::Render() {
  ShowText(*text1_, rules_.Text1().GetText());
  vscroll1_->ShowValue(rules_.Text1().Scroll());
}

}  // namespace tarvik
