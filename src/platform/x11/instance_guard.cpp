#include "platform/x11/instance_guard.h"

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/process_identity.h"

namespace tarvik {

namespace {

// How often one guard takes the selection from holders that are not the program: a client that
// takes it back at once each time is left holding it after that, instead of the two trading it
// for ever.
constexpr int kMaxTakeovers = 3;

}  // namespace

class X11InstanceGuard::State {
 public:
  ~State() {
    if (c != nullptr) xcb_disconnect(c);
  }

  xcb_atom_t Atom(const std::string& name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    // A failed request or a broken connection gives no reply and so XCB_ATOM_NONE, which Open()
    // treats as failure.
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }

  xcb_window_t SelectionOwner() {
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const xcb_window_t owner = reply != nullptr ? reply->owner : XCB_NONE;
    std::free(reply);
    return owner;
  }

  // The process of the client that made window `w`, as the X-Resource extension tells it; 0 when
  // the server does not say (no extension, a client from another machine, no such window).
  std::uint32_t ClientPid(xcb_window_t w) {
    if (!resources || w == XCB_NONE) return 0;
    xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_res_query_client_ids_reply_t* reply =
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), nullptr);
    std::uint32_t pid = 0;
    if (reply != nullptr) {
      for (auto ids = xcb_res_query_client_ids_ids_iterator(reply); ids.rem; xcb_res_client_id_value_next(&ids)) {
        if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && ids.data->length >= 4)
          pid = *xcb_res_client_id_value_value(ids.data);
      }
    }
    std::free(reply);
    return pid;
  }

  // The process of the guard's holder when it runs this program's own file; 0 otherwise. Only
  // then are its mark and its restore requests worth anything: any client may take a selection.
  std::uint32_t ProgramHolding(xcb_window_t owner) {
    const std::uint32_t pid = ClientPid(owner);
    return pid != 0 && RunsThisProgram(pid) ? pid : 0;
  }

  std::string Describe(xcb_window_t owner) {
    if (const std::uint32_t pid = ClientPid(owner)) return DescribeProcess(pid);
    char window[32];
    std::snprintf(window, sizeof window, "0x%x", static_cast<unsigned>(owner));
    return std::string("an X client that does not say its process (window ") + window + ")";
  }

  void WriteMark() {
    // Only the holder's window bears a mark. A main window named while another instance holds the
    // guard is kept in mainWindow and written when TryTake() succeeds.
    if (!held || mainWindow == XCB_NONE) return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, own, mark, XCB_ATOM_WINDOW, 32, 1, &mainWindow);
  }

  // Takes the guard when no instance holds it, or when its holder is not this program (a start
  // then goes on as the first one, and `takenFrom` says from whom), else follows the holder's
  // window, whose end (its connection closing) is a DestroyNotify. The server is grabbed
  // meanwhile, so that of two instances that start together exactly one takes it.
  void TryTake() {
    for (int attempt = 0; attempt < 3 && !held; ++attempt) {
      xcb_grab_server(c);
      const xcb_window_t owner = SelectionOwner();
      xcb_void_cookie_t follow{};
      const bool impostor = owner != XCB_NONE && owner != own && takeovers < kMaxTakeovers && ProgramHolding(owner) == 0;
      if (impostor) {
        ++takeovers;
        takenFrom = Describe(owner);
      }
      if (owner == XCB_NONE || owner == own || impostor) {
        xcb_set_selection_owner(c, own, selection, XCB_CURRENT_TIME);
        held = true;
        followed = XCB_NONE;
        WriteMark();
      } else {
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        follow = xcb_change_window_attributes_checked(c, owner, XCB_CW_EVENT_MASK, &mask);
        followed = owner;
      }
      xcb_ungrab_server(c);
      xcb_flush(c);
      if (held) break;
      // The holder's window is gone already: it has just ended, so try again.
      xcb_generic_error_t* error = xcb_request_check(c, follow);
      if (error == nullptr) break;
      std::free(error);
      followed = XCB_NONE;
    }
    if (held && SelectionOwner() != own) held = false;
  }

  void Handle(xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
      case XCB_DESTROY_NOTIFY: {
        const auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        if (e->window == followed && followed != XCB_NONE) {
          followed = XCB_NONE;
          TryTake();
          if (held && takenOver) takenOver();
        } else if (e->window == mainWindow && mainWindow != XCB_NONE) {
          const xcb_window_t gone = mainWindow;
          mainWindow = XCB_NONE;
          if (mainWindowDestroyed) mainWindowDestroyed(gone);
        }
        break;
      }
      case XCB_SELECTION_CLEAR: {
        // Taken by another client: this instance follows the new holder as a second one does.
        const auto* e = reinterpret_cast<xcb_selection_clear_event_t*>(event);
        if (e->selection == selection) {
          held = false;
          const int before = takeovers;
          TryTake();
          if (takeovers != before && takenFromImpostor) takenFromImpostor(takenFrom);
        }
        break;
      }
      case XCB_CLIENT_MESSAGE: {
        const auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (e->window == own && e->type == restore && held && restoreRequested) restoreRequested();
        break;
      }
      default: break;
    }
  }

  xcb_connection_t* c = nullptr;
  xcb_window_t root = XCB_NONE;
  xcb_window_t own = XCB_NONE;
  xcb_atom_t selection = XCB_ATOM_NONE;
  xcb_atom_t mark = XCB_ATOM_NONE;
  xcb_atom_t restore = XCB_ATOM_NONE;
  xcb_window_t followed = XCB_NONE;
  xcb_window_t mainWindow = XCB_NONE;
  bool held = false;
  bool resources = false;  // the server has X-Resource 1.2, which tells a client's process
  int takeovers = 0;
  std::string takenFrom;
  std::function<void(const std::string&)> takenFromImpostor;
  std::function<void(std::uint32_t)> mainWindowDestroyed;
  std::function<void()> takenOver;
  std::function<void()> restoreRequested;
};

