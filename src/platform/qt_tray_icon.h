// The tray icon: Qt's system tray icon, reporting the mouse at the icon by the program's event
// numbers (513 left press, 516 right press, 515 double click). Without a tray on the desktop the
// program runs on without an icon; Qt docks it by itself when a tray appears later.
#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

namespace tarvik {

class TrayIcon : public QObject {
  Q_OBJECT

 public:
  explicit TrayIcon(const QIcon& icon, QObject* parent = nullptr);

  void Add();
  // Sends icon and tip again.
  void Modify();
  void Delete();
  bool Shown() const { return icon_.isVisible(); }
  // The icon's place on the screen (empty when the tray reports none).
  QRect Geometry() const { return icon_.geometry(); }

 signals:
  void mouseEvent(int number);

 private:
  QIcon image_;
  QSystemTrayIcon icon_;
};

}  // namespace tarvik
