#include "platform/kwin/kwin_script_link.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <charconv>
#include <utility>

#include "core/int32.h"
#include "platform/session_bus/bus_name_owner.h"
#include "resources/texts.h"

namespace tarvik {
namespace {

const QString kService = QStringLiteral("org.example.Tarvik32");
const QString kPath = QStringLiteral("/KWinScript");
const QString kInterface = QStringLiteral("org.example.Tarvik32.KWinScript");
const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kScripting = QStringLiteral("org.kde.kwin.Scripting");
// The name the script is loaded under: a script of an earlier run of the program is unloaded by
// it. KWin 5.27 numbers a script by how many are loaded, so after another script was unloaded a
// new one can get the number of one still loaded, and no object of its own: it is then loaded
// once more under the next name (the copies before it stay loaded, unrun, until the script says
// hello), up to this many names.
const QString kPluginName = QStringLiteral("tarvik32");
constexpr int kPluginNames = 8;
constexpr char kProtocol[] = "3";
// The script asks again at once after each answer. An answer with nothing keeps its call alive:
// the script takes a program that leaves its call unanswered for 8 s for gone and unloads
// itself, so that a script whose program was killed stops within seconds. An idle program
// wakes twelve times a minute for it.
constexpr int kAskHoldMs = 5000;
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
  return Rect{xywh[0], xywh[1], ClampToInt32(std::int64_t{xywh[0]} + xywh[2]),
              ClampToInt32(std::int64_t{xywh[1]} + xywh[3])};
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
  for (int attempt = kPluginNames - 1; attempt >= 0; --attempt) {
    const QDBusMessage unload = QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting,
                                                               QStringLiteral("unloadScript"))
                                << PluginName(attempt);
    // The last one waits: KWin answers in order, so every unload has been done then.
    if (attempt > 0) {
      bus_.send(unload);
    } else {
      bus_.call(unload, QDBus::Block, kStopWaitMs);
    }
  }
}

QString KWinScriptLink::PluginName(int attempt) const {
  return attempt == 0 ? kPluginName : kPluginName + QStringLiteral("-") + QString::number(attempt + 1);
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
  if (!bus_.registerVirtualObject(kPath, this, QDBusConnection::SingleNode)) {
    ScriptFailed(texts::kKWinNoBus);
    return false;
  }
  if (!bus_.registerService(kService)) {
    nameTaken_ = true;
    const std::string holder = DescribeNameOwner(bus_, kService);
    if (events_.warn) {
      events_.warn({NoticeTopic::BusName, texts::kKWinBusNameTakenBefore + (holder.empty() ? std::string("?") : holder) +
                                              texts::kKWinBusNameTakenAfter});
    }
    warned_ = true;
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
  if (hadKWin || owner.isEmpty()) ScriptFailed(texts::kKWinGone, true);
  if (!owner.isEmpty()) LoadScript();
}

void KWinScriptLink::LoadScript() {
  if (stopped_) return;
  const int generation = ++loadGeneration_;
  askTimeout_.start(kScriptSilenceMs);
  // Scripts left by an earlier run of the program go first; the answers do not matter, and the
  // last comes after the others.
  for (int attempt = kPluginNames - 1; attempt > 0; --attempt) {
    bus_.send(QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting, QStringLiteral("unloadScript"))
              << PluginName(attempt));
  }
  QDBusMessage unload = QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting,
                                                       QStringLiteral("unloadScript"))
                        << PluginName(0);
  auto* u = new QDBusPendingCallWatcher(bus_.asyncCall(unload), this);
  QObject::connect(u, &QDBusPendingCallWatcher::finished, this, [=, this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    if (generation != loadGeneration_) return;
    ListScriptNodes([=, this](QStringList before) {
      if (generation == loadGeneration_) LoadAs(0, before);
    });
  });
}

