// A stand-in for sway's IPC socket, for the layer's tests that need answers a real sway does not
// give on demand (a refused command, a reply that is no tree, the socket closing). It speaks the
// same frames, answers each request with what the test has set for its type, and sends events to
// the connection that subscribed. It runs in a thread of its own and ends with the object.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace tarvik::testing {

class FakeSway {
 public:
  FakeSway();
  ~FakeSway();
  FakeSway(const FakeSway&) = delete;
  FakeSway& operator=(const FakeSway&) = delete;

  const std::string& path() const { return path_; }
  // The payload that answers requests of `type` from now on.
  void Answer(std::uint32_t type, const std::string& payload);
  // Sends an event to every connection that subscribed.
  void Event(std::uint32_t type, const std::string& payload);
  // Closes every connection and takes no more.
  void Close();
  // The commands received, in order.
  std::vector<std::string> Commands();

 private:
  void Run();

  TempDir dir_;
  std::string path_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::mutex mutex_;
  std::map<std::uint32_t, std::string> answers_;
  std::vector<std::string> commands_;
  std::vector<std::string> outgoing_;  // events to send
  std::atomic<bool> closing_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tarvik::testing
