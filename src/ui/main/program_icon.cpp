/*
 * Builds the icon from a PNG in Qt's resource system.
 */
#include "ui/main/program_icon.h"

namespace tarvik {

// A wrong path raises no error, the icon just stays blank.
QIcon ProgramIcon() { return QIcon(QStringLiteral(":/tarvik/tarvik32.png")); }

}  // namespace tarvik
