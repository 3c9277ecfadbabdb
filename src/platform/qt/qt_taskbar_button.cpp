/*
 * Hands a window's id to its X11 taskbar button, on request through Set and at each Show event,
 * which the filter sees before the window does and lets through.
 */
#include "platform/qt/qt_taskbar_button.h"

#include <QEvent>
#include <QWidget>

namespace tarvik {

QtTaskbarButton::QtTaskbarButton(X11WindowSystem& windows, QWidget& window) : button_(windows), window_(window) {
  window_.installEventFilter(this);
}

void QtTaskbarButton::Set(bool show) {
  button_.Set(static_cast<std::uint32_t>(window_.winId()), window_.isVisible(), show);
}

bool QtTaskbarButton::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::Show) button_.BeforeShow(static_cast<std::uint32_t>(window_.winId()));
  return false;
}

}  // namespace tarvik
