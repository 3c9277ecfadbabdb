#include "platform/x11/x11_window_system.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/res.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/x11/window_frame.h"
#include "platform/x11/x11_text.h"
#include "window_table/window_table.h"

namespace tarvik {
namespace {

using Clock = std::chrono::steady_clock;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, FreeDeleter>;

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
constexpr std::uint32_t kStates = kNetState | kWmState;
constexpr std::uint32_t kTitles = kNetName | kWmName;
constexpr std::uint32_t kFrame = kExtents | kMargins;

using XWindowId = std::uint32_t;
using Existence = WindowExistence;

using x11frame::Extents;
using x11frame::Frame;
using x11frame::Geometry;
using x11frame::SizeLimits;

// A move whose outer rectangle is kept for a short while: if the window manager changes the
// decorations meanwhile (a window it has only just taken on, decorations switched), or the
// program its own margins (shadows dropped while maximised, a compositor started), the move is
// sent again with the new frame.
struct PendingMove {
  Rect outer;
  Frame sentWith;
  Clock::time_point until;
};
constexpr auto kPendingMoveTime = std::chrono::milliseconds(2000);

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
  Extents extents;  // the window manager's frame
  Extents margins;  // the program's own invisible margin
  SizeLimits limits;
  Frame frame() const { return {extents, margins}; }
  Geometry geometry;  // as last fetched; valid while the entry's outer rectangle is known
  std::optional<PendingMove> pending;
  std::uint64_t configures = 0;  // ConfigureNotify events of the window itself
  std::int32_t configuredWidth = 0, configuredHeight = 0;  // the size the last of them gave
};
using Tracked = WindowEntry<X11Window>;

XWindowId Xid(NativeWindowId id) { return static_cast<XWindowId>(id); }

// How long a restore from the maximised state is waited for, and how often the program's own
// events are handled meanwhile.
constexpr auto kRestoreWait = std::chrono::milliseconds(500);
constexpr auto kWaitSlice = std::chrono::milliseconds(10);
constexpr std::uint32_t kMaxClientList = 16384;  // windows read of _NET_CLIENT_LIST
constexpr std::uint32_t kMaxStateAtoms = 64;
constexpr std::uint32_t kOwnEventMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
constexpr std::uint32_t kSourcePager = 2;
constexpr std::uint8_t kBadWindow = 3;
constexpr std::uint8_t kBadDrawable = 9;

std::string_view PropertyBytes(const xcb_get_property_reply_t* reply) {
  return {static_cast<const char*>(xcb_get_property_value(reply)),
          static_cast<std::size_t>(xcb_get_property_value_length(reply))};
}

// X11 coordinates are 16-bit: a position or size asked for beyond them is clamped (in 64 bits,
// so that no sum of two 32-bit values wraps on the way).
std::int32_t ClampCoordinate(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -32768, 32767)); }
std::int32_t ClampSize(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 1, 32767)); }

std::vector<std::uint32_t> PropertyCardinals(const xcb_get_property_reply_t* reply) {
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
  return {values, values + xcb_get_property_value_length(reply) / 4};
}

}  // namespace

class X11WindowSystem::State {
 public:
  Display* display = nullptr;
  xcb_connection_t* c = nullptr;
  int screenNumber = 0;
  xcb_window_t root = 0;
  xcb_ewmh_connection_t ewmh{};
  bool ewmhReady = false;
  xcb_atom_t wmStateAtom = XCB_ATOM_NONE;
  xcb_atom_t compoundText = XCB_ATOM_NONE;
  xcb_atom_t gtkFrameExtents = XCB_ATOM_NONE;
  bool clientIds = false;
  bool saverExtension = false;
  std::uint8_t saverFirstEvent = 0;
  bool serverSaverOn = false;

  bool lost = false;
  bool eventLoopWatches = false;
  std::function<void()> lostHandler;
  std::function<void()> waitHandler;
  int waiting = 0;  // depth of waits for the window manager under way
  std::uint64_t roundTrips = 0;
  std::uint64_t eventsHandled = 0;
  std::uint64_t eventsAtRecheck = 0;  // eventsHandled when the kept moves were last checked

  WindowTable<X11Window> table{kEverything};  // by X id
  std::unordered_set<XWindowId> rootChildren;
  std::unordered_set<XWindowId> pendingMoves;
  ScreenSize screen;

  ~State() {
    if (ewmhReady) xcb_ewmh_connection_wipe(&ewmh);
    // Closing a display whose connection is broken ends the process in libX11's I/O error
    // handler; a lost connection is left to the end of the process instead.
    if (display && !lost) XCloseDisplay(display);
  }

  bool CheckLost() {
    if (!lost && xcb_connection_has_error(c)) {
      // What is known stays in place (callers may hold entries); every question checks `lost`.
      lost = true;
      table.SetActive(0);
      if (lostHandler) {
        auto handler = std::move(lostHandler);
        lostHandler = nullptr;
        handler();
      }
    }
    return lost;
  }

  void Flush() {
    if (lost) return;
    xcb_flush(c);
    CheckLost();
  }

  // Waits until the server has carried out every request sent so far. Requests of another
  // connection (the toolkit's) sent after this are then carried out after them.
  void Sync() {
    if (lost) return;
    ++roundTrips;
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    CheckLost();
  }

  // ---- events ----

