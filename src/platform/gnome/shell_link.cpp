/*
 * Links the program to the GNOME Shell extension over a private D-Bus connection and turns replies
 * and signals into the callbacks in events_. Each new owner of the extension's name goes through
 * Sync (handshake), OpenPeer (connection and three questions) and Synced, which hands over the
 * whole state and then the signals held meanwhile. generation_ ties replies from the extension to
 * the attempt they belong to: Sync and Lose raise it, and the state in a reply with an older
 * number is not used. Moves and the word on held windows prefer a separate socket and fall back to
 * calls.
 */
#include "platform/gnome/shell_link.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QList>
#include <QVariant>
#include <limits>

#include <algorithm>

#include "core/int32.h"
#include "platform/session_bus/bus_name_owner.h"

namespace tarvik {

namespace {

// How long the link waits for the extension: the restore waits up to half a second itself.
constexpr int kCallTimeoutMs = 2000;
const QString kShellName = QStringLiteral("org.gnome.Shell");

// OpenPeer connects these and ClosePeer disconnects the same list. A signal added here also needs
// a branch in Handle, which ignores members it does not know.
constexpr const char* kSignals[] = {"WindowCreated", "WindowClosed",    "FocusChanged", "TitleChanged",
                                    "ClassChanged",  "GeometryChanged", "StateChanged", "MonitorsChanged"};

// Reads a frame (x, y, width, height) into a rectangle, computed in 64 bits and clamped: the
// values come from another process.
Rect ReadFrame(const QDBusArgument& arg) {
  // Position and size become edges: (10, 20, 300, 200) gives {10, 20, 310, 220}. A negative width
  // or height counts as 0, so the right edge never lies left of the left one, nor the bottom above
  // the top.
  int x = 0, y = 0, width = 0, height = 0;
  arg.beginStructure();
  arg >> x >> y >> width >> height;
  arg.endStructure();
  return Rect{x, y, ClampToInt32(std::int64_t{x} + std::max(width, 0)), ClampToInt32(std::int64_t{y} + std::max(height, 0))};
}

// The reads must follow the order of the signature (tussu(iiii)bb), which the callers have
// compared before they come here. Elements of the GetWindows array and the argument of
// WindowCreated share this layout.
ShellWindow ReadWindow(const QDBusArgument& arg) {
  ShellWindow w;
  qulonglong id = 0;
  uint xid = 0, pid = 0;
  QString title, className;
  arg.beginStructure();
  arg >> id >> xid >> title >> className >> pid;
  w.frame = ReadFrame(arg);
  arg >> w.minimized >> w.maximized;
  arg.endStructure();
  w.id = id;
  w.xid = xid;
  w.title = title.toStdU32String();
  w.className = className.toStdU32String();
  // A process id of 0 is not stored: w.pid then keeps its initial value.
  if (pid != 0) w.pid = pid;
  return w;
}

// Checks nothing itself: the caller must have compared the message's signature first, so that the
// index exists and the argument is a structure or an array.
QDBusArgument ArgumentAt(const QDBusMessage& message, int index) {
  return message.arguments().at(index).value<QDBusArgument>();
}

ShellWindowId IdAt(const QDBusMessage& message, int index) { return message.arguments().at(index).toULongLong(); }

// One answer on the answer socket, as the extension reads it (native byte order).
struct Answer {
  std::uint32_t kind = 0;
  // Fills the four bytes before the 64-bit id, so the record has no hidden padding: 4 + 4 + 8 + 4
  // * 4 = 32 bytes.
  std::uint32_t zero = 0;
  std::uint64_t id = 0;
  std::int32_t x = 0, y = 0, width = 0, height = 0;
};
static_assert(sizeof(Answer) == 32, "the extension reads answers of 32 bytes");
constexpr std::uint32_t kAnswerMoveResizeFrame = 1;
constexpr std::uint32_t kAnswerShowHeld = 2;

}  // namespace

namespace {

// A name of its own for each connection to the extension's socket, among Qt's connections.
QString PeerName() {
  // Qt finds connections by name across the whole process, and a name still in use would give back
  // the old connection. Counting up gives each attempt a fresh one.
  static int peers = 0;
  return QStringLiteral("tarvik-shell-peer-%1").arg(++peers);
}

// An empty name stands for the shared session bus; the destructor goes by it to decide whether
// there is a connection of the link's own to close.
QString ConnectionNameFor(const std::string& busAddress) {
  static int links = 0;
  return busAddress.empty() ? QString() : QStringLiteral("tarvik-shell-link-%1").arg(++links);
}

QDBusConnection BusFor(const std::string& busAddress, const QString& name) {
  if (busAddress.empty()) return QDBusConnection::sessionBus();
  return QDBusConnection::connectToBus(QString::fromStdString(busAddress), name);
}

}  // namespace

// bus_ is built from connectionName_, so the class must declare connectionName_ first: members are
// initialised in the order of declaration, not of this list. peer_ starts as an unconnected
// connection and becomes usable in OpenPeer.
ShellLink::ShellLink(ShellLinkEvents events, const std::string& busAddress)
    : events_(std::move(events)),
      connectionName_(ConnectionNameFor(busAddress)),
      bus_(BusFor(busAddress, connectionName_)),
      peer_(QString()) {}

ShellLink::~ShellLink() {
  ClosePeer();
  // Given back explicitly because the session bus connection is shared by the process and stays
  // open after the link ends; only a connection opened for a given busAddress is closed below.
  if (bus_.isConnected()) bus_.unregisterService(QString::fromLatin1(kProgramName));
  if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
}

ShellLink::StartResult ShellLink::Start() {
  if (!bus_.isConnected()) return StartResult::NoBus;
  // The name is the program's key to the extension: one queued behind another owner would open
  // nothing, so it is taken at once or not at all.
  const auto reply = bus_.interface()->registerService(QString::fromLatin1(kProgramName),
                                                      QDBusConnectionInterface::DontQueueService,
                                                      QDBusConnectionInterface::DontAllowReplacement);
  // A failed call counts as a taken name too. No watcher has been set up at this point, so the
  // link stays idle after this result.
  if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
    nameHolder_ = DescribeNameOwner(bus_, QString::fromLatin1(kProgramName));
    return StartResult::NameTaken;
  }
  // The screen shield's changes, from whoever sends them: only the Shell's own connection counts.
  bus_.connect(QString(), QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver"),
               QStringLiteral("ActiveChanged"), this, SLOT(OnScreenShield(QDBusMessage)));
  auto* watcher = new QDBusServiceWatcher(QString::fromLatin1(kServiceName), bus_,
                                          QDBusServiceWatcher::WatchForOwnerChange, this);
  // Connected before the present owner is asked for, so an extension that appears between the two
  // steps is not missed. Should both report it, the second Sync raises generation_ and replaces
  // the first attempt.
  connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &ShellLink::OnServiceOwner);
  const auto owner = bus_.interface()->serviceOwner(QString::fromLatin1(kServiceName));
  if (owner.isValid() && !owner.value().isEmpty()) Sync(owner.value());
  return StartResult::Ok;
}

