// The window system of an X11 desktop with an EWMH window manager, through a connection of its
// own to the X server.
//
// Questions are answered from what the layer already knows: it follows the window manager's
// root properties (_NET_ACTIVE_WINDOW, _NET_CLIENT_LIST), the top-level windows (created,
// destroyed, reparented, moved) and, for each window it was asked about, the properties that
// answer the questions (_NET_WM_STATE, WM_STATE, titles, WM_CLASS, _NET_WM_PID,
// _NET_FRAME_EXTENTS, _GTK_FRAME_EXTENTS, WM_NORMAL_HINTS). Events are collected in BeginTick(); whatever they made stale is fetched
// again, all in one batch of requests whose replies are collected together, when a question
// needs it. A tick whose windows did not change costs no round trip to the server; the first
// question about a window the layer has not seen yet costs one. To be used from one thread.
//
// A window's outer rectangle is the one the user sees, relative to the primary monitor (see
// PrimaryMonitor()): a window the window manager frames is its client widened by
// _NET_FRAME_EXTENTS; a window that draws its own title bar and shadow and has no frame is its
// X window shrunk by the invisible margin it announces in
// _GTK_FRAME_EXTENTS. A move and size in one step makes that rectangle exactly the one asked
// for; a window whose WM_NORMAL_HINTS forbid the size gets the position and the nearest size it
// accepts.
// Handles name one window for its whole life and are never given to another window, although
// X ids are (see window_table/window_handles.h); every operation maps its handle back to the X id.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ports/window_system.h"

namespace tarvik {

struct ScreenSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

class X11WindowSystem final : public WindowSystem {
 public:
  // Connects to `display` (nullptr: $DISPLAY). nullptr when no connection can be had.
  static std::unique_ptr<X11WindowSystem> Open(const char* display = nullptr);
  ~X11WindowSystem() override;
  X11WindowSystem(const X11WindowSystem&) = delete;
  X11WindowSystem& operator=(const X11WindowSystem&) = delete;

  void BeginTick() override;
  WindowHandle GetForegroundWindow() override;
  bool IsWindow(WindowHandle w) override;
  bool IsIconic(WindowHandle w) override;
  bool IsZoomed(WindowHandle w) override;
  bool IsWindowVisible(WindowHandle w) override;
  Text GetClassName(WindowHandle w) override;
  Text GetWindowText(WindowHandle w) override;
  Rect GetWindowRect(WindowHandle w) override;
  std::optional<std::uint32_t> GetWindowProcessId(WindowHandle w) override;
  bool SetWindowPos(WindowHandle w, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height) override;
  void ShowWindow(WindowHandle w, ShowCommand command) override;
  WindowHandle FindWindow(const std::optional<Text>& className, const std::optional<Text>& title) override;
  void SetForegroundWindow(WindowHandle w) override;
  void SetWindowText(WindowHandle w, const Text& title) override;
  // WM_NAME and _NET_WM_NAME, each with its type, format and bytes, or its absence.
  std::unique_ptr<SavedTitle> SaveTitle(WindowHandle w) override;
  void RestoreTitle(WindowHandle w, const SavedTitle& saved) override;
  std::optional<Point> GetCursorPos() override;
  Rect GetScreenRect() override;
  bool IsScreenSaverRunning() override;
  // Any window of the server by its X id, the program's own among them.
  WindowHandle HandleOfX11Window(std::uint32_t xid) override;
  // Called by TellEvents() when the events handled since it last was have brought anything.
  void SetChangeHandler(std::function<void()> handler) override;

  // The connection to the X server is gone (the server ended or dropped it). From then on every
  // question reads as "no window" and nothing is sent; the program should end. It never breaks a
  // file: the program's files are replaced whole.
  bool ConnectionLost() const;
  // Called once, from the call that notices the loss (BeginTick at the latest).
  void SetConnectionLostHandler(std::function<void()> handler);
  // The connection's descriptor: readable when events wait or the server has gone away; -1
  // once the connection is lost.
  int ConnectionFd() const;
  // For a program whose event loop watches ConnectionFd() (a QSocketNotifier): it calls
  // ReadEvents() whenever the descriptor is readable, and BeginTick() then no longer asks the
  // socket itself, which saves a system call per tick. Off by default.
  void SetEventLoopWatchesConnection(bool watches);
  // Reads and handles the events that wait on the connection (notices a lost connection too).
  // While the layer waits for the window manager (ShowWindow(Normal) of a maximised window waits
  // up to 500 ms for the restore), the wait handler is called about every 10 ms.
  void ReadEvents();
  // For the program's event loop: collects what the connection has brought and calls the change
  // handler for as long as events were handled since it was last called, wherever they were read.
  void TellEvents();
  // Events handled so far, wherever they were read: a program that follows the windows by events
  // sees from it whether a ReadEvents() brought anything.
  std::uint64_t EventsHandled() const;
  // Whether an event that the toolkit's own connection to the same server read (an
  // xcb_generic_event_t) tells of a change of the root's active window that this connection has
  // not read yet. When it does, the next GetForegroundWindow() asks the server again: the
  // toolkit's notice may come before this connection's own, which then asks nothing more.
  bool TakeForegroundNotice(const void* xcbEvent);

  // Hides (skip) or shows the taskbar button of a mapped window: asks the window manager to
  // change the window's skip-taskbar state.
  void SetSkipTaskbar(WindowHandle w, bool skip);
  // The same for a window that is not mapped (after hide(), before show()): writes the state into
  // the window's _NET_WM_STATE, which the window manager reads when the window is mapped. Some
  // window managers drop the state when a window is withdrawn: the program's own windows repeat
  // this before every show.
  void SetSkipTaskbarBeforeMap(WindowHandle w, bool skip);
  // The X id of the window with handle `h`; 0 once that window is gone.
  std::uint32_t XidOf(WindowHandle h);
  // The screen (the root window) in X11 pixels; follows changes of the screen size.
  ScreenSize GetScreenSize();
  // The primary monitor in root coordinates (the toolkit's, for the program's own windows);
  // follows changes of the monitors from the BeginTick() after them. Every rectangle and point
  // of the window-system interface is relative to its top-left corner.
  Rect PrimaryMonitor();

  // Round trips to the server so far: waits for replies, where a batch of requests whose
  // replies are collected together counts once.
  std::uint64_t RoundTrips() const;

  class State;

 private:
  explicit X11WindowSystem(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tarvik