  // Handles the events that have come: those read along with earlier replies, and those waiting
  // on the socket when `readSocket` (poll() first, so that a quiet tick costs one system call).
  void Drain(bool readSocket) {
    if (lost) return;
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c)) {
      Handle(event);
      std::free(event);
    }
    pollfd socket{xcb_get_file_descriptor(c), POLLIN, 0};
    if (readSocket && ::poll(&socket, 1, 0) != 0) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        Handle(event);
        std::free(event);
      }
    }
    CheckLost();
  }

  void MarkGone(XWindowId w) { table.Removed(w); }

  // The handle of the window `w` (0: none). The window is followed from now on: its events are
  // selected at once, so that its end is seen (a DestroyNotify, or an error if it is gone
  // already) before any window that gets its id later is created.
  WindowHandle HandleFor(XWindowId w) {
    if (w == 0 || lost) return 0;
    Tracked& t = table.Use(w);
    if (t.existence == Existence::Unknown && !t.followed) {
      xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &kOwnEventMask);
      t.followed = true;
    }
    return table.HandleOf(w);
  }

  // The X id behind a handle the layer gave out; nullopt once that window is gone.
  std::optional<XWindowId> XidOf(WindowHandle h) {
    if (lost) return std::nullopt;
    const auto id = table.ResolveOrAdopt(h);
    if (!id) return std::nullopt;
    return Xid(*id);
  }

  void PropertyChanged(XWindowId w, xcb_atom_t atom) {
    if (w == root) {
      if (atom == ewmh._NET_ACTIVE_WINDOW) table.MarkActiveStale();
      if (atom == ewmh._NET_CLIENT_LIST) table.MarkManagedStale();
      return;
    }
    if (!table.FindLive(w)) return;
    std::uint32_t bit = 0;
    if (atom == ewmh._NET_WM_STATE) bit = kNetState;
    else if (atom == wmStateAtom) bit = kWmState;
    else if (atom == ewmh._NET_WM_NAME) bit = kNetName;
    else if (atom == XCB_ATOM_WM_NAME) bit = kWmName;
    else if (atom == XCB_ATOM_WM_CLASS) bit = kClass;
    else if (atom == ewmh._NET_WM_PID) bit = kNetPid;
    else if (atom == XCB_ATOM_WM_NORMAL_HINTS) bit = kSizeHints;
    else if (atom == ewmh._NET_FRAME_EXTENTS || atom == gtkFrameExtents) {
      bit = atom == gtkFrameExtents ? kMargins : kExtents;
      table.GeometryMoved();
    }
    table.Changed(w, bit);
  }

  void Handle(const xcb_generic_event_t* event) {
    ++eventsHandled;
    const std::uint8_t type = event->response_type & 0x7F;
    switch (type) {
      case 0: {
        const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
        if (error->error_code == kBadWindow || error->error_code == kBadDrawable) MarkGone(error->resource_id);
        return;
      }
      case XCB_PROPERTY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        PropertyChanged(e->window, e->atom);
        return;
      }
      case XCB_DESTROY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        rootChildren.erase(e->window);
        MarkGone(e->window);
        return;
      }
      case XCB_CREATE_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(event);
        if (e->parent == root) {
          rootChildren.insert(e->window);
          table.NewWindowUnder(e->window);
        }
        return;
      }
      case XCB_REPARENT_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (e->parent == root) {
          rootChildren.insert(e->window);
          table.NewWindowUnder(e->window);
        } else {
          rootChildren.erase(e->window);
        }
        table.GeometryMoved();
        return;
      }
      case XCB_CONFIGURE_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (e->window == root) screen = {e->width, e->height};
        // Only the server's own notices count: a window manager's synthetic one can announce a
        // size before the window has it.
        const bool synthetic = (e->response_type & 0x80) != 0;
        if (Tracked* t = table.Find(e->window); t && !synthetic) {
          ++t->extra.configures;
          t->extra.configuredWidth = e->width;
          t->extra.configuredHeight = e->height;
        }
        table.GeometryMoved();
        return;
      }
      case XCB_GRAVITY_NOTIFY:
        table.GeometryMoved();
        return;
      default:
        break;
    }
    if (saverExtension && type == saverFirstEvent + XCB_SCREENSAVER_NOTIFY) {
      const auto* e = reinterpret_cast<const xcb_screensaver_notify_event_t*>(event);
      serverSaverOn = e->state == XCB_SCREENSAVER_STATE_ON || e->state == XCB_SCREENSAVER_STATE_CYCLE;
    }
  }

  // ---- fetching ----

  // Sends, in one batch, every request that stale state needs (and the geometry of `geometryOf`),
  // then collects the replies: one round trip at most.
  void Refresh(XWindowId geometryOf = 0) {
    if (lost) return;
    struct PropertyRequest {
      XWindowId w;
      std::uint32_t what;
      xcb_get_property_cookie_t cookie;
    };
    struct Probe {
      XWindowId w;
      xcb_get_window_attributes_cookie_t cookie;
    };
    struct ClientIdRequest {
      XWindowId w;
      xcb_res_query_client_ids_cookie_t cookie;
    };
    std::vector<Probe> probes;
    std::vector<PropertyRequest> properties;
    std::vector<ClientIdRequest> clientIdRequests;
    std::optional<xcb_get_property_cookie_t> activeCookie, clientsCookie;
    std::optional<xcb_translate_coordinates_cookie_t> translateCookie;
    std::optional<xcb_get_geometry_cookie_t> geometryCookie;

    // No event is handled before the replies are in: they answer what is stale now.
    if (table.ActiveStale())
      activeCookie = xcb_get_property(c, 0, root, ewmh._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 0, 16);
    if (table.ManagedStale())
      clientsCookie = xcb_get_property(c, 0, root, ewmh._NET_CLIENT_LIST, XCB_ATOM_WINDOW, 0, kMaxClientList);
    for (auto& [id, t] : table.Entries()) {
      const XWindowId w = Xid(id);
      if (t.existence == Existence::Gone) continue;
      if (t.existence == Existence::Unknown) {
        // Events are selected before the window is probed, so that a destruction after the probe
        // is always seen.
        if (!t.followed) {
          xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &kOwnEventMask);
          t.followed = true;
        }
        probes.push_back({w, xcb_get_window_attributes(c, w)});
      }
      const std::uint32_t stale = t.stale;
      t.stale = 0;
      auto get = [&](std::uint32_t what, xcb_atom_t atom, xcb_atom_t type, std::uint32_t longs) {
        if (stale & what) properties.push_back({w, what, xcb_get_property(c, 0, w, atom, type, 0, longs)});
      };
      get(kNetState, ewmh._NET_WM_STATE, XCB_ATOM_ATOM, kMaxStateAtoms);
      get(kWmState, wmStateAtom, wmStateAtom, 2);
      get(kNetName, ewmh._NET_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, x11text::kTitleFetchBytes / 4);
      get(kWmName, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, x11text::kTitleFetchBytes / 4);
      get(kClass, XCB_ATOM_WM_CLASS, XCB_GET_PROPERTY_TYPE_ANY, x11text::kClassFetchBytes / 4);
      get(kNetPid, ewmh._NET_WM_PID, XCB_ATOM_CARDINAL, 1);
      get(kExtents, ewmh._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4);
      get(kMargins, gtkFrameExtents, XCB_ATOM_CARDINAL, 4);
      get(kSizeHints, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
      if ((stale & kClientPid) && clientIds) {
        xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        clientIdRequests.push_back({w, xcb_res_query_client_ids(c, 1, &spec)});
      }
    }
    if (geometryOf != 0) {
      if (table.FindLive(geometryOf)) {
        translateCookie = xcb_translate_coordinates(c, geometryOf, root, 0, 0);
        geometryCookie = xcb_get_geometry(c, geometryOf);
      }
    }
    if (probes.empty() && properties.empty() && clientIdRequests.empty() && !activeCookie && !clientsCookie &&
        !translateCookie)
      return;

    ++roundTrips;
    const std::uint64_t epoch = table.GeometryEpoch();
    auto failed = [&](XWindowId w, xcb_generic_error_t* error) {
      if (error && (error->error_code == kBadWindow || error->error_code == kBadDrawable)) MarkGone(w);
      std::free(error);
    };
    if (activeCookie) {
      Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, *activeCookie, nullptr));
      const auto values = PropertyCardinals(reply.get());
      // xfwm4 may list more than one window: the first is the active one.
      table.SetActive(values.empty() ? 0 : values[0]);
    }
    if (clientsCookie) {
      Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, *clientsCookie, nullptr));
      const auto clients = PropertyCardinals(reply.get());
      table.SetManaged({clients.begin(), clients.end()});
    }
    for (const Probe& probe : probes) {
      xcb_generic_error_t* error = nullptr;
      Owned<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(c, probe.cookie, &error));
      Tracked* t = table.Find(probe.w);
      if (reply && t && t->existence == Existence::Unknown) t->existence = Existence::Alive;
      if (!reply) {
        MarkGone(probe.w);
        std::free(error);
      }
    }
    for (const PropertyRequest& request : properties) {
      xcb_generic_error_t* error = nullptr;
      Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, request.cookie, &error));
      if (!reply) {
        failed(request.w, error);
        continue;
      }
      if (Tracked* t = table.FindLive(request.w)) Store(*t, request.what, reply.get());
    }
    for (const ClientIdRequest& request : clientIdRequests) {
      xcb_generic_error_t* error = nullptr;
      Owned<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(c, request.cookie, &error));
      if (!reply) {
        failed(request.w, error);
        continue;
      }
      Tracked* t = table.FindLive(request.w);
      if (!t) continue;
      for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem; xcb_res_client_id_value_next(&ids)) {
        if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && ids.data->length >= 4)
          t->extra.clientPid = *xcb_res_client_id_value_value(ids.data);
      }
      UpdateProcessId(*t);
    }
    if (translateCookie) {
      xcb_generic_error_t* error = nullptr;
      Owned<xcb_translate_coordinates_reply_t> where(xcb_translate_coordinates_reply(c, *translateCookie, &error));
      if (!where) failed(geometryOf, error);
      error = nullptr;
      Owned<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c, *geometryCookie, &error));
      if (!size) failed(geometryOf, error);
      Tracked* t = table.FindLive(geometryOf);
      if (where && size && t) {
        t->extra.geometry = {where->dst_x, where->dst_y, size->width, size->height, size->border_width};
        // The frame is the one fetched in this batch, or earlier and not changed since (a change
        // of it starts a new geometry epoch).
        table.SetOuter(*t, x11frame::VisibleRect(t->extra.geometry, t->extra.frame()), epoch);
      }
    }
    CheckLost();
  }

  Text DecodeWmName(const xcb_get_property_reply_t* reply) {
    const std::string_view bytes = PropertyBytes(reply);
    const bool truncated = reply->bytes_after > 0;
    if (reply->format != 8) return {};
    if (reply->type == XCB_ATOM_STRING) return x11text::TitleText(x11text::PropertyText::Latin1, 8, bytes, truncated);
    if (reply->type == compoundText && compoundText != XCB_ATOM_NONE && !lost) {
      // COMPOUND_TEXT (xterm's and Qt's Japanese titles): only libX11 decodes it.
      std::string copy(bytes);
      XTextProperty property{};
      property.value = reinterpret_cast<unsigned char*>(copy.data());
      property.encoding = compoundText;
      property.format = 8;
      property.nitems = copy.size();
      char** list = nullptr;
      int count = 0;
      const int result = Xutf8TextPropertyToTextList(display, &property, &list, &count);
      if (result >= 0 && list) {
        Text text = count > 0 ? x11text::FromUtf8Property(list[0], false) : Text();
        XFreeStringList(list);
        return text;
      }
      if (list) XFreeStringList(list);
      return x11text::FromLatin1Property(bytes);
    }
    return x11text::TitleText(x11text::PropertyText::Utf8, 8, bytes, truncated);
  }

  // The facts that follow from the properties.
  static void UpdateStates(Tracked& t) {
    // A window the window manager hides, or one it keeps iconic, is minimised; one that is managed
    // (WM_STATE Normal or Iconic) is shown.
    t.facts.minimised = t.extra.hidden || t.extra.wmState == 3;
    t.facts.shown = t.extra.wmState == 1 || t.extra.wmState == 3;
  }
  static void UpdateTitle(Tracked& t) { t.facts.title = t.extra.hasNetName ? t.extra.netName : t.extra.wmName; }
  static void UpdateProcessId(Tracked& t) {
    // The X-Resource extension knows the process behind the connection; _NET_WM_PID is what the
    // client says of itself.
    t.facts.processId = t.extra.clientPid ? t.extra.clientPid : t.extra.netPid;
  }

  void Store(Tracked& t, std::uint32_t what, const xcb_get_property_reply_t* reply) {
    const bool present = reply->type != XCB_ATOM_NONE;
    X11Window& x = t.extra;
    switch (what) {
      case kNetState: {
        x.netState.clear();
        if (reply->format == 32 && present) {
          const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
          x.netState.assign(atoms, atoms + xcb_get_property_value_length(reply) / 4);
        }
        auto has = [&](xcb_atom_t a) { return std::find(x.netState.begin(), x.netState.end(), a) != x.netState.end(); };
        x.hidden = has(ewmh._NET_WM_STATE_HIDDEN);
        t.facts.maximisedVert = has(ewmh._NET_WM_STATE_MAXIMIZED_VERT);
        t.facts.maximisedHorz = has(ewmh._NET_WM_STATE_MAXIMIZED_HORZ);
        UpdateStates(t);
        return;
      }
      case kWmState: {
        const auto values = PropertyCardinals(reply);
        x.wmState = values.empty() ? -1 : static_cast<int>(values[0]);
        UpdateStates(t);
        return;
      }
      case kNetName:
        x.hasNetName = present;
        x.netName = present ? x11text::TitleText(x11text::PropertyText::Utf8, reply->format, PropertyBytes(reply),
                                                 reply->bytes_after > 0)
                            : Text();
        UpdateTitle(t);
        return;
      case kWmName:
        x.wmName = present ? DecodeWmName(reply) : Text();
        UpdateTitle(t);
        return;
      case kClass: {
        // Only an 8-bit WM_CLASS holds names.
        const std::string_view bytes = present && reply->format == 8 ? PropertyBytes(reply) : std::string_view();
        x11text::ClassParts parts = x11text::SplitClass(bytes);
        t.facts.instance = std::move(parts.instance);
        t.facts.windowClass = std::move(parts.windowClass);
        t.facts.className = x11text::ClassName(bytes);
        return;
      }
      case kNetPid: {
        const auto values = PropertyCardinals(reply);
        x.netPid = values.empty() ? std::nullopt : std::optional<std::uint32_t>(values[0]);
        UpdateProcessId(t);
        return;
      }
      case kExtents:
        x.extents = x11frame::DecorationsFromCardinals(PropertyCardinals(reply));
        return;
      case kMargins:
        x.margins = x11frame::MarginsFromCardinals(PropertyCardinals(reply));
        return;
      case kSizeHints:
        x.limits = x11frame::SizeLimitsFromNormalHints(PropertyCardinals(reply));
        return;
      default:
        return;
    }
  }

  // The window, with `needed` up to date; nullptr when it is not a window. One lookup: a
  // refresh never removes an entry, so the pointer stays good.
  Tracked* Known(XWindowId w, std::uint32_t needed) {
    if (lost || w == 0) return nullptr;
    Tracked* t = &table.Use(w);
    if (t->existence == Existence::Unknown || (t->existence == Existence::Alive && (t->stale & needed))) Refresh();
    return !lost && t->existence == Existence::Alive ? t : nullptr;
  }

  // The same for a handle; `xid` gets the window's X id.
  Tracked* KnownHandle(WindowHandle h, std::uint32_t needed, XWindowId* xid = nullptr) {
    const auto w = XidOf(h);
    if (!w) return nullptr;
    if (xid) *xid = *w;
    return Known(*w, needed);
  }

  void EnsureClients() {
    if (table.ManagedStale()) Refresh();
  }

  // Every top-level window: the window manager's clients first, then the children of the root
  // (the program's own hidden windows among them), with class and title up to date.
  std::vector<XWindowId> TopLevels() {
    EnsureClients();
    std::vector<XWindowId> all;
    all.reserve(table.Managed().size() + rootChildren.size());
    for (NativeWindowId id : table.Managed()) all.push_back(Xid(id));
    for (XWindowId w : rootChildren)
      if (!table.IsManaged(w)) all.push_back(w);
    bool refresh = false;
    for (XWindowId w : all) {
      Tracked& t = table.Use(w);
      refresh = refresh || t.existence == Existence::Unknown ||
                (t.existence == Existence::Alive && (t.stale & (kClass | kTitles)));
    }
    if (refresh) Refresh();
    return all;
  }

  // ---- waiting for the window manager ----

  // Asks the window manager to take the maximised state off `w` and waits, at most
  // kRestoreWait, until it has: the state is gone and the window's geometry has changed. The
  // program's events are handled meanwhile (the wait handler), so its windows keep being drawn.
  void LeaveMaximisedAndWait(XWindowId w) {
    // The maximised size, read now: some window managers move the window back before they give
    // it its restored size, so only a configure to another size answers the request.
    Refresh(w);
    const Tracked* before = table.Find(w);
    if (!before || !table.OuterKnown(*before)) return;
    const std::uint64_t configuresBefore = before->extra.configures;
    const std::int32_t maximisedWidth = before->extra.geometry.width, maximisedHeight = before->extra.geometry.height;
    LeaveMaximised(w);
    Flush();
    ++waiting;
    const auto deadline = Clock::now() + kRestoreWait;
    for (;;) {
      Drain(true);
      // Events may have replaced the entry: it is looked up again each time.
      const Tracked* t = table.FindLive(w);
      if (lost || !t) break;
      if (t->stale & kNetState) Refresh();
      if (t->existence != Existence::Alive) break;
      if (!t->facts.Maximised() && t->extra.configures != configuresBefore &&
          (t->extra.configuredWidth != maximisedWidth || t->extra.configuredHeight != maximisedHeight))
        break;
      const auto now = Clock::now();
      if (now >= deadline) break;
      if (waitHandler) waitHandler();
      const auto slice = std::min<Clock::duration>(deadline - now, kWaitSlice);
      pollfd socket{xcb_get_file_descriptor(c), POLLIN, 0};
      ::poll(&socket, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count()));
    }
    --waiting;
  }

  // ---- requests to the window manager ----

  void SendToRoot(const xcb_client_message_event_t& event) {
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
  }

  void Message(XWindowId w, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1 = 0, std::uint32_t d2 = 0,
               std::uint32_t d3 = 0, std::uint32_t d4 = 0) {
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
    SendToRoot(event);
  }

  void LeaveMaximised(XWindowId w) {
    Message(w, ewmh._NET_WM_STATE, XCB_EWMH_WM_STATE_REMOVE, ewmh._NET_WM_STATE_MAXIMIZED_VERT,
            ewmh._NET_WM_STATE_MAXIMIZED_HORZ, kSourcePager);
  }

  void Activate(XWindowId w) {
    Message(w, ewmh._NET_ACTIVE_WINDOW, kSourcePager, XCB_CURRENT_TIME, Xid(table.Active()));
  }

  void SendMove(XWindowId w, const Rect& outer, const Tracked& t) {
    // Gravity NorthWest stated explicitly: x and y are the window manager's frame's; the size is
    // the client's.
    const x11frame::MoveRequest r = x11frame::MoveFor(outer, t.extra.frame(), t.extra.limits);
    const std::uint32_t flags = std::uint32_t{XCB_GRAVITY_NORTH_WEST} | XCB_EWMH_MOVERESIZE_WINDOW_X |
                                XCB_EWMH_MOVERESIZE_WINDOW_Y | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH |
                                XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT | (kSourcePager << 12);
    Message(w, ewmh._NET_MOVERESIZE_WINDOW, flags, static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y),
            static_cast<std::uint32_t>(r.width), static_cast<std::uint32_t>(r.height));
  }

  // A kept move is sent again only when the frame changed, which only an event can tell: a tick
  // without new events leaves the moves as they are (expired ones go at the next check).
  void RecheckPendingMoves() {
    if (pendingMoves.empty() || eventsHandled == eventsAtRecheck) return;
    eventsAtRecheck = eventsHandled;
    const auto now = Clock::now();
    bool needRefresh = false;
    for (auto p = pendingMoves.begin(); p != pendingMoves.end();) {
      Tracked* t = table.Find(*p);
      if (!t || !t->extra.pending || t->Gone() || now > t->extra.pending->until) {
        if (t) t->extra.pending.reset();
        p = pendingMoves.erase(p);
        continue;
      }
      needRefresh = needRefresh || (t->stale & kFrame);
      ++p;
    }
    if (needRefresh) Refresh();
    bool sent = false;
    for (XWindowId w : pendingMoves) {
      Tracked* t = table.Find(w);
      if (!t) continue;
      std::optional<PendingMove>& pending = t->extra.pending;
      if (!pending || !t->Alive() || t->extra.frame() == pending->sentWith) continue;
      SendMove(w, pending->outer, *t);
      pending->sentWith = t->extra.frame();
      sent = true;
    }
    if (sent) Flush();
  }

  void Evict() {
    for (const auto& evicted : table.Evict()) {
      const XWindowId w = Xid(evicted.id);
      if (evicted.stopFollowing) {
        const std::uint32_t none = 0;
        xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &none);
      }
      pendingMoves.erase(w);
    }
  }

  bool Connect(const char* name) {
    display = XOpenDisplay(name);
    if (!display) return false;
    XSetEventQueueOwner(display, XCBOwnsEventQueue);
    c = XGetXCBConnection(display);
    if (xcb_connection_has_error(c)) return false;
    screenNumber = DefaultScreen(display);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    root = it.data->root;
    screen = {it.data->width_in_pixels, it.data->height_in_pixels};

    xcb_prefetch_extension_data(c, &xcb_res_id);
    xcb_prefetch_extension_data(c, &xcb_screensaver_id);
    const std::uint32_t rootMask =
        XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_intern_atom_cookie_t* ewmhCookies = xcb_ewmh_init_atoms(c, &ewmh);
    const auto wmStateCookie = xcb_intern_atom(c, 0, 8, "WM_STATE");
    const auto compoundCookie = xcb_intern_atom(c, 0, 13, "COMPOUND_TEXT");
    const auto gtkFrameCookie = xcb_intern_atom(c, 0, 18, "_GTK_FRAME_EXTENTS");
    const auto treeCookie = xcb_query_tree(c, root);
    ++roundTrips;
    ewmhReady = xcb_ewmh_init_atoms_replies(&ewmh, ewmhCookies, nullptr) != 0;
    Owned<xcb_intern_atom_reply_t> wmState(xcb_intern_atom_reply(c, wmStateCookie, nullptr));
    Owned<xcb_intern_atom_reply_t> compound(xcb_intern_atom_reply(c, compoundCookie, nullptr));
    Owned<xcb_intern_atom_reply_t> gtkFrame(xcb_intern_atom_reply(c, gtkFrameCookie, nullptr));
    Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, treeCookie, nullptr));
    if (!ewmhReady || !wmState || !compound || !gtkFrame || !tree) return false;
    wmStateAtom = wmState->atom;
    compoundText = compound->atom;
    gtkFrameExtents = gtkFrame->atom;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    rootChildren = {children, children + xcb_query_tree_children_length(tree.get())};

    const xcb_query_extension_reply_t* res = xcb_get_extension_data(c, &xcb_res_id);
    const xcb_query_extension_reply_t* saver = xcb_get_extension_data(c, &xcb_screensaver_id);
    std::optional<xcb_res_query_version_cookie_t> resVersion;
    std::optional<xcb_screensaver_query_info_cookie_t> saverInfo;
    if (res && res->present) resVersion = xcb_res_query_version(c, 1, 2);
    if (saver && saver->present) {
      saverExtension = true;
      saverFirstEvent = saver->first_event;
      xcb_screensaver_select_input(c, root, XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
      saverInfo = xcb_screensaver_query_info(c, root);
    }
    if (resVersion || saverInfo) {
      ++roundTrips;
      if (resVersion) {
        Owned<xcb_res_query_version_reply_t> v(xcb_res_query_version_reply(c, *resVersion, nullptr));
        clientIds = v && (v->server_major > 1 || (v->server_major == 1 && v->server_minor >= 2));
      }
      if (saverInfo) {
        Owned<xcb_screensaver_query_info_reply_t> info(xcb_screensaver_query_info_reply(c, *saverInfo, nullptr));
        serverSaverOn = info && (info->state == XCB_SCREENSAVER_STATE_ON || info->state == XCB_SCREENSAVER_STATE_CYCLE);
      }
    }
    // libX11 looks these atoms up while it converts COMPOUND_TEXT; asked once here, they come
    // from its cache afterwards.
    ++roundTrips;
    char utf8Name[] = "UTF8_STRING";
    char compoundName[] = "COMPOUND_TEXT";
    char* names[] = {utf8Name, compoundName};
    Atom atoms[2];
    XInternAtoms(display, names, 2, False, atoms);
    return !xcb_connection_has_error(c);
  }
};

