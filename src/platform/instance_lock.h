// One running instance per user and X display: a lock on a file that the system releases by
// itself when the process ends, so a crash never blocks the next start.
#pragma once

#include <string>

namespace tarvik {

class InstanceLock {
 public:
  // Tries to take the lock of this user and `display`. Held() tells whether it was taken;
  // AnotherInstance() whether another running instance holds it. When neither (the file could
  // not be opened, or is not this user's), Error() says what failed: the program then runs
  // without the single-instance guard.
  static InstanceLock Acquire(const std::string& display);
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&&) = delete;
  ~InstanceLock();

  bool Held() const { return fd_ >= 0; }
  bool AnotherInstance() const { return anotherInstance_; }
  const std::string& Error() const { return error_; }
  // The file whose lock is held.
  static std::string PathFor(const std::string& display);

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  static InstanceLock Failed(std::string error);
  int fd_ = -1;
  bool anotherInstance_ = false;
  std::string error_;
};

}  // namespace tarvik
