#include "platform/x11/x11_window_system.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/x11/internal/x11_connection.h"
#include "platform/x11/internal/x11_kept_moves.h"
#include "platform/x11/internal/x11_restore_wait.h"
#include "platform/x11/internal/x11_title_properties.h"
#include "platform/x11/internal/x11_window_manager.h"
#include "platform/x11/internal/x11_windows.h"
#include "platform/x11/monitor_layout.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_text.h"

namespace tarvik {
namespace {

using namespace x11;

// X11 coordinates are 16-bit: a position or size asked for beyond them is clamped (in 64 bits,
// so that no sum of two 32-bit values wraps on the way).
std::int32_t ClampCoordinate(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -32768, 32767)); }
// The lower bound is 1 because X refuses windows of width or height 0.
std::int32_t ClampSize(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 1, 32767)); }

// How long ShowWindow(Normal) waits for the window manager to restore a maximised window.
constexpr std::chrono::milliseconds kRestoreWait{500};

}  // namespace

// The layer's pieces, and where the events go: what they say of the windows to the window
// table's feed, the rest (the screen, the server's screen saver) here.
class X11WindowSystem::State final : public Connection::EventSink {
 public:
  explicit State(std::unique_ptr<Connection> connection)
      : connection_(std::move(connection)),
        x(*connection_),
        windows(x),
        manager(x),
        moves(x, windows, manager),
        restore(x, windows, manager),
        screen{x.screenWidth, x.screenHeight},
        serverSaverOn(x.serverSaverOn) {
    x.SetLostHook([this] { windows.table.SetActive(0); });
    monitors.Start(x.c, x.root, Rect{0, 0, screen.width, screen.height}, [this] { x.CountRoundTrip(); });
  }

  void Handle(const xcb_generic_event_t* event) override {
    windows.Handle(event);
    // The top bit marks an event sent by another client and is not part of the type.
    const std::uint8_t type = event->response_type & 0x7F;
    if (type == XCB_CONFIGURE_NOTIFY) {
      const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      if (e->window == x.root) {
        screen = {e->width, e->height};
        monitors.RootResized(Rect{0, 0, e->width, e->height});
      }
    } else if (monitors.Handle(event)) {
      return;
    } else if (x.saverExtension && type == x.saverFirstEvent + XCB_SCREENSAVER_NOTIFY) {
      const auto* e = reinterpret_cast<const xcb_screensaver_notify_event_t*>(event);
      // Cycling from one saver to the next still counts as on; any other state clears the flag.
      serverSaverOn = e->state == XCB_SCREENSAVER_STATE_ON || e->state == XCB_SCREENSAVER_STATE_CYCLE;
    }
  }

  void Drain(bool readSocket) { x.Drain(readSocket, *this); }

  // The screen's top-left corner (the primary monitor's) in root coordinates: every rectangle
  // and point of the interface is relative to it.
  Point Origin() {
    const Rect primary = monitors.Primary();
    return Point{primary.left, primary.top};
  }

 private:
  // Declared ahead of the other members, so that it is built before the pieces that refer to it
  // and destroyed after them.
  std::unique_ptr<Connection> connection_;

 public:
  Connection& x;
  Windows windows;
  WindowManager manager;
  KeptMoves moves;
  RestoreWait restore;
  ScreenSize screen;
  X11Monitors monitors;
  bool serverSaverOn = false;
  bool eventLoopWatches = false;
  std::function<void()> changed;
  std::uint64_t eventsTold = 0;  // events handled when the change handler was last called
};

std::unique_ptr<X11WindowSystem> X11WindowSystem::Open(const char* display) {
  auto connection = std::make_unique<Connection>();
  if (!connection->Open(display)) return nullptr;
  return std::unique_ptr<X11WindowSystem>(new X11WindowSystem(std::make_unique<State>(std::move(connection))));
}

X11WindowSystem::X11WindowSystem(std::unique_ptr<State> state) : state_(std::move(state)) {}
X11WindowSystem::~X11WindowSystem() = default;

void X11WindowSystem::BeginTick() {
  State& s = *state_;
  s.Drain(!s.eventLoopWatches);
  if (s.x.Lost()) return;
  s.moves.Recheck();
  // Not while a wait further up holds entries.
  if (!Waiting())
    for (XWindowId w : s.windows.Evict()) s.moves.Forget(w);
}