std::unique_ptr<X11WindowSystem> X11WindowSystem::Open(const char* display) {
  auto state = std::make_unique<State>();
  if (!state->Connect(display)) {
    if (state->c && xcb_connection_has_error(state->c)) state->lost = true;
    return nullptr;
  }
  return std::unique_ptr<X11WindowSystem>(new X11WindowSystem(std::move(state)));
}

X11WindowSystem::X11WindowSystem(std::unique_ptr<State> state) : state_(std::move(state)) {}
X11WindowSystem::~X11WindowSystem() = default;

void X11WindowSystem::BeginTick() {
  State& s = *state_;
  s.Drain(!s.eventLoopWatches);
  if (s.lost) return;
  s.RecheckPendingMoves();
  // Not while a wait further up holds entries.
  if (s.waiting == 0) s.Evict();
}

WindowHandle X11WindowSystem::GetForegroundWindow() {
  State& s = *state_;
  if (s.lost) return 0;
  if (s.table.ActiveStale()) s.Refresh();
  return s.HandleFor(Xid(s.table.Active()));
}

bool X11WindowSystem::IsWindow(WindowHandle w) { return state_->KnownHandle(w, 0) != nullptr; }

bool X11WindowSystem::IsIconic(WindowHandle w) {
  const Tracked* t = state_->KnownHandle(w, kStates);
  return t && t->facts.minimised;
}

