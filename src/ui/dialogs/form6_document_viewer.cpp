#include "ui/dialogs/form6_document_viewer.h"

#include <QListWidget>
#include <QPushButton>

#include "platform/qt/qt_text.h"
#include "resources/texts.h"
#include "dialog_rules/document_rules.h"

namespace tarvik {

Form6Dialog::Form6Dialog(const DialogContext& context, Files& files, const ProgramLayout& layout,
                         const Text& docName, MessageBoxes& boxes)
    : DialogForm(context, "Form6", ViewerCaption(docName), 7875, 5745) {
  const Hourglass hourglass;
  list1_ = new QListWidget(this);
  list1_->setObjectName(QStringLiteral("List1"));
  list1_->setSelectionMode(QAbstractItemView::SingleSelection);
  list1_->setSortingEnabled(false);
  list1_->setUniformItemSizes(true);  // long documents fill quickly
  TwipsScale().Place(*list1_, 180, 180, 7515, 4740);
  QPushButton* close = AddButton("Command1", texts::kForm6Command1, 6120, 5220, 1575, 375);
  SetDefaultButton(*close);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  CentreOnScreen();
  const DocumentView view = LoadDocument(files, layout, docName, boxes);
  setWindowTitle(ToQString(view.caption));
  // Rows are plain text: a list row never interprets what the document holds.
  for (const Text& line : view.lines) list1_->addItem(ToQString(line));
  ApplyProgramFont(kDocumentViewerFontHeights);
}

}  // namespace tarvik
