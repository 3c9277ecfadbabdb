// Starting another program by its command line (the screen saver of the screen-saver corner).
#pragma once

#include <string>

namespace tarvik {

class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Starts the program named by the first word of `commandLine` with the other words as its
  // arguments and returns at once. False when there was nothing to start.
  virtual bool Start(const std::string& commandLine) = 0;
};

}  // namespace tarvik
