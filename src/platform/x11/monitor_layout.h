// Which part of the X screen is "the screen": the primary monitor, picked from what the server
// says of its monitors, and the shift between root coordinates and the screen's, where the
// primary monitor's top-left corner is (0,0). Plain arithmetic, free of X11.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ports/window_system.h"

namespace tarvik::x11monitors {

// A monitor's area in root coordinates, and whether the server calls it the primary one.
struct Monitor {
  Rect area;
  bool primary = false;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

// A CRTC as RandR 1.2 describes it: the area it shows and the outputs it drives. A CRTC without
// a mode (switched off) shows nothing.
struct Crtc {
  Rect area;
  bool hasMode = false;
  std::vector<std::uint32_t> outputs;
};

// The monitors of a RandR 1.2 server: one per CRTC that shows something (outputs that clone one
// area count once); the primary is the one that drives the primary output.
std::vector<Monitor> MonitorsFromCrtcs(const std::vector<Crtc>& crtcs, std::uint32_t primaryOutput);

// The primary monitor: the one marked primary, else the first (a server without a primary
// output, or with its primary switched off, lists the others in its own order). `root` when no
// monitor shows anything.
Rect PrimaryArea(const std::vector<Monitor>& monitors, const Rect& root);

// Between root coordinates and the screen's, for a screen whose top-left corner lies at
// `origin` in root coordinates. Clamped to 32 bits: a coordinate from outside input may lie near
// the limit.
Rect RootToScreen(const Rect& r, Point origin);
Point RootToScreen(Point p, Point origin);
Point ScreenToRoot(Point p, Point origin);

}  // namespace tarvik::x11monitors
