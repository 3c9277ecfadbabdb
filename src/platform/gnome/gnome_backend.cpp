#include "platform/gnome/gnome_backend.h"

#include "platform/gnome/gnome_window_system.h"
#include "resources/texts.h"

namespace tarvik {
namespace {

bool Recognises(const SessionFacts& session) { return session.env.Wayland() && session.busHasName("org.gnome.Shell"); }

std::unique_ptr<WindowSystem> Make(BackendContext& context) {
  // While the extension is not there (not installed, not enabled, GNOME Shell restarting) the X11
  // layer places XWayland's windows.
  auto gnome = std::make_unique<GnomeWindowSystem>(context.x11, context.tell);
  gnome->Start();
  // Where GNOME Shell can enable the extension (installed, known, not enabled), the program offers
  // it once after the start, and asks the Shell on the user's yes.
  GnomeWindowSystem* offering = gnome.get();
  context.offer(UserOffer{
      .question = [offering] {
        return text::FromUtf8(texts::NamingExtension(texts::kGnomeEnableQuestion, offering->ExtensionUuid()));
      },
      .title = texts::kNoticeGnomeExtensionTitle,
      .stillOpen = [offering] { return offering->EnableOffered(); },
      .accepted = [offering] { offering->EnableExtension(); },
  });
  return gnome;
}

}  // namespace

const WindowSystemBackend kGnomeBackend{
    .name = "gnome",
    .shortTitle = "GNOME Shell",
    .description = "GNOME Shell with the program's extension (GNOME on Wayland)",
    .recognises = Recognises,
    .make = Make,
};

}  // namespace tarvik
