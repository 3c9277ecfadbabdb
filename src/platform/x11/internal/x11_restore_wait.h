// The restore of a maximised window, as the layer waits for it. A window manager carries out the
// request in its own time; the caller reads the restored rectangle next, so the request is
// complete only when the state is gone and the window has been given another size.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/x11/internal/x11_connection.h"
#include "platform/x11/internal/x11_window_manager.h"
#include "platform/x11/internal/x11_windows.h"

namespace tarvik::x11 {

class RestoreWait {
 public:
  RestoreWait(Connection& connection, Windows& windows, WindowManager& manager)
      : x_(connection), windows_(windows), manager_(manager) {}

  // One request under way (a wait may run inside another).
  struct Pending {
    XWindowId window = 0;
    std::uint64_t configuresBefore = 0;
    std::int32_t maximisedWidth = 0, maximisedHeight = 0;
  };
  // Asks the window manager to take the maximised state off `w`; nullopt when there is nothing
  // to wait for (the window is gone or its size unknown).
  std::optional<Pending> Request(XWindowId w);
  // Reads the events that came (they go to `sink`) and tells whether the wait is over: the
  // window was restored, has gone, or the connection was lost.
  bool Over(const Pending& pending, Connection::EventSink& sink);

 private:
  Connection& x_;
  Windows& windows_;
  WindowManager& manager_;
};

}  // namespace tarvik::x11
