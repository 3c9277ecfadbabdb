/*
 * Runs request and answer over a non-blocking Unix stream socket, with events mixed into the same
 * stream. Bytes go from Fill() into the frame reader, and Dispatch() takes whole messages out,
 * passing events to the handler and an answer to the waiting Call(). Answers carry no number to
 * match them by, so the pairing rests on order alone and on the count of answers still owed.
 * Connect() must succeed before a request can be sent, and a stream that ends or falls out of step
 * is closed.
 */
#include "platform/wayfire/internal/wayfire_ipc.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <chrono>
#include <cstring>

namespace tarvik {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll() takes a negative timeout as waiting without end.
int Remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

bool IsEvent(const QJsonValue& v) { return v.isObject() && v.toObject().value(QStringLiteral("event")).isString(); }

}  // namespace

WayfireIpc::WayfireIpc(std::function<void(const QJsonObject&)> onEvent) : onEvent_(std::move(onEvent)) {}

WayfireIpc::~WayfireIpc() { Close(); }

bool WayfireIpc::Connect(const std::string& path, std::string& error) {
  Close();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path as long as sun_path is refused too: the copy below adds no terminator, and the zeroed
  // address must keep one byte for it.
  if (path.empty() || path.size() >= sizeof(address.sun_path)) {
    error = "not a socket path";
    return false;
  }
  std::memcpy(address.sun_path, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    error = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  fd_ = fd;
  // Half a frame or an owed answer from the previous connection would put the new one out of step.
  reader_ = IpcFrameReader();
  staleAnswers_ = 0;
  return true;
}

void WayfireIpc::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// The socket may take a frame in parts, so this goes on from `sent` until the deadline. False can
// leave part of a frame written, after which the connection can't be used: Call() closes it.
bool WayfireIpc::Send(const std::string& frame, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::size_t sent = 0;
  while (sent < frame.size()) {
    const ssize_t n = ::send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, Remaining(deadline)) > 0) continue;
    }
    return false;
  }
  return true;
}

bool WayfireIpc::Fill() {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
    if (n > 0) {
      reader_.Feed(buffer, static_cast<std::size_t>(n));
      // A read that did not fill the buffer has most likely emptied the socket; a full one is
      // followed by another.
      if (static_cast<std::size_t>(n) < sizeof(buffer)) return !reader_.Broken();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return !reader_.Broken();
    return false;  // the end of the stream, or an error
  }
}

bool WayfireIpc::Dispatch(QJsonValue* answer) {
  while (auto text = reader_.Next()) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(*text), &parseError);
    if (parseError.error != QJsonParseError::NoError) return false;  // not Wayfire's stream
    const QJsonValue value = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    if (IsEvent(value)) {
      if (onEvent_) onEvent_(value.toObject());
      continue;
    }
    // If one Call() timed out and a second is waiting, the count is 1: the first answer to come is
    // dropped, the next is the second call's.
    if (staleAnswers_ > 0) {
      --staleAnswers_;
      continue;
    }
    if (answer != nullptr) {
      *answer = value;
      return true;
    }
    // An answer nobody waits for: nothing is asked without waiting, so the stream is not in step.
    return false;
  }
  return !reader_.Broken();
}

bool WayfireIpc::ReadAvailable() {
  if (fd_ < 0) return false;
  if (!Fill() || !Dispatch(nullptr)) {
    // What came whole before the end still counts.
    Dispatch(nullptr);
    Close();
    return false;
  }
  return true;
}

bool WayfireIpc::WaitAndRead(int timeoutMs) {
  if (fd_ < 0) return false;
  // Events that came behind the last answer, in the same read, are here already: the socket
  // may hold nothing more for a long while, so they are handed on without waiting for it.
  if (!reader_.HasWhole()) {
    pollfd p{fd_, POLLIN, 0};
    // True also when the time ran out or a signal broke the wait: it says the connection stands,
    // not that something came.
    if (::poll(&p, 1, timeoutMs) <= 0) return true;
  }
  return ReadAvailable();
}

WayfireIpc::Reply WayfireIpc::Call(const char* method, const QJsonObject& data, int timeoutMs) {
  Reply reply;
  if (fd_ < 0) {
    reply.error = "not connected";
    return reply;
  }
  QJsonObject request{{QStringLiteral("method"), QString::fromUtf8(method)}, {QStringLiteral("data"), data}};
  const QByteArray text = QJsonDocument(request).toJson(QJsonDocument::Compact);
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  if (!Send(IpcFrame(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))), timeoutMs)) {
    Close();
    reply.error = "the connection ended";
    return reply;
  }
  QJsonValue answer = QJsonValue::Undefined;
  for (;;) {
    // Runs before the first poll(), so events already buffered are handed on ahead of the answer.
    if (!Dispatch(&answer)) {
      Close();
      reply.error = "the connection ended";
      return reply;
    }
    if (!answer.isUndefined()) break;
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, Remaining(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      // The connection stays open, and the late answer is counted so that the next call doesn't
      // take it for its own.
      ++staleAnswers_;
      reply.error = "no answer within " + std::to_string(timeoutMs) + " ms";
      return reply;
    }
    if (!Fill()) {
      Dispatch(nullptr);
      Close();
      reply.error = "the connection ended";
      return reply;
    }
  }
  if (answer.isObject() && answer.toObject().contains(QStringLiteral("error"))) {
    reply.refused = true;
    const QJsonValue why = answer.toObject().value(QStringLiteral("error"));
    reply.error = why.isString() ? why.toString().toStdString() : std::string("refused");
    // ok() goes by an empty error, so a refusal without text needs one.
    if (reply.error.empty()) reply.error = "refused";
  }
  reply.value = answer;
  return reply;
}

}  // namespace tarvik