bool X11WindowSystem::IsZoomed(WindowHandle w) {
  const Tracked* t = state_->KnownHandle(w, kNetState);
  return t && t->facts.Zoomed();
}

bool X11WindowSystem::IsWindowVisible(WindowHandle w) {
  const Tracked* t = state_->KnownHandle(w, kWmState);
  // Managed and not withdrawn: a minimised window counts as visible.
  return t && t->facts.shown;
}

Text X11WindowSystem::GetClassName(WindowHandle w) {
  const Tracked* t = state_->KnownHandle(w, kClass);
  return t ? t->facts.className : Text();
}

Text X11WindowSystem::GetWindowText(WindowHandle w) {
  const Tracked* t = state_->KnownHandle(w, kTitles);
  return t ? t->facts.title : Text();
}

Rect X11WindowSystem::GetWindowRect(WindowHandle h) {
  State& s = *state_;
  const auto xid = s.XidOf(h);
  if (!xid) return {};
  const XWindowId w = *xid;
  Tracked& t = s.table.Use(w);
  if (t.existence == Existence::Unknown || (t.stale & kFrame) || !s.table.OuterFresh(t)) s.Refresh(w);
  if (!t.Alive() || !s.table.OuterKnown(t)) return {};
  return t.outer;
}

std::optional<std::uint32_t> X11WindowSystem::GetWindowProcessId(WindowHandle w) {
  const Tracked* t = state_->KnownHandle(w, kNetPid | kClientPid);
  if (!t) return std::nullopt;
  return t->facts.processId;
}