void ShellLink::OnServiceOwner(const QString&, const QString& oldOwner, const QString& newOwner) {
  // From ":1.5" to ":1.9" the old state is lost and the new owner synced; from none to ":1.9"
  // there is only a Sync; from ":1.5" to none only a Lose.
  if (!oldOwner.isEmpty() || newOwner.isEmpty()) Lose();
  if (!newOwner.isEmpty()) Sync(newOwner);
}

QDBusPendingCall ShellLink::CallAsync(const char* method, const QList<QVariant>& args) const {
  // The destination is empty because a peer connection has no bus daemon that could route by name.
  QDBusMessage call = QDBusMessage::createMethodCall(QString(), QString::fromLatin1(kServicePath),
                                                     QString::fromLatin1(kServiceInterface), QString::fromLatin1(method));
  call.setArguments(args);
  return peer_.asyncCall(call, kCallTimeoutMs);
}

// Asks the extension for a connection of the program's own, then for the whole state over it,
// without waiting. The extension's signals that come meanwhile are handled after it, in their
// order; each carries a value, not a difference, so the state they leave is the extension's.
void ShellLink::Sync(const QString& owner) {
  // Raised before anything else, so that replies to an earlier attempt are already stale. The
  // local copy is what the reply handlers compare with later.
  const int generation = ++generation_;
  owner_.clear();
  syncing_ = false;
  ClosePeer();
  // The bus daemon's word on who GNOME Shell is: an extension's name held by any other
  // connection is not the extension.
  const QDBusReply<QString> shell = bus_.interface()->serviceOwner(kShellName);
  if (!shell.isValid() || shell.value() != owner) {
    // Returning with owner_ empty and syncing_ false leaves the link idle until the name changes
    // hands. The holder is given as DescribeNameOwner puts it, or by its unique bus name when that
    // yields nothing.
    if (events_.impostor) {
      const std::string holder = DescribeNameOwner(bus_, QString::fromLatin1(kServiceName));
      events_.impostor(holder.empty() ? owner.toStdString() : holder);
    }
    return;
  }
  owner_ = owner;
  // Lose clears owner_ but not this one: the lock screen is asked about and listened to while the
  // extension is away, and that needs the Shell's own connection.
  shellOwner_ = shell.value();
  syncing_ = true;
  // Synced goes ahead once all three replies are present, so one left from an earlier attempt
  // would let it start too soon and with old state.
  windowsReply_.reset();
  focusReply_.reset();
  primaryReply_.reset();
  held_.clear();
  // Addressed to the unique name just compared with the Shell's, not to the well-known one, so a
  // change of owner in between cannot send the handshake to another connection.
  QDBusMessage handshake = QDBusMessage::createMethodCall(owner_, QString::fromLatin1(kServicePath),
                                                        QString::fromLatin1(kHandshakeInterface), QStringLiteral("Connect"));
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(handshake, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    if (generation != generation_) return;
    const QDBusMessage reply = w->reply();
    if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("s")) {
      OpenPeer(reply.arguments().at(0).toString(), generation);
      return;
    }
    owner_.clear();
    syncing_ = false;
    // A refusal carries a reason for the user, cut to 500 characters; any other error, a timeout
    // or a reply of the wrong type is reported as unanswered.
    if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.AccessDenied")) {
      // The extension's words, from GNOME Shell's own connection, shown as plain text.
      if (events_.refused) events_.refused(reply.errorMessage().left(500).toStdString());
    } else if (events_.unanswered) {
      events_.unanswered();
    }
  });
}

