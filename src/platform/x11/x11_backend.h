// The entry of the table of window systems for an X11 desktop: the X11 layer places the windows.
#pragma once

#include "ports/window_system_backend.h"

namespace tarvik {

// Every session that is not a Wayland one, and any session no other entry recognises.
extern const WindowSystemBackend kX11Backend;

}  // namespace tarvik