void X11WindowSystem::SetWindowPos(WindowHandle h, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height) {
  State& s = *state_;
  XWindowId w = 0;
  Tracked* t = s.KnownHandle(h, kNetState | kFrame | kSizeHints, &w);
  if (!t) return;
  // A maximised window ignores moves on most window managers.
  if (t->facts.Maximised()) s.LeaveMaximised(w);
  const std::int32_t left = ClampCoordinate(x), top = ClampCoordinate(y);
  const Rect outer{left, top, left + ClampSize(width), top + ClampSize(height)};
  s.SendMove(w, outer, *t);
  t->extra.pending = PendingMove{outer, t->extra.frame(), Clock::now() + kPendingMoveTime};
  s.pendingMoves.insert(w);
  WindowTable<X11Window>::ForgetOuter(*t);
  s.Flush();
}

void X11WindowSystem::ShowWindow(WindowHandle h, ShowCommand command) {
  State& s = *state_;
  XWindowId w = 0;
  Tracked* t = s.KnownHandle(h, kStates, &w);
  if (!t) return;
  if (command == ShowCommand::Hide) {
    // Withdrawn as ICCCM asks a client to: unmapped, and a synthetic UnmapNotify to the root.
    xcb_unmap_window(s.c, w);
    xcb_unmap_notify_event_t event{};
    event.response_type = XCB_UNMAP_NOTIFY;
    event.event = s.root;
    event.window = w;
    xcb_send_event(s.c, 0, s.root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    s.Flush();
    return;
  }
  if (t->facts.Maximised()) {
    // Complete before the call returns: the caller reads the restored rectangle next.
    s.LeaveMaximisedAndWait(w);
    if (s.lost) return;
    t = s.table.Find(w);
    if (!t || !t->Alive()) return;
  }
  const bool iconic = t->facts.minimised;
  const bool withdrawn = !t->facts.shown;
  // Mapping is how a client leaves the withdrawn and the iconic state (some window managers
  // leave WM_STATE Iconic on a window that was withdrawn while minimised); an activation request
  // is how a pager brings an iconified window back.
  if (withdrawn || iconic) xcb_map_window(s.c, w);
  if (iconic) s.Activate(w);
  s.Flush();
}

WindowHandle X11WindowSystem::FindWindow(const std::optional<Text>& className, const std::optional<Text>& title) {
  State& s = *state_;
  if (s.lost) return 0;
  for (XWindowId w : s.TopLevels()) {
    const Tracked* t = s.table.Find(w);
    if (!t || !t->Alive()) continue;
    if (className && t->facts.className != *className) continue;
    if (title && t->facts.title != *title) continue;
    return s.HandleFor(w);
  }
  return 0;
}

void X11WindowSystem::SetForegroundWindow(WindowHandle h) {
  State& s = *state_;
  const auto w = s.XidOf(h);
  if (!w) return;
  s.Activate(*w);
  s.Flush();
}

void X11WindowSystem::SetWindowText(WindowHandle h, const Text& title) {
  State& s = *state_;
  XWindowId w = 0;
  Tracked* t = s.KnownHandle(h, kTitles, &w);
  if (!t) return;
  const Text bounded = x11text::Bounded(title, x11text::kMaxTitleChars);
  std::string utf8 = text::ToUtf8(bounded);
  // Only a window that keeps a _NET_WM_NAME gets a new one: one that names itself through
  // WM_NAME alone (xterm) would otherwise show our text forever, since WM_NAME changes of its
  // own would stay hidden behind it.
  if (t->extra.hasNetName) {
    xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, w, s.ewmh._NET_WM_NAME, s.ewmh.UTF8_STRING, 8,
                        static_cast<std::uint32_t>(utf8.size()), utf8.data());
  }
  // WM_NAME in an ICCCM encoding (STRING, else COMPOUND_TEXT); UTF8_STRING when that cannot
  // hold every character.
  utf8.erase(std::find(utf8.begin(), utf8.end(), '\0'), utf8.end());
  char* list[] = {utf8.data()};
  XTextProperty property{};
  if (Xutf8TextListToTextProperty(s.display, list, 1, XStdICCTextStyle, &property) == Success && property.value) {
    xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, static_cast<xcb_atom_t>(property.encoding), 8,
                        static_cast<std::uint32_t>(property.nitems), property.value);
  } else {
    xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, s.ewmh.UTF8_STRING, 8,
                        static_cast<std::uint32_t>(utf8.size()), utf8.data());
  }
  if (property.value) XFree(property.value);
  if (t->extra.hasNetName) t->extra.netName = bounded;
  else t->extra.wmName = bounded;
  t->facts.title = bounded;
  s.Flush();
}

