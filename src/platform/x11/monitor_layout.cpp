#include "platform/x11/monitor_layout.h"

#include <algorithm>

#include "core/int32.h"

namespace tarvik::x11monitors {
namespace {

std::int32_t Shifted(std::int32_t v, std::int64_t by) {
  return ClampToInt32(v + by);
}

bool ShowsSomething(const Rect& r) { return r.Width() > 0 && r.Height() > 0; }

}  // namespace

std::vector<Monitor> MonitorsFromCrtcs(const std::vector<Crtc>& crtcs, std::uint32_t primaryOutput) {
  std::vector<Monitor> monitors;
  for (const Crtc& crtc : crtcs) {
    if (!crtc.hasMode || crtc.outputs.empty() || !ShowsSomething(crtc.area)) continue;
    const bool primary =
        primaryOutput != 0 && std::find(crtc.outputs.begin(), crtc.outputs.end(), primaryOutput) != crtc.outputs.end();
    // Clones merge into the first entry with the same area, which becomes primary if any of them
    // drives the primary output.
    auto same = std::find_if(monitors.begin(), monitors.end(), [&](const Monitor& m) { return m.area == crtc.area; });
    if (same != monitors.end()) {
      same->primary = same->primary || primary;
      continue;
    }
    monitors.push_back(Monitor{crtc.area, primary});
  }
  return monitors;
}

Rect PrimaryArea(const std::vector<Monitor>& monitors, const Rect& root) {
  const Monitor* first = nullptr;
  for (const Monitor& m : monitors) {
    if (!ShowsSomething(m.area)) continue;
    if (m.primary) return m.area;
    if (!first) first = &m;
  }
  return first ? first->area : root;
}

Rect RootToScreen(const Rect& r, Point origin) {
  // Widened before negating, because -INT32_MIN does not fit in 32 bits. With origin.x = 1920,
  // root x 2000 becomes 80.
  const std::int64_t dx = -std::int64_t{origin.x}, dy = -std::int64_t{origin.y};
  return Rect{Shifted(r.left, dx), Shifted(r.top, dy), Shifted(r.right, dx), Shifted(r.bottom, dy)};
}

Point RootToScreen(Point p, Point origin) {
  return Point{Shifted(p.x, -std::int64_t{origin.x}), Shifted(p.y, -std::int64_t{origin.y})};
}

Point ScreenToRoot(Point p, Point origin) { return Point{Shifted(p.x, origin.x), Shifted(p.y, origin.y)}; }

}  // namespace tarvik::x11monitors
