/*
 * Starts programs for the tests with fork and exec, ends and reaps them, and looks through /proc
 * for processes whose environment carries a given entry. A ChildProcess holds its child through
 * pid_: a value other than 0 means that it still has to be reaped here. Running(), Stop(), the
 * moves and the destructor rely on this, and they set pid_ to 0 once the child is reaped or handed
 * on. The tag functions need no such object, so they also reach processes that the test did not
 * start itself.
 */
#include "support/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

extern char** environ;

namespace tarvik::testing {
namespace {

using Clock = std::chrono::steady_clock;

// An inherited entry whose name is in `extra` is dropped before the new ones are appended, so the
// child does not see two values for it: DISPLAY=:0 with {DISPLAY, :5} leaves just DISPLAY=:5. An
// entry without '=' is passed on as it is.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos && extra.count(entry.substr(0, eq))) continue;
    out.push_back(entry);
  }
  for (const auto& [name, value] : extra) out.push_back(name + "=" + value);
  return out;
}

bool Exists(pid_t pid) {
  // A zombie that someone else has to reap counts as ended. Read without a stream: a read of a
  // process that ends meanwhile fails, which a stream would throw out of.
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string content;
  char buffer[512];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) content.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  // The program's name stands in parentheses and may itself hold spaces or ')', so the search runs
  // from the end. In "12 (a) b) Z 1" the last ')' is the one after b, and the state letter is two
  // characters further on.
  const auto close = content.rfind(')');
  return close != std::string::npos && close + 2 < content.size() && content[close + 2] != 'Z';
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& env,
                           const std::vector<int>& keepFds, const std::string& outputFile) {
  if (argv.empty()) return;
  // The argument and environment arrays are built before the fork, because in the child of a
  // process with several threads an allocation could wait for a lock that no thread is left to
  // release. They hold bare pointers into `argv` and `envStrings`, which therefore must stay
  // unchanged until the exec.
  std::vector<std::string> envStrings = MergedEnvironment(env);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The set sorts the descriptors and drops duplicates; the closing of the gaps between them in
  // the child depends on that order.
  std::set<int> keep(keepFds.begin(), keepFds.end());
  const int output =
      outputFile.empty() ? -1 : ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    // A test that crashes takes its X server and window manager along.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (output >= 0) {
      ::dup2(output, 1);
      ::dup2(output, 2);
    }
    // A blocked signal stays blocked across fork and exec. With a mask inherited from the test,
    // the child might not notice the SIGTERM that Stop() sends.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Closes the gaps between the kept descriptors, then everything above the last. With 5 and 9
    // kept this closes 3 to 4, 6 to 8, and 10 upwards. The kept ones lose their close-on-exec
    // flag, or the exec would close them after all.
    int from = 3;
    for (int fd : keep) {
      if (fd < 3) continue;
      if (fd > from) ::close_range(static_cast<unsigned>(from), static_cast<unsigned>(fd - 1), 0);
      ::fcntl(fd, F_SETFD, 0);
      from = fd + 1;
    }
    ::close_range(static_cast<unsigned>(from), ~0U, 0);
    ::execvpe(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  if (output >= 0) ::close(output);
  // A failed fork leaves pid_ at 0. A failed exec shows up later, as a child that exited with 127.
  if (pid > 0) pid_ = pid;
}

// The source gives up the pid, otherwise its destructor would stop the child that now belongs to
// this object.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_), status_(other.status_) { other.pid_ = 0; }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The child held so far is ended first, since its pid is about to be overwritten; this can
    // block for Stop()'s whole grace time.
    Stop();
    pid_ = other.pid_;
    status_ = other.status_;
    other.pid_ = 0;
  }
  return *this;
}

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Running() {
  if (pid_ == 0) return false;
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  // ECHILD means there is no such child left to wait for, so status_ keeps its old value. pid_ is
  // cleared in both cases because the system may give the number to another process, which a later
  // kill would hit.
  if (r == pid_ || (r < 0 && errno == ECHILD)) {
    if (r == pid_) status_ = status;
    pid_ = 0;
    return false;
  }
  return true;
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
  if (pid_ == 0) return;
  ::kill(pid_, SIGTERM);
  // Waiting through Running() reaps the child as soon as it ends and records its status. After a
  // SIGKILL the status goes into a local variable instead, and status() stays as it was. The
  // signals go to the child alone, not to its process group.
  const auto deadline = Clock::now() + grace;
  while (Running() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (pid_ != 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
  }
}

bool HasTag(pid_t pid, const std::string& name, const std::string& value) {
  // Read with plain reads: a process that ends meanwhile makes the read fail (ESRCH), which a
  // stream turns into an exception.
  std::string env;
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/environ").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) env.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  const std::string wanted = name + "=" + value;
  for (std::size_t start = 0; start < env.size();) {
    // Entries are separated by NUL bytes, and the last one may lack its own, hence the limit to
    // the size. Whole entries are compared, so A=1 matches neither A=10 nor XA=1.
    const std::size_t end = std::min(env.find('\0', start), env.size());
    if (env.compare(start, end - start, wanted) == 0) return true;
    start = end + 1;
  }
  return false;
}

pid_t FindTaggedProcess(const std::string& comm, const std::string& name, const std::string& value) {
  pid_t found = 0;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return 0;
  while (dirent* e = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    // Only names that are numbers throughout are processes; "self" stops strtol at its first
    // letter.
    if (*end != '\0' || pid <= 0) continue;
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string processName;
    std::getline(in, processName);
    // The loop runs on after a match, so of several matching processes the last one listed is
    // returned.
    if (processName == comm && HasTag(static_cast<pid_t>(pid), name, value)) found = static_cast<pid_t>(pid);
  }
  ::closedir(proc);
  return found;
}

void EndProcessesTagged(const std::string& name, const std::string& value, std::chrono::milliseconds grace) {
  auto tagged = [&] {
    std::vector<pid_t> pids;
    DIR* proc = ::opendir("/proc");
    if (!proc) return pids;
    while (dirent* e = ::readdir(proc)) {
      char* end = nullptr;
      const long pid = std::strtol(e->d_name, &end, 10);
      if (*end != '\0' || pid <= 0 || pid == ::getpid()) continue;
      if (HasTag(static_cast<pid_t>(pid), name, value) && Exists(static_cast<pid_t>(pid)))
        pids.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return pids;
  };
  // The list is taken once, so a process that starts after this point is not signalled.
  auto pids = tagged();
  for (pid_t p : pids) ::kill(p, SIGTERM);
  const auto deadline = Clock::now() + grace;
  while (!pids.empty() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // These need not be children of the test, so they are watched through /proc instead of
    // waitpid. Exists() counts zombies as ended, which keeps an unreaped one from using up the
    // grace time.
    pids.erase(std::remove_if(pids.begin(), pids.end(), [](pid_t p) { return !Exists(p); }), pids.end());
  }
  for (pid_t p : pids) ::kill(p, SIGKILL);
}

TempDir::TempDir() {
  // A run against another generation's desktop names a base that its root sees too.
  const char* base = std::getenv("TARVIK_TEST_SCRATCH");
  std::string tmpl = std::string(base != nullptr && *base == '/' ? base : "/tmp") + "/tarvik-test-XXXXXX";
  // mkdtemp fills in the X's in place. When it fails, path_ stays empty and the destructor removes
  // nothing.
  if (::mkdtemp(tmpl.data())) path_ = tmpl;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tarvik::testing
