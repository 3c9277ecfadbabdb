// The desktop services the program reaches on the D-Bus session bus, for every window system
// that needs them: whether a name is on the bus, desktop notifications and the screen saver's
// state. Other processes on the bus are outside input: a reply is only trusted as far as its
// type.
#pragma once

#include <memory>
#include <string>

#include "ports/desktop_notifier.h"

namespace tarvik {

// Whether some process owns `name` on the session bus; false without a session bus. Asks the
// bus and waits for its answer (at start-up).
bool SessionBusHasName(const std::string& name);

// Notifications through org.freedesktop.Notifications, sent without waiting for the answer.
class BusNotifier final : public DesktopNotifier {
 public:
  void Notify(const Text& body) override;
  void NotifyAndWait(const Text& body) override;

 private:
  void Send(const Text& body, bool wait);
};

// Whether the desktop's screen saver runs (org.freedesktop.ScreenSaver), followed by its
// ActiveChanged signal: asking costs no call. False while no screen saver is on the bus.
// Needs the Qt event loop.
class BusScreenSaver {
 public:
  BusScreenSaver();
  ~BusScreenSaver();
  BusScreenSaver(const BusScreenSaver&) = delete;
  BusScreenSaver& operator=(const BusScreenSaver&) = delete;
  bool Active() const;

  class Watch;

 private:
  std::unique_ptr<Watch> watch_;
};

}  // namespace tarvik
