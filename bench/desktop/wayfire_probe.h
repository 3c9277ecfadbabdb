// The benchmark's probe on a Wayfire desktop: a connection of its own to Wayfire's IPC socket
// that writes a line in the probe's form (see probe_log.h) for each window Wayfire maps, moves or
// resizes, retitles and unmaps, with the time it heard of it on the real-time clock in
// microseconds. Wayfire runs no code of others, so its events stand in for a script inside it.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace tarvik::bench {

class WayfireProbe {
 public:
  // Watches from a thread of its own until the object goes.
  WayfireProbe(const std::string& socketPath, const std::string& logPath);
  ~WayfireProbe();
  WayfireProbe(const WayfireProbe&) = delete;
  WayfireProbe& operator=(const WayfireProbe&) = delete;
  // Connected and watching.
  bool ok() const { return fd_ >= 0; }

 private:
  void Run();

  int fd_ = -1;
  std::string logPath_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tarvik::bench
