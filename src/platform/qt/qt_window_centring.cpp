/*
 * Centres a window twice: before showing it, with the frame the window manager estimates, and
 * again on screen if the real frame differs. CentreBeforeShown() must come first, since it sets
 * the flag without which ShownNormal() does nothing. Both place the window through PlaceCentred().
 */
#include "platform/qt/qt_window_centring.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>

#include "platform/qt/qt_window_hints.h"

namespace tarvik {

QRect CentringArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect();
}

QPoint CentredClientPosition(const QRect& area, const QSize& size, const QMargins& frame) {
  const int outerWidth = size.width() + frame.left() + frame.right();
  const int outerHeight = size.height() + frame.top() + frame.bottom();
  // The frame's left and top are added back because the result is the client's corner. In a
  // 1920x1080 area at 0,0, a 400x300 client with margins 4, 24, 4, 4 is 408x328 outside and goes
  // to 760,400.
  return QPoint(area.x() + (area.width() - outerWidth) / 2 + frame.left(),
                area.y() + (area.height() - outerHeight) / 2 + frame.top());
}

void FramedCentring::CentreBeforeShown() {
  const std::optional<QMargins> estimate = RequestFrameExtents(window_, std::chrono::milliseconds(500));
  centredWith_ = estimate.value_or(QMargins());
  PlaceCentred(centredWith_);
  centreWhenShown_ = true;
}

void FramedCentring::ShownNormal() {
  // A poll already running is left to finish, so repeated state changes never start a second
  // timer.
  if (!centreWhenShown_ || poll_) return;
  poll_ = new QTimer(this);
  auto deadline = std::make_shared<QDeadlineTimer>(5000);
  connect(poll_, &QTimer::timeout, this, [this, deadline] {
    std::optional<QMargins> frame;
    if (IsViewable(window_) && Managed(window_)) frame = FrameExtents(window_);
    if (frame) {
      // Cleared only once a frame was read: after a timeout the next ShownNormal() polls again.
      centreWhenShown_ = false;
      if (*frame != centredWith_) PlaceCentred(*frame);
    }
    if (frame || deadline->hasExpired()) {
      poll_->deleteLater();
      poll_ = nullptr;
    }
  });
  poll_->start(20);
}

void FramedCentring::PlaceCentred(const QMargins& frame) {
  const QRect area = area_ ? area_() : CentringArea();
  if (area.isEmpty()) return;
  // Makes a pending layout take effect before the window's size is read.
  if (QLayout* layout = window_.layout()) layout->activate();
  // The client's own rectangle: the window manager puts the frame around it.
  window_.setGeometry(QRect(CentredClientPosition(area, window_.size(), frame), window_.size()));
}

}  // namespace tarvik
