// A core of its own for the contestant of a benchmark: the last processor the benchmark may run
// on is kept for the contestant alone, and the benchmark itself, and whatever it starts from then
// on (X servers, window managers, compositors, test windows), runs on the others. Contestants
// thereby do not share a processor with the desktop they are measured on, nor with each other's
// runs on a machine that others load too.
#pragma once

#include <string>
#include <vector>

namespace tarvik::bench {

class ContestantCore {
 public:
  // Keeps the core when `wanted` and this process may run on at least two processors; without
  // either, nothing is changed and Pinned leaves every command as it is.
  explicit ContestantCore(bool wanted);

  // `argv` started on the kept core alone (through taskset, which runs the command in its own
  // process, so that its process id is the contestant's).
  std::vector<std::string> Pinned(std::vector<std::string> argv) const;
  // For the results: "the contestant on core 14, everything else on cores 12,13", or "" without.
  std::string Describe() const;

 private:
  int core_ = -1;
  std::vector<int> rest_;
};

}  // namespace tarvik::bench
