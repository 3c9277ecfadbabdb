#include "ui/dialogs/form8_offset_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "platform/qt/qt_text.h"
#include "resources/texts.h"

namespace tarvik {

Form8Dialog::Form8Dialog(const DialogContext& context, OffsetValues values, KeyWriter write)
    : DialogForm(context, "Form8", texts::kForm8Caption, 3825, 2640),
      values_(values),
      write_(std::move(write)),
      rules_(values.offsetLeft, values.offsetTop, values.besideRight, values.besideBelow) {
  AddSizedLabel("Label1", texts::kForm8Label1, 360, 360);
  AddSizedLabel("Label2", texts::kForm8Label2, 360, 600);
  AddSizedLabel("Label3", texts::kForm8Label3, 660, 1080);
  text1_ = AddTextBox("Text1", U"", 660, 1320, 795, 285);
  vscroll1_ = AddScrollBar("VScroll1", kOffsetMin, kOffsetMax, 0, 1500, 1290, 240, 360);
  AddSizedLabel("Label4", texts::kForm8Label4, 2100, 1080);
  text2_ = AddTextBox("Text2", U"", 2100, 1320, 795, 285);
  for (QLineEdit* box : {text1_, text2_}) SetWidestText(*box, QStringLiteral("1000"));
  vscroll2_ = AddScrollBar("VScroll2", kOffsetMin, kOffsetMax, 0, 2940, 1290, 240, 360);
  auto addCheck = [this](const char* name, const Text& caption, int left, int width) {
    auto* box = new QCheckBox(ToQString(caption), this);
    box->setObjectName(QString::fromLatin1(name));
    TwipsScale().Place(*box, left, 1800, width, 195);
    return box;
  };
  check1_ = addCheck("Check1", texts::kForm8Check1, 660, 1275);
  check2_ = addCheck("Check2", texts::kForm8Check2, 1980, 1395);
  QPushButton* set = AddButton("Command1", texts::kForm8Command1, 660, 2160, 1035, 315);
  QPushButton* cancel = AddButton("Command2", texts::kForm8Command2, 2100, 2160, 1035, 315);
  SetDefaultButton(*set);

  auto wire = [this](QLineEdit* box, UpwardScrollBar* bar, NumberBox& rule) {
    OnTypedDigits(*box, [this, &rule](const Text& digits) {
      rule.SetText(digits);
      Render();
    });
    bar->OnChange([this, &rule](int value) {
      rule.SetScroll(value);
      Render();
    });
  };
  wire(text1_, vscroll1_, rules_.Text1());
  wire(text2_, vscroll2_, rules_.Text2());
  connect(check1_, &QCheckBox::clicked, this, [this](bool checked) {
    rules_.SetCheck1(checked);
    Render();
  });
  connect(check2_, &QCheckBox::clicked, this, [this](bool checked) {
    rules_.SetCheck2(checked);
    Render();
  });
  connect(set, &QPushButton::clicked, this, [this] {
    rules_.Set(values_, write_);
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  CentreOverMainWindow();
  Render();
  ApplyProgramFont(kDelayDialogFontHeights);
}

void Form8Dialog::Render() {
  ShowText(*text1_, rules_.Text1().GetText());
  ShowText(*text2_, rules_.Text2().GetText());
  vscroll1_->ShowValue(rules_.Text1().Scroll());
  vscroll2_->ShowValue(rules_.Text2().Scroll());
  for (auto [box, checked] : {std::pair{check1_, rules_.Check1()}, std::pair{check2_, rules_.Check2()}}) {
    // setChecked emits toggled when the state changes; the blocker holds that back while Render
    // brings the box into line.
    const QSignalBlocker block(box);
    box->setChecked(checked);
  }
  // Checking the first check box greys out the first offset, yet its text is still refreshed
  // above, since the scroll bar can go on changing it.
  text1_->setEnabled(rules_.Text1Enabled());
  text2_->setEnabled(rules_.Text2Enabled());
}

}  // namespace tarvik
