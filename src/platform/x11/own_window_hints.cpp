#include "platform/x11/own_window_hints.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/x11/internal/x11_atoms.h"
#include "platform/x11/internal/x11_connection.h"

namespace tarvik {

using x11::Owned;

OwnWindowHints::OwnWindowHints(xcb_connection_t* connection)
    : c_(connection), atoms_(std::make_unique<x11::Atoms>()) {
  atoms_->Intern(c_);
}

OwnWindowHints::~OwnWindowHints() = default;

void OwnWindowHints::SetInitialStateIconic(std::uint32_t window, bool iconic) {
  // WM_HINTS: flags, input, initial_state, icon pixmap, icon window, icon x, icon y, icon mask,
  // window group. The toolkit writes the other fields; only the state hint changes here.
  constexpr std::uint32_t kStateHint = 1u << 1;
  constexpr std::uint32_t kNormalState = 1;
  constexpr std::uint32_t kIconicState = 3;
  std::uint32_t hints[9] = {};
  Owned<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr));
  if (reply && reply->format == 32) {
    const int n = std::min(9, xcb_get_property_value_length(reply.get()) / 4);
    std::memcpy(hints, xcb_get_property_value(reply.get()), static_cast<std::size_t>(n) * 4);
  }
  hints[0] |= kStateHint;
  hints[2] = iconic ? kIconicState : kNormalState;
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
  xcb_flush(c_);
}

bool OwnWindowHints::Supported(std::uint32_t root, std::uint32_t atom) {
  Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c_, xcb_get_property(c_, 0, root, atoms_->_NET_SUPPORTED, XCB_ATOM_ATOM, 0, 4096), nullptr));
  if (!reply || reply->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int n = xcb_get_property_value_length(reply.get()) / 4;
  return std::find(atoms, atoms + n, atom) != atoms + n;
}

std::optional<FrameMargins> OwnWindowHints::RequestFrameExtents(std::uint32_t window,
                                                                std::chrono::milliseconds deadline) {
  const xcb_atom_t request = atoms_->_NET_REQUEST_FRAME_EXTENTS;
  const xcb_atom_t extents = atoms_->_NET_FRAME_EXTENTS;
  Owned<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
  if (!geometry || request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE) return std::nullopt;
  if (!Supported(geometry->root, request)) return std::nullopt;
  // A value left from an earlier mapping is no answer to this request.
  xcb_delete_property(c_, window, extents);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = request;
  xcb_send_event(c_, 0, geometry->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c_);
  // The answer is a property of the window, set by the window manager; the toolkit's own event
  // reader takes the events of this connection, so the property is asked for until it is there.
  // Some window managers name the request as supported and do not answer it for a window they
  // have not taken yet.
  const auto until = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (auto answer = FrameExtents(window)) return answer;
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::optional<FrameMargins> OwnWindowHints::FrameExtents(std::uint32_t window) {
  Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c_, xcb_get_property(c_, 0, window, atoms_->_NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 0, 4), nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16) return std::nullopt;
  const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  // Left, right, top, bottom.
  return FrameMargins{static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3])};
}

bool OwnWindowHints::Managed(std::uint32_t window) {
  const xcb_atom_t wmState = atoms_->WM_STATE;
  Owned<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, wmState, wmState, 0, 2), nullptr));
  return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4;
}

bool OwnWindowHints::Viewable(std::uint32_t window) {
  Owned<xcb_get_window_attributes_reply_t> reply(
      xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

}  // namespace tarvik
