/*
 * Plays the part of an X client, and of a pager, for the tests. One connection serves both
 * libraries: Xlib converts text, xcb carries the requests and takes the events. Windows are
 * described through properties, and the window manager is asked for changes by messages sent to
 * the root window. Such requests are flushed but not waited for, so a caller polls for their
 * effect, as WaitManaged and ActivateAndWait do. Queries wait for the server's reply and turn a
 * missing one, such as for a window already gone, into an empty or zero result.
 */
#include "support/x_client.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/res.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "support/wait.h"

namespace tarvik::testing {
namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Takes over a reply that xcb allocated with malloc, hence std::free as the deleter. A null reply
// gives an empty Reply, which the callers test before reading.
template <class T>
Reply<T> Own(T* p) {
  return Reply<T>(p, &std::free);
}

}  // namespace

XClient::XClient(const std::string& display) {
  display_ = XOpenDisplay(display.c_str());
  // After a failed open there is no connection, so the other methods must not be called.
  if (!display_) return;
  // Has to come before any event is read: it makes xcb the reader of events, which the
  // xcb_wait_for_event loop in ServerTime depends on.
  XSetEventQueueOwner(display_, XCBOwnsEventQueue);
  connection_ = XGetXCBConnection(display_);
  // The root of the first screen, whichever screen the display name chose; Create takes its visual
  // from the same screen.
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XClient::~XClient() {
  // Closes the connection that xcb uses too, so connection_ needs no disconnect of its own.
  if (display_) XCloseDisplay(display_);
}

// Creates the atom when the server has none of that name. Each call is a round trip, as nothing is
// cached.
xcb_atom_t XClient::Atom(const std::string& name) {
  auto reply = Own(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The server handles a client's requests in order, so once this reply is in, all requests sent
// before it have been carried out. The focus itself is not used.
void XClient::Sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

// Sets all properties before the window is mapped, so that the window manager finds them when it
// first handles the window. Returns without waiting for it to be managed.
xcb_window_t XClient::Create(const WindowSpec& spec) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  const xcb_window_t w = xcb_generate_id(connection_);
  // The values must stand in the order of their mask bits: the back pixel comes before the event
  // mask.
  const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, w, root_, static_cast<std::int16_t>(spec.x),
                    static_cast<std::int16_t>(spec.y), spec.width, spec.height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  if (spec.netWmName) SetUtf8Property(w, "_NET_WM_NAME", spec.title);
  SetWmName(w, spec.wmName.value_or(spec.title));
  // WM_CLASS holds two strings, each with its own terminating zero: instance "a" and class "B"
  // give the four bytes a, 0, B, 0.
  std::string cls = spec.instance;
  cls.push_back('\0');
  cls += spec.windowClass;
  cls.push_back('\0');
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(cls.size()), cls.data());
  // This is only what the window claims; ProcessOf asks the server instead and does not read it.
  if (spec.pid) {
    const std::uint32_t pid = *spec.pid;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
  }
  xcb_size_hints_t hints{};
  // The 1 marks position and size as chosen by the user, which window managers tend to honour over
  // their own placement.
  xcb_icccm_size_hints_set_position(&hints, 1, spec.x, spec.y);
  xcb_icccm_size_hints_set_size(&hints, 1, spec.width, spec.height);
  // One increment is enough to set both; the one left at 0 becomes 1, so 10 and 0 give steps of 10
  // by 1. With a base size of 0, a width of 300 is then 30 steps.
  if (spec.widthIncrement || spec.heightIncrement) {
    xcb_icccm_size_hints_set_resize_inc(&hints, std::max<int>(1, spec.widthIncrement),
                                        std::max<int>(1, spec.heightIncrement));
    xcb_icccm_size_hints_set_base_size(&hints, 0, 0);
  }
  if (spec.gravity) xcb_icccm_size_hints_set_win_gravity(&hints, static_cast<xcb_gravity_t>(spec.gravity));
  if (spec.minWidth || spec.minHeight) xcb_icccm_size_hints_set_min_size(&hints, spec.minWidth, spec.minHeight);
  if (spec.maxWidth || spec.maxHeight) xcb_icccm_size_hints_set_max_size(&hints, spec.maxWidth, spec.maxHeight);
  xcb_icccm_set_wm_normal_hints(connection_, w, &hints);
  // A window that draws its own shadow gets no frame from the window manager and states how much
  // of its area is shadow.
  if (!spec.ownShadow.empty()) {
    SetDecorated(w, false);
    SetCardinals(w, "_GTK_FRAME_EXTENTS", "CARDINAL", spec.ownShadow);
  }
  if (spec.map) xcb_map_window(connection_, w);
  xcb_flush(connection_);
  return w;
}

void XClient::Map(xcb_window_t w) {
  xcb_map_window(connection_, w);
  xcb_flush(connection_);
}

void XClient::Withdraw(xcb_window_t w) {
  xcb_unmap_window(connection_, w);
  // A window that is already unmapped, such as an iconified one, causes no real unmap event. The
  // made-up one sent to the root tells the window manager of the withdrawal in that case too.
  xcb_unmap_notify_event_t event{};
  event.response_type = XCB_UNMAP_NOTIFY;
  event.event = root_;
  event.window = w;
  xcb_send_event(connection_, 0, root_,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(connection_);
}

void XClient::Destroy(xcb_window_t w) {
  xcb_destroy_window(connection_, w);
  // On return the server has destroyed the window, though the window manager may still list it for
  // a moment.
  Sync();
}

bool XClient::WaitManaged(xcb_window_t w, std::chrono::milliseconds timeout) {
  return WaitUntil(
      [&] {
        // All three must hold in the same poll: the window is listed, its WM_STATE is 1 (normal,
        // so an iconified window does not pass), and it is viewable, which means that its
        // ancestors, a frame included, are mapped as well.
        const auto clients = ClientList();
        if (std::find(clients.begin(), clients.end(), w) == clients.end()) return false;
        if (WmState(w) != 1) return false;
        auto attributes = Own(xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, w), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
      },
      timeout);
}

void XClient::SetUtf8Property(xcb_window_t w, const std::string& atom, const std::string& value) {
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, w, Atom(atom), Atom("UTF8_STRING"), 8,
                      static_cast<std::uint32_t>(value.size()), value.data());
  xcb_flush(connection_);
}

void XClient::SetWmName(xcb_window_t w, const std::string& utf8) {
  std::string copy = utf8;
  char* list[] = {copy.data()};
  XTextProperty prop{};
  // The conversion picks the encoding, plain STRING where the text allows it and compound text
  // otherwise. A positive result counts characters that could not be converted and is still
  // accepted; a negative one leads to the raw bytes being stored as STRING.
  if (Xutf8TextListToTextProperty(display_, list, 1, XStdICCTextStyle, &prop) >= 0 && prop.value) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, static_cast<xcb_atom_t>(prop.encoding),
                        8, static_cast<std::uint32_t>(prop.nitems), prop.value);
    XFree(prop.value);
  } else {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(utf8.size()), utf8.data());
  }
  xcb_flush(connection_);
}

