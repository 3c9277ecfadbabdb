/*
 * Lets the user pick a font size and face, with a sample label following both. The size lives in
 * size_: typing and scrolling each change it and then call Render, which writes it back to the
 * box, the bar and the sample. The face lives in the list's current row, an index into faces_.
 * Confirm hands both to ConfirmFont with references to the program's values, while Cancel closes
 * the dialog without calling it.
 */
#include "ui/dialogs/form4_font_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/qt/fontconfig_faces.h"
#include "platform/qt/qt_text.h"
#include "resources/texts.h"

namespace tarvik {

std::vector<ScreenFace> ScreenFontFamilies() {
  std::vector<ScreenFace> faces;
  for (const FontFamilyNames& family : InstalledFontFamilies()) {
    std::vector<Text> names;
    for (const std::string& name : family.names) names.push_back(text::FromUtf8(name));
    // The name to display is kept beside the family's other names.
    faces.emplace_back(text::FromUtf8(family.shown), std::move(names));
  }
  return faces;
}

// ProgramFont holds references, so copying it into font_ still leaves the dialog working on the
// caller's variables, which must outlive it.
Form4Dialog::Form4Dialog(const DialogContext& context, const std::vector<ScreenFace>& screenFonts, ProgramFont font,
                         KeyWriter write, MessageBoxes& boxes)
    : DialogForm(context, "Form4", texts::kForm4Caption, 2850, 3240),
      font_(font),
      write_(std::move(write)),
      boxes_(boxes) {
  // The hourglass lasts until the constructor returns, so it is gone before the dialog runs.
  const Hourglass hourglass;
  AddSizedLabel("Label2", texts::kForm4Label2, 360, 180);
  text1_ = AddTextBox("Text1", texts::kForm4Text1, 1800, 120, 495, 285);
  // The 9 is only a starting position; the Render call below replaces it with the current size.
  vscroll1_ = AddScrollBar("VScroll1", kFontSizeMin, kFontSizeMax, 9, 2340, 90, 240, 360);
  AddSizedLabel("Label1", texts::kForm4Label1, 360, 600);
  list1_ = new QListWidget(this);
  list1_->setObjectName(QStringLiteral("List1"));
  list1_->setSelectionMode(QAbstractItemView::SingleSelection);
  list1_->setSortingEnabled(false);
  TwipsScale().Place(*list1_, 360, 840, 2235, 1320);
  label3_ = AddLabel("Label3", texts::kForm4Label3, 370, 2350, 2225, 285);
  label3_->setFrameShape(QFrame::Box);
  label3_->setFrameShadow(QFrame::Plain);
  // The sample shows the face at the size chosen, however wide.
  KeepOwnSize(*label3_);
  QPushButton* ok = AddButton("Command1", texts::kForm4Command1, 420, 2760, 1035, 315);
  QPushButton* cancel = AddButton("Command2", texts::kForm4Command2, 1560, 2760, 975, 315);
  SetDefaultButton(*ok);

  SelectAllOnFocus(*text1_);
  SetWidestText(*text1_, QStringLiteral("12"));
  OnTypedDigits(*text1_, [this](const Text& digits) {
    size_.SetText(digits);
    Render();
  });
  vscroll1_->OnChange([this](int value) {
    size_.SetScroll(value);
    Render();
  });
  // The face rule: the sample shows the selected face.
  connect(list1_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Qt reports row -1 when no row is current, and faces_ is empty until the load steps below
    // have filled it.
    if (row < 0 || static_cast<std::size_t>(row) >= faces_.stored.size()) return;
    QFont sample = label3_->font();
    // The family comes from the stored names, not from the text in the list. Starting from the
    // label's present font keeps the size Render gave it.
    sample.setFamilies({ToQString(faces_.stored[static_cast<std::size_t>(row)])});
    label3_->setFont(sample);
  });
  connect(ok, &QPushButton::clicked, this, &Form4Dialog::Confirm);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // Load.
  size_.SetText(NumberText(font_.FormFontSize));
  Render();
  // faces_ has to be filled before a row is selected, because the row handler above looks the face
  // up in it.
  faces_ = BuildFaceList(screenFonts, font_.FormFontName);
  for (const Text& name : faces_.names) list1_->addItem(ToQString(name));
  if (faces_.selected >= 0) list1_->setCurrentRow(faces_.selected);
  CentreOverMainWindow();
  ApplyProgramFont(kFontDialogFontHeights);
}

void Form4Dialog::Render() {
  // Both calls below update their widgets silently, so Render can run inside the handlers of those
  // same widgets without looping.
  ShowText(*text1_, size_.GetText());
  vscroll1_->ShowValue(size_.Scroll());
  QFont sample = label3_->font();
  sample.setPointSizeF(size_.Value());
  label3_->setFont(sample);
}

void Form4Dialog::Confirm() {
  QListWidgetItem* selected = list1_->currentItem();
  // A list item can be current without being selected, so both are checked; -1 tells ChosenFace
  // that no row is chosen.
  const int row = selected && selected->isSelected() ? list1_->currentRow() : -1;
  const Text face = ChosenFace(faces_, row, font_.FormFontName);
  ConfirmFont(FromQString(text1_->text()), face, font_.FormFontName, font_.FormFontSize, write_, boxes_);
  accept();
}

}  // namespace tarvik
