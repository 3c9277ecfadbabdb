// A second client on the session bus for the tests: it owns the bus name given on its command
// line, as another program (or a program that wants the privilege) would, and writes one line
// for every method call it receives, with the member and its string arguments. It answers every
// call with an empty reply, or with --silent never at all, as a process that hangs.
//
//   tarvik_bus_name_holder NAME [--silent]
//
// "holding NAME" is written once the name is its own; it exits 1 when the name cannot be had.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <cstdio>

namespace {

class Everything : public QDBusVirtualObject {
 public:
  explicit Everything(bool silent) : silent_(silent) {}
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    QString line = QStringLiteral("call\t%1\t%2").arg(message.path(), message.member());
    for (const QVariant& arg : message.arguments()) {
      if (arg.metaType() == QMetaType::fromType<QString>()) line += QLatin1Char('\t') + arg.toString();
    }
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  const QString name = QString::fromLocal8Bit(argv[1]);
  const bool silent = argc > 2 && QByteArray(argv[2]) == "--silent";
  QDBusConnection bus = QDBusConnection::sessionBus();
  Everything object(silent);
  if (!bus.isConnected() || !bus.registerVirtualObject(QStringLiteral("/"), &object, QDBusConnection::SubPath)) return 1;
  const auto reply = bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                                      QDBusConnectionInterface::DontAllowReplacement);
  if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) return 1;
  std::printf("holding %s\n", qPrintable(name));
  std::fflush(stdout);
  return app.exec();
}
