// The layer's own connection to the X server and its event pump: the atoms and extensions it
// uses, the count of round trips, and the loss of the connection. What the events mean is for
// whoever the pump hands them to.
#pragma once

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/x11/internal/x11_atoms.h"

namespace tarvik::x11 {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
// A reply or event of xcb, freed with free().
template <class T>
using Owned = std::unique_ptr<T, FreeDeleter>;

inline constexpr std::uint8_t kBadWindow = 3;
inline constexpr std::uint8_t kBadDrawable = 9;
// An error that says the window it names is gone.
inline bool WindowIsGone(const xcb_generic_error_t* error) {
  return error && (error->error_code == kBadWindow || error->error_code == kBadDrawable);
}

class Connection {
 public:
  // Hands on every event the pump reads, errors of requests without replies among them.
  class EventSink {
   public:
    virtual void Handle(const xcb_generic_event_t* event) = 0;

   protected:
    ~EventSink() = default;
  };

  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Connects to `display` (nullptr: $DISPLAY), asks for the root window's events and looks up
  // the atoms and extensions. False when that fails.
  bool Open(const char* display);

  Display* display = nullptr;
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  Atoms atoms;
  bool clientIds = false;        // X-Resource 1.2: the process behind a client's connection
  bool saverExtension = false;   // MIT-SCREEN-SAVER
  std::uint8_t saverFirstEvent = 0;
  // As found when the connection was opened; events tell of changes.
  bool serverSaverOn = false;
  std::int32_t screenWidth = 0, screenHeight = 0;
  std::vector<xcb_window_t> rootChildren;

  // The connection is gone (the server ended or dropped it): nothing is sent any more.
  bool Lost() const { return lost_; }
  // Notices a lost connection; the handler is called once, from the call that notices it.
  bool CheckLost();
  void SetLostHandler(std::function<void()> handler);
  // Called once when the loss is noticed, before the handler (the layer forgets the active window).
  void SetLostHook(std::function<void()> hook) { lostHook_ = std::move(hook); }
  int Fd() const;

  void Flush();
  // Waits until the server has carried out every request sent so far. Requests of another
  // connection (the toolkit's) sent after this are then carried out after them.
  void Sync();
  // A wait for replies: a batch of requests whose replies are collected together counts once.
  void CountRoundTrip() { ++roundTrips_; }
  std::uint64_t RoundTrips() const { return roundTrips_; }

  // Hands on the events that have come: those read along with earlier replies, and those waiting
  // on the socket when `readSocket` (poll() first, so that a quiet tick costs one system call).
  void Drain(bool readSocket, EventSink& sink);
  std::uint64_t EventsHandled() const { return eventsHandled_; }
  // Waits at most `timeout` for the socket to become readable.
  void WaitReadable(std::chrono::steady_clock::duration timeout);

 private:
  bool lost_ = false;
  std::function<void()> lostHandler_;
  std::function<void()> lostHook_;
  std::uint64_t roundTrips_ = 0;
  std::uint64_t eventsHandled_ = 0;
};

}  // namespace tarvik::x11
