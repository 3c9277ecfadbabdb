// The entry of the table of window systems for sway: sway's IPC socket places the windows.
#pragma once

#include "ports/window_system_backend.h"

namespace tarvik {

// A Wayland session whose environment names sway's socket (SWAYSOCK).
extern const WindowSystemBackend kSwayBackend;

}  // namespace tarvik
