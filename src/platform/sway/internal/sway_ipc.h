// One connection to sway's IPC socket. Every message, either way, is the magic "i3-ipc", the
// payload's length and the message's type (both 32 bits, in the machine's byte order), then the
// payload (JSON). A reply has the type of its request; an event has the top bit set.
//
// The layer keeps two connections: one for requests, asked and answered in turn, and one that
// has subscribed to events and is read when it has data.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik::sway {

enum class Request : std::uint32_t {
  RunCommand = 0,
  Subscribe = 2,
  GetOutputs = 3,
  GetTree = 4,
  GetVersion = 7,
};

inline constexpr std::uint32_t kEventBit = 0x80000000u;
inline constexpr std::uint32_t kOutputEvent = kEventBit | 1u;
inline constexpr std::uint32_t kWindowEvent = kEventBit | 3u;

struct Message {
  std::uint32_t type = 0;
  std::string payload;
};

class IpcConnection {
 public:
  // Connects to the socket at `path`; nullptr, with the reason in `error`, when it cannot.
  static std::unique_ptr<IpcConnection> Open(const std::string& path, std::string* error);
  ~IpcConnection();
  IpcConnection(const IpcConnection&) = delete;
  IpcConnection& operator=(const IpcConnection&) = delete;

  // Sends a request and waits up to `timeout` for its reply; events that come meanwhile are kept
  // for TakeMessages(). nullopt when the connection broke or the reply did not come in time (the
  // connection then counts as broken: a late reply would answer the next request).
  std::optional<std::string> Ask(Request type, std::string_view payload, std::chrono::milliseconds timeout);
  // Reads what the socket holds without waiting and hands over every whole message so far.
  std::vector<Message> TakeMessages();
  bool Broken() const { return broken_; }
  int Fd() const { return fd_; }

 private:
  explicit IpcConnection(int fd) : fd_(fd) {}
  bool SendAll(const std::string& bytes);
  // Reads once; false when the peer closed or an error other than "nothing yet" came.
  bool ReadSome();
  std::optional<Message> NextFromBuffer();

  int fd_ = -1;
  bool broken_ = false;
  std::string buffer_;
  std::deque<Message> kept_;
};

// The frame of one message (for tests and the reader).
std::string Frame(std::uint32_t type, std::string_view payload);

}  // namespace tarvik::sway
