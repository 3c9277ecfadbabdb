#include "platform/wayfire/wayfire_backend.h"

#include <cstdlib>

#include "platform/wayfire/wayfire_window_system.h"

namespace tarvik {
namespace {

// Wayfire's plugin ipc gives the programs it starts the socket's path.
std::string SocketPath() {
  const char* path = std::getenv("WAYFIRE_SOCKET");
  return path != nullptr ? path : "";
}

bool Recognises(const SessionFacts& session) {
  return session.env.Wayland() && session.variable && !session.variable("WAYFIRE_SOCKET").empty();
}

std::unique_ptr<WindowSystem> Make(BackendContext& context) {
  // Where the socket or a plugin is missing (the layer has said which), the X11 layer places
  // XWayland's windows.
  auto wayfire = std::make_unique<WayfireWindowSystem>(SocketPath(), context.tell, &context.x11);
  if (!wayfire->Ready()) return nullptr;
  return wayfire;
}

}  // namespace

const WindowSystemBackend kWayfireBackend{
    .name = "wayfire",
    .shortTitle = "Wayfire",
    .description = "Wayfire with its plugins ipc and ipc-rules (the first of its outputs is the screen)",
    .recognises = Recognises,
    .make = Make,
};

}  // namespace tarvik
