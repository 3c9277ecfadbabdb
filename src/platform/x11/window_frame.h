// The rectangle the user sees of another program's window, and the request that puts it where
// it is wanted. A window manager that frames a window adds its decorations around the client
// (_NET_FRAME_EXTENTS); a program that draws its own title bar and shadow keeps an invisible
// margin inside its window instead (_GTK_FRAME_EXTENTS) and gets no frame. Plain arithmetic on
// the values read from the window's properties, free of X11.
#pragma once

#include <cstdint>
#include <vector>

#include "ports/window_system.h"

namespace tarvik::x11frame {

struct Extents {
  std::int32_t left = 0, right = 0, top = 0, bottom = 0;
  bool Zero() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  friend bool operator==(const Extents&, const Extents&) = default;
};

// What lies between a window's X geometry and what the user sees of it.
struct Frame {
  Extents decorations;  // the window manager's, around the client
  Extents margins;      // the program's own invisible margin, inside the client
  friend bool operator==(const Frame&, const Frame&) = default;
};

// The client window's geometry: its origin in root coordinates (inside the border) and size.
struct Geometry {
  std::int32_t x = 0, y = 0;
  std::int32_t width = 0, height = 0, border = 0;
};

// The client sizes the window accepts (WM_NORMAL_HINTS); 0 where there is no bound.
struct SizeLimits {
  std::int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
  friend bool operator==(const SizeLimits&, const SizeLimits&) = default;
};

// The four values (left, right, top, bottom) of _NET_FRAME_EXTENTS; none when there are fewer.
Extents DecorationsFromCardinals(const std::vector<std::uint32_t>& values);
// The four values of _GTK_FRAME_EXTENTS. The property is the program's own word: a margin that
// is negative or implausibly wide leaves the window without one.
Extents MarginsFromCardinals(const std::vector<std::uint32_t>& values);
// The minimum and maximum size of WM_NORMAL_HINTS (the ICCCM layout of 18 values).
SizeLimits SizeLimitsFromNormalHints(const std::vector<std::uint32_t>& values);

// The outer rectangle as the user sees it, in root coordinates: the client widened by the
// decorations of a framed window, or shrunk by the margins of a window without a frame. A frame
// is what the user sees of a window that has one, so margins count only where there is none,
// and only when they leave something of the window.
Rect VisibleRect(const Geometry& geometry, const Frame& frame);

// A move with NorthWest gravity: the position of the window manager's frame (the client's own
// origin when there is none) and the client's size.
struct MoveRequest {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const MoveRequest&, const MoveRequest&) = default;
};

// The request that makes VisibleRect() become `visible`: the client's size is the visible one
// less the decorations, or grown by the margins; then held within the sizes the window accepts,
// so that a window that cannot take the size keeps the position and gets the nearest size.
MoveRequest MoveFor(const Rect& visible, const Frame& frame, const SizeLimits& limits);

}  // namespace tarvik::x11frame