// Stores the bytes under the given type without checking that they fit it, so text that is
// malformed for its type can be set.
void XClient::SetRawProperty(xcb_window_t w, const std::string& atom, const std::string& type, const std::string& bytes) {
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, w, Atom(atom), Atom(type), 8,
                      static_cast<std::uint32_t>(bytes.size()), bytes.data());
  xcb_flush(connection_);
}

void XClient::SetCardinals(xcb_window_t w, const std::string& atom, const std::string& type,
                           const std::vector<std::uint32_t>& values) {
  // xcb takes 32-bit items as packed uint32_t values, unlike Xlib, which expects longs.
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, w, Atom(atom), Atom(type), 32,
                      static_cast<std::uint32_t>(values.size()), values.data());
  xcb_flush(connection_);
}

void XClient::SetDecorated(xcb_window_t w, bool decorated) {
  // flags: decorations given; functions, decorations, input mode, status
  SetCardinals(w, "_MOTIF_WM_HINTS", "_MOTIF_WM_HINTS", {2, 0, decorated ? 1u : 0u, 0, 0});
}

std::vector<xcb_window_t> XClient::StackingOrder() { return Cardinals(root_, "_NET_CLIENT_LIST_STACKING"); }

void XClient::DeleteProperty(xcb_window_t w, const std::string& atom) {
  xcb_delete_property(connection_, w, Atom(atom));
  xcb_flush(connection_);
}