WindowHandle X11WindowSystem::GetForegroundWindow() {
  State& s = *state_;
  if (s.x.Lost()) return 0;
  if (s.windows.table.ActiveStale()) s.windows.Refresh();
  return s.windows.HandleFor(Xid(s.windows.table.Active()));
}

bool X11WindowSystem::IsWindow(WindowHandle w) { return state_->windows.KnownHandle(w, 0) != nullptr; }

// The flags given to KnownHandle() name the facts the answer needs; a handle it does not know
// gives false here, and false or an empty value in the queries below.
bool X11WindowSystem::IsIconic(WindowHandle w) {
  const Tracked* t = state_->windows.KnownHandle(w, kStates);
  return t && t->facts.minimised;
}

bool X11WindowSystem::IsZoomed(WindowHandle w) {
  const Tracked* t = state_->windows.KnownHandle(w, kNetState);
  return t && t->facts.Zoomed();
}

bool X11WindowSystem::IsWindowVisible(WindowHandle w) {
  const Tracked* t = state_->windows.KnownHandle(w, kWmState);
  // Managed and not withdrawn: a minimised window counts as visible.
  return t && t->facts.shown;
}

Text X11WindowSystem::GetClassName(WindowHandle w) {
  const Tracked* t = state_->windows.KnownHandle(w, kClass);
  return t ? t->facts.className : Text();
}

Text X11WindowSystem::GetWindowText(WindowHandle w) {
  const Tracked* t = state_->windows.KnownHandle(w, kTitles);
  return t ? t->facts.title : Text();
}

// A window whose left edge is at 2020 on the root, with the primary monitor at 1920, is reported
// at 100. An unknown handle or a window without an outer rectangle gives an empty one.
Rect X11WindowSystem::GetWindowRect(WindowHandle h) {
  State& s = *state_;
  const auto xid = s.windows.XidOf(h);
  if (!xid) return {};
  const Rect* outer = s.windows.OuterRect(*xid);
  return outer ? x11monitors::RootToScreen(*outer, s.Origin()) : Rect{};
}

std::optional<std::uint32_t> X11WindowSystem::GetWindowProcessId(WindowHandle w) {
  const Tracked* t = state_->windows.KnownHandle(w, kNetPid | kClientPid);
  if (!t) return std::nullopt;
  return t->facts.processId;
}

bool X11WindowSystem::SetWindowPos(WindowHandle h, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height) {
  State& s = *state_;
  XWindowId w = 0;
  Tracked* t = s.windows.KnownHandle(h, kNetState | kFrame | kSizeHints, &w);
  if (!t) return false;
  // A maximised window ignores moves on most window managers.
  if (t->facts.Maximised()) s.manager.LeaveMaximised(w);
  const Point onRoot = x11monitors::ScreenToRoot(Point{x, y}, s.Origin());
  const std::int32_t left = ClampCoordinate(onRoot.x), top = ClampCoordinate(onRoot.y);
  s.moves.Move(w, *t, Rect{left, top, left + ClampSize(width), top + ClampSize(height)});
  WindowTable<X11Window>::ForgetOuter(*t);
  s.x.Flush();
  return true;
}

void X11WindowSystem::ShowWindow(WindowHandle h, ShowCommand command) {
  State& s = *state_;
  XWindowId w = 0;
  Tracked* t = s.windows.KnownHandle(h, kStates, &w);
  if (!t) return;
  if (command == ShowCommand::Hide) {
    s.manager.Withdraw(w);
    s.x.Flush();
    return;
  }
  if (t->facts.Maximised()) {
    // Complete before the call returns: the caller reads the restored rectangle next. The
    // window manager's answer is waited for, at most half a second, on the layer's connection.
    if (const auto pending = s.restore.Request(w)) {
      WaitUntil([&] { return s.restore.Over(*pending, s); }, kRestoreWait,
                [&](std::chrono::milliseconds upTo) { s.x.WaitReadable(upTo); });
    }
    if (s.x.Lost()) return;
    t = s.windows.table.Find(w);
    if (!t || !t->Alive()) return;
  }
  const bool iconic = t->facts.minimised;
  const bool withdrawn = !t->facts.shown;
  // Mapping is how a client leaves the withdrawn and the iconic state (some window managers
  // leave WM_STATE Iconic on a window that was withdrawn while minimised); an activation request
  // is how a pager brings an iconified window back.
  if (withdrawn || iconic) xcb_map_window(s.x.c, w);
  if (iconic) s.manager.Activate(w, Xid(s.windows.table.Active()));
  s.x.Flush();
}

