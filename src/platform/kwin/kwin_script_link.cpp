#include "platform/kwin/kwin_script_link.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFileInfo>
#include <QThread>
#include <charconv>
#include <utility>

#include "resources/texts.h"

namespace tarvik {
namespace {

const QString kService = QStringLiteral("org.example.Tarvik32");
const QString kPath = QStringLiteral("/KWinScript");
const QString kInterface = QStringLiteral("org.example.Tarvik32.KWinScript");
const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kScripting = QStringLiteral("org.kde.kwin.Scripting");
// The name the script is loaded under: a script of an earlier run of the program is unloaded by it.
const QString kPluginName = QStringLiteral("tarvik32");
constexpr char kProtocol[] = "2";
// The script asks again at once after each answer. An answer with nothing keeps its call alive:
// KWin gives up on a call after the bus's default 25 s, and the script would then stop asking.
// The hold is also how long a script unloaded while all is quiet may go unnoticed (KWin ending
// is seen at once, by its bus name): so it is held as long as is safely inside that limit, and
// an idle program wakes three times a minute for it.
constexpr int kAskHoldMs = 20000;
// How long a script that was run has to say hello before every loaded script is started.
constexpr int kStartFallbackMs = 1000;
// How long an ending program waits for KWin to unload its script.
constexpr int kStopWaitMs = 300;
// How long a started script has to say hello, and to ask again after an answer.
constexpr int kScriptSilenceMs = 3000;

std::optional<std::int64_t> Integer(const QString& text) {
  const std::string s = text.toStdString();
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return value;
}

// `count` integers separated by single blanks, each within 32 bits.
std::optional<std::vector<std::int32_t>> Integers(const QString& text, int count) {
  const QStringList parts = text.split(QLatin1Char(' '));
  if (parts.size() != count) return std::nullopt;
  std::vector<std::int32_t> values;
  for (const QString& part : parts) {
    const auto v = Integer(part);
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
    values.push_back(static_cast<std::int32_t>(*v));
  }
  return values;
}

Rect RectOf(const std::vector<std::int32_t>& xywh) {
  const auto clamp = [](std::int64_t v) {
    return static_cast<std::int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
  };
  return Rect{xywh[0], xywh[1], clamp(std::int64_t{xywh[0]} + xywh[2]), clamp(std::int64_t{xywh[1]} + xywh[3])};
}

// KWin's window ids are braced UUIDs; anything else is refused before it names a window.
bool IsWindowId(const QString& id) {
  if (id.isEmpty() || id.size() > 64) return false;
  for (const QChar c : id) {
    if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
          c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char('-'))) {
      return false;
    }
  }
  return true;
}

Text TextOf(const QString& s) { return s.toStdU32String(); }

}  // namespace

KWinScriptLink::KWinScriptLink(QString scriptPath, KWinScriptEvents events)
    : scriptPath_(std::move(scriptPath)), events_(std::move(events)), bus_(QDBusConnection::sessionBus()) {
  askTimeout_.setSingleShot(true);
  QObject::connect(&askTimeout_, &QTimer::timeout, this, [this] {
    if (pendingAsk_) {
      Deliver();
    } else if (running_ || !kwinOwner_.isEmpty()) {
      // The script stopped asking (or never said hello): it is loaded again.
      ScriptFailed(texts::kKWinSilent);
      LoadScript();
    }
  });
}

KWinScriptLink::~KWinScriptLink() {
  Stop();
  if (!bus_.isConnected()) return;
  bus_.unregisterObject(kPath);
  bus_.unregisterService(kService);
}

void KWinScriptLink::Stop() {
  if (stopped_ || !bus_.isConnected()) return;
  stopped_ = true;
  running_ = false;
  askTimeout_.stop();
  ++loadGeneration_;
  if (pendingAsk_) bus_.send(pendingAsk_->createReply(QVariant(QStringList{QStringLiteral("stop")})));
  pendingAsk_.reset();
  if (kwinOwner_.isEmpty()) return;
  const QDBusMessage unload = QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting,
                                                             QStringLiteral("unloadScript"))
                              << kPluginName;
  bus_.call(unload, QDBus::Block, kStopWaitMs);
}

