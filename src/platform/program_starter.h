// Starting another program by its command line (the screen saver of the screen-saver corner).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Starts the program named by the first word of `commandLine` with the other words as its
  // arguments and returns at once. False when there was nothing to start.
  virtual bool Start(const std::string& commandLine) = 0;
};

// The words of a command line: blanks separate them, double quotes group blanks into a word
// and are dropped; nothing else is special (no variables, no escapes, no shell).
std::vector<std::string> SplitCommandLine(std::string_view line);

// Starts the program detached: in a session of its own, with standard input from /dev/null and
// none of this process's other open files, never waited for and never left as a zombie.
class DetachedProgramStarter : public ProgramStarter {
 public:
  bool Start(const std::string& commandLine) override;
};

}  // namespace tarvik
