#include "platform/x11/internal/x11_connection.h"

#include <X11/Xlib-xcb.h>
#include <poll.h>
#include <xcb/res.h>
#include <xcb/screensaver.h>

#include <optional>
#include <utility>

namespace tarvik::x11 {

Connection::~Connection() {
  // Closing a display whose connection is broken ends the process in libX11's I/O error
  // handler; a lost connection is left to the end of the process instead.
  if (display && !lost_) XCloseDisplay(display);
}

bool Connection::CheckLost() {
  if (!lost_ && c && xcb_connection_has_error(c)) {
    // What is known stays in place (callers may hold entries); every question checks Lost().
    lost_ = true;
    if (lostHook_) lostHook_();
    if (lostHandler_) {
      // Moved out before the call, so the handler may store another one without destroying the
      // function that is running. Since lost_ is already set, a nested CheckLost() does not enter
      // this block again.
      auto handler = std::move(lostHandler_);
      lostHandler_ = nullptr;
      handler();
    }
  }
  return lost_;
}

void Connection::SetLostHandler(std::function<void()> handler) {
  lostHandler_ = std::move(handler);
  // If the connection has broken without anyone noticing, the handler just stored is called before
  // this returns.
  CheckLost();
}

int Connection::Fd() const { return lost_ ? -1 : xcb_get_file_descriptor(c); }

void Connection::Flush() {
  if (lost_) return;
  xcb_flush(c);
  CheckLost();
}

void Connection::Sync() {
  if (lost_) return;
  ++roundTrips_;
  // The focus itself is of no interest. The server answers requests in order, so this reply shows
  // that the earlier ones have been carried out.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  CheckLost();
}

void Connection::Drain(bool readSocket, EventSink& sink) {
  if (lost_) return;
  // Events that libxcb read along with replies already sit in its queue, where poll() on the
  // socket would not show them.
  while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c)) {
    ++eventsHandled_;
    sink.Handle(event);
    std::free(event);
  }
  pollfd socket{xcb_get_file_descriptor(c), POLLIN, 0};
  // Any result but 0 leads to a read, a hang-up or error included, so that libxcb meets the
  // failure and CheckLost() below can see it.
  if (readSocket && ::poll(&socket, 1, 0) != 0) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      ++eventsHandled_;
      sink.Handle(event);
      std::free(event);
    }
  }
  CheckLost();
}

void Connection::WaitReadable(std::chrono::steady_clock::duration timeout) {
  if (lost_) return;
  pollfd socket{xcb_get_file_descriptor(c), POLLIN, 0};
  ::poll(&socket, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(timeout).count()));
}

bool Connection::Open(const char* name) {
  display = XOpenDisplay(name);
  if (!display) return false;
  XSetEventQueueOwner(display, XCBOwnsEventQueue);
  c = XGetXCBConnection(display);
  if (xcb_connection_has_error(c)) {
    lost_ = true;
    return false;
  }
  const int screenNumber = DefaultScreen(display);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  root = it.data->root;
  screenWidth = it.data->width_in_pixels;
  screenHeight = it.data->height_in_pixels;

  xcb_prefetch_extension_data(c, &xcb_res_id);
  xcb_prefetch_extension_data(c, &xcb_screensaver_id);
  const std::uint32_t rootMask =
      XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
  const auto treeCookie = xcb_query_tree(c, root);
  ++roundTrips_;
  const bool interned = atoms.Intern(c);
  Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, treeCookie, nullptr));
  if (!interned || !tree) {
    if (xcb_connection_has_error(c)) lost_ = true;
    return false;
  }
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  rootChildren.assign(children, children + xcb_query_tree_children_length(tree.get()));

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
    ++roundTrips_;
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
  ++roundTrips_;
  char utf8Name[] = "UTF8_STRING";
  char compoundName[] = "COMPOUND_TEXT";
  char* names[] = {utf8Name, compoundName};
  Atom libX11Atoms[2];
  XInternAtoms(display, names, 2, False, libX11Atoms);
  if (xcb_connection_has_error(c)) {
    lost_ = true;
    return false;
  }
  return true;
}

}  // namespace tarvik::x11
