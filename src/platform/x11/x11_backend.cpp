#include "platform/x11/x11_backend.h"

namespace tarvik {
namespace {

bool Recognises(const SessionFacts& session) { return !session.env.Wayland(); }

// The X11 layer runs for the program's own windows in every session: it is the one that places.
std::unique_ptr<WindowSystem> Make(BackendContext&) { return nullptr; }

}  // namespace

const WindowSystemBackend kX11Backend{
    .name = "x11",
    .shortTitle = "X11 (EWMH)",
    .description = "X11 with an EWMH window manager",
    .x11WindowsOnly = true,
    .recognises = Recognises,
    .make = Make,
};

}  // namespace tarvik
