/*
 * Supplies the base form and small widget helpers from which dialogs are built. A derived
 * constructor adds its controls, connects them, and then centres the form and applies the program
 * font. The helpers keep program updates apart from user input, so a handler can write a corrected
 * value back without being called again. Both ways of centring end in MoveOnScreen, which relies
 * on the size already fixed by the DialogForm constructor.
 */
#include "ui/dialogs/dialog_form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window_centring.h"
#include "resources/texts.h"
#include "dialog_rules/number_box.h"

namespace tarvik {

// The Qt value is the negated program value, because a vertical QScrollBar grows downwards. With
// lo 1, hi 5 and value 2 the range is -5 to -1 and the bar stands at -2; the up arrow takes it to
// -3, which Value() returns as 3.
UpwardScrollBar::UpwardScrollBar(int lo, int hi, int value, QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
  // The bar runs from -hi at the top to -lo at the bottom, so that up means larger.
  setRange(-hi, -lo);
  setSingleStep(1);
  setPageStep(1);
  setValue(-value);
}

void UpwardScrollBar::ShowValue(int v) {
  // setValue emits valueChanged before it returns, so the flag needs to cover just this call.
  // OnChange handlers see it and stay silent, which stops a handler that calls ShowValue from
  // re-entering itself.
  showing_ = true;
  setValue(-v);
  showing_ = false;
}

void ShowText(QLineEdit& box, const Text& text) {
  const QString q = ToQString(text);
  // Leaving equal text alone keeps the caret and selection, which setText would reset.
  if (box.text() == q) return;
  const QSignalBlocker block(&box);
  box.setText(q);
}

void OnTypedDigits(QLineEdit& box, std::function<void(const Text&)> typed) {
  QObject::connect(&box, &QLineEdit::textEdited, &box, [&box, typed = std::move(typed)](const QString& text) {
    const Text digits = TypedDigits(FromQString(text));
    // The caret is counted in digits before typed() runs, since the callback may rewrite the box
    // and move it. For "1x2" with the caret after the x, the text to its left holds one digit, so
    // the caret goes to 1 once the box shows "12". If the callback leaves some other text in the
    // box, the caret is not touched.
    const auto caret = static_cast<int>(TypedDigits(FromQString(text.left(box.cursorPosition()))).size());
    typed(digits);
    if (box.text() == ToQString(digits)) box.setCursorPosition(caret);
  });
}

namespace {

class SelectAllOnFocusIn : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      // After the press that brought the focus, which would place the caret.
      auto* box = static_cast<QLineEdit*>(watched);
      // A zero timer runs once control returns to the event loop. With the box as its context, the
      // call is dropped if the box is destroyed first.
      QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
    // Returning false lets the box handle the focus event itself as well.
    return false;
  }
};

}  // namespace

// The filter is a child of the box, so Qt deletes the two together. It must be installed on line
// edits only, because eventFilter casts the watched object without checking.
void SelectAllOnFocus(QLineEdit& box) { box.installEventFilter(new SelectAllOnFocusIn(&box)); }

// Qt keeps override cursors on a stack, so nested objects work as long as each constructor is
// matched by its destructor.
Hourglass::Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
Hourglass::~Hourglass() { QApplication::restoreOverrideCursor(); }

DialogForm::DialogForm(const DialogContext& context, const char* name, const Text& caption, int widthTwips,
                       int heightTwips)
    : QDialog(context.mainWindow), context_(context) {
  // A dialog owned by the main window: modal, and no taskbar button of its own.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setModal(true);
  setObjectName(QString::fromLatin1(name));
  setWindowTitle(ToQString(caption));
  // The fixed size also makes width() and height() valid before the dialog is shown, as the
  // centring code needs.
  setFixedSize(context_.twips.ToPixels(widthTwips), context_.twips.ToPixels(heightTwips));
}

QLabel* DialogForm::AddLabel(const char* name, const Text& caption, int left, int top, int width, int height) {
  return Layout().AddLabel(name, caption, left, top, width, height);
}

QLabel* DialogForm::AddSizedLabel(const char* name, const Text& caption, int left, int top) {
  return Layout().AddSizedLabel(name, caption, left, top);
}

QLineEdit* DialogForm::AddTextBox(const char* name, const Text& text, int left, int top, int width, int height) {
  return Layout().AddTextBox(name, text, left, top, width, height);
}

QPushButton* DialogForm::AddButton(const char* name, const Text& caption, int left, int top, int width,
                                   int height) {
  return Layout().AddButton(name, caption, left, top, width, height);
}

UpwardScrollBar* DialogForm::AddScrollBar(const char* name, int lo, int hi, int value, int left, int top,
                                          int width, int height) {
  auto* bar = new UpwardScrollBar(lo, hi, value, this);
  Layout().Place(*bar, name, left, top, width, height);
  return bar;
}

void DialogForm::SetDefaultButton(QPushButton& button) { button.setDefault(true); }

void DialogForm::MoveOnScreen(QPoint topLeft) {
  const QScreen* screen = context_.mainWindow ? context_.mainWindow->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    // A dialog never opens beyond the screen, whatever the main window's place.
    const QRect area = screen->availableGeometry();
    // QRect::right() is left + width - 1, hence the + 1. On an area from 0 to 1919, a dialog 300
    // wide gets at most x = 1620. The max is applied last, so a dialog larger than the area keeps
    // its left and top edges visible.
    topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - width())));
    topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - height())));
  }
  // The client rectangle: the window manager adds the same frame to both windows.
  setGeometry(QRect(topLeft, size()));
}

void DialogForm::CentreOverMainWindow() {
  if (!context_.mainWindow) {
    CentreOnScreen();
    return;
  }
  // geometry() leaves out the window frame, matching the client rectangle MoveOnScreen sets. A
  // main window at x 100, 800 wide, puts a 300 wide dialog at 100 + 250 = 350; a dialog wider than
  // the main window starts to its left.
  const QRect main = context_.mainWindow->geometry();
  MoveOnScreen(QPoint(main.x() + (main.width() - width()) / 2, main.y() + (main.height() - height()) / 2));
}

void DialogForm::CentreOnScreen() {
  const QRect area = context_.screenArea ? context_.screenArea() : CentringArea();
  // With no usable area the dialog keeps the position it has.
  if (area.isEmpty()) return;
  MoveOnScreen(CentredClientPosition(area, size(), QMargins()));
}

void DialogForm::ApplyProgramFont(const FormFontHeights& heights) {
  // A face left empty by the font dialog stands for the face the next start will take.
  const Text face = context_.fontFace.empty() ? Text(texts::kDefaultFontFace) : context_.fontFace;
  ApplyFormFontRule(*this, ToQString(face), context_.fontSize, heights, context_.twips);
}

}  // namespace tarvik
