// The window system of KDE Plasma's Wayland desktop, through a script the program runs in KWin
// (see kwin_script_link.h). KWin manages native Wayland windows and XWayland windows alike, so
// this one layer places both.
//
// Questions are answered from what the script has reported, without a call to KWin: the
// foreground window is KWin's active window, the class "resourceName.resourceClass", the title
// the caption, the rectangle the frame geometry (the outer frame with KWin's decorations; a
// client's own shadow is outside it), the process the pid. Changes go to the script as requests
// and return as reports. A window's handle lasts as long as the window and is never given to
// another, also when the script is loaded again into the same KWin (its windows keep their
// ids there). Needs the Qt event loop; to be used from its thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/notice.h"
#include "platform/window_table/reported_window_system.h"

namespace tarvik {

class KWinWindowSystem final : public ReportedWindowSystem {
 public:
  // `scriptPath`: the window script the program ships. `warn` tells the user when the script
  // cannot run (once each time it stops) and when it runs again. `x11`, when given, reads the
  // program's own windows on XWayland (KWin 6 gives no X id of them). Starts at once; windows
  // come as KWin reports them.
  KWinWindowSystem(const std::string& scriptPath, NoticeSink warn, WindowSystem* x11 = nullptr);
  ~KWinWindowSystem() override;
  KWinWindowSystem(const KWinWindowSystem&) = delete;
  KWinWindowSystem& operator=(const KWinWindowSystem&) = delete;

  WindowHandle GetForegroundWindow() override;
  Rect GetWindowRect(WindowHandle w) override;
  // True once sent: KWin answers with the window's new frame.
  bool SetWindowPos(WindowHandle w, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height) override;
  void ShowWindow(WindowHandle w, ShowCommand command) override;
  WindowHandle FindWindow(const std::optional<Text>& className, const std::optional<Text>& title) override;
  void SetForegroundWindow(WindowHandle w) override;
  // Where KWin last reported the pointer while it was followed; unknown otherwise.
  std::optional<Point> GetCursorPos() override;
  // KWin's script reports the pointer's moves only while they are followed.
  void FollowCursor(bool needed) override;
  // The script keeps each new window unseen until the program has looked at it as the
  // foreground window (or 50 ms have passed).
  void HoldNewWindows(bool wanted) override;
  // The hold's bound, for tests that need the program's answer to come within it however
  // loaded the machine is; taken at the next HoldNewWindows(true).
  void SetHoldBound(int milliseconds);
  // KWin's first output; every rectangle and point is in its coordinates (its top-left is (0,0)).
  Rect GetScreenRect() override;
  bool IsScreenSaverRunning() override;

  // The script runs and has reported the screen (the windows come with it).
  bool Ready() const override;
  // Another process held the program's bus name at the start: the script was not loaded, and
  // nothing is placed through this layer (the program places X11 windows instead).
  bool NameTaken() const;
  // KWin's first output (by output priority; the primary output on 5.27) in KWin's own
  // coordinates; empty until reported.
  Rect PrimaryOutput() const;
  // An XWayland window by its X id (the program's own windows); 0 when unknown. Where KWin gave
  // no X id, it is the window KWin reported with the process, class and title that the X11
  // layer reads of the X window, and among several of them the one of its frame's size.
  WindowHandle HandleOfX11Window(std::uint32_t xid) override;
  // Called when reports have come in.
  void SetChangeHandler(std::function<void()> handler) override;
  // Unloads the script from KWin and waits briefly for KWin to confirm.
  void Stop() override;
  // Reports taken so far.
  std::uint64_t ReportsTaken() const;

  class State;

 private:
  const WindowFacts* LiveFacts(WindowHandle w) override;

  std::unique_ptr<State> state_;
};

}  // namespace tarvik
