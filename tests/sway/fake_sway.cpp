/*
 * Plays the server end of sway's IPC over a Unix socket, with one background thread doing all the
 * socket work in a poll loop. Test threads never touch the connections: they change shared
 * answers, queued events and the recorded commands under one mutex, or set an atomic flag, and a
 * byte in the wake pipe rouses the loop. Each complete request gets the answer held for its type,
 * and connections that sent type 2 also get the queued events.
 */
#include "sway/fake_sway.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace tarvik::testing {
namespace {

// The header is 14 bytes: 6 of magic, then payload length and type in the machine's own byte
// order. The payload "[]" gives length 2 and 16 bytes in all.
std::string Frame(std::uint32_t type, const std::string& payload) {
  std::string bytes = "i3-ipc";
  const auto length = static_cast<std::uint32_t>(payload.size());
  bytes.append(reinterpret_cast<const char*>(&length), 4);
  bytes.append(reinterpret_cast<const char*>(&type), 4);
  return bytes + payload;
}

void SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // A peer that has gone would otherwise raise SIGPIPE and end the test program.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

struct Client {
  int fd = -1;
  std::string buffer;
  bool subscribed = false;
};

}  // namespace

FakeSway::FakeSway() : path_(dir_.path() + "/sway-ipc.sock") {
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
  ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  ::listen(listener_, 8);
  if (::pipe(wake_) != 0) return;
  answers_[2] = R"({"success": true})";
  // Started last, so Run finds the socket, the pipe and the default answer in place without a
  // lock.
  thread_ = std::thread([this] { Run(); });
}

FakeSway::~FakeSway() {
  stop_ = true;
  if (wake_[1] >= 0 && ::write(wake_[1], "x", 1) < 0) {
  }
  // Run polls these descriptors until it returns, so they are closed only after the join.
  if (thread_.joinable()) thread_.join();
  for (int fd : {listener_, wake_[0], wake_[1]}) {
    if (fd >= 0) ::close(fd);
  }
}

void FakeSway::Answer(std::uint32_t type, const std::string& payload) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_[type] = payload;
}

void FakeSway::Event(std::uint32_t type, const std::string& payload) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    outgoing_.push_back(Frame(type, payload));
  }
  if (::write(wake_[1], "x", 1) < 0) {
  }
}

void FakeSway::Close() {
  closing_ = true;
  if (::write(wake_[1], "x", 1) < 0) {
  }
}

std::vector<std::string> FakeSway::Commands() {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

void FakeSway::Run() {
  std::vector<Client> clients;
  while (!stop_) {
    if (closing_) {
      for (Client& c : clients) ::close(c.fd);
      clients.clear();
      if (listener_ >= 0) ::close(listener_);
      listener_ = -1;
    }
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}};
    if (listener_ >= 0) fds.push_back({listener_, POLLIN, 0});
    for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), 1000) <= 0) continue;
    if (fds[0].revents & POLLIN) {
      char drain[64];
      if (::read(wake_[0], drain, sizeof drain) < 0) {
      }
      std::vector<std::string> events;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // The pipe is drained before the swap: an event queued later leaves its own byte there and
        // wakes the next poll. Sending happens outside the lock.
        events.swap(outgoing_);
      }
      for (const std::string& e : events) {
        for (const Client& c : clients) {
          if (c.subscribed) SendAll(c.fd, e);
        }
      }
    }
    std::size_t first = 1;
    if (listener_ >= 0) {
      first = 2;
      if (fds[1].revents & POLLIN) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) clients.push_back({fd, {}, false});
      }
    }
    for (std::size_t i = first; i < fds.size(); ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      // A connection accepted in this pass sits at the end of `clients`, beyond the polled
      // entries, so the indexes still match.
      Client& c = clients[i - first];
      char chunk[4096];
      const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
      if (n <= 0) continue;
      c.buffer.append(chunk, static_cast<std::size_t>(n));
      while (c.buffer.size() >= 14) {
        std::uint32_t length = 0, type = 0;
        std::memcpy(&length, c.buffer.data() + 6, 4);
        std::memcpy(&type, c.buffer.data() + 10, 4);
        // With 20 bytes buffered and length 10, the frame needs 24: it stays until more arrives.
        if (c.buffer.size() < 14 + length) break;
        const std::string payload = c.buffer.substr(14, length);
        c.buffer.erase(0, 14 + length);
        std::string answer;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // Recorded before the reply goes out, so a test that has its answer finds the command
          // listed.
          if (type == 0) commands_.push_back(payload);
          // A type without a set answer gets an empty payload.
          answer = answers_[type];
        }
        if (type == 2) c.subscribed = true;
        SendAll(c.fd, Frame(type, answer));
      }
    }
  }
  for (Client& c : clients) ::close(c.fd);
}

}  // namespace tarvik::testing
