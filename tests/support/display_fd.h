// The display number an X server (Xvfb, Xorg) writes to its -displayfd pipe once it accepts
// clients.
#pragma once

#include <chrono>
#include <string>

namespace tarvik::testing {

// The first line written to `fd`, without its line break; empty when none comes within `timeout`
// or the pipe closes first.
std::string ReadDisplayNumber(int fd, std::chrono::milliseconds timeout);

}  // namespace tarvik::testing
