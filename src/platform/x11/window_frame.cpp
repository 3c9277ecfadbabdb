#include "platform/x11/window_frame.h"

#include <algorithm>

namespace tarvik::x11frame {
namespace {

// Shadows are some tens of pixels wide; anything beyond this is not a margin to trust.
constexpr std::uint32_t kMaxMargin = 512;
// The largest size an X window can have.
constexpr std::int64_t kMaxWindowSize = 32767;
// ICCCM size hint flags and the places of the sizes among the values.
constexpr std::uint32_t kMinSizeFlag = 1u << 4;
constexpr std::uint32_t kMaxSizeFlag = 1u << 5;
constexpr std::size_t kFlags = 0, kMinWidth = 5, kMinHeight = 6, kMaxWidth = 7, kMaxHeight = 8;

// A size of the hints: a positive 32-bit value, or 0 for none.
std::int32_t HintSize(std::uint32_t value) {
  const auto size = static_cast<std::int32_t>(value);
  return size > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(size, kMaxWindowSize)) : 0;
}

std::int32_t Limited(std::int64_t size, std::int32_t min, std::int32_t max) {
  if (max > 0) size = std::min<std::int64_t>(size, max);
  if (min > 0) size = std::max<std::int64_t>(size, min);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(size, 1, kMaxWindowSize));
}

}  // namespace

Extents DecorationsFromCardinals(const std::vector<std::uint32_t>& values) {
  if (values.size() < 4) return {};
  // Any client can set the property on its own window: a frame wider than the screen's
  // coordinates is not believed.
  const auto extent = [&](std::size_t i) { return static_cast<std::int32_t>(std::min<std::uint32_t>(values[i], 32767)); };
  return {extent(0), extent(1), extent(2), extent(3)};
}

Extents MarginsFromCardinals(const std::vector<std::uint32_t>& values) {
  if (values.size() < 4) return {};
  if (std::any_of(values.begin(), values.begin() + 4, [](std::uint32_t v) { return v > kMaxMargin; })) return {};
  return DecorationsFromCardinals(values);
}

SizeLimits SizeLimitsFromNormalHints(const std::vector<std::uint32_t>& values) {
  SizeLimits limits;
  if (values.size() <= kMaxHeight) return limits;
  const std::uint32_t flags = values[kFlags];
  if (flags & kMinSizeFlag) {
    limits.minWidth = HintSize(values[kMinWidth]);
    limits.minHeight = HintSize(values[kMinHeight]);
  }
  if (flags & kMaxSizeFlag) {
    limits.maxWidth = HintSize(values[kMaxWidth]);
    limits.maxHeight = HintSize(values[kMaxHeight]);
  }
  return limits;
}

Rect VisibleRect(const Geometry& g, const Frame& frame) {
  Rect outer{g.x - g.border, g.y - g.border, g.x + g.width + g.border, g.y + g.height + g.border};
  if (!frame.decorations.Zero()) {
    const Extents& d = frame.decorations;
    return {outer.left - d.left, outer.top - d.top, outer.right + d.right, outer.bottom + d.bottom};
  }
  const Extents& m = frame.margins;
  if (m.left + m.right >= outer.Width() || m.top + m.bottom >= outer.Height()) return outer;
  return {outer.left + m.left, outer.top + m.top, outer.right - m.right, outer.bottom - m.bottom};
}

MoveRequest MoveFor(const Rect& visible, const Frame& frame, const SizeLimits& limits) {
  std::int64_t x = visible.left, y = visible.top;
  std::int64_t width = std::int64_t{visible.right} - visible.left;
  std::int64_t height = std::int64_t{visible.bottom} - visible.top;
  if (!frame.decorations.Zero()) {
    const Extents& d = frame.decorations;
    width -= d.left + d.right;
    height -= d.top + d.bottom;
  } else {
    const Extents& m = frame.margins;
    x -= m.left;
    y -= m.top;
    width += m.left + m.right;
    height += m.top + m.bottom;
  }
  return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
          Limited(width, limits.minWidth, limits.maxWidth), Limited(height, limits.minHeight, limits.maxHeight)};
}

}  // namespace tarvik::x11frame