// A criterion that is absent matches any window, and one that is given has to be equal in full.
// The first match in the order of TopLevels() wins; with both absent that is the first live
// window.
WindowHandle X11WindowSystem::FindWindow(const std::optional<Text>& className, const std::optional<Text>& title) {
  State& s = *state_;
  if (s.x.Lost()) return 0;
  for (XWindowId w : s.windows.TopLevels()) {
    const Tracked* t = s.windows.table.Find(w);
    if (!t || !t->Alive()) continue;
    if (className && t->facts.className != *className) continue;
    if (title && t->facts.title != *title) continue;
    return s.windows.HandleFor(w);
  }
  return 0;
}

void X11WindowSystem::SetForegroundWindow(WindowHandle h) {
  State& s = *state_;
  const auto w = s.windows.XidOf(h);
  if (!w) return;
  s.manager.Activate(*w, Xid(s.windows.table.Active()));
  s.x.Flush();
}

void X11WindowSystem::SetWindowText(WindowHandle h, const Text& title) {
  State& s = *state_;
  XWindowId w = 0;
  Tracked* t = s.windows.KnownHandle(h, kTitles, &w);
  if (!t) return;
  const Text bounded = x11text::Bounded(title, x11text::kMaxTitleChars);
  std::string utf8 = text::ToUtf8(bounded);
  // Only a window that keeps a _NET_WM_NAME gets a new one: one that names itself through
  // WM_NAME alone (xterm) would otherwise show our text forever, since WM_NAME changes of its
  // own would stay hidden behind it.
  if (t->extra.hasNetName) {
    xcb_change_property(s.x.c, XCB_PROP_MODE_REPLACE, w, s.x.atoms._NET_WM_NAME, s.x.atoms.UTF8_STRING, 8,
                        static_cast<std::uint32_t>(utf8.size()), utf8.data());
  }
  // WM_NAME in an ICCCM encoding (STRING, else COMPOUND_TEXT); UTF8_STRING when that cannot
  // hold every character.
  utf8.erase(std::find(utf8.begin(), utf8.end(), '\0'), utf8.end());
  char* list[] = {utf8.data()};
  XTextProperty property{};
  if (Xutf8TextListToTextProperty(s.x.display, list, 1, XStdICCTextStyle, &property) == Success && property.value) {
    xcb_change_property(s.x.c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, static_cast<xcb_atom_t>(property.encoding), 8,
                        static_cast<std::uint32_t>(property.nitems), property.value);
  } else {
    xcb_change_property(s.x.c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, s.x.atoms.UTF8_STRING, 8,
                        static_cast<std::uint32_t>(utf8.size()), utf8.data());
  }
  if (property.value) XFree(property.value);
  if (t->extra.hasNetName) t->extra.netName = bounded;
  else t->extra.wmName = bounded;
  t->facts.title = bounded;
  s.x.Flush();
}

namespace {
struct X11SavedTitle : WindowSystem::SavedTitle {
  explicit X11SavedTitle(x11title::TitleProperties p) : properties(std::move(p)) {}
  x11title::TitleProperties properties;
};
}  // namespace

std::unique_ptr<WindowSystem::SavedTitle> X11WindowSystem::SaveTitle(WindowHandle h) {
  State& s = *state_;
  const auto w = s.windows.XidOf(h);
  if (!w || s.x.Lost()) return nullptr;
  s.x.CountRoundTrip();
  auto properties = x11title::Read(s.x.c, *w, s.x.atoms._NET_WM_NAME);
  s.x.CheckLost();
  if (!properties) return nullptr;
  return std::make_unique<X11SavedTitle>(std::move(*properties));
}

void X11WindowSystem::RestoreTitle(WindowHandle h, const SavedTitle& saved) {
  State& s = *state_;
  const auto* kept = dynamic_cast<const X11SavedTitle*>(&saved);
  XWindowId w = 0;
  Tracked* t = s.windows.KnownHandle(h, 0, &w);
  if (!kept || !t || s.x.Lost()) return;
  x11title::Write(s.x.c, w, s.x.atoms._NET_WM_NAME, kept->properties);
  // The titles are read again from what the server now holds.
  s.windows.table.Changed(w, kTitles);
  // Carried out before this returns: the program may end right afterwards.
  s.x.Sync();
}

