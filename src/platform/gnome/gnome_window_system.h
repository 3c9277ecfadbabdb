// The window system of a GNOME session, through the program's own GNOME Shell extension (see
// shell_link.h): on Wayland only code inside GNOME Shell may move another program's windows.
//
// Rectangles and points are in the interface's coordinates: the Shell's, moved so that the top-left
// corner of its primary monitor (global.display.get_primary_monitor()) is (0,0).
//
// Questions are answered from what the extension has reported; a change arrives as a signal and
// is in place by the next tick, so a tick costs no call. Moves and activations are sent without
// waiting; a restore handles the program's events (not the user's input) until the window
// reports its restored size, for at most two seconds; the cursor is where the extension last said,
// asked again without waiting. No call blocks the program's thread.
//
// While the extension is not there (not installed, not enabled, disabled while the program runs,
// GNOME Shell restarting) every question goes to the fallback, the X11 layer on XWayland, which
// places X11 programs' windows only. The user is told once when that begins; when the extension
// is back, the windows are placed through it again. While the same GNOME Shell process runs
// (the owner of org.gnome.Shell has not changed), its windows keep their handles across the
// extension's absence: the questions about them answer what was last reported, and the windows
// that closed meanwhile end when the extension is back. GNOME Shell disables the extension on
// the lock screen: that absence is not told unless it lasts beyond the unlock. Handles name one window for its whole life:
// those of the extension's windows lie above every handle of the X11 layer and are never given
// again, and a handle of the fallback stays the fallback's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <QString>

#include "core/notice.h"
#include "ports/window_system.h"
#include "platform/gnome/shell_link.h"
#include "platform/window_table/window_table.h"

namespace tarvik {

class GnomeWindowSystem final : public WindowSystem {
 public:
  // `fallback` (the X11 layer on XWayland) answers while the extension is not there, and its
  // changes are this layer's then. `warn` takes the one-line messages for the user. The
  // extension is reached on the session bus, or on the bus at `busAddress` when it is given.
  GnomeWindowSystem(WindowSystem& fallback, NoticeSink warn, const std::string& busAddress = {});
  ~GnomeWindowSystem() override;
  GnomeWindowSystem(const GnomeWindowSystem&) = delete;
  GnomeWindowSystem& operator=(const GnomeWindowSystem&) = delete;

  // Takes the program's bus name and looks for the extension; says so when it is not there.
  // Needs the Qt event loop from then on.
  void Start();
  // The extension places the windows now.
  bool ExtensionActive() const;
  // The extension is installed and known to GNOME Shell but not enabled: the program may offer
  // to enable it (once).
  bool EnableOffered() const { return enableOffered_; }
  // The uuid of the extension's form that the running Shell loads.
  std::string ExtensionUuid() const { return link_->ExtensionUuid(); }
  // Asks GNOME Shell to enable it; false when the Shell refused. It places the windows once it
  // is on the bus.
  bool EnableExtension();
  // Called after the extension's reports have changed what the questions answer, and after the
  // fallback's changes while the extension is not there.
  void SetChangeHandler(std::function<void()> handler) override { changed_ = std::move(handler); }
  // Reports taken so far.
  std::uint64_t EventsHandled() const;
  // The extension's handle of an X11 window once it has reported it, the fallback's before.
  WindowHandle HandleOfX11Window(std::uint32_t xid) override;
  // The primary monitor as GNOME Shell reports it; nullopt while the extension is not there.
  std::optional<Rect> PrimaryMonitor() const;

