/*
 * Finds window changes by comparing successive copies of sway's tree. The constructor opens two
 * connections, subscribes to window events on one and leaves both to a thread. Run wakes on an
 * event or a 20 ms timeout, requests the tree on the other connection, flattens it with Collect
 * and logs how it differs from the copy before. The connections are separate because Receive takes
 * whatever message comes next, and an event could otherwise be mistaken for the tree.
 */
#include "sway_probe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>

namespace tarvik::bench {
namespace {

int Connect(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// A message is the 6-byte magic, a 4-byte length and a 4-byte type in the machine's byte order,
// then the payload: the 10 bytes of ["window"] make 24 in all. A partial send counts as failure.
bool Send(int fd, std::uint32_t type, const std::string& payload) {
  std::string bytes = "i3-ipc";
  const auto length = static_cast<std::uint32_t>(payload.size());
  bytes.append(reinterpret_cast<const char*>(&length), 4);
  bytes.append(reinterpret_cast<const char*>(&type), 4);
  bytes += payload;
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// A stream socket may hand over a message in pieces, so this loops until n bytes are in. A closed
// connection or an error ends it with false.
bool ReadExactly(int fd, char* into, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::recv(fd, into + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

// One whole message: its type and payload.
std::optional<std::pair<std::uint32_t, std::string>> Receive(int fd) {
  char header[14];
  if (!ReadExactly(fd, header, sizeof header)) return std::nullopt;
  std::uint32_t length = 0, type = 0;
  // The length follows the 6 bytes of magic and the type follows the length; memcpy is used as
  // neither offset is aligned for a 32-bit read.
  std::memcpy(&length, header + 6, 4);
  std::memcpy(&type, header + 10, 4);
  std::string payload(length, '\0');
  if (!ReadExactly(fd, payload.data(), length)) return std::nullopt;
  return std::make_pair(type, std::move(payload));
}

std::int64_t NowUs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

struct Seen {
  std::string title;
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Seen&) const = default;
};

void Collect(const QJsonObject& node, std::map<long long, Seen>& out) {
  // Only nodes with a "shell" string are recorded as windows; the others are just walked through
  // to their children.
  if (node.value("shell").isString()) {
    const QJsonObject r = node.value("rect").toObject();
    // The title bar is added to the rectangle to get the outer frame: y 60 and height 400 under a
    // bar of 25 become y 35 and height 425.
    const int deco = node.value("deco_rect").toObject().value("height").toInt();
    out[node.value("id").toInteger()] = Seen{node.value("name").toString().toStdString(), r.value("x").toInt(),
                                             r.value("y").toInt() - deco, r.value("width").toInt(),
                                             r.value("height").toInt() + deco};
  }
  for (const char* key : {"nodes", "floating_nodes"}) {
    for (const QJsonValue& child : node.value(key).toArray()) Collect(child.toObject(), out);
  }
}

}  // namespace

SwayProbe::SwayProbe(const std::string& socket, const std::string& logPath) : logPath_(logPath) {
  const int events = Connect(socket);
  const int requests = Connect(socket);
  if (events < 0 || requests < 0 || ::pipe(wake_) != 0) return;
  // The reply to the subscription is taken here, so that what Run later reads from this connection
  // are events.
  if (!Send(events, 2, R"(["window"])") || !Receive(events)) return;
  ok_ = true;
  thread_ = std::thread([this, events, requests] { Run(events, requests); });
}

SwayProbe::~SwayProbe() {
  // Set before the pipe is written to: the woken thread goes straight back to the loop's condition
  // and must find it true there.
  stop_ = true;
  if (wake_[1] >= 0 && ::write(wake_[1], "x", 1) < 0) {
  }
  // The thread polls the pipe's read end, so both ends stay open until it has finished.
  if (thread_.joinable()) thread_.join();
  for (int fd : wake_) {
    if (fd >= 0) ::close(fd);
  }
}

void SwayProbe::Run(int events, int requests) {
  std::ofstream log(logPath_, std::ios::app);
  std::map<long long, Seen> known;
  const auto line = [&](const char* kind, std::int64_t us, long long id, const Seen& s) {
    log << "tarvik-bench\t" << kind << "\t" << us << "\t" << id << "\t" << s.title << "\t" << s.x << " " << s.y << " "
        << s.w << " " << s.h << "\n";
  };
  while (!stop_) {
    pollfd fds[] = {{events, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // No event tells a resize that a client or a command makes of a floating window: the tree is
    // also read every 20 ms.
    const int ready = ::poll(fds, 2, 20);
    // A wake-up or an interrupted poll returns to the check of stop_. A timeout gives 0 and goes
    // on to read the tree.
    if (ready < 0 || (fds[1].revents & POLLIN)) continue;
    // The event's content is dropped: it only says that it is time to look.
    if ((fds[0].revents & POLLIN) && !Receive(events)) break;
    // Taken before the tree is requested, so the time spent fetching and parsing it does not count
    // as the window's delay.
    const std::int64_t us = NowUs();
    if (!Send(requests, 4, "")) break;
    const auto tree = Receive(requests);
    if (!tree) break;
    std::map<long long, Seen> now;
    Collect(QJsonDocument::fromJson(QByteArray::fromStdString(tree->second)).object(), now);
    for (const auto& [id, seen] : now) {
      const auto was = known.find(id);
      if (was == known.end()) {
        line("added", us, id, seen);
      } else if (!(was->second == seen)) {
        // When title and frame change together one "caption" line is written; it carries the new
        // frame too, so a search by frame still finds it.
        line(was->second.title != seen.title ? "caption" : "frame", us, id, seen);
      }
    }
    for (const auto& [id, seen] : known) {
      // A window that is gone is logged with the last title and frame known of it.
      if (now.count(id) == 0) line("removed", us, id, seen);
    }
    known = std::move(now);
    // The ProbeLog reads this file while it is being written, so lines must not wait in the
    // stream's buffer.
    log.flush();
  }
  ::close(events);
  ::close(requests);
}

}  // namespace tarvik::bench
