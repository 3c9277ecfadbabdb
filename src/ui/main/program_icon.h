// The program icon: the main window's and the tray icon's.
#pragma once

#include <QIcon>

namespace tarvik {

QIcon ProgramIcon();

}  // namespace tarvik
