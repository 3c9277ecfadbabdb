// A program started by a test, ended by its process id when the test is done.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace tarvik::testing {

class ChildProcess {
 public:
  ChildProcess() = default;
  // Starts `argv` (looked up in PATH) with the test's environment plus `env` (name -> value).
  // `keepFds` are handed to the child under the same numbers; all other descriptors are closed.
  // Standard output and error go to `outputFile` when it is given. The child gets its own
  // process group. pid() is 0 when it could not be started.
  ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
               const std::vector<int>& keepFds = {}, const std::string& outputFile = "");
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // True while the child has not ended (reaps it when it has).
  bool Running();
  // The wait status (see waitpid) once Running() has seen the child end by itself; -1 before.
  int status() const { return status_; }
  // SIGTERM, then SIGKILL once `grace` has passed; waits for the end and reaps the child.
  void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));

 private:
  pid_t pid_ = 0;
  int status_ = -1;
};

// True when the environment of process `pid` holds `name`=`value` (false when it has gone).
bool HasTag(pid_t pid, const std::string& name, const std::string& value);

// The process named `comm` (as /proc/PID/comm has it) whose environment holds `name`=`value`;
// 0 when there is none.
pid_t FindTaggedProcess(const std::string& comm, const std::string& name, const std::string& value);

// Ends the processes (other than this one) whose environment holds `name`=`value`: SIGTERM, and
// SIGKILL for those still there after `grace`. Used for daemons that a program leaves behind.
void EndProcessesTagged(const std::string& name, const std::string& value,
                        std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

// A fresh directory under /tmp, removed with its content when the object goes.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace tarvik::testing
