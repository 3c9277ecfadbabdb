#include "platform/x11/internal/x11_windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/res.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "platform/x11/x11_text.h"

namespace tarvik::x11 {
namespace {

constexpr std::uint32_t kMaxClientList = 16384;  // windows read of _NET_CLIENT_LIST
// Selecting replaces this connection's whole mask on the window, so both bits must go together:
// the first brings destroy, configure, reparent and gravity notices, the second property changes.
constexpr std::uint32_t kOwnEventMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;

// The view points into the reply and is not null-terminated; the reply must outlive it.
std::string_view PropertyBytes(const xcb_get_property_reply_t* reply) {
  return {static_cast<const char*>(xcb_get_property_value(reply)),
          static_cast<std::size_t>(xcb_get_property_value_length(reply))};
}

// The facts that follow from the properties.
void UpdateStates(Tracked& t) {
  // A window the window manager hides, or one it keeps iconic, is minimised; one that is managed
  // (WM_STATE Normal or Iconic) is shown.
  t.facts.minimised = t.extra.hidden || t.extra.wmState == 3;
  // Iconic (3) counts as shown and minimised at once; withdrawn (0) and absent (-1) are not shown.
  t.facts.shown = t.extra.wmState == 1 || t.extra.wmState == 3;
}
// Presence decides, not content: a _NET_WM_NAME that is set but empty still wins over WM_NAME.
void UpdateTitle(Tracked& t) { t.facts.title = t.extra.hasNetName ? t.extra.netName : t.extra.wmName; }
void UpdateProcessId(Tracked& t) {
  // The X-Resource extension knows the process behind the connection; _NET_WM_PID is what the
  // client says of itself.
  t.facts.processId = t.extra.clientPid ? t.extra.clientPid : t.extra.netPid;
}

}  // namespace

std::vector<std::uint32_t> PropertyCardinals(const xcb_get_property_reply_t* reply) {
  // An absent property comes back with format 0, so it gives an empty list too.
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
  // The length is in bytes: the 16 bytes of four frame extents give four values.
  return {values, values + xcb_get_property_value_length(reply) / 4};
}

Windows::Windows(Connection& connection) : x_(connection) {
  // A starting set only; from here on the create, reparent and destroy cases of Handle keep it
  // current.
  rootChildren = {x_.rootChildren.begin(), x_.rootChildren.end()};
}

WindowHandle Windows::HandleFor(XWindowId w) {
  if (w == 0 || x_.Lost()) return 0;
  Tracked& t = table.Use(w);
  // Selects events without waiting for an answer. The entry stays Unknown until Refresh probes it,
  // and the flag, shared with Refresh, keeps the selection from being sent twice.
  if (t.existence == Existence::Unknown && !t.followed) {
    xcb_change_window_attributes(x_.c, w, XCB_CW_EVENT_MASK, &kOwnEventMask);
    t.followed = true;
  }
  return table.HandleOf(w);
}

std::optional<XWindowId> Windows::XidOf(WindowHandle h) {
  if (x_.Lost()) return std::nullopt;
  const auto id = table.ResolveOrAdopt(h);
  if (!id) return std::nullopt;
  return Xid(*id);
}

void Windows::PropertyChanged(XWindowId w, xcb_atom_t atom, xcb_timestamp_t time) {
  if (w == x_.root) {
    if (atom == x_.atoms._NET_ACTIVE_WINDOW && activeNotices.Take(ActiveWindowNotices::kOwn, time))
      table.MarkActiveStale();
    if (atom == x_.atoms._NET_CLIENT_LIST) table.MarkManagedStale();
    return;
  }
  if (!table.FindLive(w)) return;
  std::uint32_t bit = 0;
  if (atom == x_.atoms._NET_WM_STATE) bit = kNetState;
  else if (atom == x_.atoms.WM_STATE) bit = kWmState;
  else if (atom == x_.atoms._NET_WM_NAME) bit = kNetName;
  else if (atom == XCB_ATOM_WM_NAME) bit = kWmName;
  else if (atom == XCB_ATOM_WM_CLASS) bit = kClass;
  else if (atom == x_.atoms._NET_WM_PID) bit = kNetPid;
  else if (atom == XCB_ATOM_WM_NORMAL_HINTS) bit = kSizeHints;
  else if (atom == x_.atoms._NET_FRAME_EXTENTS || atom == x_.atoms._GTK_FRAME_EXTENTS) {
    bit = atom == x_.atoms._GTK_FRAME_EXTENTS ? kMargins : kExtents;
    table.GeometryMoved();
  }
  table.Changed(w, bit);
}

void Windows::Handle(const xcb_generic_event_t* event) {
  // The top bit marks an event sent by a client. It is masked off so that such events reach their
  // case too; the configure case looks at it again.
  const std::uint8_t type = event->response_type & 0x7F;
  switch (type) {
    // Type 0 is the error of a request nobody waited for, such as the event selection in HandleFor
    // on a window that has already been destroyed.
    case 0: {
      const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
      if (WindowIsGone(error)) MarkGone(error->resource_id);
      return;
    }
    case XCB_PROPERTY_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      PropertyChanged(e->window, e->atom, e->time);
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
      if (e->parent == x_.root) {
        rootChildren.insert(e->window);
        table.NewWindowUnder(e->window);
      }
      return;
    }
    case XCB_REPARENT_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
      if (e->parent == x_.root) {
        rootChildren.insert(e->window);
        table.NewWindowUnder(e->window);
      } else {
        // A window manager that puts a client into a frame takes it from under the root; the
        // client then reaches TopLevels through the managed list instead.
        rootChildren.erase(e->window);
      }
      table.GeometryMoved();
      return;
    }
    case XCB_CONFIGURE_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      // Only the server's own notices count: a window manager's synthetic one can announce a
      // size before the window has it.
      const bool synthetic = (e->response_type & 0x80) != 0;
      if (Tracked* t = table.Find(e->window); t && !synthetic) {
        ++t->extra.configures;
        t->extra.configuredWidth = e->width;
        t->extra.configuredHeight = e->height;
      }
      // Done for synthetic notices as well: they are not trusted for a size, but the rectangle is
      // fetched anew.
      table.GeometryMoved();
      return;
    }
    case XCB_GRAVITY_NOTIFY:
      table.GeometryMoved();
      return;
    default:
      return;
  }
}

