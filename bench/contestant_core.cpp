/*
 * Narrows the calling thread's affinity mask, which later children inherit, and records success in
 * core_, on which the other methods depend.
 */
#include "contestant_core.h"

#include <sched.h>

namespace tarvik::bench {

ContestantCore::ContestantCore(bool wanted) {
  if (!wanted) return;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  std::vector<int> cores;
  for (int i = 0; i < CPU_SETSIZE; ++i) {
    if (CPU_ISSET(i, &allowed)) cores.push_back(i);
  }
  if (cores.size() < 2) return;
  cpu_set_t others;
  CPU_ZERO(&others);
  // Stops one short of the end: with 12, 13 and 14 allowed, the mask gets 12 and 13.
  for (std::size_t i = 0; i + 1 < cores.size(); ++i) CPU_SET(cores[i], &others);
  if (sched_setaffinity(0, sizeof others, &others) != 0) return;
  // Set only after the mask has changed, so any earlier return leaves -1 and commands unpinned.
  core_ = cores.back();
  rest_.assign(cores.begin(), cores.end() - 1);
}

std::vector<std::string> ContestantCore::Pinned(std::vector<std::string> argv) const {
  if (core_ < 0) return argv;
  // The child inherits a mask without the kept core, so taskset must replace it.
  argv.insert(argv.begin(), {"taskset", "-c", std::to_string(core_)});
  return argv;
}

std::string ContestantCore::Describe() const {
  if (core_ < 0) return "";
  std::string rest;
  for (const int c : rest_) {
    if (!rest.empty()) rest += ',';
    rest += std::to_string(c);
  }
  return "the contestant on core " + std::to_string(core_) + ", everything else on cores " + rest;
}

}  // namespace tarvik::bench
