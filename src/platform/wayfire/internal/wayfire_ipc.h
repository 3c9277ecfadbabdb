// One connection to Wayfire's IPC socket. Wayfire answers the requests of a connection in their
// order, and the events of a watch come on the same connection between the answers. A request
// waits for its answer (Wayfire gives it within a millisecond, so a bound of a second is only
// for a compositor that hangs); the events are handed to the handler in the order they came,
// those that come while an answer is awaited among them, so that an answer is never taken
// before the events that happened ahead of it.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <functional>
#include <string>

#include "platform/wayfire/internal/ipc_frames.h"

namespace tarvik {

class WayfireIpc {
 public:
  // `onEvent` must not call back into this connection.
  explicit WayfireIpc(std::function<void(const QJsonObject&)> onEvent);
  ~WayfireIpc();
  WayfireIpc(const WayfireIpc&) = delete;
  WayfireIpc& operator=(const WayfireIpc&) = delete;

  // Connects to the socket at `path`; on failure `error` says why.
  bool Connect(const std::string& path, std::string& error);
  bool Connected() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

  struct Reply {
    QJsonValue value;
    // Why there is no answer: Wayfire's own "error" text, or the connection's trouble.
    std::string error;
    // Wayfire refused the request (as opposed to no answer at all).
    bool refused = false;
    bool ok() const { return error.empty(); }
  };
  // Sends {"method": method, "data": data} and waits up to `timeoutMs` for the answer.
  Reply Call(const char* method, const QJsonObject& data, int timeoutMs = 1000);
  // Reads what the socket holds now, without waiting, and hands its events on. False once the
  // connection has ended.
  bool ReadAvailable();
  // Waits up to `timeoutMs` for something to read, then reads it as ReadAvailable() does; events
  // that came behind an answer and are not handed on yet count as something to read.
  bool WaitAndRead(int timeoutMs);
  void Close();

 private:
  bool Send(const std::string& frame, int timeoutMs);
  // Reads once what is there; false when the connection ended or broke.
  bool Fill();
  // Hands on the events that have come whole; the first answer is kept in `answer` (when
  // wanted) and ends the handing on.
  bool Dispatch(QJsonValue* answer);

  std::function<void(const QJsonObject&)> onEvent_;
  int fd_ = -1;
  IpcFrameReader reader_;
  // Answers still owed to requests that stopped waiting: they are dropped when they come.
  int staleAnswers_ = 0;
};

}  // namespace tarvik
