// What the layer asks of the window manager (EWMH and ICCCM): client messages to the root
// window that move, restore, activate or withdraw a window, and the states a window carries
// into its next map. Requests are only queued here; the caller flushes.
#pragma once

#include <cstdint>

#include "ports/window_system.h"
#include "platform/x11/internal/x11_connection.h"
#include "platform/x11/window_frame.h"

namespace tarvik::x11 {

class WindowManager {
 public:
  explicit WindowManager(Connection& connection) : x_(connection) {}

  // Moves and sizes `w` so that its outer rectangle becomes `outer`, given its frame and the
  // sizes it accepts.
  void MoveResize(xcb_window_t w, const Rect& outer, const x11frame::Frame& frame, const x11frame::SizeLimits& limits);
  // Takes the maximised state (both directions) off `w`.
  void LeaveMaximised(xcb_window_t w);
  // Activates `w` as a pager does; `active` is the window active now (0: none).
  void Activate(xcb_window_t w, xcb_window_t active);
  // Withdraws `w` as ICCCM asks a client to: unmapped, and a synthetic UnmapNotify to the root.
  void Withdraw(xcb_window_t w);
  // Adds or removes the skip-taskbar state of a mapped window.
  void SetSkipTaskbar(xcb_window_t w, bool skip);
  // The same for a window that is not mapped: rewrites its _NET_WM_STATE, which the window
  // manager reads when the window is mapped, and waits until the server has it. False when `w`
  // is not a window (`gone`: the server said so).
  bool SetSkipTaskbarBeforeMap(xcb_window_t w, bool skip, bool* gone);

 private:
  void Message(xcb_window_t w, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1 = 0, std::uint32_t d2 = 0,
               std::uint32_t d3 = 0, std::uint32_t d4 = 0);

  Connection& x_;
};

}  // namespace tarvik::x11