std::string X11InstanceGuard::SelectionName(int screen) { return "_TARVIK32_S" + std::to_string(screen); }

std::unique_ptr<X11InstanceGuard> X11InstanceGuard::Open(const char* display) {
  auto state = std::make_unique<State>();
  int screenNumber = 0;
  state->c = xcb_connect(display, &screenNumber);
  if (xcb_connection_has_error(state->c)) return nullptr;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(state->c));
  for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
  if (it.rem == 0) return nullptr;
  state->root = it.data->root;
  state->selection = state->Atom(SelectionName(screenNumber));
  state->mark = state->Atom("_TARVIK32_MAIN_WINDOW");
  state->restore = state->Atom("_TARVIK32_RESTORE");
  if (state->selection == XCB_ATOM_NONE || state->mark == XCB_ATOM_NONE || state->restore == XCB_ATOM_NONE) {
    return nullptr;
  }
  const xcb_query_extension_reply_t* res = xcb_get_extension_data(state->c, &xcb_res_id);
  if (res != nullptr && res->present) {
    xcb_res_query_version_reply_t* version =
        xcb_res_query_version_reply(state->c, xcb_res_query_version(state->c, 1, 2), nullptr);
    state->resources = version != nullptr && (version->server_major > 1 ||
                                              (version->server_major == 1 && version->server_minor >= 2));
    std::free(version);
  }
  // An input-only window that is never mapped: no window manager takes it.
  state->own = xcb_generate_id(state->c);
  const std::uint32_t overrideRedirect = 1;
  xcb_create_window(state->c, 0, state->own, state->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
  state->TryTake();
  return std::unique_ptr<X11InstanceGuard>(new X11InstanceGuard(std::move(state)));
}

X11InstanceGuard::X11InstanceGuard(std::unique_ptr<State> state) : state_(std::move(state)) {}
X11InstanceGuard::~X11InstanceGuard() = default;

bool X11InstanceGuard::Held() const { return state_->held; }

std::uint32_t X11InstanceGuard::RunningMainWindow() {
  State& s = *state_;
  if (s.held) return s.mainWindow;
  const xcb_window_t owner = s.SelectionOwner();
  const std::uint32_t pid = s.ProgramHolding(owner);
  if (pid == 0) return 0;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(s.c, xcb_get_property(s.c, 0, owner, s.mark, XCB_ATOM_WINDOW, 0, 1), nullptr);
  std::uint32_t xid = 0;
  if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
    std::memcpy(&xid, xcb_get_property_value(reply), sizeof xid);
  }
  std::free(reply);
  // The mark names a window of the holder's own process, or none.
  return xid != 0 && s.ClientPid(xid) == pid ? xid : 0;
}

const std::string& X11InstanceGuard::TakenFrom() const { return state_->takenFrom; }

void X11InstanceGuard::SetTakenFromImpostorHandler(std::function<void(const std::string&)> handler) {
  state_->takenFromImpostor = std::move(handler);
}

void X11InstanceGuard::SetMainWindow(std::uint32_t xid) {
  State& s = *state_;
  if (xid == s.mainWindow) return;
  s.mainWindow = xid;
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  const xcb_void_cookie_t selected = xcb_change_window_attributes_checked(s.c, xid, XCB_CW_EVENT_MASK, &mask);
  s.WriteMark();
  // One round trip: once this returns the server has the selection, so a destruction that
  // another client makes right afterwards is reported, however the server orders its clients.
  std::free(xcb_request_check(s.c, selected));
}

void X11InstanceGuard::SetMainWindowDestroyedHandler(std::function<void(std::uint32_t)> handler) {
  state_->mainWindowDestroyed = std::move(handler);
}

void X11InstanceGuard::SetTakenOverHandler(std::function<void()> handler) { state_->takenOver = std::move(handler); }

bool X11InstanceGuard::AskRunningInstanceToRestore() {
  State& s = *state_;
  if (s.held) return false;
  const xcb_window_t owner = s.SelectionOwner();
  if (owner == XCB_NONE || s.ProgramHolding(owner) == 0) return false;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = owner;
  message.type = s.restore;
  // With no event mask the event goes to the client that made the window: the holder itself.
  const xcb_void_cookie_t sent =
      xcb_send_event_checked(s.c, 0, owner, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_generic_error_t* error = xcb_request_check(s.c, sent);
  const bool reached = error == nullptr;
  std::free(error);
  return reached;
}

void X11InstanceGuard::SetRestoreRequestedHandler(std::function<void()> handler) {
  state_->restoreRequested = std::move(handler);
}

int X11InstanceGuard::ConnectionFd() const { return xcb_get_file_descriptor(state_->c); }

void X11InstanceGuard::ReadEvents() {
  // xcb_poll_for_event() does not block and returns null when nothing is left. Events that came in
  // with replies awaited by a handler are picked up by the same loop.
  while (xcb_generic_event_t* event = xcb_poll_for_event(state_->c)) {
    state_->Handle(event);
    std::free(event);
  }
}

}  // namespace tarvik