bool KWinScriptLink::Start() {
  if (!bus_.isConnected() || bus_.interface() == nullptr) {
    ScriptFailed(texts::kKWinNoBus);
    return false;
  }
  if (!QFileInfo(scriptPath_).isFile()) {
    ScriptFailed(texts::kKWinNoScript);
    return false;
  }
  if (!bus_.registerVirtualObject(kPath, this, QDBusConnection::SingleNode) || !bus_.registerService(kService)) {
    ScriptFailed(texts::kKWinBusNameTaken);
    return false;
  }
  auto* watcher = new QDBusServiceWatcher(kKWin, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
  QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                   [this](const QString&, const QString&, const QString& now) { KWinOwnerChanged(now); });
  const QDBusReply<QString> owner = bus_.interface()->serviceOwner(kKWin);
  KWinOwnerChanged(owner.isValid() ? owner.value() : QString());
  return true;
}

void KWinScriptLink::KWinOwnerChanged(const QString& owner) {
  if (owner == kwinOwner_ && !owner.isEmpty()) return;
  const bool hadKWin = !kwinOwner_.isEmpty();
  kwinOwner_ = owner;
  pendingAsk_.reset();
  if (hadKWin || owner.isEmpty()) ScriptFailed(texts::kKWinGone);
  if (!owner.isEmpty()) LoadScript();
}

void KWinScriptLink::LoadScript() {
  if (stopped_) return;
  const int generation = ++loadGeneration_;
  askTimeout_.start(kScriptSilenceMs);
  const auto call = [this](const QString& path, const QString& interface, const QString& method,
                           const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(kKWin, path, interface, method);
    m.setArguments(args);
    return new QDBusPendingCallWatcher(bus_.asyncCall(m), this);
  };
  // A script left by an earlier run of the program goes first; the answer does not matter.
  auto* unload = call(QStringLiteral("/Scripting"), kScripting, QStringLiteral("unloadScript"), {kPluginName});
  QObject::connect(unload, &QDBusPendingCallWatcher::finished, this, [=, this](QDBusPendingCallWatcher* u) {
    u->deleteLater();
    if (generation != loadGeneration_) return;
    auto* load = call(QStringLiteral("/Scripting"), kScripting, QStringLiteral("loadScript"), {scriptPath_, kPluginName});
    QObject::connect(load, &QDBusPendingCallWatcher::finished, this, [=, this](QDBusPendingCallWatcher* l) {
      l->deleteLater();
      if (generation != loadGeneration_) return;
      const QDBusPendingReply<int> id = *l;
      // Refused (a script of the same name that KWin has not let go of yet counts too): tried
      // again when the silence timer runs out.
      if (!id.isValid() || id.value() < 0) {
        ScriptFailed(texts::kKWinRefused);
        askTimeout_.start(kScriptSilenceMs);
        return;
      }
      RunScript(id.value());
    });
  });
}

// KWin 6 puts a loaded script at /Scripting/Script<id>, 5.27 at /<id>. KWin 5.27 can give a
// script the id of one still loaded once another was unloaded, and the path then names the
// other: a script that has not said hello soon is started with every loaded script not yet
// running.
void KWinScriptLink::RunScript(int id) {
  const int generation = loadGeneration_;
  QTimer::singleShot(kStartFallbackMs, this, [=, this] {
    if (generation != loadGeneration_ || running_) return;
    bus_.call(QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting, QStringLiteral("start")),
              QDBus::NoBlock);
  });
  const QString number = QString::number(id);
  const QDBusMessage run6 = QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting/Script") + number,
                                                           QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"));
  auto* first = new QDBusPendingCallWatcher(bus_.asyncCall(run6), this);
  QObject::connect(first, &QDBusPendingCallWatcher::finished, this, [=, this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    if (generation != loadGeneration_ || !w->isError()) return;
    const QDBusMessage run5 = QDBusMessage::createMethodCall(kKWin, QStringLiteral("/") + number,
                                                             QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"));
    bus_.call(run5, QDBus::NoBlock);
  });
}

void KWinScriptLink::ScriptFailed(const std::string& why) {
  const bool wasRunning = running_;
  running_ = false;
  pendingAsk_.reset();
  queue_.clear();
  if (wasRunning && events_.lost) events_.lost();
  if (warned_) return;
  warned_ = true;
  if (events_.warn) events_.warn({NoticeTopic::KWinScript, texts::kKWinScriptNotRunning + why});
}

void KWinScriptLink::Send(const QStringList& request) {
  if (!running_) return;
  queue_.push_back(request.join(QLatin1Char('\t')));
  if (pendingAsk_) Deliver();
}

