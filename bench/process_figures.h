// What a running process costs, read from /proc: CPU time, wake-ups and memory. Shared by the
// benchmark programs.
#pragma once

#include <sys/types.h>

namespace tarvik::bench {

// CPU time used so far over all threads, in milliseconds, from the scheduler's nanosecond
// counts (the clock ticks of /proc/PID/stat are 10 ms, too coarse for an idle minute).
double ProcessCpuMs(pid_t pid);

// CPU time used so far, in milliseconds, threads that have ended included, in steps of the
// clock tick (10 ms): for a process whose threads come and go, whose sum over the live threads
// can go down.
double ProcessCpuMsWithEndedThreads(pid_t pid);

// Context switches of all threads so far, voluntary and not: each one is a wake-up once the
// thread runs again.
long long ProcessContextSwitches(pid_t pid);

struct ProcessMemory {
  double rss = -1, pss = -1, priv = -1;  // MB; -1 when unknown
};
// Resident, proportional and private memory (smaps_rollup): PSS and private show what the
// process costs beyond the libraries it shares with others.
ProcessMemory MemoryOfProcess(pid_t pid);

}  // namespace tarvik::bench