// The requests of one refresh: every one is sent before the first reply is read.
struct Windows::RefreshBatch {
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

  bool Empty() const {
    return probes.empty() && properties.empty() && clientIdRequests.empty() && !activeCookie && !clientsCookie &&
           !translateCookie;
  }
};

void Windows::Refresh(XWindowId geometryOf) {
  if (x_.Lost()) return;
  RefreshBatch batch;
  // No event is handled before the replies are in: they answer what is stale now.
  RequestStale(batch, geometryOf);
  if (batch.Empty()) return;

  x_.CountRoundTrip();
  const std::uint64_t epoch = table.GeometryEpoch();
  TakeListReplies(batch);
  TakeWindowReplies(batch);
  if (batch.translateCookie) TakeGeometryReply(batch, geometryOf, epoch);
  x_.CheckLost();
}

void Windows::RequestStale(RefreshBatch& batch, XWindowId geometryOf) {
  if (table.ActiveStale())
    batch.activeCookie = xcb_get_property(x_.c, 0, x_.root, x_.atoms._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 0, 16);
  if (table.ManagedStale())
    batch.clientsCookie =
        xcb_get_property(x_.c, 0, x_.root, x_.atoms._NET_CLIENT_LIST, XCB_ATOM_WINDOW, 0, kMaxClientList);
  for (auto& [id, t] : table.Entries()) {
    const XWindowId w = Xid(id);
    if (t.existence == Existence::Gone) continue;
    if (t.existence == Existence::Unknown) {
      // Events are selected before the window is probed, so that a destruction after the probe
      // is always seen.
      if (!t.followed) {
        xcb_change_window_attributes(x_.c, w, XCB_CW_EVENT_MASK, &kOwnEventMask);
        t.followed = true;
      }
      batch.probes.push_back({w, xcb_get_window_attributes(x_.c, w)});
    }
    const std::uint32_t stale = t.stale;
    t.stale = 0;
    auto get = [&](std::uint32_t what, xcb_atom_t atom, xcb_atom_t type, std::uint32_t longs) {
      if (stale & what) batch.properties.push_back({w, what, xcb_get_property(x_.c, 0, w, atom, type, 0, longs)});
    };
    get(kNetState, x_.atoms._NET_WM_STATE, XCB_ATOM_ATOM, kMaxStateAtoms);
    get(kWmState, x_.atoms.WM_STATE, x_.atoms.WM_STATE, 2);
    get(kNetName, x_.atoms._NET_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, x11text::kTitleFetchBytes / 4);
    get(kWmName, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, x11text::kTitleFetchBytes / 4);
    get(kClass, XCB_ATOM_WM_CLASS, XCB_GET_PROPERTY_TYPE_ANY, x11text::kClassFetchBytes / 4);
    get(kNetPid, x_.atoms._NET_WM_PID, XCB_ATOM_CARDINAL, 1);
    get(kExtents, x_.atoms._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4);
    get(kMargins, x_.atoms._GTK_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4);
    get(kSizeHints, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
    if ((stale & kClientPid) && x_.clientIds) {
      xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
      batch.clientIdRequests.push_back({w, xcb_res_query_client_ids(x_.c, 1, &spec)});
    }
  }
  if (geometryOf != 0) {
    if (table.FindLive(geometryOf)) {
      batch.translateCookie = xcb_translate_coordinates(x_.c, geometryOf, x_.root, 0, 0);
      batch.geometryCookie = xcb_get_geometry(x_.c, geometryOf);
    }
  }
}

void Windows::DropOnError(XWindowId w, xcb_generic_error_t* error) {
  if (WindowIsGone(error)) MarkGone(w);
  std::free(error);
}

void Windows::TakeListReplies(RefreshBatch& batch) {
  if (batch.activeCookie) {
    Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(x_.c, *batch.activeCookie, nullptr));
    const auto values = PropertyCardinals(reply.get());
    // xfwm4 may list more than one window: the first is the active one.
    table.SetActive(values.empty() ? 0 : values[0]);
  }
  if (batch.clientsCookie) {
    Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(x_.c, *batch.clientsCookie, nullptr));
    const auto clients = PropertyCardinals(reply.get());
    table.SetManaged({clients.begin(), clients.end()});
  }
}

