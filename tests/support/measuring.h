// Small pieces the measuring programs among the tests share: a clock's CPU time and a number
// given on the command line.
#pragma once

#include <time.h>

#include <cstdlib>
#include <cstring>

namespace tarvik::testing {

// The CPU time of `clock` (a process's or a thread's CPU clock), in milliseconds.
inline double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The number after the option `name` on the command line, or `fallback` when it is not given.
inline int Arg(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
  }
  return fallback;
}

}  // namespace tarvik::testing
