/*
 * Wraps one QSystemTrayIcon: activations come in through its signal and leave as numbered
 * mouseEvent signals, while Add() and Delete() only show and hide the same object.
 */
#include "platform/qt_tray_icon.h"

#include "platform/qt_text.h"
#include "resources/texts.h"

namespace tarvik {

TrayIcon::TrayIcon(const QIcon& icon, QObject* parent) : QObject(parent), image_(icon) {
  icon_.setIcon(image_);
  icon_.setToolTip(ToQString(texts::kTrayTip));
  connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
      case QSystemTrayIcon::Trigger: emit mouseEvent(513); break;
      case QSystemTrayIcon::Context: emit mouseEvent(516); break;
      case QSystemTrayIcon::DoubleClick: emit mouseEvent(515); break;
      // Other reasons, such as a middle click, are dropped without a signal.
      default: break;
    }
  });
}

void TrayIcon::Add() { icon_.show(); }

void TrayIcon::Modify() {
  icon_.setIcon(image_);
  icon_.setToolTip(ToQString(texts::kTrayTip));
}

void TrayIcon::Delete() { icon_.hide(); }

}  // namespace tarvik
