/*
 * Speaks the i3 IPC protocol over a non-blocking Unix socket: requests are framed and sent whole,
 * and received bytes gather in buffer_ until NextFromBuffer() can cut a complete message from
 * them. Ask() waits for the reply of its type and puts other messages into kept_, from which
 * TakeMessages() later delivers them. Once broken_ is set the connection is never used for I/O
 * again, so the owner has to open a new one.
 */
#include "platform/sway/internal/sway_ipc.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarvik::sway {
namespace {

constexpr char kMagic[] = "i3-ipc";
// Leaves out the terminating NUL, which is not sent: 6 bytes of magic and two 4-byte numbers make
// a 14-byte header.
constexpr std::size_t kMagicSize = sizeof(kMagic) - 1;
constexpr std::size_t kHeaderSize = kMagicSize + 8;
// A tree of thousands of windows is a few megabytes; a length beyond this is no message of sway's.
constexpr std::uint32_t kMaxPayload = 64u << 20;

}  // namespace

// Length and type are written in the machine's own byte order. A 4-byte payload gives 18 bytes in
// all.
std::string Frame(std::uint32_t type, std::string_view payload) {
  std::string bytes(kMagic, kMagicSize);
  const auto length = static_cast<std::uint32_t>(payload.size());
  bytes.append(reinterpret_cast<const char*>(&length), 4);
  bytes.append(reinterpret_cast<const char*>(&type), 4);
  bytes.append(payload);
  return bytes;
}

std::unique_ptr<IpcConnection> IpcConnection::Open(const std::string& path, std::string* error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path that fills sun_path exactly is refused as well, since the zeroed array must keep one
  // byte for the terminating NUL.
  if (path.empty() || path.size() >= sizeof(address.sun_path)) {
    if (error) *error = path.empty() ? "no socket path" : "socket path too long";
    return nullptr;
  }
  std::memcpy(address.sun_path, path.data(), path.size());
  // ReadSome() relies on the socket being non-blocking: it reads until nothing is left and would
  // otherwise hang there.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return nullptr;
  }
  // A local socket connects at once or not at all.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    if (error) *error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<IpcConnection>(new IpcConnection(fd));
}

IpcConnection::~IpcConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool IpcConnection::SendAll(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // With MSG_NOSIGNAL a closed peer shows up as an error here instead of a SIGPIPE that would
    // end the process.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd_, POLLOUT, 0};
      // The second is allowed anew each time the socket is full, so it does not limit the whole
      // send.
      if (::poll(&p, 1, 1000) > 0) continue;
    }
    return false;
  }
  return true;
}

// Drains what has arrived without waiting. True also when there was nothing to read; false when
// the peer closed the connection or an error occurred.
bool IpcConnection::ReadSome() {
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::recv(fd_, chunk, sizeof(chunk), 0);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
      if (static_cast<std::size_t>(n) < sizeof(chunk)) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;
  }
}

std::optional<Message> IpcConnection::NextFromBuffer() {
  if (buffer_.size() < kHeaderSize) return std::nullopt;
  if (buffer_.compare(0, kMagicSize, kMagic) != 0) {
    broken_ = true;
    return std::nullopt;
  }
  std::uint32_t length = 0;
  std::uint32_t type = 0;
  std::memcpy(&length, buffer_.data() + kMagicSize, 4);
  std::memcpy(&type, buffer_.data() + kMagicSize + 4, 4);
  // Checked before waiting for the payload, or a bogus length would keep the buffer growing
  // towards it.
  if (length > kMaxPayload) {
    broken_ = true;
    return std::nullopt;
  }
  // An incomplete message stays in the buffer untouched until more bytes arrive.
  if (buffer_.size() < kHeaderSize + length) return std::nullopt;
  Message m{type, buffer_.substr(kHeaderSize, length)};
  buffer_.erase(0, kHeaderSize + length);
  return m;
}

std::optional<std::string> IpcConnection::Ask(Request type, std::string_view payload,
                                              std::chrono::milliseconds timeout) {
  if (broken_) return std::nullopt;
  const auto wanted = static_cast<std::uint32_t>(type);
  if (!SendAll(Frame(wanted, payload))) {
    broken_ = true;
    return std::nullopt;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    while (auto m = NextFromBuffer()) {
      if (m->type == wanted) return std::move(m->payload);
      // Events can arrive ahead of the reply; they are set aside in order of arrival.
      kept_.push_back(std::move(*m));
    }
    if (broken_) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    // The cast above rounds down, so one more millisecond keeps poll() from waking just short of
    // the deadline.
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if (!ReadSome()) break;
  }
  // A late reply could be taken for the answer to the next request of the same type, so a timeout
  // ends the connection's use.
  broken_ = true;
  return std::nullopt;
}

std::vector<Message> IpcConnection::TakeMessages() {
  // Messages set aside by Ask() arrived before anything still in the buffer, so they go out first.
  std::vector<Message> out(std::make_move_iterator(kept_.begin()), std::make_move_iterator(kept_.end()));
  kept_.clear();
  if (broken_) return out;
  // Complete messages already received are still delivered below when the connection has just
  // failed.
  if (!ReadSome()) broken_ = true;
  while (auto m = NextFromBuffer()) out.push_back(std::move(*m));
  return out;
}

}  // namespace tarvik::sway
