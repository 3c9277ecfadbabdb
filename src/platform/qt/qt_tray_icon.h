// The tray icon: Qt's system tray icon, reporting the mouse at the icon by the program's event
// numbers (ports/tray_events.h: left press, right press, double click). Without a tray on the desktop the
// program runs on without an icon; Qt docks it by itself when a tray appears later.
#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <optional>

class QMenu;

namespace tarvik {

// Where a menu opened from the icon stands: at the cursor; while the cursor is on the icon, with
// its top edge at the cursor just below the icon, or its bottom edge just above it where the
// screen has no room below. The menu never covers the icon, so the press that closes the menu
// again lands on the icon and never on one of its items. All in screen pixels.
QPoint MenuPositionAtIcon(const QSize& menu, const QPoint& cursor, const QRect& icon, const QRect& screen);

class TrayIcon : public QObject {
  Q_OBJECT

 public:
  explicit TrayIcon(const QIcon& icon, QObject* parent = nullptr);

  void Add();
  // Sends icon and tip again.
  void Modify();
  void Delete();
  bool Shown() const { return icon_.isVisible(); }
  // Whether the desktop has a tray to show the icon in now.
  static bool TrayAvailable();
  // The icon's place on the screen (empty when the tray reports none).
  QRect Geometry() const { return icon_.geometry(); }

  // Shows `menu` at the cursor and returns when it has closed. While a menu is open it holds the
  // pointer, so a press at the icon closes the menu and never reaches the icon: the event number
  // of such a press (left or right) is returned, for the caller to take it as the icon's own.
  std::optional<int> ExecMenu(QMenu& menu);

  // The event number of an activation of the icon. The toolkit counts presses for double clicks
  // across windows: a left press at the icon soon after the press that closed a menu comes as a
  // double click, yet it is the icon's first press since, so it is a left press.
  static int EventNumber(QSystemTrayIcon::ActivationReason reason, bool afterClosingPress);

 signals:
  void mouseEvent(int number);

 private:
  QIcon image_;
  QSystemTrayIcon icon_;
  // Whether the last press the program saw was one that closed a menu opened from the icon.
  bool afterClosingPress_ = false;
};

}  // namespace tarvik
