/*
 * Guards against a second instance with a non-blocking exclusive flock on a file named after the
 * user and display. Acquire opens the file, checks its owner, then locks it. The returned object
 * keeps the descriptor open, and its destructor gives the lock up by closing it; the file itself
 * stays in place.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tarvik {

std::string InstanceLock::PathFor(const std::string& display) {
  std::string name = display.empty() ? std::string("none") : display;
  // ":0" and ":0.0" are one display: the screen number after the display number is left out.
  const auto colon = name.rfind(':');
  const auto dot = name.rfind('.');
  // Only a dot after the last colon starts a screen number: "a.b:1.0" becomes "a.b:1", and the
  // host's own dot stays.
  if (colon != std::string::npos && dot != std::string::npos && dot > colon) name.erase(dot);
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string dir = runtime != nullptr && *runtime == '/' ? std::string(runtime) : std::string("/tmp");
  return dir + "/tarvik32-" + std::to_string(::getuid()) + "-" + name + ".lock";
}

InstanceLock InstanceLock::Failed(std::string error) {
  InstanceLock lock(-1);
  lock.error_ = std::move(error);
  return lock;
}

InstanceLock InstanceLock::Acquire(const std::string& display) {
  const std::string path = PathFor(display);
  // O_NOFOLLOW: a link planted in a shared /tmp must not make the program open another file.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Failed("cannot open " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved first, since close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return Failed("cannot read " + path + ": " + std::strerror(error));
  }
  if (st.st_uid != ::getuid()) {
    ::close(fd);
    return Failed(path + " belongs to another user");
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    // Another holder is not an error: error_ stays empty and anotherInstance_ alone reports it.
    if (error == EWOULDBLOCK) {
      InstanceLock other(-1);
      other.anotherInstance_ = true;
      return other;
    }
    return Failed("cannot lock " + path + ": " + std::strerror(error));
  }
  return InstanceLock(fd);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(other.fd_), anotherInstance_(other.anotherInstance_), error_(std::move(other.error_)) {
  // Otherwise the moved-from object's destructor would close the descriptor and drop the lock the
  // new object holds.
  other.fd_ = -1;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tarvik
