// The window system of a sway session, through sway's IPC socket ($SWAYSOCK). sway manages
// native Wayland windows and Xwayland windows alike, so this one layer places both.
//
// The questions are answered from sway's tree of windows, read once when something may have
// changed: a window event (new, title, focus, close, floating ...) or an output event, and every
// tick, since sway tells no event of a move or a resize. The class is an Xwayland window's
// "instance.Class" and a Wayland window's app id in both parts ("foot.foot"); the rectangle is
// the outer frame, title bar and border included; a window put away in the scratchpad counts as
// minimised, a fullscreen one as maximised.
//
// A move makes the window floating and sets its frame in one command, naming the window by its
// container number only (a title never goes into a command). sway clamps a size below its
// floating minimum or above the output's without saying so: the frame is read back, and a move
// that did not land exactly counts as not carried out.
//
// sway has no primary output: the screen is the output the user named, else sway's first. sway
// does not tell where the pointer is. Needs the Qt event loop; to be used from its thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/notice.h"
#include "platform/window_table/reported_window_system.h"

namespace tarvik {

class SwayWindowSystem final : public ReportedWindowSystem {
 public:
  // Connects to sway at `socketPath` and reads its windows. nullptr, after telling why in one
  // line, when sway cannot be reached there. `primaryOutput` names the output that is the
  // screen (empty: sway's first).
  static std::unique_ptr<SwayWindowSystem> Connect(const std::string& socketPath, const std::string& primaryOutput,
                                                   NoticeSink tell);
  ~SwayWindowSystem() override;
  SwayWindowSystem(const SwayWindowSystem&) = delete;
  SwayWindowSystem& operator=(const SwayWindowSystem&) = delete;

  void BeginTick() override;
  WindowHandle GetForegroundWindow() override;
  Rect GetWindowRect(WindowHandle w) override;
  // As PlaceWindow.
  bool SetWindowPos(WindowHandle w, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height) override;
  void ShowWindow(WindowHandle w, ShowCommand command) override;
  WindowHandle FindWindow(const std::optional<Text>& className, const std::optional<Text>& title) override;
  void SetForegroundWindow(WindowHandle w) override;
  // Unknown.
  std::optional<Point> GetCursorPos() override;
  // sway cannot tell the pointer: the first time it is wanted, the user is told so.
  void FollowCursor(bool needed) override;
  Rect GetScreenRect() override;
  bool IsScreenSaverRunning() override;

  // Moves and sizes as SetWindowPos does; false when the window is gone, sway refused the
  // command, or the frame did not land exactly where it was asked (sway clamped it).
  bool PlaceWindow(WindowHandle w, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  // The handle of an Xwayland window by its X id (the program's own windows); 0 when unknown.
  WindowHandle HandleOfX11Window(std::uint32_t xid) override;
  // Called from the event loop, never from within a call to the layer, when sway has told of a
  // change: a program that places windows as they change looks at them then.
  void SetChangeHandler(std::function<void()> handler) override;
  // Connected, and sway's tree has been read.
  bool Ready() const override;
  // The output that is the screen, in sway's global coordinates, and its name.
  Rect PrimaryOutput() const;
  std::string PrimaryOutputName() const;
  // sway answered a subscription to output events (newer sway does; 1.7 does not): without it,
  // a change of the outputs is seen at the next tick.
  bool FollowsOutputEvents() const;

  class State;

 private:
  explicit SwayWindowSystem(std::unique_ptr<State> state);
  const WindowFacts* LiveFacts(WindowHandle w) override;
  std::unique_ptr<State> state_;
};

}  // namespace tarvik