void Windows::TakeWindowReplies(RefreshBatch& batch) {
  for (const RefreshBatch::Probe& probe : batch.probes) {
    xcb_generic_error_t* error = nullptr;
    Owned<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(x_.c, probe.cookie, &error));
    Tracked* t = table.Find(probe.w);
    if (reply && t && t->existence == Existence::Unknown) t->existence = Existence::Alive;
    if (!reply) {
      MarkGone(probe.w);
      std::free(error);
    }
  }
  for (const RefreshBatch::PropertyRequest& request : batch.properties) {
    xcb_generic_error_t* error = nullptr;
    Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(x_.c, request.cookie, &error));
    if (!reply) {
      DropOnError(request.w, error);
      continue;
    }
    if (Tracked* t = table.FindLive(request.w)) Store(*t, request.what, reply.get());
  }
  for (const RefreshBatch::ClientIdRequest& request : batch.clientIdRequests) {
    xcb_generic_error_t* error = nullptr;
    Owned<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(x_.c, request.cookie, &error));
    if (!reply) {
      DropOnError(request.w, error);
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
}

void Windows::TakeGeometryReply(RefreshBatch& batch, XWindowId geometryOf, std::uint64_t epoch) {
  xcb_generic_error_t* error = nullptr;
  Owned<xcb_translate_coordinates_reply_t> where(xcb_translate_coordinates_reply(x_.c, *batch.translateCookie, &error));
  if (!where) DropOnError(geometryOf, error);
  error = nullptr;
  Owned<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(x_.c, *batch.geometryCookie, &error));
  if (!size) DropOnError(geometryOf, error);
  Tracked* t = table.FindLive(geometryOf);
  if (where && size && t) {
    t->extra.geometry = {where->dst_x, where->dst_y, size->width, size->height, size->border_width};
    // The frame is the one fetched in this batch, or earlier and not changed since (a change
    // of it starts a new geometry epoch).
    table.SetOuter(*t, x11frame::VisibleRect(t->extra.geometry, t->extra.frame()), epoch);
  }
}

