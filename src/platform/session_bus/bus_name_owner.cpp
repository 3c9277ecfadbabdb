/*
 * Turns a bus name into words by going from the name to its unique owner, then to a process id,
 * then to a program path from /proc. Each step that fails shortens the answer rather than raising
 * an error.
 */
#include "platform/session_bus/bus_name_owner.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFile>
#include <QFileInfo>

namespace tarvik {

std::string DescribeNameOwner(const QDBusConnection& bus, const QString& name) {
  QDBusConnectionInterface* daemon = bus.interface();
  if (daemon == nullptr) return {};
  const QDBusReply<QString> owner = daemon->serviceOwner(name);
  if (!owner.isValid() || owner.value().isEmpty()) return {};
  // Asked by unique name, so the answer stays with the owner found above even if the name changes
  // hands meanwhile.
  const QDBusReply<uint> pid = daemon->servicePid(owner.value());
  if (!pid.isValid() || pid.value() == 0) return "connection " + owner.value().toStdString();
  const QString proc = QStringLiteral("/proc/%1/").arg(pid.value());
  QString program = QFileInfo(proc + QStringLiteral("exe")).symLinkTarget();
  if (program.isEmpty()) {
    // Another user's process: its name is all /proc shows.
    QFile comm(proc + QStringLiteral("comm"));
    if (comm.open(QIODevice::ReadOnly)) program = QString::fromUtf8(comm.read(64)).trimmed();
  }
  std::string said = "process " + std::to_string(pid.value());
  if (!program.isEmpty()) said += " (" + program.toStdString() + ")";
  return said;
}

}  // namespace tarvik