Point X11WindowSystem::GetCursorPos() {
  State& s = *state_;
  if (s.lost) return {};
  ++s.roundTrips;
  Owned<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(s.c, xcb_query_pointer(s.c, s.root), nullptr));
  s.CheckLost();
  return reply ? Point{reply->root_x, reply->root_y} : Point{};
}

Rect X11WindowSystem::GetScreenRect() { return Rect{0, 0, state_->screen.width, state_->screen.height}; }

bool X11WindowSystem::IsScreenSaverRunning() {
  State& s = *state_;
  if (s.lost) return false;
  if (s.serverSaverOn) return true;
  static const Text kSaverClass = U"WindowsScreenSaverClass";
  for (XWindowId w : s.TopLevels()) {
    const Tracked* t = s.table.Find(w);
    if (!t || !t->Alive()) continue;
    const WindowFacts& f = t->facts;
    if (f.instance == kSaverClass || f.windowClass == kSaverClass || f.className == kSaverClass) return true;
  }
  return false;
}

bool X11WindowSystem::ConnectionLost() const { return state_->lost; }

void X11WindowSystem::SetConnectionLostHandler(std::function<void()> handler) {
  state_->lostHandler = std::move(handler);
  state_->CheckLost();
}

void X11WindowSystem::SetWaitHandler(std::function<void()> handler) { state_->waitHandler = std::move(handler); }

