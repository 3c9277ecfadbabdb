#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace tarvik {

std::string InstanceLock::PathFor(const std::string& display) {
  std::string name = display.empty() ? std::string("none") : display;
  // ":0" and ":0.0" are one display: the screen number after the display number is left out.
  const auto colon = name.rfind(':');
  const auto dot = name.rfind('.');
  if (colon != std::string::npos && dot != std::string::npos && dot > colon) name.erase(dot);
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string dir = runtime != nullptr && *runtime == '/' ? std::string(runtime) : std::string("/tmp");
  return dir + "/tarvik32-" + std::to_string(::getuid()) + "-" + name + ".lock";
}

InstanceLock InstanceLock::Acquire(const std::string& display) {
  const std::string path = PathFor(display);
  // O_NOFOLLOW: a link planted in a shared /tmp must not make the program open another file.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return InstanceLock(-1);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid() || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return InstanceLock(-1);
  }
  return InstanceLock(fd);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tarvik
