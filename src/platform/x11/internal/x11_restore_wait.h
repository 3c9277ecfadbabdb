// The wait for the window manager to restore a maximised window. A window manager carries out
// the request in its own time; the caller reads the restored rectangle next, so the request is
// complete only when the state is gone and the window has been given another size.
#pragma once

#include <functional>

#include "platform/x11/internal/x11_connection.h"
#include "platform/x11/internal/x11_window_manager.h"
#include "platform/x11/internal/x11_windows.h"

namespace tarvik::x11 {

class RestoreWait {
 public:
  RestoreWait(Connection& connection, Windows& windows, WindowManager& manager)
      : x_(connection), windows_(windows), manager_(manager) {}

  // Called about every 10 ms while the wait goes on, so that the program can handle its own
  // events meanwhile (its windows keep being drawn). It may call the layer again.
  void SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }
  // A wait is under way (further up the stack): entries must stay where they are.
  bool Waiting() const { return depth_ > 0; }

  // Asks the window manager to take the maximised state off `w` and waits, at most 500 ms, until
  // it has. Events read meanwhile go to `sink`.
  void LeaveMaximisedAndWait(XWindowId w, Connection::EventSink& sink);

 private:
  Connection& x_;
  Windows& windows_;
  WindowManager& manager_;
  std::function<void()> handler_;
  int depth_ = 0;
};

}  // namespace tarvik::x11