// The paths of KWin's script objects: /<id> on 5.27, /Scripting/Script<id> on KWin 6.
void KWinScriptLink::ListScriptNodes(std::function<void(QStringList)> then) {
  const auto introspect = [this](const QString& path) {
    return bus_.asyncCall(QDBusMessage::createMethodCall(kKWin, path, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                         QStringLiteral("Introspect")));
  };
  auto* top = new QDBusPendingCallWatcher(introspect(QStringLiteral("/")), this);
  const QDBusPendingCall scripting = introspect(QStringLiteral("/Scripting"));
  QObject::connect(top, &QDBusPendingCallWatcher::finished, this, [=, this](QDBusPendingCallWatcher* t) {
    t->deleteLater();
    auto* inner = new QDBusPendingCallWatcher(scripting, this);
    const QDBusPendingReply<QString> topXml = *t;
    const QString topText = topXml.isValid() ? topXml.value() : QString();
    QObject::connect(inner, &QDBusPendingCallWatcher::finished, this, [=](QDBusPendingCallWatcher* i) {
      i->deleteLater();
      const QDBusPendingReply<QString> innerXml = *i;
      static const QRegularExpression node(QStringLiteral("<node name=\"([^\"]+)\""));
      QStringList paths;
      for (auto m = node.globalMatch(topText); m.hasNext();) {
        const QString name = m.next().captured(1);
        if (Integer(name)) paths.push_back(QStringLiteral("/") + name);
      }
      if (innerXml.isValid()) {
        for (auto m = node.globalMatch(innerXml.value()); m.hasNext();) {
          const QString name = m.next().captured(1);
          if (name.startsWith(QLatin1String("Script"))) paths.push_back(QStringLiteral("/Scripting/") + name);
        }
      }
      then(paths);
    });
  });
}

// Loads the script under the name of `attempt`; the object that was not there before is the
// script's own, and only that one is run. None new: its number is another's (see kPluginNames).
void KWinScriptLink::LoadAs(int attempt, const QStringList& nodesBefore) {
  const int generation = loadGeneration_;
  QDBusMessage m = QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting, QStringLiteral("loadScript"));
  m.setArguments({scriptPath_, PluginName(attempt)});
  auto* load = new QDBusPendingCallWatcher(bus_.asyncCall(m), this);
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
    const QString number = QString::number(id.value());
    ListScriptNodes([=, this](QStringList after) {
      if (generation != loadGeneration_) return;
      for (const QString& path : {QStringLiteral("/Scripting/Script") + number, QStringLiteral("/") + number}) {
        if (after.contains(path) && !nodesBefore.contains(path)) {
          pluginAttempt_ = attempt;
          RunScript(path);
          return;
        }
      }
      if (attempt + 1 >= kPluginNames) {
        ScriptFailed(texts::kKWinRefused);
        return;
      }
      askTimeout_.start(kScriptSilenceMs);
      LoadAs(attempt + 1, after);
    });
  });
}

void KWinScriptLink::RunScript(const QString& path) {
  bus_.call(QDBusMessage::createMethodCall(kKWin, path, QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run")),
            QDBus::NoBlock);
}

void KWinScriptLink::ScriptFailed(const std::string& why, bool kwinEnded) {
  const bool wasRunning = running_;
  running_ = false;
  token_.clear();
  pendingAsk_.reset();
  queue_.clear();
  if ((wasRunning || kwinEnded) && events_.lost) events_.lost(kwinEnded);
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
          // Only the script of the latest hello is asked anything; an older one is told to stop.
          if (!running_ || args.size() != 1 || args[0] != token_) {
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
        if (message.member() == QLatin1String("Hello")) {
          Handle(message.member(), args);
          // Where the script sends everything from now on, the name KWin knows it by, and the
          // token of its requests.
          if (message.isReplyRequired()) {
            bus_.send(message.createReply(running_ ? QVariantList{bus_.baseService(), PluginName(pluginAttempt_), token_}
                                                   : QVariantList{QString(), QString(), QString()}));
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
    if (pendingAsk_) bus_.send(pendingAsk_->createReply(QVariant(QStringList{QStringLiteral("stop")})));
    pendingAsk_.reset();
    token_ = QString::number(QRandomGenerator::system()->generate64(), 16);
    // The copies loaded only to move past another script's number are not needed any more:
    // nothing of the program stays in KWin that would not end with the program.
    for (int attempt = 0; attempt < kPluginNames; ++attempt) {
      if (attempt == pluginAttempt_) continue;
      bus_.send(QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting, QStringLiteral("unloadScript"))
                << PluginName(attempt));
    }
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
  } else if (member == QLatin1String("Reported") && args.isEmpty()) {
    if (events_.reported) events_.reported();
  } else if (member == QLatin1String("Cursor") && args.size() == 1) {
    const auto p = Integers(args[0], 2);
    if (p && events_.cursor) events_.cursor(Point{(*p)[0], (*p)[1]});
  }
}

QString KWinScriptLink::introspect(const QString&) const {
  return QStringLiteral("<interface name=\"org.example.Tarvik32.KWinScript\"/>");
}

}  // namespace tarvik