void X11WindowSystem::SetEventLoopWatchesConnection(bool watches) { state_->eventLoopWatches = watches; }

void X11WindowSystem::ReadEvents() { state_->Drain(true); }

std::uint64_t X11WindowSystem::EventsHandled() const { return state_->eventsHandled; }

int X11WindowSystem::ConnectionFd() const { return state_->lost ? -1 : xcb_get_file_descriptor(state_->c); }

void X11WindowSystem::SetSkipTaskbar(WindowHandle h, bool skip) {
  State& s = *state_;
  const auto xid = s.XidOf(h);
  if (!xid) return;
  s.Message(*xid, s.ewmh._NET_WM_STATE, skip ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
            s.ewmh._NET_WM_STATE_SKIP_TASKBAR, 0, kSourcePager);
  s.Flush();
}

void X11WindowSystem::SetSkipTaskbarBeforeMap(WindowHandle h, bool skip) {
  State& s = *state_;
  const auto xid = s.XidOf(h);
  if (!xid) return;
  const XWindowId w = *xid;
  ++s.roundTrips;
  xcb_generic_error_t* error = nullptr;
  Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      s.c, xcb_get_property(s.c, 0, w, s.ewmh._NET_WM_STATE, XCB_ATOM_ATOM, 0, kMaxStateAtoms), &error));
  if (!reply) {
    if (error && (error->error_code == kBadWindow || error->error_code == kBadDrawable)) s.MarkGone(w);
    std::free(error);
    s.CheckLost();
    return;
  }
  std::vector<std::uint32_t> atoms = PropertyCardinals(reply.get());
  const xcb_atom_t skipAtom = s.ewmh._NET_WM_STATE_SKIP_TASKBAR;
  atoms.erase(std::remove(atoms.begin(), atoms.end(), skipAtom), atoms.end());
  if (skip) atoms.push_back(skipAtom);
  xcb_change_property(s.c, XCB_PROP_MODE_REPLACE, w, s.ewmh._NET_WM_STATE, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(atoms.size()), atoms.data());
  // The map that follows comes through another connection: the state must be in place before
  // it, or the window manager reads the window's states without it.
  s.Sync();
}

WindowHandle X11WindowSystem::HandleOf(std::uint32_t xid) { return state_->HandleFor(xid); }

std::uint32_t X11WindowSystem::XidOf(WindowHandle h) { return state_->XidOf(h).value_or(0); }

ScreenSize X11WindowSystem::GetScreenSize() { return state_->screen; }

std::uint64_t X11WindowSystem::RoundTrips() const { return state_->roundTrips; }

}  // namespace tarvik
