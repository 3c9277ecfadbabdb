/*
 * Shows an icon beside a bold line of text, with a default button that closes the dialog. The
 * constructor does all the work, and the controls belong to the dialog.
 */
#include "ui/dialogs/form5_version_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "platform/qt/qt_text.h"
#include "resources/texts.h"

namespace tarvik {

Form5Dialog::Form5Dialog(const DialogContext& context, const QIcon& icon)
    : DialogForm(context, "Form5", texts::kForm5Caption, 4395, 2400) {
  QLabel* image = AddLabel("Image1", U"", 240, 240, 480, 480);
  QLabel* line = AddLabel("Label1", texts::kForm5Label1, 960, 240, 3255, 195);
  QFont bold = line->font();
  bold.setBold(true);
  line->setFont(bold);
  QPushButton* ok = AddButton("Command1", texts::kForm5Command1, 3240, 1920, 675, 315);
  SetDefaultButton(*ok);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  // The label already has its pixel size from AddLabel, so the icon is requested to fit it.
  image->setPixmap(icon.pixmap(image->size()));
  CentreOverMainWindow();
  ApplyProgramFont(kVersionDialogFontHeights);
}

}  // namespace tarvik
