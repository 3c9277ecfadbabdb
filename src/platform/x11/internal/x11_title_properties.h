// A window's title properties (WM_NAME and _NET_WM_NAME) read and written back byte for byte:
// type, format and data as the window set them, or the property's absence.
#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvik::x11title {

// The most a kept property may hold. Far above any real title; a larger one is not kept, so the
// window is not given a title that could not be put back whole.
inline constexpr std::size_t kMaxKeptBytes = 16u << 20;

struct Property {
  bool present = false;
  xcb_atom_t type = XCB_ATOM_NONE;
  std::uint8_t format = 0;
  std::string bytes;
  friend bool operator==(const Property&, const Property&) = default;
};

struct TitleProperties {
  Property wmName;
  Property netName;
};

// Reads both properties of `window` whole, in one round trip. nullopt when a reply is missing (the
// window is gone) or a property is larger than kMaxKeptBytes.
std::optional<TitleProperties> Read(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netWmName);

// Writes both back as they were read: a present property with its own type, format and bytes,
// in pieces when it is larger than a request may be; an absent one is deleted. Does not flush.
void Write(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netWmName, const TitleProperties& properties);

}  // namespace tarvik::x11title