// Gives the value's bytes whatever its type or format. No value means that the property or window
// is missing, and `type` is then left as it was; a property that exists but is empty gives an
// empty string. The length limit counts units of four bytes, so up to 4 MiB is read.
std::optional<std::string> XClient::Property(xcb_window_t w, const std::string& atom, std::string* type) {
  auto reply = Own(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, w, Atom(atom), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr));
  if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
  if (type) {
    auto name = Own(xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, reply->type), nullptr));
    *type = name ? std::string(xcb_get_atom_name_name(name.get()),
                               static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())))
                 : std::string();
  }
  const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

// Reads any property of 32-bit items, be they numbers, atoms or windows, up to 4096 of them. A
// missing property, one of another format and an empty one all give an empty list.
std::vector<std::uint32_t> XClient::Cardinals(xcb_window_t w, const std::string& atom) {
  std::vector<std::uint32_t> out;
  auto reply = Own(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, w, Atom(atom), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
  if (!reply || reply->format != 32) return out;
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  // The length is in bytes: 12 bytes are 3 values.
  out.assign(values, values + xcb_get_property_value_length(reply.get()) / 4);
  return out;
}

// No value means there is no WM_NAME; an empty string can also mean that its text could not be
// converted. Of several strings in the property only the first is returned.
std::optional<std::string> XClient::WmNameUtf8(xcb_window_t w) {
  std::string type;
  auto bytes = Property(w, "WM_NAME", &type);
  if (!bytes) return std::nullopt;
  if (type == "UTF8_STRING") return bytes;
  XTextProperty prop{};
  // Points into `bytes`, which must outlive the conversion and keeps ownership; only the returned
  // list is freed.
  prop.value = reinterpret_cast<unsigned char*>(bytes->data());
  prop.encoding = Atom(type);
  prop.format = 8;
  prop.nitems = bytes->size();
  char** list = nullptr;
  int count = 0;
  if (Xutf8TextPropertyToTextList(display_, &prop, &list, &count) < 0 || count < 1) return std::string();
  std::string out = list[0];
  XFreeStringList(list);
  return out;
}

std::vector<xcb_window_t> XClient::ClientList() { return Cardinals(root_, "_NET_CLIENT_LIST"); }

xcb_window_t XClient::ActiveWindow() {
  const auto values = Cardinals(root_, "_NET_ACTIVE_WINDOW");
  return values.empty() ? 0 : values[0];
}

// -1 tells a window without WM_STATE from one whose state is 0, withdrawn.
int XClient::WmState(xcb_window_t w) {
  const auto values = Cardinals(w, "WM_STATE");
  return values.empty() ? -1 : static_cast<int>(values[0]);
}

bool XClient::HasNetState(xcb_window_t w, const std::string& atom) {
  const auto states = Cardinals(w, "_NET_WM_STATE");
  return std::find(states.begin(), states.end(), Atom(atom)) != states.end();
}

// Climbs from the window to its ancestor directly under the root, which is the frame where the
// window manager reparents, or the window itself where it does not. The depth limit bounds the
// climb if the tree changes meanwhile.
Rect XClient::FrameRect(xcb_window_t w) {
  xcb_window_t current = w;
  for (int depth = 0; depth < 32; ++depth) {
    auto tree = Own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, current), nullptr));
    if (!tree) return {};
    if (tree->parent == root_ || tree->parent == XCB_WINDOW_NONE) break;
    current = tree->parent;
  }
  auto geometry = Own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, current), nullptr));
  if (!geometry) return {};
  // The position is the border's outer corner while the width leaves the borders out: x 10, width
  // 300 and border 2 give a right edge of 314.
  const int border = geometry->border_width;
  return Rect{geometry->x, geometry->y, geometry->x + geometry->width + 2 * border,
              geometry->y + geometry->height + 2 * border};
}

std::pair<int, int> XClient::ClientSize(xcb_window_t w) {
  auto geometry = Own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, w), nullptr));
  if (!geometry) return {0, 0};
  return {geometry->width, geometry->height};
}

Rect XClient::WindowRect(xcb_window_t w) {
  auto where = Own(xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, w, root_, 0, 0),
                                                   nullptr));
  auto geometry = Own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, w), nullptr));
  if (!where || !geometry) return {};
  // The translated point lies inside the border, unlike the position in FrameRect, so the border
  // is taken off first: 100 with width 300 and border 2 spans 98 to 402.
  const int border = geometry->border_width;
  return Rect{where->dst_x - border, where->dst_y - border, where->dst_x + geometry->width + border,
              where->dst_y + geometry->height + border};
}

