// The X11 layer's feed of the window table: it follows the top-level windows through their
// events, marks what an event made stale, and fetches all that is stale in one batch of requests
// when a question needs it. The facts it keeps come from the windows' properties (_NET_WM_STATE,
// WM_STATE, titles, WM_CLASS, _NET_WM_PID, _NET_FRAME_EXTENTS, _GTK_FRAME_EXTENTS,
// WM_NORMAL_HINTS) and the window manager's root properties (_NET_ACTIVE_WINDOW,
// _NET_CLIENT_LIST).
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/x11/internal/x11_active_notices.h"
#include "platform/x11/internal/x11_connection.h"
#include "platform/x11/window_frame.h"
#include "platform/window_table/window_table.h"

namespace tarvik::x11 {

using XWindowId = std::uint32_t;
using Existence = WindowExistence;
inline XWindowId Xid(NativeWindowId id) { return static_cast<XWindowId>(id); }

// What of a window has to be fetched again.
enum Stale : std::uint32_t {
  kNetState = 1u << 0,
  kWmState = 1u << 1,
  kNetName = 1u << 2,
  kWmName = 1u << 3,
  kClass = 1u << 4,
  kNetPid = 1u << 5,
  kExtents = 1u << 6,
  kClientPid = 1u << 7,
  kMargins = 1u << 8,
  kSizeHints = 1u << 9,
  kEverything = (1u << 10) - 1,
};
inline constexpr std::uint32_t kStates = kNetState | kWmState;
inline constexpr std::uint32_t kTitles = kNetName | kWmName;
inline constexpr std::uint32_t kFrame = kExtents | kMargins;

inline constexpr std::uint32_t kMaxStateAtoms = 64;

// The values of a 32-bit property; none for another format or no reply.
std::vector<std::uint32_t> PropertyCardinals(const xcb_get_property_reply_t* reply);

// A move whose outer rectangle is kept for a short while (see KeptMoves).
struct PendingMove {
  Rect outer;
  x11frame::Frame sentWith;
  std::chrono::steady_clock::time_point until;
};

// What the layer keeps of a window beside its facts: the properties the facts come from.
struct X11Window {
  std::vector<xcb_atom_t> netState;
  bool hidden = false;
  int wmState = -1;  // ICCCM: 0 withdrawn, 1 normal, 3 iconic; -1 absent
  bool hasNetName = false;
  Text netName;
  Text wmName;
  std::optional<std::uint32_t> netPid;
  std::optional<std::uint32_t> clientPid;
  x11frame::Extents extents;  // the window manager's frame
  x11frame::Extents margins;  // the program's own invisible margin
  x11frame::SizeLimits limits;
  x11frame::Frame frame() const { return {extents, margins}; }
  x11frame::Geometry geometry;  // as last fetched; valid while the entry's outer rectangle is known
  std::optional<PendingMove> pending;
  std::uint64_t configures = 0;  // ConfigureNotify events of the window itself
  std::int32_t configuredWidth = 0, configuredHeight = 0;  // the size the last of them gave
};
using Tracked = WindowEntry<X11Window>;

class Windows {
 public:
  explicit Windows(Connection& connection);

  WindowTable<X11Window> table{kEverything};  // by X id
  std::unordered_set<XWindowId> rootChildren;
  ActiveWindowNotices activeNotices;

  // The handle of the window `w` (0: none). The window is followed from now on: its events are
  // selected at once, so that its end is seen (a DestroyNotify, or an error if it is gone
  // already) before any window that gets its id later is created.
  WindowHandle HandleFor(XWindowId w);
  // The X id behind a handle the layer gave out; nullopt once that window is gone.
  std::optional<XWindowId> XidOf(WindowHandle h);
  void MarkGone(XWindowId w) { table.Removed(w); }

  // Takes in what an event says of the windows (other events are left alone).
  void Handle(const xcb_generic_event_t* event);

  // Sends, in one batch, every request that stale state needs (and the geometry of `geometryOf`),
  // then collects the replies: one round trip at most.
  void Refresh(XWindowId geometryOf = 0);
  // The window, with `needed` up to date; nullptr when it is not a window. One lookup: a
  // refresh never removes an entry, so the pointer stays good.
  Tracked* Known(XWindowId w, std::uint32_t needed);
  // The same for a handle; `xid` gets the window's X id.
  Tracked* KnownHandle(WindowHandle h, std::uint32_t needed, XWindowId* xid = nullptr);
  // The outer rectangle, fetched again when anything may have moved it; nullptr when `w` is not
  // a window.
  const Rect* OuterRect(XWindowId w);
  // Every top-level window: the window manager's clients first, then the children of the root
  // (the program's own hidden windows among them), with class and title up to date.
  std::vector<XWindowId> TopLevels();
  // Past the bound on windows kept, forgets the least used; their events are no longer selected.
  // The windows forgotten.
  std::vector<XWindowId> Evict();

 private:
  struct RefreshBatch;
  void RequestStale(RefreshBatch& batch, XWindowId geometryOf);
  void TakeListReplies(RefreshBatch& batch);
  void TakeWindowReplies(RefreshBatch& batch);
  void TakeGeometryReply(RefreshBatch& batch, XWindowId geometryOf, std::uint64_t epoch);
  // A request that failed: its window is dropped when the error says it is gone.
  void DropOnError(XWindowId w, xcb_generic_error_t* error);
  void PropertyChanged(XWindowId w, xcb_atom_t atom, xcb_timestamp_t time);
  void Store(Tracked& t, std::uint32_t what, const xcb_get_property_reply_t* reply);
  Text DecodeWmName(const xcb_get_property_reply_t* reply);

  Connection& x_;
};

}  // namespace tarvik::x11
