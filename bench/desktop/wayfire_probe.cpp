/*
 * Translates Wayfire's window events directly into probe lines, with no tree to compare, since
 * each event brings its view's state. The constructor connects, sends the watch request and starts
 * the thread; Run collects bytes into messages and logs those that concern a mapped or unmapped
 * toplevel. fd_ is set only once the request has been sent, which is what ok() reports.
 */
#include "wayfire_probe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <fstream>

#include "platform/wayfire/internal/ipc_frames.h"

namespace tarvik::bench {
namespace {

long long RealtimeUs() {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

bool SendAll(int fd, const std::string& bytes) {
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

}  // namespace

WayfireProbe::WayfireProbe(const std::string& socketPath, const std::string& logPath) : logPath_(logPath) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // The path has to leave room for a closing zero, which the zeroed address supplies; a longer one
  // leaves the probe not ok.
  if (socketPath.size() >= sizeof(a.sun_path)) return;
  std::memcpy(a.sun_path, socketPath.data(), socketPath.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
      !SendAll(fd, IpcFrame("{\"method\":\"window-rules/events/watch\",\"data\":{\"events\":[\"view-mapped\","
                            "\"view-unmapped\",\"view-geometry-changed\",\"view-title-changed\"]}}"))) {
    if (fd >= 0) ::close(fd);
    return;
  }
  // Set before the thread starts, because Run reads it without a lock.
  fd_ = fd;
  thread_ = std::thread([this] { Run(); });
}

WayfireProbe::~WayfireProbe() {
  stop_ = true;
  // Nothing wakes the thread, so a quiet connection can hold this up for the 100 ms of one poll.
  // The socket is closed only afterwards, while no one is reading it.
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

void WayfireProbe::Run() {
  std::ofstream log(logPath_, std::ios::app);
  IpcFrameReader reader;
  char buffer[65536];
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
    if (n <= 0) return;
    // One time serves all messages completed by this read.
    const long long us = RealtimeUs();
    reader.Feed(buffer, static_cast<std::size_t>(n));
    // A read may end inside a message or hold several, so every complete one is taken before
    // polling again.
    while (auto text = reader.Next()) {
      const QJsonObject message = QJsonDocument::fromJson(QByteArray::fromStdString(*text)).object();
      const QString event = message.value("event").toString();
      const QJsonObject view = message.value("view").toObject();
      // Only what the user can see: a view counts from its mapping on.
      const bool mapped = view.value("mapped").toBool();
      // Geometry and title changes of a view not yet mapped give no kind and are skipped, as is a
      // message without an event name.
      const char* kind = event == "view-mapped"                       ? "added"
                         : event == "view-unmapped"                   ? "removed"
                         : event == "view-geometry-changed" && mapped ? "frame"
                         : event == "view-title-changed" && mapped    ? "caption"
                                                                      : nullptr;
      if (kind == nullptr || view.value("role").toString() != "toplevel") continue;
      std::string title = view.value("title").toString().toStdString();
      // Tabs separate the fields and newlines the lines, so either one inside a title would break
      // the parsing in ProbeLog.
      for (char& c : title) c = c == '\t' || c == '\n' ? ' ' : c;
      const QJsonObject g = view.value("geometry").toObject();
      log << "tarvik-bench\t" << kind << "\t" << us << "\t" << view.value("id").toInteger() << "\t" << title << "\t"
          << g.value("x").toInt() << " " << g.value("y").toInt() << " " << g.value("width").toInt() << " "
          << g.value("height").toInt() << "\n"
          << std::flush;
    }
  }
}

}  // namespace tarvik::bench
