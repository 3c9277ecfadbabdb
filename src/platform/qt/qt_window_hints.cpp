#include "platform/qt/qt_window_hints.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <xcb/xcb.h>

namespace tarvik {
namespace {

xcb_connection_t* QtConnection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

template <class T>
std::unique_ptr<T, decltype(&std::free)> Reply(T* p) {
  return {p, &std::free};
}

// Atoms of Qt's one connection, asked for once.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  static std::map<std::string, xcb_atom_t> known;
  if (const auto it = known.find(name); it != known.end()) return it->second;
  auto reply = Reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                           nullptr));
  if (!reply) return XCB_ATOM_NONE;
  known.emplace(name, reply->atom);
  return reply->atom;
}

// Whether the window manager names `atom` in _NET_SUPPORTED.
bool Supported(xcb_connection_t* c, xcb_window_t root, xcb_atom_t atom) {
  auto reply = Reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr));
  if (!reply || reply->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int n = xcb_get_property_value_length(reply.get()) / 4;
  return std::find(atoms, atoms + n, atom) != atoms + n;
}

// Keeps the window at its size: before every showing, a window whose size may still change gets
// minimum = maximum = the size it has (or, with a layout, the size the layout asks for). A
// layout that fixes the size itself, or a window that does so when shown, keeps its own.
class FixedSize : public QObject {
 public:
  explicit FixedSize(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Show && window_.minimumSize() != window_.maximumSize()) {
      QLayout* layout = window_.layout();
      if (layout) layout->activate();
      window_.setFixedSize(layout ? window_.sizeHint() : window_.size());
    }
    return false;
  }

 private:
  QWidget& window_;
};

}  // namespace

void MakeFixedSizeWindow(QWidget& window, TitleButtons buttons) {
  Qt::WindowFlags flags = window.windowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  switch (buttons) {
    case TitleButtons::MinimiseAndClose:
      flags |= Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
      break;
    case TitleButtons::CloseOnly: flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint; break;
    case TitleButtons::None: break;
  }
  if (window.windowFlags() != flags) window.setWindowFlags(flags);
  static const char* const kMarker = "tarvikFixedSize";
  if (!window.property(kMarker).toBool()) {
    window.setProperty(kMarker, true);
    new FixedSize(window);
  }
}

bool SetInitialStateIconic(QWidget& window, bool iconic) {
  xcb_connection_t* c = QtConnection();
  if (!c) return false;
  const auto w = static_cast<xcb_window_t>(window.winId());
  // WM_HINTS: flags, input, initial_state, icon pixmap, icon window, icon x, icon y, icon mask,
  // window group. Qt writes the other fields; only the state hint changes here.
  constexpr std::uint32_t kStateHint = 1u << 1;
  constexpr std::uint32_t kNormalState = 1;
  constexpr std::uint32_t kIconicState = 3;
  std::uint32_t hints[9] = {};
  auto reply = Reply(xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9),
                                            nullptr));
  if (reply && reply->format == 32) {
    const int n = std::min(9, xcb_get_property_value_length(reply.get()) / 4);
    std::memcpy(hints, xcb_get_property_value(reply.get()), static_cast<std::size_t>(n) * 4);
  }
  hints[0] |= kStateHint;
  hints[2] = iconic ? kIconicState : kNormalState;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
  xcb_flush(c);
  return true;
}

std::optional<QMargins> RequestFrameExtents(QWidget& window, std::chrono::milliseconds deadline) {
  xcb_connection_t* c = QtConnection();
  if (!c) return std::nullopt;
  const auto w = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
  auto geometry = Reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
  if (!geometry || request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE) return std::nullopt;
  if (!Supported(c, geometry->root, request)) return std::nullopt;
  // A value left from an earlier mapping is no answer to this request.
  xcb_delete_property(c, w, extents);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = w;
  message.type = request;
  xcb_send_event(c, 0, geometry->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);
  // The answer is a property of the window, set by the window manager; Qt's own event reader
  // takes the events of this connection, so the property is asked for until it is there. Some
  // window managers name the request as supported and do not answer it for a window they have not
  // taken yet.
  const auto until = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (auto answer = FrameExtents(window)) return answer;
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::optional<QMargins> FrameExtents(QWidget& window) {
  xcb_connection_t* c = QtConnection();
  if (!c) return std::nullopt;
  const auto w = static_cast<xcb_window_t>(window.winId());
  auto reply = Reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4), nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16) return std::nullopt;
  const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  // Left, right, top, bottom.
  return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
}

bool Managed(QWidget& window) {
  xcb_connection_t* c = QtConnection();
  if (!c) return false;
  const xcb_atom_t wmState = Atom(c, "WM_STATE");
  auto reply = Reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, static_cast<xcb_window_t>(window.winId()), wmState, wmState, 0, 2), nullptr));
  return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4;
}

bool IsViewable(QWidget& window) {
  xcb_connection_t* c = QtConnection();
  if (!c || !window.windowHandle()) return window.isVisible() && !window.isMinimized();
  auto reply = Reply(xcb_get_window_attributes_reply(
      c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(window.winId())), nullptr));
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

}  // namespace tarvik