// X ids are reused, so true can also mean a newer window that was given the same id.
bool XClient::Exists(xcb_window_t w) {
  auto geometry = Own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, w), nullptr));
  return geometry != nullptr;
}

// The event goes to the root with the masks a window manager listens for, while its window field
// names the window meant. `data` may hold at most five values; those not given stay 0.
void XClient::SendToRoot(xcb_window_t w, const std::string& type, std::initializer_list<std::uint32_t> data) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = w;
  event.type = Atom(type);
  std::size_t i = 0;
  for (std::uint32_t value : data) event.data.data32[i++] = value;
  xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(connection_);
}

void XClient::ChangeNetState(xcb_window_t w, bool add, const std::string& atom1, const std::string& atom2) {
  // The first value is 1 to add and 0 to remove, a second atom of 0 means none, and the last
  // value, 2, presents the request as a pager's, as in Activate.
  SendToRoot(w, "_NET_WM_STATE", {add ? 1u : 0u, Atom(atom1), atom2.empty() ? 0u : Atom(atom2), 2u});
}

void XClient::Iconify(xcb_window_t w) { SendToRoot(w, "WM_CHANGE_STATE", {XCB_ICCCM_WM_STATE_ICONIC}); }

void XClient::Activate(xcb_window_t w) { SendToRoot(w, "_NET_ACTIVE_WINDOW", {2u}); }

bool XClient::ActivateAndWait(xcb_window_t w, std::chrono::milliseconds timeout) {
  Activate(w);
  // Also true at once if the window was active before the call.
  return WaitUntil([&] { return ActiveWindow() == w; }, timeout);
}

void XClient::Focus(xcb_window_t w) {
  // A real time is used because the server ignores a focus request older than the last focus
  // change. Both requests below may share it, since an equal time is accepted.
  const xcb_timestamp_t time = ServerTime();
  // The window manager follows changes of the focus only. When the focus is on `w` already while
  // the window manager names another window active (it chose a new window of its own accord just
  // after ours took the focus, and the server left the focus with ours), the focus leaves `w` for
  // a moment first, so that the window manager is told of `w` again.
  if (FocusedWindow() == w && ActiveWindow() != w)
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_NONE, XCB_NONE, time);
  xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, w, time);
  xcb_flush(connection_);
}

xcb_window_t XClient::FocusedWindow() {
  auto reply = Own(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  return reply ? reply->focus : XCB_NONE;
}

// Gets the time from the server's report of a property change on a short-lived window of its own.
// Other events that arrive before that report are dropped, so a caller must not count on reading
// them later. Gives XCB_CURRENT_TIME if the connection breaks.
xcb_timestamp_t XClient::ServerTime() {
  const xcb_window_t w = xcb_generate_id(connection_);
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(connection_, 0, w, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                    XCB_CW_EVENT_MASK, &mask);
  // Appending nothing changes no value but is reported with the server's time.
  xcb_change_property(connection_, XCB_PROP_MODE_APPEND, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
  xcb_flush(connection_);
  xcb_timestamp_t time = XCB_CURRENT_TIME;
  while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
    const bool found = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                       reinterpret_cast<xcb_property_notify_event_t*>(event)->window == w;
    if (found) time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
    std::free(event);
    if (found) break;
  }
  xcb_destroy_window(connection_, w);
  xcb_flush(connection_);
  return time;
}

// Asks the server's resource extension which process holds the connection that made the window.
// There is no value when the query fails or the server knows no local process for it.
std::optional<pid_t> XClient::ProcessOf(xcb_window_t w) {
  xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
  auto reply = Own(xcb_res_query_client_ids_reply(connection_, xcb_res_query_client_ids(connection_, 1, &spec), nullptr));
  if (!reply) return std::nullopt;
  for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem; xcb_res_client_id_value_next(&ids)) {
    if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && ids.data->length >= 4)
      return static_cast<pid_t>(*xcb_res_client_id_value_value(ids.data));
  }
  return std::nullopt;
}

// Looks only at windows the window manager lists and returns the first whose title is exactly
// equal in either property, or 0. A window that vanishes during the search has neither property
// and is passed over.
xcb_window_t XClient::FindClientByTitle(const std::string& title) {
  for (xcb_window_t w : ClientList()) {
    const auto net = Property(w, "_NET_WM_NAME");
    if (net && *net == title) return w;
    const auto name = WmNameUtf8(w);
    if (name && *name == title) return w;
  }
  return 0;
}

}  // namespace tarvik::testing
