// The window system of a Wayfire session, through its IPC socket (the plugins ipc and ipc-rules).
// Wayfire manages native Wayland windows and Xwayland windows alike, so this one layer places
// both.
//
// Wayfire reports every change of a window with the whole window: the layer follows them on
// one connection and answers the questions from what it was told, without a call to Wayfire.
// The foreground window is Wayfire's focused view, the class "app-id.app-id" (Wayfire gives
// one name, the app id of a Wayland window and the class of an Xwayland one), the rectangle
// the view's geometry (its outer frame with Wayfire's decorations). Wayfire's coordinates are
// relative to each output's workspace in view; the layer turns them into the screen's, whose
// (0,0) is the top-left corner of the first output in Wayfire's order, since Wayfire names no
// primary output. A window's handle lasts as long as the window and is never given to
// another. Needs the Qt event loop; to be used from its thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/notice.h"
#include "platform/window_table/reported_window_system.h"

namespace tarvik {

class WayfireWindowSystem final : public ReportedWindowSystem {
 public:
  // `socketPath`: Wayfire's IPC socket (WAYFIRE_SOCKET; empty when unset). `warn` tells the user
  // once when the socket cannot be reached, a plugin is missing, Wayfire refuses a request or
  // the connection ends. `x11`, when given, reads the program's own windows on Xwayland.
  // Connects at once.
  WayfireWindowSystem(const std::string& socketPath, NoticeSink warn, WindowSystem* x11 = nullptr);
  ~WayfireWindowSystem() override;
  WayfireWindowSystem(const WayfireWindowSystem&) = delete;
  WayfireWindowSystem& operator=(const WayfireWindowSystem&) = delete;

  void BeginTick() override;
  WindowHandle GetForegroundWindow() override;
  Rect GetWindowRect(WindowHandle w) override;
  // See PlaceWindow().
  bool SetWindowPos(WindowHandle w, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height) override;
  // Normal brings a minimised window back (through the plugin wm-actions, when Wayfire has it);
  // Hide minimises it the same way. Wayfire's IPC cannot unmaximise a window: a placement
  // moves and sizes a maximised window as it is.
  void ShowWindow(WindowHandle w, ShowCommand command) override;
  WindowHandle FindWindow(const std::optional<Text>& className, const std::optional<Text>& title) override;
  void SetForegroundWindow(WindowHandle w) override;
  // Where Wayfire says the pointer is; unknown when it cannot say.
  std::optional<Point> GetCursorPos() override;
  // The first output in Wayfire's order; every rectangle and point is in its coordinates.
  Rect GetScreenRect() override;
  bool IsScreenSaverRunning() override;

  // Moves and sizes the window's outer frame on the output under the rectangle's top-left
  // corner (else the one it overlaps most, else the first), and waits briefly until Wayfire
  // reports the outcome: true when the window then has the rectangle asked for, false when
  // Wayfire refused the request or the window (Wayfire or its client) kept or chose another
  // size.
  bool PlaceWindow(WindowHandle w, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

  // Connected, watching, and the outputs and windows are known.
  bool Ready() const override;
  // The first output in Wayfire's coordinates; empty until known.
  Rect PrimaryOutput() const;
  // What the X11 layer reads of an Xwayland window of the program's own. Wayfire gives no X id,
  // so the window is the one Wayfire reports with the same process, class and title, and among
  // several of them the one of the same size; 0 when none is.
  struct X11WindowFacts {
    std::optional<std::uint32_t> pid;
    Text windowClass;  // the class part of WM_CLASS
    Text title;
    Rect outer;
  };
  WindowHandle HandleOfX11Window(const X11WindowFacts& facts);
  // The same, with the facts the X11 layer handed at the start reads of the window `xid`.
  WindowHandle HandleOfX11Window(std::uint32_t xid) override;
  // Called when Wayfire has told of changes.
  void SetChangeHandler(std::function<void()> handler) override;
  // Events taken so far.
  std::uint64_t ReportsTaken() const;

  class State;

 private:
  const WindowFacts* LiveFacts(WindowHandle w) override;

  std::unique_ptr<State> state_;
  WindowSystem* x11_;
};

}  // namespace tarvik
