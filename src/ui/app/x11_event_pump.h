// How the X11 layer's events reach the program: the event loop watches the layer's connection,
// reads its events in bursts and tells the layer's change handler of them; with quick placement a
// change of the foreground window, which the toolkit's own connection may tell of first, is told
// at once.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>

#include "platform/x11/x11_window_system.h"
#include "watch/event_burst.h"

class QCoreApplication;

namespace tarvik {

class X11EventPump {
 public:
  struct Hooks {
    std::function<bool()> quickMove;
    // The foreground window now, in the window system that places, and the one the controller
    // saw last.
    std::function<WindowHandle()> foreground;
    std::function<WindowHandle()> foregroundSeen;
  };
  X11EventPump(QCoreApplication& app, X11WindowSystem& x11, Hooks hooks);
  ~X11EventPump();
  X11EventPump(const X11EventPump&) = delete;
  X11EventPump& operator=(const X11EventPump&) = delete;

 private:
  // Hands each event the toolkit reads from its own X connection to the layer, and lets the
  // toolkit go on with it.
  class ToolkitEventTap : public QAbstractNativeEventFilter {
   public:
    explicit ToolkitEventTap(X11EventPump& pump) : pump_(pump) {}
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override;

   private:
    X11EventPump& pump_;
  };

  QCoreApplication& app_;
  X11WindowSystem& x11_;
  QSocketNotifier connectionWatch_;
  QTimer burstTimer_;
  EventBurst burst_;
  ToolkitEventTap tap_{*this};
};

}  // namespace tarvik
