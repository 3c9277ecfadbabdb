#include "platform/kwin/kwin_backend.h"

#include "platform/kwin/kwin_window_system.h"

namespace tarvik {
namespace {

bool Recognises(const SessionFacts& session) { return session.env.Wayland() && session.busHasName("org.kde.KWin"); }

std::unique_ptr<WindowSystem> Make(BackendContext& context) {
  // A second start finds and brings forward the running instance's main window through X11,
  // which the running instance's window is on: the KWin script and its bus name are the running
  // instance's.
  if (context.anotherInstance) return nullptr;
  // Code that runs inside KWin: the program's own file only.
  auto kwin = std::make_unique<KWinWindowSystem>(context.programFile("tarvik32_kwin.js"), context.tell, &context.x11);
  // Another process holds the program's bus name: nothing goes to KWin, and the X11 layer places
  // XWayland's windows, as in a GNOME session without the extension.
  if (kwin->NameTaken()) return nullptr;
  return kwin;
}

}  // namespace

const WindowSystemBackend kKWinBackend{
    .name = "kwin",
    .shortTitle = "KWin",
    .description = "KWin (KDE Plasma on Wayland)",
    .recognises = Recognises,
    .make = Make,
};

}  // namespace tarvik