void KWinScriptLink::Deliver() {
  if (!pendingAsk_) return;
  bus_.send(pendingAsk_->createReply(QVariant(queue_)));
  pendingAsk_.reset();
  queue_.clear();
  // The script asks again at once; silence means it has stopped.
  askTimeout_.start(kScriptSilenceMs);
}

bool KWinScriptLink::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  Q_UNUSED(connection);
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  message.setDelayedReply(true);
  // Handled in the program's thread, where the link's state lives.
  QMetaObject::invokeMethod(
      this,
      [this, message] {
        const auto refuse = [&](const QString& name, const QString& why) {
          if (!message.isReplyRequired()) return;
          bus_.send(message.createErrorReply(name, why));
        };
        if (kwinOwner_.isEmpty() || message.service() != kwinOwner_) {
          refuse(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), QStringLiteral("only KWin may call"));
          return;
        }
        if (message.interface() != kInterface) {
          refuse(QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"), message.interface());
          return;
        }
        QStringList args;
        for (const QVariant& arg : message.arguments()) {
          if (arg.metaType() != QMetaType::fromType<QString>()) {
            refuse(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), QStringLiteral("strings only"));
            return;
          }
          args.push_back(arg.toString());
        }
        if (message.member() == QLatin1String("Requests")) {
          if (!running_) {
            bus_.send(message.createReply(QVariant(QStringList{QStringLiteral("stop")})));
            return;
          }
          if (pendingAsk_) bus_.send(pendingAsk_->createReply(QVariant(QStringList())));
          pendingAsk_ = message;
          if (!queue_.isEmpty()) {
            Deliver();
          } else {
            askTimeout_.start(kAskHoldMs);
          }
          return;
        }
        Handle(message.member(), args);
        if (message.isReplyRequired()) bus_.send(message.createReply());
      },
      Qt::QueuedConnection);
  return true;
}

void KWinScriptLink::Handle(const QString& member, const QStringList& args) {
  if (stopped_) return;
  if (member == QLatin1String("Hello") && args.size() == 2) {
    if (args[0] != QLatin1String(kProtocol)) {
      ScriptFailed(texts::kKWinOtherScript);
      return;
    }
    running_ = true;
    if (warned_ && events_.warn) events_.warn({NoticeTopic::KWinScript, texts::kKWinScriptRunning, true});
    warned_ = false;
    queue_.clear();
    if (events_.started) events_.started();
    queue_.push_back(QStringLiteral("report"));
    return;
  }
  if (!running_) return;
  if (member == QLatin1String("Window") && args.size() == 8 && IsWindowId(args[0])) {
    const auto pid = Integer(args[4]);
    const auto xid = Integer(args[5]);
    const auto flags = Integers(args[6], 3);
    const auto frame = Integers(args[7], 4);
    if (!pid || !xid || !flags || !frame || *xid < 0 || *xid > UINT32_MAX || (*frame)[2] < 0 || (*frame)[3] < 0) return;
    KWinWindowReport report;
    report.id = args[0].toStdString();
    report.caption = TextOf(args[1]);
    report.resourceClass = TextOf(args[2]);
    report.resourceName = TextOf(args[3]);
    if (*pid > 0 && *pid <= UINT32_MAX) report.pid = static_cast<std::uint32_t>(*pid);
    report.x11Id = static_cast<std::uint32_t>(*xid);
    report.normal = (*flags)[0] != 0;
    report.minimized = (*flags)[1] != 0;
    report.maximized = (*flags)[2] != 0;
    report.frame = RectOf(*frame);
    if (events_.window) events_.window(report);
  } else if (member == QLatin1String("Removed") && args.size() == 1 && IsWindowId(args[0])) {
    if (events_.removed) events_.removed(args[0].toStdString());
  } else if (member == QLatin1String("Active") && args.size() == 1 && (args[0].isEmpty() || IsWindowId(args[0]))) {
    if (events_.activated) events_.activated(args[0].toStdString());
  } else if (member == QLatin1String("Screen") && args.size() == 1) {
    const auto r = Integers(args[0], 4);
    if (r && (*r)[2] > 0 && (*r)[3] > 0 && events_.primaryOutput) events_.primaryOutput(RectOf(*r));
  } else if (member == QLatin1String("Cursor") && args.size() == 1) {
    const auto p = Integers(args[0], 2);
    if (p && events_.cursor) events_.cursor(Point{(*p)[0], (*p)[1]});
  }
}

QString KWinScriptLink::introspect(const QString&) const {
  return QStringLiteral("<interface name=\"org.example.Tarvik32.KWinScript\"/>");
}

}  // namespace tarvik
