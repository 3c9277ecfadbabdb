// Starting another program by its command line (the screen saver of the screen-saver corner).
#pragma once

#include <memory>
#include <string>

namespace tarvik {

// A program that was started: whether its process still runs. A process that it started in turn
// and left running (a locker that forks its lock and exits) does not count.
class StartedProgram {
 public:
  virtual ~StartedProgram() = default;
  virtual bool Running() = 0;
};

class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Starts the program named by the first word of `commandLine` with the other words as its
  // arguments and returns at once. Null when there was nothing to start.
  virtual std::unique_ptr<StartedProgram> Start(const std::string& commandLine) = 0;
};

}  // namespace tarvik
