/*
 * Collects bytes from the pipe until a line break is among them, against one deadline for the
 * whole wait.
 */
#include "support/display_fd.h"

#include <poll.h>
#include <unistd.h>

namespace tarvik::testing {

std::string ReadDisplayNumber(int fd, std::chrono::milliseconds timeout) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The number may come in pieces: "1" and then "2\n" give "12". A poll that times out or is
  // interrupted returns to the deadline check.
  while (text.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[32];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return {};
    text.append(buffer, static_cast<std::size_t>(n));
  }
  text.resize(text.find('\n'));
  return text;
}

}  // namespace tarvik::testing
