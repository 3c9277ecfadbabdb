// The entry of the table of window systems for GNOME on Wayland: the program's GNOME Shell
// extension places the windows.
#pragma once

#include "ports/window_system_backend.h"

namespace tarvik {

// A Wayland session with GNOME Shell on the session bus.
extern const WindowSystemBackend kGnomeBackend;

}  // namespace tarvik
