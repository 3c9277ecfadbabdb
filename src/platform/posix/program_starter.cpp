#include "platform/posix/detached_program_starter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace tarvik {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The program file for `name`: a name with a "/" as it is, else the first executable of that
// name along PATH.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  const std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && IsBlank(c)) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

bool DetachedProgramStarter::Start(const std::string& commandLine) {
  std::vector<std::string> words = SplitCommandLine(commandLine);
  if (words.empty()) return false;
  const std::string program = FindProgram(words[0]);
  if (program.empty()) return false;
  // Everything the children need is made before fork: after it, in a process that may run
  // threads, only async-signal-safe calls are made.
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  int status[2];
  if (devNull < 0 || ::pipe2(status, O_CLOEXEC) != 0) {
    if (devNull >= 0) ::close(devNull);
    return false;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    // The go-between: a new session, the program as its child, and gone at once, so that the
    // program is taken over by init and never becomes our zombie.
    ::setsid();
    const pid_t program_pid = ::fork();
    if (program_pid != 0) ::_exit(program_pid < 0 ? 1 : 0);
    ::dup2(devNull, 0);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Descriptors 3 and up are closed; the status pipe closes itself when exec succeeds.
    if (status[1] > 3) ::close_range(3, static_cast<unsigned>(status[1] - 1), 0);
    ::close_range(static_cast<unsigned>(status[1] + 1), ~0U, 0);
    ::execve(program.c_str(), argv.data(), environ);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(status[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(status[1]);
  ::close(devNull);
  if (child < 0) {
    ::close(status[0]);
    return false;
  }
  int childStatus = 0;
  while (::waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n;
  while ((n = ::read(status[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(status[0]);
  return WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0 && n == 0;
}

}  // namespace tarvik
