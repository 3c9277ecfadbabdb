// A plain X client for tests: creates windows with chosen titles, classes, sizes and process
// ids, acts as a pager, and reads what the server and the window manager hold, independently of
// the program's own X11 layer.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <initializer_list>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ports/window_system.h"

typedef struct _XDisplay Display;

namespace tarvik::testing {

struct WindowSpec {
  // _NET_WM_NAME (UTF-8); left out when `netWmName` is false (xterm sets none).
  std::string title = "Tarvik test window";
  bool netWmName = true;
  // WM_NAME, given in UTF-8 and stored as the ICCCM types STRING or COMPOUND_TEXT; nullopt
  // stores `title`.
  std::optional<std::string> wmName;
  std::string instance = "tarvik-test";
  std::string windowClass = "TarvikTest";
  std::int32_t x = 100;
  std::int32_t y = 100;
  std::uint16_t width = 300;
  std::uint16_t height = 200;
  std::optional<std::uint32_t> pid;  // _NET_WM_PID
  std::uint16_t widthIncrement = 0;  // WM_NORMAL_HINTS size increments
  std::uint16_t heightIncrement = 0;
  std::uint32_t gravity = 0;  // WM_NORMAL_HINTS window gravity (XCB_GRAVITY_STATIC: as Qt's windows); 0: none
  std::uint16_t minWidth = 0, minHeight = 0;  // WM_NORMAL_HINTS minimum size; 0: none
  std::uint16_t maxWidth = 0, maxHeight = 0;  // and maximum size
  // A program that draws its own title bar and shadow: asks for no decorations and announces
  // its invisible margin (left, right, top, bottom) in _GTK_FRAME_EXTENTS.
  std::vector<std::uint32_t> ownShadow;
  bool map = true;
};

class XClient {
 public:
  explicit XClient(const std::string& display);
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  ~XClient();

  bool ok() const { return connection_ != nullptr; }
  xcb_connection_t* connection() const { return connection_; }
  xcb_window_t root() const { return root_; }
  Display* display() const { return display_; }
  xcb_atom_t Atom(const std::string& name);
  // A round trip: everything sent so far has been processed by the server.
  void Sync();

  xcb_window_t Create(const WindowSpec& spec);
  void Map(xcb_window_t w);
  // Withdraws the window as ICCCM asks a client to: unmap and a synthetic UnmapNotify.
  void Withdraw(xcb_window_t w);
  void Destroy(xcb_window_t w);
  // Waits until the window manager lists the window, has set WM_STATE Normal and the window is viewable.
  bool WaitManaged(xcb_window_t w, std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

  // Property helpers. Text values are UTF-8; WM_NAME is written in an ICCCM encoding.
  void SetUtf8Property(xcb_window_t w, const std::string& atom, const std::string& value);
  void SetWmName(xcb_window_t w, const std::string& utf8);
  void SetRawProperty(xcb_window_t w, const std::string& atom, const std::string& type, const std::string& bytes);
  void SetCardinals(xcb_window_t w, const std::string& atom, const std::string& type,
                    const std::vector<std::uint32_t>& values);
  void DeleteProperty(xcb_window_t w, const std::string& atom);
  // Asks the window manager for a frame without decorations (Motif hints), or back with them.
  void SetDecorated(xcb_window_t w, bool decorated);
  // Bottom to top, as the window manager stacks its clients.
  std::vector<xcb_window_t> StackingOrder();
  std::optional<std::string> Property(xcb_window_t w, const std::string& atom, std::string* type = nullptr);
  std::vector<std::uint32_t> Cardinals(xcb_window_t w, const std::string& atom);
  // WM_NAME decoded to UTF-8 whatever its encoding; nullopt when absent.
  std::optional<std::string> WmNameUtf8(xcb_window_t w);

  // What the window manager says.
  std::vector<xcb_window_t> ClientList();
  xcb_window_t ActiveWindow();
  // ICCCM WM_STATE: 0 withdrawn, 1 normal, 3 iconic; -1 when the property is absent.
  int WmState(xcb_window_t w);
  bool HasNetState(xcb_window_t w, const std::string& atom);
  // The frame (the window's ancestor that is a child of the root) with its border: the outer
  // rectangle as the screen shows it. Zero when the window does not exist.
  Rect FrameRect(xcb_window_t w);
  // The client's own size.
  std::pair<int, int> ClientSize(xcb_window_t w);
  // The client window itself, its border included, in root coordinates.
  Rect WindowRect(xcb_window_t w);
  bool Exists(xcb_window_t w);
  // The process of the connection that made the window, as the server knows it; nullopt when the
  // window has gone or the server cannot tell.
  std::optional<pid_t> ProcessOf(xcb_window_t w);

  // Requests a pager would send.
  void ChangeNetState(xcb_window_t w, bool add, const std::string& atom1, const std::string& atom2 = "");
  void Iconify(xcb_window_t w);
  void Activate(xcb_window_t w);
  // Activates `w` and waits until the window manager has made it the active window; false when
  // it has not within `timeout`.
  bool ActivateAndWait(xcb_window_t w, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  // Gives `w` the input focus directly, as a program that takes the focus itself does. Mutter on
  // Xwayland follows that, where it leaves a pager's _NET_ACTIVE_WINDOW unheeded.
  void Focus(xcb_window_t w);
  // The window that has the input focus, as the server says.
  xcb_window_t FocusedWindow();
  // The X server's current time, read from the event of a property change.
  xcb_timestamp_t ServerTime();

  // The first client whose _NET_WM_NAME or WM_NAME is `title`; 0 when none.
  xcb_window_t FindClientByTitle(const std::string& title);

 private:
  // A client message about `w` to the root window, as pagers and clients send the window manager.
  void SendToRoot(xcb_window_t w, const std::string& type, std::initializer_list<std::uint32_t> data);

  Display* display_ = nullptr;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
};

}  // namespace tarvik::testing