std::optional<Point> X11WindowSystem::GetCursorPos() {
  State& s = *state_;
  if (s.x.Lost()) return std::nullopt;
  s.x.CountRoundTrip();
  Owned<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(s.x.c, xcb_query_pointer(s.x.c, s.x.root), nullptr));
  s.x.CheckLost();
  if (!reply) return std::nullopt;
  return x11monitors::RootToScreen(Point{reply->root_x, reply->root_y}, s.Origin());
}

Rect X11WindowSystem::GetScreenRect() {
  const Rect primary = PrimaryMonitor();
  return Rect{0, 0, primary.Width(), primary.Height()};
}

Rect X11WindowSystem::PrimaryMonitor() { return state_->x.Lost() ? Rect{} : state_->monitors.Primary(); }

// The server's own saver is known from its notices; otherwise a live top-level window of the saver
// class counts as one, whichever of its class texts carries the name.
bool X11WindowSystem::IsScreenSaverRunning() {
  State& s = *state_;
  if (s.x.Lost()) return false;
  if (s.serverSaverOn) return true;
  static const Text kSaverClass = U"WindowsScreenSaverClass";
  for (XWindowId w : s.windows.TopLevels()) {
    const Tracked* t = s.windows.table.Find(w);
    if (!t || !t->Alive()) continue;
    const WindowFacts& f = t->facts;
    if (f.instance == kSaverClass || f.windowClass == kSaverClass || f.className == kSaverClass) return true;
  }
  return false;
}

bool X11WindowSystem::ConnectionLost() const { return state_->x.Lost(); }

void X11WindowSystem::SetConnectionLostHandler(std::function<void()> handler) {
  state_->x.SetLostHandler(std::move(handler));
}

void X11WindowSystem::SetEventLoopWatchesConnection(bool watches) { state_->eventLoopWatches = watches; }

void X11WindowSystem::ReadEvents() { state_->Drain(true); }

std::uint64_t X11WindowSystem::EventsHandled() const { return state_->x.EventsHandled(); }

bool X11WindowSystem::TakeForegroundNotice(const void* xcbEvent) {
  State& s = *state_;
  const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
  if (s.x.Lost() || (event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
  const auto* e = static_cast<const xcb_property_notify_event_t*>(xcbEvent);
  if (e->window != s.x.root || e->atom != s.x.atoms._NET_ACTIVE_WINDOW) return false;
  if (!s.windows.activeNotices.Take(x11::ActiveWindowNotices::kToolkit, e->time)) return false;
  s.windows.table.MarkActiveStale();
  return true;
}

int X11WindowSystem::ConnectionFd() const { return state_->x.Fd(); }

void X11WindowSystem::SetSkipTaskbar(WindowHandle h, bool skip) {
  State& s = *state_;
  const auto xid = s.windows.XidOf(h);
  if (!xid) return;
  s.manager.SetSkipTaskbar(*xid, skip);
  s.x.Flush();
}

void X11WindowSystem::SetSkipTaskbarBeforeMap(WindowHandle h, bool skip) {
  State& s = *state_;
  const auto xid = s.windows.XidOf(h);
  if (!xid) return;
  bool gone = false;
  if (!s.manager.SetSkipTaskbarBeforeMap(*xid, skip, &gone)) {
    // The flag tells a destroyed window from other failures, and the table learns of it here; the
    // connection is checked after either.
    if (gone) s.windows.MarkGone(*xid);
    s.x.CheckLost();
  }
}

WindowHandle X11WindowSystem::HandleOfX11Window(std::uint32_t xid) { return state_->windows.HandleFor(xid); }

void X11WindowSystem::SetChangeHandler(std::function<void()> handler) { state_->changed = std::move(handler); }

void X11WindowSystem::TellEvents() {
  State& s = *state_;
  for (;;) {
    BeginTick();
    if (s.x.EventsHandled() == s.eventsTold) break;
    s.eventsTold = s.x.EventsHandled();
    if (s.changed) s.changed();
  }
}

// 0 stands for no window, since no X window has that id.
std::uint32_t X11WindowSystem::XidOf(WindowHandle h) { return state_->windows.XidOf(h).value_or(0); }

// The size of the whole root window; GetScreenRect() gives the primary monitor's.
ScreenSize X11WindowSystem::GetScreenSize() { return state_->screen; }

std::uint64_t X11WindowSystem::RoundTrips() const { return state_->x.RoundTrips(); }

}  // namespace tarvik
