// One running instance per X screen, guarded on the X server itself: the instance that runs owns
// the selection _TARVIK32_S<screen> through a small window of a connection of its own. The server
// gives the selection up when that connection closes, so a crash never blocks the next start, and
// every name of one display (":77", "unix:77", "localhost:77") reaches the same guard. Nothing
// but the X connection is needed, the XWayland one of a Wayland session included.
//
// The owner's window also bears the instance's mark: the X id of its main window, by which a
// later start finds that window (never by a title or class, which other windows of the program,
// such as a closed menu's, can bear too).
//
// Any client may take a selection and write a mark, so a holder counts as an instance only when
// the X-Resource extension names its process and that process runs this program's own file; its
// mark counts only when it names a window of that same process. A holder that is not the
// program has the guard taken from it: the start goes on as the first instance and says so.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tarvik {

class X11InstanceGuard {
 public:
  // Connects to `display` (nullptr: $DISPLAY) and tries to take the guard. nullptr when no
  // connection can be had.
  static std::unique_ptr<X11InstanceGuard> Open(const char* display = nullptr);
  ~X11InstanceGuard();
  X11InstanceGuard(const X11InstanceGuard&) = delete;
  X11InstanceGuard& operator=(const X11InstanceGuard&) = delete;

  // Whether this instance holds the guard. When it does not, another instance does, and this one
  // takes the guard over as soon as that instance ends (seen by ReadEvents()).
  bool Held() const;
  // Who held the guard when this instance took it because the holder was not the program, in
  // words ("process 4242 (/usr/bin/python3.11)"); empty when it was not taken so.
  const std::string& TakenFrom() const;
  // Called with those words when this instance takes the guard back from such a holder later,
  // after it had been taken from this one.
  void SetTakenFromImpostorHandler(std::function<void(const std::string&)> handler);
  // The main window (X id) named by the instance that holds the guard; 0 when it has named none,
  // when the holder is not the program, or when the window named is not of the holder's process.
  std::uint32_t RunningMainWindow();
  // Names this instance's main window, for later starts to find while this instance holds the
  // guard (at once, or once it has taken it over). The window is followed from then on: when
  // another client destroys it, the handler of SetMainWindowDestroyedHandler() is called.
  void SetMainWindow(std::uint32_t xid);
  // Called with the X id of the main window that was destroyed. The toolkit may destroy and
  // create its own window again; the handler tells that apart and names the new one.
  void SetMainWindowDestroyedHandler(std::function<void(std::uint32_t xid)> handler);
  // Called once when this instance has taken the guard over from an instance that ended.
  void SetTakenOverHandler(std::function<void()> handler);

  // Asks the instance that holds the guard to restore its main window itself: a hidden window
  // that another client maps is shown behind its toolkit's back, which the toolkit then handles
  // out of order. True once the request has reached the server; false, and nothing sent, when the
  // holder is not the program.
  bool AskRunningInstanceToRestore();
  // Called, while this instance holds the guard, when a later start asks it to restore its main
  // window.
  void SetRestoreRequestedHandler(std::function<void()> handler);

  // The connection's descriptor (readable when events wait), for the event loop to watch.
  int ConnectionFd() const;
  // Reads and handles the events that wait on the connection.
  void ReadEvents();
  // The selection's name for `screen`.
  static std::string SelectionName(int screen);

  class State;

 private:
  explicit X11InstanceGuard(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tarvik
