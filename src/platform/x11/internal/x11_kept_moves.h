// Moves whose outer rectangle is kept for a short while: if the window manager changes the
// decorations meanwhile (a window it has only just taken on, decorations switched), or the
// program its own margins (shadows dropped while maximised, a compositor started), the move is
// sent again with the new frame.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "platform/x11/internal/x11_window_manager.h"
#include "platform/x11/internal/x11_windows.h"

namespace tarvik::x11 {

class KeptMoves {
 public:
  KeptMoves(Connection& connection, Windows& windows, WindowManager& manager)
      : x_(connection), windows_(windows), manager_(manager) {}

  // Sends the move of `t` (the window `w`) to `outer` and keeps it.
  void Move(XWindowId w, Tracked& t, const Rect& outer);
  // Sends a kept move again where the frame changed. Only an event can tell that it did: a tick
  // without new events leaves the moves as they are (expired ones go at the next check).
  void Recheck();
  // The window is no longer followed.
  void Forget(XWindowId w) { moves_.erase(w); }

 private:
  Connection& x_;
  Windows& windows_;
  WindowManager& manager_;
  std::unordered_set<XWindowId> moves_;
  std::uint64_t eventsAtRecheck_ = 0;  // events handled when the kept moves were last checked
};

}  // namespace tarvik::x11
