// What the program's own windows tell the window manager beyond the toolkit's defaults, on the
// toolkit's own connection to the X server, so that it reaches the server in order with the
// toolkit's requests: the first state of a window, the frame the window manager will give it,
// whether it has taken the window and whether the window is on the screen.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

struct xcb_connection_t;

namespace tarvik {

namespace x11 {
struct Atoms;
}

// The widths of a window manager's frame around a window.
struct FrameMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class OwnWindowHints {
 public:
  // Interns the layer's atoms on `connection`, which outlives this.
  explicit OwnWindowHints(xcb_connection_t* connection);
  ~OwnWindowHints();
  OwnWindowHints(const OwnWindowHints&) = delete;
  OwnWindowHints& operator=(const OwnWindowHints&) = delete;

  xcb_connection_t* Connection() const { return c_; }
  // Asks the window manager to map `window` minimised (ICCCM initial state Iconic) or in the
  // normal state, the next time it is mapped.
  void SetInitialStateIconic(std::uint32_t window, bool iconic);
  // Asks the window manager for the frame it will give the unmapped `window`
  // (_NET_REQUEST_FRAME_EXTENTS) and waits for its answer up to `deadline`; nullopt when it gave
  // none in time.
  std::optional<FrameMargins> RequestFrameExtents(std::uint32_t window, std::chrono::milliseconds deadline);
  // The frame the window manager has set on `window` (_NET_FRAME_EXTENTS); nullopt while there is none.
  std::optional<FrameMargins> FrameExtents(std::uint32_t window);
  // The window manager has taken `window` (it has set ICCCM WM_STATE on it).
  bool Managed(std::uint32_t window);
  // `window` is on the screen now (mapped, its frame too).
  bool Viewable(std::uint32_t window);

 private:
  bool Supported(std::uint32_t root, std::uint32_t atom);

  xcb_connection_t* c_;
  std::unique_ptr<x11::Atoms> atoms_;
};

}  // namespace tarvik
