/*
 * Turns mouse actions on the tray icon into the program's tray event numbers, by two routes.
 * Clicks that the system tray reports arrive through the activated signal and go out as
 * mouseEvent. A press that closes the open menu goes to the menu instead, so ExecMenu watches for
 * it and returns its number if it hit the icon. ExecMenu also leaves a flag that changes how the
 * next activation is read.
 */
#include "platform/qt/qt_tray_icon.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>

#include "platform/qt/qt_text.h"
#include "ports/tray_events.h"
#include "resources/texts.h"

namespace tarvik {
namespace {

// Notes the press outside an open menu, the one that closes it.
class ClosingPress : public QObject {
 public:
  explicit ClosingPress(QMenu& menu) : menu_(menu) { menu_.installEventFilter(this); }

  std::optional<QPoint> at;
  Qt::MouseButton button = Qt::NoButton;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A quick second click reaches the menu as a double click; it closes the menu all the same.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (watched == &menu_ && press) {
      const auto* mouse = static_cast<const QMouseEvent*>(event);
      if (!menu_.rect().contains(mouse->position().toPoint())) {
        // Kept in screen coordinates, to be compared with the icon's rectangle after the menu has
        // closed.
        at = mouse->globalPosition().toPoint();
        button = mouse->button();
      }
    }
    // The press is only noted; the menu must still receive it to close.
    return false;
  }

 private:
  QMenu& menu_;
};

}  // namespace

// Places the menu clear of the icon, below it if it fits, else above, else at the cursor. QRect's
// bottom() is the last row inside, hence the + 1. On a screen with rows 0 to 1079, an icon in rows
// 1056 to 1079 and a menu 200 high, below would end at 1280, so the menu starts at 1056 - 200 =
// 856.
QPoint MenuPositionAtIcon(const QSize& menu, const QPoint& cursor, const QRect& icon, const QRect& screen) {
  if (!icon.contains(cursor)) return cursor;
  const int below = icon.bottom() + 1;
  if (below + menu.height() <= screen.bottom() + 1) return {cursor.x(), below};
  const int above = icon.top() - menu.height();
  if (above >= screen.top()) return {cursor.x(), above};
  return cursor;
}

TrayIcon::TrayIcon(const QIcon& icon, QObject* parent) : QObject(parent), image_(icon) {
  icon_.setIcon(image_);
  icon_.setToolTip(ToQString(texts::kTrayTip));
  connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    const int number = EventNumber(reason, afterClosingPress_);
    // Cleared before the signal goes out: a directly connected handler may run ExecMenu, which
    // sets the flag anew.
    afterClosingPress_ = false;
    if (number != 0) emit mouseEvent(number);
  });
}

int TrayIcon::EventNumber(QSystemTrayIcon::ActivationReason reason, bool afterClosingPress) {
  switch (reason) {
    case QSystemTrayIcon::Trigger: return tray::kLeftPress;
    case QSystemTrayIcon::Context: return tray::kRightPress;
    // The press that closed the menu can count as the first half of a double click; the user then
    // made just one new press.
    case QSystemTrayIcon::DoubleClick: return afterClosingPress ? tray::kLeftPress : tray::kLeftDoubleClick;
    default: return 0;
  }
}

bool TrayIcon::TrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::Add() { icon_.show(); }

void TrayIcon::Modify() {
  icon_.setIcon(image_);
  icon_.setToolTip(ToQString(texts::kTrayTip));
}

void TrayIcon::Delete() { icon_.hide(); }

std::optional<int> TrayIcon::ExecMenu(QMenu& menu) {
  const QPoint cursor = QCursor::pos();
  const QScreen* screen = QGuiApplication::screenAt(cursor);
  if (!screen) screen = QGuiApplication::primaryScreen();
  // A hidden icon gives an empty rectangle, which contains no point: the menu opens at the cursor
  // and no press counts as on the icon.
  const QRect icon = icon_.isVisible() ? icon_.geometry() : QRect();
  const QRect area = screen ? screen->geometry() : QRect();
  ClosingPress closing(menu);
  menu.exec(MenuPositionAtIcon(menu.sizeHint(), cursor, icon, area));
  // Set for a press anywhere outside the menu, and reset to false when the menu closes without
  // one.
  afterClosingPress_ = closing.at.has_value();
  if (!closing.at || !icon.contains(*closing.at)) return std::nullopt;
  switch (closing.button) {
    case Qt::LeftButton: return tray::kLeftPress;
    case Qt::RightButton: return tray::kRightPress;
    default: return std::nullopt;
  }
}

}  // namespace tarvik