// Connects to the socket the extension handed over, and asks for the state over that connection.
void ShellLink::OpenPeer(const QString& address, int generation) {
  // Only a socket in the file system, as the extension makes them: no other transport is taken
  // from an answer.
  if (address.startsWith(QLatin1String("unix:path="))) {
    // Set even if connecting then fails, so that ClosePeer below also drops Qt's record of the
    // failed connection. For any other kind of address the name stays empty and peer_ stays
    // unconnected.
    peerName_ = PeerName();
    peer_ = QDBusConnection::connectToPeer(address, peerName_);
  }
  if (!peer_.isConnected()) {
    ClosePeer();
    owner_.clear();
    syncing_ = false;
    if (events_.unanswered) events_.unanswered();
    return;
  }
  // Connected before the state is asked for: a change that comes after the extension has answered
  // then lands in held_ instead of being lost.
  for (const char* name : kSignals) {
    peer_.connect(QString(), QString::fromLatin1(kServicePath), QString::fromLatin1(kServiceInterface),
                  QString::fromLatin1(name), this, SLOT(OnSignal(QDBusMessage)));
  }
  // The three replies may come in any order; each is stored and tries Synced, and the last one
  // gets through. `into` refers to a member, so it is still valid when the reply arrives after
  // this function has returned.
  const auto ask = [&](const char* method, std::optional<QDBusMessage>& into) {
    auto* watcher = new QDBusPendingCallWatcher(CallAsync(method, {}), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation, &into](QDBusPendingCallWatcher* w) {
      w->deleteLater();
      if (generation != generation_) return;
      into = w->reply();
      Synced(generation);
    });
  };
  ask("GetWindows", windowsReply_);
  ask("GetFocus", focusReply_);
  ask("GetPrimaryMonitor", primaryReply_);
}

