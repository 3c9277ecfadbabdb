// Who holds a name on a bus, in words for the user: the process and its program as the bus
// daemon and /proc tell them, so that a message about a name taken says by whom.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <string>

namespace tarvik {

// "process 4242 (/usr/bin/python3.11)"; the connection's unique name when the bus does not
// say which process it is; "" when no one holds `name`. Asks the bus and waits (at start-up).
std::string DescribeNameOwner(const QDBusConnection& bus, const QString& name);

}  // namespace tarvik
