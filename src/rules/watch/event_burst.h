// How the X11 layer's events reach the controller. Events come in bursts (a window created,
// framed, mapped, activated, moved): they are read a few milliseconds after the first of a burst,
// all at once, which spares a wake-up for each.
//
// With quick placement a change of the foreground window is told at once, for the cycle it starts
// to place a new window before it is seen in its old place; the burst's end tells of the other
// events. The first event of a burst is read as it comes; during the burst the toolkit's own
// connection, which wakes the program for every change of the root's properties anyway, tells of
// a change of the active window.
//
// A change counts as told only once the controller has looked at the foreground window: the
// comparison is with the window the controller saw last, never with one read on its behalf. A
// window that was the foreground only between two bursts is otherwise passed over when the next
// change comes within a burst (a window opened just before another closes).
#pragma once

#include <functional>

#include "ports/window_system.h"

namespace tarvik {

class EventBurst {
 public:
  // How long the events of one burst are let come before they are read.
  static constexpr int kBurstMs = 8;

  struct Hooks {
    std::function<void()> readEvents;  // handles the events the connection has now
    std::function<void()> tell;        // tells the controller of the events handled since it was last told
    std::function<bool()> quickMove;
    std::function<WindowHandle()> foreground;      // the foreground window now
    std::function<WindowHandle()> foregroundSeen;  // the foreground window the controller saw last
    std::function<void(bool)> watchConnection;     // whether the event loop wakes for the connection
    std::function<void(int milliseconds)> startTimer;
    std::function<void()> stopTimer;
  };

  explicit EventBurst(Hooks hooks) : hooks_(std::move(hooks)) {}

  // The layer's connection has events.
  void ConnectionReadable();
  // The toolkit's connection told of a change of the active window that neither connection had
  // told of before. True: QueuedCheck() is to run once the toolkit is done with its events (what
  // the controller does may run an event loop of its own).
  bool ForegroundNotice();
  void QueuedCheck();
  // The burst's time is over.
  void TimerFired();
  // The event loop is about to sleep: events read outside a burst are told now.
  void AboutToBlock();
  bool Active() const { return active_; }

 private:
  void Start();
  bool TellIfForegroundChanged();

  Hooks hooks_;
  bool active_ = false;
  bool checkQueued_ = false;
};

}  // namespace tarvik
