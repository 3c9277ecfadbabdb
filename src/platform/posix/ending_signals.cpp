/*
 * Turns each ending signal into one byte, its number, on a pipe whose write end the handler finds
 * in g_writeEnd; TakeEndingSignal drains the read end that InstallEndingSignals returned.
 */
#include "platform/posix/ending_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace tarvik {
namespace {

int g_writeEnd = -1;

void OnEndingSignal(int number) {
  // The interrupted code may be about to look at errno, so a failed write must not change it.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  // The pipe is non-blocking: when it is full, a signal is already waiting to be taken.
  [[maybe_unused]] const ssize_t ignored = ::write(g_writeEnd, &byte, 1);
  errno = saved;
}

}  // namespace

int InstallEndingSignals() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  // Set before the handlers are installed, because OnEndingSignal writes to it.
  g_writeEnd = fds[1];
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(number, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  for (const int number : {SIGPIPE, SIGXFSZ}) ::sigaction(number, &ignore, nullptr);
  return fds[0];
}

int TakeEndingSignal(int fd) {
  unsigned char bytes[64];
  int first = 0;
  for (;;) {
    const ssize_t n = ::read(fd, bytes, sizeof bytes);
    // Later bytes are read and dropped until the pipe is empty: SIGINT followed by SIGTERM gives
    // 2.
    if (n > 0 && first == 0) first = bytes[0];
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    return first;
  }
}

}  // namespace tarvik
