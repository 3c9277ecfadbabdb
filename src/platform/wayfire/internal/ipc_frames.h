// The frames of Wayfire's IPC socket: each message is its length in four bytes, least
// significant first, followed by that many bytes of JSON text. No Qt here, so that the framing
// runs in a unit test byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvik {

// The largest message taken: a list of thousands of windows fits many times over. A longer
// length means the stream is not Wayfire's, and the connection is given up.
inline constexpr std::size_t kMaxIpcMessage = 16u << 20;

// `text` as one frame.
std::string IpcFrame(std::string_view text);

// Collects what the socket gives, in pieces of any size, and hands out whole messages.
class IpcFrameReader {
 public:
  void Feed(const char* data, std::size_t size);
  // The next whole message's text, in order; nullopt until one has come whole.
  std::optional<std::string> Next();
  // Whether a whole message has come that Next() has not handed out yet.
  bool HasWhole() const;
  // A length beyond kMaxIpcMessage came: nothing more is handed out.
  bool Broken() const { return broken_; }

 private:
  // The length of the message that starts at read_ (its four bytes have come).
  std::uint32_t Length() const;

  std::string buffer_;
  std::size_t read_ = 0;  // bytes of buffer_ already handed out
  bool broken_ = false;
};

}  // namespace tarvik
