#include "platform/sway/sway_backend.h"

#include <cstdlib>

#include "platform/sway/sway_window_system.h"

namespace tarvik {
namespace {

bool Recognises(const SessionFacts& session) {
  return session.env.Wayland() && session.variable && !session.variable("SWAYSOCK").empty();
}

// Where sway cannot be reached, the user is told why, and the X11 layer places Xwayland's windows.
std::unique_ptr<WindowSystem> Make(BackendContext& context) {
  const char* socket = std::getenv("SWAYSOCK");
  return SwayWindowSystem::Connect(socket != nullptr ? socket : "", context.output, context.tell);
}

}  // namespace

const WindowSystemBackend kSwayBackend{
    .name = "sway",
    .shortTitle = "sway",
    .description = "sway, through its IPC socket (the screen is sway's first output unless --output=NAME names one)",
    .recognises = Recognises,
    .make = Make,
};

}  // namespace tarvik
