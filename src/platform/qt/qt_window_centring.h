// Centring the program's own windows on the screen. The area they are centred in is one
// function, so that every window of the program agrees on it.
#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <utility>

class QTimer;
class QWidget;

namespace tarvik {

// The toolkit's primary screen, in its screen pixels: where the program's own windows are centred
// when the window system names no screen area of its own; an empty rectangle when there is none.
QRect CentringArea();

// Where a client of `size` goes so that it, with `frame` around it, is centred in `area`.
QPoint CentredClientPosition(const QRect& area, const QSize& size, const QMargins& frame);

// Centres a top-level window with its outer frame: the window as its layout makes it, and the
// frame the window manager will draw around it, asked for before the window is first shown.
// That answer is the window manager's estimate (or none, where it answers only for windows it
// has taken): the first time the window is on the screen, it is centred again if the frame it
// got differs.
class FramedCentring : public QObject {
 public:
  // `area` names the screen area to centre in, asked at each centring (none: CentringArea()).
  FramedCentring(QWidget& window, std::function<QRect()> area, QObject* parent = nullptr)
      : QObject(parent), window_(window), area_(std::move(area)) {}

  // Before the window is first shown.
  void CentreBeforeShown();
  // The window came to the normal state: once it is on the screen with its frame, it is centred
  // again if that frame is not the one it was centred with. Asked for a few seconds from each
  // change to the normal state until done.
  void ShownNormal();

 private:
  void PlaceCentred(const QMargins& frame);

  QWidget& window_;
  std::function<QRect()> area_;
  QMargins centredWith_;  // the frame the window was centred with
  bool centreWhenShown_ = false;
  QTimer* poll_ = nullptr;
};

}  // namespace tarvik
