// The entry of the table of window systems for a Wayfire session: Wayfire's IPC socket places
// the windows.
#pragma once

#include "ports/window_system_backend.h"

namespace tarvik {

// A Wayland session whose programs Wayfire has given its IPC socket (WAYFIRE_SOCKET).
extern const WindowSystemBackend kWayfireBackend;

}  // namespace tarvik
