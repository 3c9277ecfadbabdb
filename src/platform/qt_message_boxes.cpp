#include "platform/qt_message_boxes.h"

#include <QMessageBox>

#include "platform/qt_text.h"

namespace tarvik {
namespace {

// Line breaks of the program's texts are CR LF.
QString BoxText(const Text& text) {
  QString q = ToQString(text);
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return q;
}

}  // namespace

int QtMessageBoxes::Show(const Text& text, const Text& title, MessageStyle style) {
  // A box made transient for a hidden or minimised window could stay out of sight with it.
  QWidget* parent = mainWindow_;
  if (parent && (!parent->isVisible() || parent->isMinimized())) parent = nullptr;

  const bool question = style == MessageStyle::Question;
  QMessageBox box(question ? QMessageBox::Question : QMessageBox::Warning, ToQString(title), BoxText(text),
                  question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(question ? QMessageBox::Yes : QMessageBox::Ok);
  const int answer = box.exec();
  if (!question) return kAnswerOk;
  return answer == QMessageBox::Yes ? kAnswerYes : kAnswerNo;
}

}  // namespace tarvik
