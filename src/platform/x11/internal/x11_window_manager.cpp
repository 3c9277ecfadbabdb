#include "platform/x11/internal/x11_window_manager.h"

#include <algorithm>
#include <vector>

#include "platform/x11/internal/x11_windows.h"

namespace tarvik::x11 {
namespace {

// Requests from a pager: the window manager carries them out without second-guessing the user.
constexpr std::uint32_t kSourcePager = 2;
constexpr std::uint32_t kToRoot = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
// _NET_WM_STATE's actions, and the fields a _NET_MOVERESIZE_WINDOW request sets.
constexpr std::uint32_t kStateRemove = 0;
constexpr std::uint32_t kStateAdd = 1;
constexpr std::uint32_t kMoveX = 1u << 8, kMoveY = 1u << 9, kMoveWidth = 1u << 10, kMoveHeight = 1u << 11;

}  // namespace

void WindowManager::Message(xcb_window_t w, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1, std::uint32_t d2,
                            std::uint32_t d3, std::uint32_t d4) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = w;
  event.type = type;
  event.data.data32[0] = d0;
  event.data.data32[1] = d1;
  event.data.data32[2] = d2;
  event.data.data32[3] = d3;
  event.data.data32[4] = d4;
  xcb_send_event(x_.c, 0, x_.root, kToRoot, reinterpret_cast<const char*>(&event));
}

void WindowManager::MoveResize(xcb_window_t w, const Rect& outer, const x11frame::Frame& frame,
                               const x11frame::SizeLimits& limits) {
  // Gravity NorthWest stated explicitly: x and y are the window manager's frame's; the size is
  // the client's.
  const x11frame::MoveRequest r = x11frame::MoveFor(outer, frame, limits);
  const std::uint32_t flags =
      std::uint32_t{XCB_GRAVITY_NORTH_WEST} | kMoveX | kMoveY | kMoveWidth | kMoveHeight | (kSourcePager << 12);
  Message(w, x_.atoms._NET_MOVERESIZE_WINDOW, flags, static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y),
          static_cast<std::uint32_t>(r.width), static_cast<std::uint32_t>(r.height));
}

void WindowManager::LeaveMaximised(xcb_window_t w) {
  Message(w, x_.atoms._NET_WM_STATE, kStateRemove, x_.atoms._NET_WM_STATE_MAXIMIZED_VERT,
          x_.atoms._NET_WM_STATE_MAXIMIZED_HORZ, kSourcePager);
}

void WindowManager::Activate(xcb_window_t w, xcb_window_t active) {
  Message(w, x_.atoms._NET_ACTIVE_WINDOW, kSourcePager, XCB_CURRENT_TIME, active);
}

void WindowManager::Withdraw(xcb_window_t w) {
  // An iconic window is already unmapped, so this request yields no event for it; the synthetic
  // notify below still tells the window manager.
  xcb_unmap_window(x_.c, w);
  xcb_unmap_notify_event_t event{};
  event.response_type = XCB_UNMAP_NOTIFY;
  event.event = x_.root;
  event.window = w;
  xcb_send_event(x_.c, 0, x_.root, kToRoot, reinterpret_cast<const char*>(&event));
}

void WindowManager::SetSkipTaskbar(xcb_window_t w, bool skip) {
  Message(w, x_.atoms._NET_WM_STATE, skip ? kStateAdd : kStateRemove,
          x_.atoms._NET_WM_STATE_SKIP_TASKBAR, 0, kSourcePager);
}

bool WindowManager::SetSkipTaskbarBeforeMap(xcb_window_t w, bool skip, bool* gone) {
  *gone = false;
  x_.CountRoundTrip();
  xcb_generic_error_t* error = nullptr;
  Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      x_.c, xcb_get_property(x_.c, 0, w, x_.atoms._NET_WM_STATE, XCB_ATOM_ATOM, 0, kMaxStateAtoms), &error));
  if (!reply) {
    *gone = WindowIsGone(error);
    std::free(error);
    return false;
  }
  std::vector<std::uint32_t> atoms = PropertyCardinals(reply.get());
  const xcb_atom_t skipAtom = x_.atoms._NET_WM_STATE_SKIP_TASKBAR;
  atoms.erase(std::remove(atoms.begin(), atoms.end(), skipAtom), atoms.end());
  if (skip) atoms.push_back(skipAtom);
  xcb_change_property(x_.c, XCB_PROP_MODE_REPLACE, w, x_.atoms._NET_WM_STATE, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(atoms.size()), atoms.data());
  // The map that follows comes through another connection: the state must be in place before
  // it, or the window manager reads the window's states without it.
  x_.Sync();
  return true;
}

}  // namespace tarvik::x11
