/*
 * Lists the platform backends in one constant array that WindowSystems() hands out; a new backend
 * needs its include and an entry after X11, which must stay first.
 */
#include "ui/app/window_system_table.h"

#include "platform/gnome/gnome_backend.h"
#include "platform/kwin/kwin_backend.h"
#include "platform/sway/sway_backend.h"
#include "platform/wayfire/wayfire_backend.h"
#include "platform/x11/x11_backend.h"

namespace tarvik {
namespace {

constexpr const WindowSystemBackend* kWindowSystems[] = {
    &kX11Backend,
    &kKWinBackend,
    &kGnomeBackend,
    &kSwayBackend,
    &kWayfireBackend,
};

}  // namespace

WindowSystemTable WindowSystems() { return kWindowSystems; }

}  // namespace tarvik
