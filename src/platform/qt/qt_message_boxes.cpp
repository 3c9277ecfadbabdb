#include "platform/qt/qt_message_boxes.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window_hints.h"

namespace tarvik {
namespace {

// Line breaks of the program's texts are CR LF.
QString BoxText(const Text& text) {
  QString q = ToQString(text);
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return q;
}

// A box of the program. A question (Yes and No) has no escape answer: Esc and the window
// manager's close request do nothing, so that the user must choose; Y and N answer as the
// buttons do.
class ProgramBox : public QMessageBox {
 public:
  ProgramBox(bool question, const Text& title, const Text& text, QWidget* parent)
      : QMessageBox(question ? QMessageBox::Question : QMessageBox::Warning, ToQString(title), BoxText(text),
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent),
        question_(question) {
    setTextFormat(Qt::PlainText);
    setDefaultButton(question ? QMessageBox::Yes : QMessageBox::Ok);
    MakeFixedSizeWindow(*this, question ? TitleButtons::None : TitleButtons::CloseOnly);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (question_ && event->modifiers() == Qt::NoModifier) {
      switch (event->key()) {
        case Qt::Key_Escape: return;
        case Qt::Key_Y: button(QMessageBox::Yes)->click(); return;
        case Qt::Key_N: button(QMessageBox::No)->click(); return;
        default: break;
      }
    }
    QMessageBox::keyPressEvent(event);
  }
  // A button's answer ends the box without a close event; a close event is the window manager's
  // close box (or the keyboard's close shortcut).
  void closeEvent(QCloseEvent* event) override {
    if (question_) {
      event->ignore();
      return;
    }
    QMessageBox::closeEvent(event);
  }

 private:
  bool question_;
};

}  // namespace

QWidget* QtMessageBoxes::Parent() const {
  // A box made transient for a hidden or minimised window could stay out of sight with it.
  QWidget* parent = mainWindow_;
  if (parent && (!parent->isVisible() || parent->isMinimized())) parent = nullptr;
  return parent;
}

void QtMessageBoxes::ShowNotice(const Text& text, const Text& title) {
  ProgramBox box(false, title, text, Parent());
  box.setAttribute(Qt::WA_ShowWithoutActivating);
  box.exec();
}

int QtMessageBoxes::Show(const Text& text, const Text& title, MessageStyle style) {
  const bool question = style == MessageStyle::Question;
  ProgramBox box(question, title, text, Parent());
  const int answer = box.exec();
  if (!question) return kAnswerOk;
  return answer == QMessageBox::Yes ? kAnswerYes : kAnswerNo;
}

}  // namespace tarvik
