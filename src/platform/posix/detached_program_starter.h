// Starting another program detached from this one, by its command line split into words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ports/program_starter.h"

namespace tarvik {

// The words of a command line: blanks separate them, double quotes group blanks into a word
// and are dropped; nothing else is special (no variables, no escapes, no shell).
std::vector<std::string> SplitCommandLine(std::string_view line);

// Starts the program detached: in a session of its own, with standard input from /dev/null and
// none of this process's other open files, never waited for and never left as a zombie. Whether
// it still runs is told by a process file descriptor taken before the program runs, so that a
// process id used again by another process is never mistaken for it.
class DetachedProgramStarter : public ProgramStarter {
 public:
  std::unique_ptr<StartedProgram> Start(const std::string& commandLine) override;
};

}  // namespace tarvik