Text Windows::DecodeWmName(const xcb_get_property_reply_t* reply) {
  const std::string_view bytes = PropertyBytes(reply);
  const bool truncated = reply->bytes_after > 0;
  if (reply->format != 8) return {};
  if (reply->type == XCB_ATOM_STRING) return x11text::TitleText(x11text::PropertyText::Latin1, 8, bytes, truncated);
  if (reply->type == x_.atoms.COMPOUND_TEXT && x_.atoms.COMPOUND_TEXT != XCB_ATOM_NONE && !x_.Lost()) {
    // COMPOUND_TEXT (xterm's and Qt's Japanese titles): only libX11 decodes it.
    std::string copy(bytes);
    XTextProperty property{};
    property.value = reinterpret_cast<unsigned char*>(copy.data());
    property.encoding = x_.atoms.COMPOUND_TEXT;
    property.format = 8;
    property.nitems = copy.size();
    char** list = nullptr;
    int count = 0;
    const int result = Xutf8TextPropertyToTextList(x_.display, &property, &list, &count);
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

void Windows::Store(Tracked& t, std::uint32_t what, const xcb_get_property_reply_t* reply) {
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
      x.hidden = has(x_.atoms._NET_WM_STATE_HIDDEN);
      t.facts.maximisedVert = has(x_.atoms._NET_WM_STATE_MAXIMIZED_VERT);
      t.facts.maximisedHorz = has(x_.atoms._NET_WM_STATE_MAXIMIZED_HORZ);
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

// Here needed only decides whether to refresh; the refresh then covers the whole table. With only
// kSizeHints stale, a call for kTitles sends nothing. Existence is tested again afterwards because
// the probe may have found the window gone.
Tracked* Windows::Known(XWindowId w, std::uint32_t needed) {
  if (x_.Lost() || w == 0) return nullptr;
  Tracked* t = &table.Use(w);
  if (t->existence == Existence::Unknown || (t->existence == Existence::Alive && (t->stale & needed))) Refresh();
  return !x_.Lost() && t->existence == Existence::Alive ? t : nullptr;
}

Tracked* Windows::KnownHandle(WindowHandle h, std::uint32_t needed, XWindowId* xid) {
  const auto w = XidOf(h);
  if (!w) return nullptr;
  // Written as soon as the handle resolves, so the caller gets the id even if Known then returns
  // null.
  if (xid) *xid = *w;
  return Known(*w, needed);
}

std::vector<XWindowId> Windows::TopLevels() {
  // The managed list must be current before it is copied below; a second refresh may follow for
  // the windows it names.
  if (table.ManagedStale()) Refresh();
  std::vector<XWindowId> all;
  all.reserve(table.Managed().size() + rootChildren.size());
  for (NativeWindowId id : table.Managed()) all.push_back(Xid(id));
  for (XWindowId w : rootChildren)
    if (!table.IsManaged(w)) all.push_back(w);
  bool refresh = false;
  for (XWindowId w : all) {
    // Use adds a window not seen before, and its Unknown state asks for the refresh. The loop
    // finishes first, so that one batch serves all the new windows.
    Tracked& t = table.Use(w);
    refresh = refresh || t.existence == Existence::Unknown ||
              (t.existence == Existence::Alive && (t.stale & (kClass | kTitles)));
  }
  if (refresh) Refresh();
  return all;
}

std::vector<XWindowId> Windows::Evict() {
  std::vector<XWindowId> forgotten;
  for (const auto& evicted : table.Evict()) {
    const XWindowId w = Xid(evicted.id);
    if (evicted.stopFollowing) {
      // An empty mask ends the events this connection gets for the window.
      const std::uint32_t none = 0;
      xcb_change_window_attributes(x_.c, w, XCB_CW_EVENT_MASK, &none);
    }
    forgotten.push_back(w);
  }
  return forgotten;
}

const Rect* Windows::OuterRect(XWindowId w) {
  Tracked& t = table.Use(w);
  // Refreshes for an unprobed window, for stale extents or margins, or for a rectangle from an
  // earlier epoch; otherwise the kept one is returned without a request.
  if (t.existence == Existence::Unknown || (t.stale & kFrame) || !table.OuterFresh(t)) Refresh(w);
  if (!t.Alive() || !table.OuterKnown(t)) return nullptr;
  // Points into the table entry, so a later refresh can change the values behind it.
  return &t.outer;
}

}  // namespace tarvik::x11