void ShellLink::Synced(int generation) {
  if (generation != generation_ || !windowsReply_ || !focusReply_ || !primaryReply_) return;
  syncing_ = false;
  const QDBusMessage& windows = *windowsReply_;
  const QDBusMessage& focus = *focusReply_;
  const QDBusMessage& primary = *primaryReply_;
  if (windows.type() != QDBusMessage::ReplyMessage || windows.signature() != QLatin1String("a(tussu(iiii)bb)") ||
      focus.type() != QDBusMessage::ReplyMessage || focus.signature() != QLatin1String("t") ||
      primary.type() != QDBusMessage::ReplyMessage || primary.signature() != QLatin1String("(iiii)")) {
    // It refused us, did not answer in time or is of another make: as good as not there.
    owner_.clear();
    held_.clear();
    ClosePeer();
    if (events_.unanswered) events_.unanswered();
    return;
  }
  std::vector<ShellWindow> list;
  const QDBusArgument array = ArgumentAt(windows, 0);
  array.beginArray();
  while (!array.atEnd()) list.push_back(ReadWindow(array));
  array.endArray();
  // Set before the synced callback runs, because the sending methods do nothing while it is false
  // and the callback may want to use them at once.
  synced_ = true;
  ++messages_;
  OpenAnswers(generation);
  if (events_.synced) events_.synced(std::move(list), IdAt(focus, 0), ReadFrame(ArgumentAt(primary, 0)));
  std::vector<QDBusMessage> held;
  // Moved to a local list because a callback may lead to Lose or a new Sync, which clear held_ in
  // the middle of the loop. The generation check then stops the rest, which belong to the old
  // connection.
  held.swap(held_);
  for (const QDBusMessage& message : held) {
    if (generation != generation_) return;
    Handle(message);
  }
}

void ShellLink::Lose() {
  // The lost callback is the counterpart of synced: an attempt that ended before its state was
  // delivered goes without it.
  const bool was = synced_;
  ++generation_;
  synced_ = false;
  syncing_ = false;
  owner_.clear();
  held_.clear();
  pointer_.reset();
  // The reply to a pending pointer question is stale from here on and returns before it clears
  // this flag. Left set, it would keep Pointer from ever asking again.
  pointerAsked_ = false;
  ClosePeer();
  if (was && events_.lost) events_.lost();
}

// The answers for held windows go on a socket of their own, which the extension can read just
// before the Shell paints (see window_service.js). Its other end crosses the program's own
// connection; until the extension has taken it, and whenever it cannot be had, they go as calls.
void ShellLink::OpenAnswers(int generation) {
  CloseAnswers();
  if (!(peer_.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)) return;
  int ends[2] = {-1, -1};
  // SOCK_SEQPACKET keeps each record whole, so one send is one answer. Non-blocking ends keep a
  // full socket from stalling the program, and close-on-exec keeps them out of child processes.
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) return;
  QDBusMessage call = QDBusMessage::createMethodCall(QString(), QString::fromLatin1(kServicePath),
                                                     QString::fromLatin1(kServiceInterface), QStringLiteral("OpenAnswerSocket"));
  // The message holds a duplicate of the extension's end.
  call.setArguments({QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]))});
  ::close(ends[1]);
  const int ours = ends[0];
  auto* watcher = new QDBusPendingCallWatcher(peer_.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation, ours](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    // Until this reply the end belongs to the handler alone and answers_ stays -1, so answers go
    // as calls. It is either closed here or handed to answers_, which CloseAnswers closes later.
    if (generation != generation_ || !synced_ || w->isError() || answers_ >= 0) {
      ::close(ours);
      return;
    }
    answers_ = ours;
  });
}

void ShellLink::CloseAnswers() {
  if (answers_ >= 0) ::close(answers_);
  answers_ = -1;
}

