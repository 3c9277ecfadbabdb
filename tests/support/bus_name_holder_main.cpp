// A second client on the session bus for the tests: it owns the bus name given on its command
// line, as another program (or a program that wants the privilege) would, and writes one line
// for every method call it receives, with the member and its string arguments. It answers every
// call with an empty reply, or with --silent never at all, as a process that hangs.
//
//   tarvik_bus_name_holder NAME [--silent | --ask-shell]
//   tarvik_bus_name_holder --peer ADDRESS
//
// "holding NAME" is written once the name is its own; it exits 1 when the name cannot be had.
// Every signal of the extension's window service that reaches it is written as
// "signal\tMEMBER\tARGS". With --ask-shell it then
// asks the program's GNOME Shell extension for the program's connection, as the program does,
// and writes "connect\tADDRESS" or "connect\tERROR"; given a connection, it asks for the
// windows and moves window 1 (see AskPeer). With --peer it does the same on the extension's
// socket at ADDRESS without any name, as a process that read that address off the bus would.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QObject>
#include <QTimer>
#include <cstdio>

namespace {

void Say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

QString Arguments(const QDBusMessage& message) {
  QString text;
  for (const QVariant& arg : message.arguments()) text += QLatin1Char('\t') + arg.toString();
  return text;
}

// What a call came back with: "ok" and its arguments, or the error's name.
QString Outcome(const QDBusMessage& reply) {
  if (reply.type() == QDBusMessage::ReplyMessage) return QStringLiteral("ok") + Arguments(reply);
  return reply.errorName().isEmpty() ? QStringLiteral("no answer") : reply.errorName();
}

class Everything : public QDBusVirtualObject {
 public:
  explicit Everything(bool silent) : silent_(silent) {}
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    QString line = QStringLiteral("call\t%1\t%2").arg(message.path(), message.member());
    for (const QVariant& arg : message.arguments()) {
      if (arg.metaType() == QMetaType::fromType<QString>()) line += QLatin1Char('\t') + arg.toString();
    }
    Say(line);
    if (silent_) {
      // Kept unanswered for as long as the process lives.
      message.setDelayedReply(true);
      return true;
    }
    connection.send(message.createReply());
    return true;
  }
  QString introspect(const QString&) const override { return {}; }

 private:
  bool silent_;
};

// Writes every signal that reaches a connection.
class SignalLog : public QObject {
  Q_OBJECT
 public slots:
  void Signal(const QDBusMessage& message) { Say(QStringLiteral("signal\t%1").arg(message.member()) + Arguments(message)); }
};

const QString kShellPath = QStringLiteral("/org/example/Tarvik32/Shell");
const QString kShellInterface = QStringLiteral("org.example.Tarvik32.Shell");

// Every signal the extension's window service has, from whoever sends it.
void Listen(QDBusConnection& connection, SignalLog& log) {
  for (const char* name : {"WindowCreated", "WindowClosed", "FocusChanged", "TitleChanged", "ClassChanged",
                           "GeometryChanged", "StateChanged", "MonitorsChanged"}) {
    connection.connect(QString(), QString(), kShellInterface, QString::fromLatin1(name), &log,
                       SLOT(Signal(QDBusMessage)));
  }
}

// On the extension's socket: the windows' list, then a move of window 1 to (700,600).
void AskPeer(const QString& address, SignalLog& log) {
  QDBusConnection peer = QDBusConnection::connectToPeer(address, QStringLiteral("peer"));
  if (!peer.isConnected()) {
    Say(QStringLiteral("peer\tnot connected"));
    return;
  }
  Listen(peer, log);
  const QDBusMessage windows =
      peer.call(QDBusMessage::createMethodCall(QString(), kShellPath, kShellInterface, QStringLiteral("GetWindows")),
                QDBus::Block, 3000);
  Say(QStringLiteral("windows\t") + (windows.type() == QDBusMessage::ReplyMessage ? QStringLiteral("ok") : Outcome(windows)));
  QDBusMessage move = QDBusMessage::createMethodCall(QString(), kShellPath, kShellInterface, QStringLiteral("MoveResizeFrame"));
  move.setArguments({QVariant::fromValue(qulonglong{1}), 700, 600, 300, 200});
  Say(QStringLiteral("move\t") + Outcome(peer.call(move, QDBus::Block, 3000)));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  SignalLog log;
  const QByteArray option = argc > 2 ? QByteArray(argv[2]) : QByteArray();
  if (QByteArray(argv[1]) == "--peer") {
    if (argc < 3) return 2;
    AskPeer(QString::fromLocal8Bit(argv[2]), log);
    Say(QStringLiteral("done"));
    return app.exec();
  }
  const QString name = QString::fromLocal8Bit(argv[1]);
  QDBusConnection bus = QDBusConnection::sessionBus();
  Everything object(option == "--silent");
  if (!bus.isConnected() || !bus.registerVirtualObject(QStringLiteral("/"), &object, QDBusConnection::SubPath)) return 1;
  Listen(bus, log);
  const auto reply = bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                                      QDBusConnectionInterface::DontAllowReplacement);
  if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) return 1;
  Say(QStringLiteral("holding %1").arg(name));
  if (option == "--ask-shell") {
    QTimer::singleShot(0, [&] {
      const QDBusMessage connect = bus.call(
          QDBusMessage::createMethodCall(QStringLiteral("org.example.Tarvik32.Shell"), kShellPath,
                                         kShellInterface + QStringLiteral(".Handshake"), QStringLiteral("Connect")),
          QDBus::Block, 3000);
      if (connect.type() == QDBusMessage::ReplyMessage && !connect.arguments().isEmpty()) {
        Say(QStringLiteral("connect\t") + connect.arguments().at(0).toString());
        AskPeer(connect.arguments().at(0).toString(), log);
      } else {
        Say(QStringLiteral("connect\t") + Outcome(connect));
      }
      Say(QStringLiteral("done"));
    });
  }
  return app.exec();
}

#include "bus_name_holder_main.moc"
