// One running instance per user and X display: a lock on a file that the system releases by
// itself when the process ends, so a crash never blocks the next start.
#pragma once

#include <string>

namespace tarvik {

class InstanceLock {
 public:
  // Tries to take the lock of this user and `display`. Held() tells whether it was taken.
  static InstanceLock Acquire(const std::string& display);
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&&) = delete;
  ~InstanceLock();

  bool Held() const { return fd_ >= 0; }
  // The file whose lock is held.
  static std::string PathFor(const std::string& display);

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace tarvik