// False means nothing was delivered this way and the caller must send the same thing as a call.
bool ShellLink::SendAnswer(std::uint32_t kind, ShellWindowId id, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height) {
  if (answers_ < 0) return false;
  Answer answer;
  answer.kind = kind;
  answer.id = id;
  answer.x = x;
  answer.y = y;
  answer.width = width;
  answer.height = height;
  // MSG_NOSIGNAL turns a closed other end into an error instead of a SIGPIPE, which would by
  // default end the program. A full socket fails here as well rather than waiting.
  if (::send(answers_, &answer, sizeof answer, MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(sizeof answer)) return true;
  // The extension closed its end, or reads none: the calls carry the answers from now on.
  CloseAnswers();
  return false;
}

void ShellLink::ClosePeer() {
  CloseAnswers();
  if (peerName_.isEmpty()) return;
  for (const char* name : kSignals) {
    peer_.disconnect(QString(), QString::fromLatin1(kServicePath), QString::fromLatin1(kServiceInterface),
                     QString::fromLatin1(name), this, SLOT(OnSignal(QDBusMessage)));
  }
  // Qt keeps a connection open while a QDBusConnection object still refers to it, so peer_ has to
  // let go for the disconnect to close it.
  peer_ = QDBusConnection(QString());
  QDBusConnection::disconnectFromPeer(peerName_);
  peerName_.clear();
}

void ShellLink::OnSignal(const QDBusMessage& message) {
  // Signals come over the program's own connection to the extension alone.
  if (owner_.isEmpty()) return;
  if (syncing_) {
    // Enough for any burst while the Shell answers; beyond it the extension is not sane.
    if (held_.size() < 100000) held_.push_back(message);
    return;
  }
  if (synced_) Handle(message);
}

// Name and signature are compared together before an argument is read, since ArgumentAt and IdAt
// check nothing. A signal that fits no branch is dropped, though messages_ still counts it.
void ShellLink::Handle(const QDBusMessage& message) {
  const QString member = message.member();
  const QString signature = message.signature();
  ++messages_;
  if (member == QLatin1String("WindowCreated") && signature == QLatin1String("(tussu(iiii)bb)")) {
    if (events_.created) events_.created(ReadWindow(ArgumentAt(message, 0)));
  } else if (member == QLatin1String("WindowClosed") && signature == QLatin1String("t")) {
    if (events_.closed) events_.closed(IdAt(message, 0));
  } else if (member == QLatin1String("FocusChanged") && signature == QLatin1String("t")) {
    if (events_.focus) events_.focus(IdAt(message, 0));
  } else if (member == QLatin1String("TitleChanged") && signature == QLatin1String("ts")) {
    if (events_.title) events_.title(IdAt(message, 0), message.arguments().at(1).toString().toStdU32String());
  } else if (member == QLatin1String("ClassChanged") && signature == QLatin1String("ts")) {
    if (events_.className) events_.className(IdAt(message, 0), message.arguments().at(1).toString().toStdU32String());
  } else if (member == QLatin1String("GeometryChanged") && signature == QLatin1String("t(iiii)")) {
    if (events_.geometry) events_.geometry(IdAt(message, 0), ReadFrame(ArgumentAt(message, 1)));
  } else if (member == QLatin1String("StateChanged") && signature == QLatin1String("tbb")) {
    if (events_.state) events_.state(IdAt(message, 0), message.arguments().at(1).toBool(), message.arguments().at(2).toBool());
  } else if (member == QLatin1String("MonitorsChanged") && signature == QLatin1String("(iiii)")) {
    if (events_.primary) events_.primary(ReadFrame(ArgumentAt(message, 0)));
  }
}

void ShellLink::MoveResizeFrame(ShellWindowId id, std::int32_t x, std::int32_t y, std::int32_t width,
                                std::int32_t height) {
  // Without a synced extension the move is dropped and the caller is not told.
  if (!synced_) return;
  if (SendAnswer(kAnswerMoveResizeFrame, id, x, y, width, height)) return;
  QDBusMessage call = QDBusMessage::createMethodCall(QString(), QString::fromLatin1(kServicePath),
                                                     QString::fromLatin1(kServiceInterface), QStringLiteral("MoveResizeFrame"));
  // The D-Bus type follows the C++ type: qulonglong goes out as t and the four 32-bit integers as
  // i.
  call.setArguments({QVariant::fromValue(qulonglong{id}), x, y, width, height});
  peer_.send(call);
}

void ShellLink::Activate(ShellWindowId id) {
  if (!synced_) return;
  QDBusMessage call = QDBusMessage::createMethodCall(QString(), QString::fromLatin1(kServicePath),
                                                     QString::fromLatin1(kServiceInterface), QStringLiteral("Activate"));
  call.setArguments({QVariant::fromValue(qulonglong{id})});
  peer_.send(call);
}

void ShellLink::HoldNewWindows(bool on, int milliseconds) {
  if (!synced_) return;
  QDBusMessage call = QDBusMessage::createMethodCall(QString(), QString::fromLatin1(kServicePath),
                                                     QString::fromLatin1(kServiceInterface), QStringLiteral("HoldNewWindows"));
  // The cast makes the argument a D-Bus u. The value must not be negative: -1 would go out as
  // 4294967295.
  call.setArguments({on, static_cast<uint>(milliseconds)});
  peer_.send(call);
}

void ShellLink::ShowHeld(ShellWindowId id) {
  if (!synced_) return;
  // Records have a fixed size, so the rectangle is sent as zeros.
  if (SendAnswer(kAnswerShowHeld, id, 0, 0, 0, 0)) return;
  QDBusMessage call = QDBusMessage::createMethodCall(QString(), QString::fromLatin1(kServicePath),
                                                     QString::fromLatin1(kServiceInterface), QStringLiteral("ShowHeld"));
  call.setArguments({QVariant::fromValue(qulonglong{id})});
  peer_.send(call);
}

void ShellLink::Restore(ShellWindowId id, std::function<void(std::optional<Rect>)> done) {
  const int generation = generation_;
  if (!synced_) {
    // Queued rather than called directly, so done runs from the event loop in this case too and
    // never from inside Restore.
    QMetaObject::invokeMethod(this, [done] { done(std::nullopt); }, Qt::QueuedConnection);
    return;
  }
  auto* watcher = new QDBusPendingCallWatcher(CallAsync("Restore", {QVariant::fromValue(qulonglong{id})}), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation, done](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusMessage reply = w->reply();
    // Unlike the other handlers, a stale reply still calls done, so that a caller waiting for the
    // outcome is released. An error, a timeout and an answer of false all give nullopt.
    if (generation != generation_ || reply.type() != QDBusMessage::ReplyMessage ||
        reply.signature() != QLatin1String("b(iiii)") || !reply.arguments().at(0).toBool()) {
      done(std::nullopt);
      return;
    }
    done(ReadFrame(ArgumentAt(reply, 1)));
  });
}

