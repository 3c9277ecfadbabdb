// The benchmark's probe for sway, which runs no script of anyone's: a thread that follows sway's
// window events through its IPC socket and reads the tree after each, writing a line for each
// window it sees added, moved or resized, renamed and gone (the lines the probes inside KWin and
// GNOME Shell write), with the real-time clock in microseconds. sway tells no event of a move by
// itself, but a program's move makes a tiled window floating, which sway tells, and the tree read
// after that event already holds the command's whole outcome.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace tarvik::bench {

class SwayProbe {
 public:
  // Follows sway at `socket`, writing to `logPath`.
  SwayProbe(const std::string& socket, const std::string& logPath);
  ~SwayProbe();
  SwayProbe(const SwayProbe&) = delete;
  SwayProbe& operator=(const SwayProbe&) = delete;
  bool ok() const { return ok_; }

 private:
  void Run(int events, int requests);

  std::string logPath_;
  std::atomic<bool> stop_{false};
  bool ok_ = false;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace tarvik::bench
