/*
 * Talks to the session bus in three ways: a blocking query for a name, notifications sent with or
 * without waiting, and a screen saver state kept up to date by signals. BusScreenSaver::Active()
 * only reads the flag in its Watch, which the first query, the ActiveChanged signal and changes of
 * the service's owner all write. Without a session bus, notifications are dropped and the flag
 * stays false.
 */
#include "platform/session_bus/session_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariantMap>


namespace tarvik {
namespace {

// Serves as both service name and interface name in the calls below, as does kScreenSaver.
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
// How long a notification stays, in milliseconds: the chime's announcement lasts this long.
constexpr int kNotificationMs = 3000;
// The last word of an ending program stays until the user closes it.
constexpr int kUntilClosed = 0;
// How long the last word of an ending program waits for the desktop to take it.
constexpr int kLastWordWaitMs = 1000;

}  // namespace

bool SessionBusHasName(const std::string& name) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(QString::fromStdString(name));
  // An error reply counts as "not there", the same as a plain no.
  return reply.isValid() && reply.value();
}

void BusNotifier::Notify(const Text& body) { Send(body, false); }
void BusNotifier::NotifyAndWait(const Text& body) { Send(body, true); }

void BusNotifier::Send(const Text& body, bool wait) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kNotifications, QStringLiteral("/org/freedesktop/Notifications"),
                                                     kNotifications, QStringLiteral("Notify"));
  // The argument types must match the method's signature: 0u goes out as an unsigned integer and
  // means that no earlier notification is replaced. The empty string is the icon, and the body is
  // converted from UTF-32.
  call << QStringLiteral("Tarvik 32") << 0u << QString() << QStringLiteral("Tarvik 32") << QString::fromUcs4(body.data(), static_cast<qsizetype>(body.size()))
       << QStringList() << QVariantMap() << (wait ? kUntilClosed : kNotificationMs);
  if (wait) {
    // Blocks for at most a second so that the message is delivered before the process ends. The
    // reply is ignored, so a failure goes unnoticed by the caller.
    bus.call(call, QDBus::Block, kLastWordWaitMs);
  } else {
    bus.call(call, QDBus::NoBlock);
  }
}

// Holds the cached state and the bus subscriptions. It is a QObject of its own because the
// string-based bus connection needs a slot to call.
class BusScreenSaver::Watch : public QObject {
  Q_OBJECT

 public:
  Watch() : bus_(QDBusConnection::sessionBus()) {
    if (!bus_.isConnected()) return;
    // Subscribed before the first Ask(), so that a change happening while the query is under way
    // is not missed.
    bus_.connect(kScreenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"), kScreenSaver,
                 QStringLiteral("ActiveChanged"), this, SLOT(activeChanged(bool)));
    owner_ = new QDBusServiceWatcher(kScreenSaver, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    QObject::connect(owner_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                     [this](const QString&, const QString&, const QString& now) {
                       // The old owner's state says nothing about the new one: the flag drops to
                       // false at once, and a new owner, if there is one, is asked for its own.
                       active_ = false;
                       if (!now.isEmpty()) Ask();
                     });
    Ask();
  }
  bool active_ = false;

 private:
  // Only a reply of the right type counts; anything else leaves the saver off.
  void Ask() {
    const QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                             kScreenSaver, QStringLiteral("GetActive"));
    // Being a child of this object, the watcher goes with it if the reply is still outstanding;
    // otherwise it deletes itself after the reply.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
      const QDBusPendingReply<bool> reply = *w;
      if (reply.isValid()) active_ = reply.value();
      w->deleteLater();
    });
  }

 private slots:
  void activeChanged(bool active) { active_ = active; }

 private:
  QDBusConnection bus_;
  QDBusServiceWatcher* owner_ = nullptr;
};

BusScreenSaver::BusScreenSaver() : watch_(std::make_unique<Watch>()) {}
BusScreenSaver::~BusScreenSaver() = default;
bool BusScreenSaver::Active() const { return watch_->active_; }

}  // namespace tarvik

#include "session_bus.moc"