const char* ShellLink::ExtensionUuidFor(std::optional<int> major) {
  // An unknown version counts as a Shell that loads modules; only a known major below
  // kFirstModuleShell selects the legacy uuid.
  return major && *major < kFirstModuleShell ? kLegacyExtensionUuid : kModuleExtensionUuid;
}

std::optional<int> ShellLink::ShellMajorVersion() const {
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("Get"));
  call.setArguments({QStringLiteral("org.gnome.Shell"), QStringLiteral("ShellVersion")});
  // Waits without running the event loop, for up to kCallTimeoutMs (2000 ms) if the Shell does not
  // answer.
  const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("v")) return std::nullopt;
  // "43.9", "48.7", "51.alpha": the number before the first dot.
  const QString version = qdbus_cast<QDBusVariant>(reply.arguments().at(0)).variant().toString();
  bool ok = false;
  // "43.9" gives 43 and "51.alpha" gives 51; text without a leading number, or a number of 0 or
  // less, gives nullopt.
  const int major = version.section(QLatin1Char('.'), 0, 0).toInt(&ok);
  if (!ok || major <= 0) return std::nullopt;
  return major;
}

void ShellLink::OnScreenShield(const QDBusMessage& message) {
  // A signal's sender is its unique bus name, so it can be compared with shellOwner_ directly.
  // Before the first Sync that recognised the Shell there is nothing to compare with, and the
  // signal is ignored.
  if (shellOwner_.isEmpty() || message.service() != shellOwner_ || message.signature() != QLatin1String("b")) return;
  if (!message.arguments().at(0).toBool() && events_.unlocked) events_.unlocked();
}