  WindowHandle GetForegroundWindow() override;
  bool IsWindow(WindowHandle w) override;
  bool IsIconic(WindowHandle w) override;
  bool IsZoomed(WindowHandle w) override;
  bool IsWindowVisible(WindowHandle w) override;
  Text GetClassName(WindowHandle w) override;
  Text GetWindowText(WindowHandle w) override;
  Rect GetWindowRect(WindowHandle w) override;
  std::optional<std::uint32_t> GetWindowProcessId(WindowHandle w) override;
  // True once sent to the extension.
  bool SetWindowPos(WindowHandle w, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height) override;
  void ShowWindow(WindowHandle w, ShowCommand command) override;
  WindowHandle FindWindow(const std::optional<Text>& className, const std::optional<Text>& title) override;
  void SetForegroundWindow(WindowHandle w) override;
  void SetWindowText(WindowHandle w, const Text& title) override;
  // The Shell lets no program change a Wayland window's title, and the rules cannot tell which
  // window is which: the chime announces the hour by notification instead.
  bool CanSetWindowText() const override { return false; }
  // An X11 window's title is kept and put back by the fallback, in all its forms; a Wayland
  // window's cannot be changed, so there is nothing to keep (nullptr).
  std::unique_ptr<SavedTitle> SaveTitle(WindowHandle w) override;
  void RestoreTitle(WindowHandle w, const SavedTitle& saved) override;
  std::optional<Point> GetCursorPos() override;
  // The extension keeps each new window unseen as the Shell shows it until the program has
  // looked at it as the foreground window (or 50 ms have passed).
  void HoldNewWindows(bool wanted) override;
  // The hold's bound, for tests that need the program's answer to come within it however
  // loaded the machine is; taken at the next HoldNewWindows(true).
  void SetHoldBound(int milliseconds) { holdMs_ = milliseconds; }
  // Whether the moves and the word on held windows go to the extension on their own socket
  // (read by the Shell just before it paints) rather than as calls.
  bool AnswersOnTheirOwnSocket() const { return link_->AnswersOnTheirOwnSocket(); }
  Rect GetScreenRect() override;
  bool IsScreenSaverRunning() override;

  // The handles of the extension's windows start here; the X11 layer's lie below.
  static constexpr WindowHandle kFirstHandle = 0x80000000u;

 private:
  // What the table keeps beside a window's facts. The entry's outer rectangle is in the Shell's
  // coordinates; the questions answer it in the interface's.
  struct Extra {
    ShellWindowId shellId = 0;
    std::uint32_t xid = 0;
  };
  using Table = WindowTable<Extra>;

  void Synced(std::vector<ShellWindow> windows, ShellWindowId focus, Rect primary);
  void Lost();
  void Created(const ShellWindow& window);
  void Closed(ShellWindowId id);
  void Forget();
  bool ShellStillThere() const;
  void SayGone();
  // The window of `h` while the extension is there; nullptr otherwise.
  Table::Entry* Find(WindowHandle h);
  Table::Entry* FindShell(ShellWindowId id);
  // Whether the question about `h` is the fallback's.
  bool ForFallback(WindowHandle h) const;
  void Changed();
  // The Shell's coordinates are those of its stage; the interface's have the primary monitor's
  // top-left corner at (0,0).
  Rect ToScreen(const Rect& r) const;
  void SayAbsent();

  WindowSystem& fallback_;
  NoticeSink warn_;
  std::function<void()> changed_;
  std::unique_ptr<ShellLink> link_;
  Table table_;
  // The table's ids of the Shell's windows: numbered here, from the start of the handles' range,
  // and never used twice.
  std::unordered_map<ShellWindowId, NativeWindowId> native_;
  NativeWindowId nextNative_ = kFirstHandle;
  std::optional<Rect> primary_;
  // The program's own X11 windows handed out by the fallback's handle while the extension had
  // not reported them yet (a window just mapped), by handle; and the one of them to activate
  // through the extension once it is reported: GNOME Shell leaves an X11 client's own request
  // for the focus aside.
  std::unordered_map<WindowHandle, std::uint32_t> ownUnreported_;
  std::uint32_t activateWhenReported_ = 0;
  bool starting_ = false;
  bool absenceTold_ = false;  // the user has been told the extension is not there, since it last was
  bool wasSynced_ = false;    // the extension has been there since the program started
  // GNOME Shell's unique bus name whose windows the table holds; empty when it holds none.
  QString heldShell_;
  // The extension went while the screen was locked: nothing said unless it stays away after.
  bool quietWhileLocked_ = false;
  // False once this layer has ended: a late answer writes nowhere.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool enableOffered_ = false;  // installed and known but not enabled, as last told
  bool holding_ = false;        // new windows are held until the program has looked at them
  int holdMs_ = 50;             // for at most this long
  // The extension's windows the program has looked at as the foreground window while holding.
  std::unordered_set<ShellWindowId> decided_;
};

}  // namespace tarvik
