// The entry of the table of window systems for KDE Plasma's Wayland desktop: a script the program
// runs in KWin places the windows.
#pragma once

#include "ports/window_system_backend.h"

namespace tarvik {

// A Wayland session with KWin on the session bus.
extern const WindowSystemBackend kKWinBackend;

}  // namespace tarvik