void ShellLink::AskScreenLocked(std::function<void(bool)> done) {
  if (shellOwner_.isEmpty()) {
    // With no Shell known the answer is "not locked", as it is for an error or a timeout below,
    // and it still arrives later from the event loop.
    QMetaObject::invokeMethod(this, [done] { done(false); }, Qt::QueuedConnection);
    return;
  }
  const QDBusMessage call = QDBusMessage::createMethodCall(shellOwner_, QStringLiteral("/org/gnome/ScreenSaver"),
                                                           QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("GetActive"));
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
  // No generation check here: the question goes to the Shell itself and is meant to be answered
  // after the extension has gone, when generation_ has already moved on.
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [done](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusMessage reply = w->reply();
    done(reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("b") &&
         reply.arguments().at(0).toBool());
  });
}

ShellExtensionReport ShellLink::ExtensionReport() const {
  ShellExtensionReport report;
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                                     QStringLiteral("org.gnome.Shell.Extensions"),
                                                     QStringLiteral("GetExtensionInfo"));
  call.setArguments({QString::fromStdString(ExtensionUuid())});
  const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
  // Returning before known is set keeps "the Shell did not answer" apart from "the Shell does not
  // know the extension"; ExtensionInstalled turns the first into Unknown and the second into No.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a{sv}")) return report;
  // An extension the Shell does not know is an empty dictionary.
  const QVariantMap info = qdbus_cast<QVariantMap>(reply.arguments().at(0));
  report.known = !info.isEmpty();
  // The state is a double on the bus; anything else reads as none.
  bool ok = false;
  const double state = info.value(QStringLiteral("state")).toDouble(&ok);
  // The range check comes before the cast because converting a double that does not fit an int is
  // undefined. NaN fails the comparisons as well.
  if (ok && state >= 0 && state <= 1000) report.state = static_cast<int>(state);
  report.error = info.value(QStringLiteral("error")).toString().toStdString();
  return report;
}

ShellLink::Installed ShellLink::ExtensionInstalled() const {
  const ShellExtensionReport report = ExtensionReport();
  if (!report.known) return Installed::Unknown;
  return *report.known ? Installed::Yes : Installed::No;
}

bool ShellLink::EnableExtension() const {
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                                     QStringLiteral("org.gnome.Shell.Extensions"),
                                                     QStringLiteral("EnableExtension"));
  call.setArguments({QString::fromStdString(ExtensionUuid())});
  const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
  // True says only that the Shell accepted the request. The extension counts as there once its
  // name appears on the bus and OnServiceOwner has led to a finished Sync.
  return reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("b") &&
         reply.arguments().at(0).toBool();
}

std::optional<Point> ShellLink::Pointer() {
  if (!synced_) return std::nullopt;
  // At most one question is under way at a time, however often this is called. Each call returns
  // the last known position at once, so the first one after a sync gives nullopt and a later one
  // the answer.
  if (!pointerAsked_) {
    pointerAsked_ = true;
    const int generation = generation_;
    auto* watcher = new QDBusPendingCallWatcher(CallAsync("GetPointer", {}), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* w) {
      w->deleteLater();
      // Returns without touching pointerAsked_: Lose has already reset it, and by now it may stand
      // for a question on the new connection.
      if (generation != generation_) return;
      pointerAsked_ = false;
      const QDBusMessage reply = w->reply();
      if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("ii")) {
        // A failed question forgets the old position, so callers get nullopt rather than a place
        // the cursor may have left.
        pointer_.reset();
        return;
      }
      pointer_ = Point{reply.arguments().at(0).toInt(), reply.arguments().at(1).toInt()};
    });
  }
  return pointer_;
}

}  // namespace tarvik
