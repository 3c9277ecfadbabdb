#include "platform/posix/detached_program_starter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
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

bool ReadWhole(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Runs while its process does; the process is not our child (init takes it over), so nothing
// is left to reap.
class DetachedProgram : public StartedProgram {
 public:
  explicit DetachedProgram(int pidfd) : pidfd_(pidfd) {}
  ~DetachedProgram() override {
    if (pidfd_ >= 0) ::close(pidfd_);
  }
  DetachedProgram(const DetachedProgram&) = delete;
  DetachedProgram& operator=(const DetachedProgram&) = delete;

  bool Running() override {
    if (pidfd_ < 0) return false;
    pollfd p{pidfd_, POLLIN, 0};
    int n;
    while ((n = ::poll(&p, 1, 0)) < 0 && errno == EINTR) {
    }
    if (n == 0) return true;
    ::close(pidfd_);
    pidfd_ = -1;
    return false;
  }

 private:
  int pidfd_;
};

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

std::unique_ptr<StartedProgram> DetachedProgramStarter::Start(const std::string& commandLine) {
  std::vector<std::string> words = SplitCommandLine(commandLine);
  if (words.empty()) return nullptr;
  const std::string program = FindProgram(words[0]);
  if (program.empty()) return nullptr;
  // Everything the children need is made before fork: after it, in a process that may run
  // threads, only async-signal-safe calls are made.
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // `report` brings the program's process id from the go-between, then an exec's failure from
  // the program; `go` holds the program back until its process file descriptor is taken.
  int report[2] = {-1, -1};
  int go[2] = {-1, -1};
  if (devNull < 0 || ::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0) {
    for (int fd : {devNull, report[0], report[1]}) {
      if (fd >= 0) ::close(fd);
    }
    return nullptr;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    // The go-between: a new session, the program as its child, and gone at once, so that the
    // program is taken over by init and never becomes our zombie.
    ::setsid();
    const pid_t programPid = ::fork();
    if (programPid != 0) {
      if (programPid > 0) {
        [[maybe_unused]] const ssize_t written = ::write(report[1], &programPid, sizeof programPid);
      }
      ::_exit(programPid < 0 ? 1 : 0);
    }
    ::close(go[1]);
    char ignored;
    while (::read(go[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    ::dup2(devNull, 0);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Descriptors 3 and up are closed; the report pipe closes itself when exec succeeds.
    if (report[1] > 3) ::close_range(3, static_cast<unsigned>(report[1] - 1), 0);
    ::close_range(static_cast<unsigned>(report[1] + 1), ~0U, 0);
    ::execve(program.c_str(), argv.data(), environ);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(report[1]);
  ::close(go[0]);
  ::close(devNull);
  if (child < 0) {
    ::close(report[0]);
    ::close(go[1]);
    return nullptr;
  }
  int childStatus = 0;
  while (::waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {
  }
  pid_t programPid = 0;
  const bool gotPid = ReadWhole(report[0], &programPid, sizeof programPid);
  // The program waits for this: its process id cannot have been used again yet. Without process
  // file descriptors (a kernel before 5.3) the program counts as ended at once.
  const int pidfd = gotPid ? static_cast<int>(::syscall(SYS_pidfd_open, programPid, 0)) : -1;
  ::close(go[1]);
  int error = 0;
  ssize_t n;
  while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (!(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0 && gotPid && n == 0)) {
    if (pidfd >= 0) ::close(pidfd);
    return nullptr;
  }
  return std::make_unique<DetachedProgram>(pidfd);
}

}  // namespace tarvik
