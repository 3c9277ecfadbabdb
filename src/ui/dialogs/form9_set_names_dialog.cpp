#include "ui/dialogs/form9_set_names_dialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "platform/qt/qt_text.h"
#include "resources/texts.h"

namespace tarvik {

Form9Dialog::Form9Dialog(const DialogContext& context, std::array<Text, 10>& setNames, KeyWriter write,
                         SetCaption setCaption)
    : DialogForm(context, "Form9", texts::kForm9Caption, 4320, 5610),
      setNames_(setNames),
      write_(std::move(write)),
      setCaption_(std::move(setCaption)) {
  AddSizedLabel("Label2", texts::kForm9Label2, 360, 240);
  for (int k = 0; k < 9; ++k) {
    const int top = 720 + 480 * k;
    AddSizedLabel(QStringLiteral("Label1_%1").arg(k).toLatin1().constData(), texts::kForm9Label1[k], 480, top);
    text1_[static_cast<std::size_t>(k)] =
        AddTextBox(QStringLiteral("Text1_%1").arg(k).toLatin1().constData(), U"", 1200, top, 2655, 270);
  }
  QPushButton* set = AddButton("Command1", texts::kForm9Command1, 480, 5040, 1455, 375);
  QPushButton* cancel = AddButton("Command2", texts::kForm9Command2, 2400, 5040, 1455, 375);
  SetDefaultButton(*set);
  connect(set, &QPushButton::clicked, this, [this] {
    SetNameBoxes boxes;
    for (std::size_t k = 0; k < boxes.size(); ++k) boxes[k] = FromQString(text1_[k]->text());
    ApplySetNames(boxes, setNames_, write_, setCaption_);
    for (std::size_t k = 0; k < boxes.size(); ++k) ShowText(*text1_[k], boxes[k]);
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  CentreOverMainWindow();
  ApplyProgramFont(kSetNamesDialogFontHeights);
  const SetNameBoxes boxes = LoadSetNameBoxes(setNames_);
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    ShowText(*text1_[k], boxes[k]);
    text1_[k]->setCursorPosition(0);
  }
}

}  // namespace tarvik
