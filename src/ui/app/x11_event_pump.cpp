#include "ui/app/x11_event_pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace tarvik {

X11EventPump::X11EventPump(QCoreApplication& app, X11WindowSystem& x11, Hooks hooks)
    : app_(app),
      x11_(x11),
      connectionWatch_(x11.ConnectionFd(), QSocketNotifier::Read),
      burst_({
          .readEvents = [this] { x11_.ReadEvents(); },
          // Events are read when the connection has some; before the loop sleeps, those that
          // came along with a reply (they never make the connection readable) are handled too,
          // which needs no system call.
          .tell = [this] { x11_.TellEvents(); },
          .quickMove = std::move(hooks.quickMove),
          .foreground = std::move(hooks.foreground),
          .foregroundSeen = std::move(hooks.foregroundSeen),
          .watchConnection = [this](bool on) { connectionWatch_.setEnabled(on); },
          .startTimer = [this](int milliseconds) { burstTimer_.start(milliseconds); },
          .stopTimer = [this] { burstTimer_.stop(); },
      }) {
  // The event loop tells when the layer's connection has events, so ticks need not ask.
  x11_.SetEventLoopWatchesConnection(true);
  burstTimer_.setSingleShot(true);
  burstTimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&connectionWatch_, &QSocketNotifier::activated, [this] { burst_.ConnectionReadable(); });
  QObject::connect(&burstTimer_, &QTimer::timeout, [this] { burst_.TimerFired(); });
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &burstTimer_,
                   [this] { burst_.AboutToBlock(); });
  app_.installNativeEventFilter(&tap_);
}

X11EventPump::~X11EventPump() { app_.removeNativeEventFilter(&tap_); }

bool X11EventPump::ToolkitEventTap::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  X11EventPump& p = pump_;
  if (!p.x11_.TakeForegroundNotice(message) || !p.burst_.ForegroundNotice()) return false;
  QMetaObject::invokeMethod(&p.burstTimer_, [&p] { p.burst_.QueuedCheck(); }, Qt::QueuedConnection);
  return false;
}

}  // namespace tarvik
