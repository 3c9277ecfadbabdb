/*
 * Turns files under /proc into cost figures for one process. CPU time in nanoseconds and context
 * switches are sums over the entries of the task directory, so a thread that has ended drops out
 * of them; the tick-based time comes from the process's own stat file. No state is kept between
 * calls, so the cost of an interval is the difference of two readings. When the process cannot be
 * found, the two sums give 0, the others -1.
 */
#include "process_figures.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace tarvik::bench {
namespace {

std::filesystem::path Tasks(pid_t pid) { return std::filesystem::path("/proc") / std::to_string(pid) / "task"; }

// The number after "Name:" in a /proc status-style line, or -1.
double Field(const std::string& line, const char* name) {
  const std::string prefix = std::string(name) + ":";
  // Matches at the start of the line only, so "voluntary_ctxt_switches" does not also count the
  // "nonvoluntary_ctxt_switches" line.
  if (line.rfind(prefix, 0) != 0) return -1;
  try {
    // stod skips the blanks before the number and stops at the unit: "VmRSS:  2048 kB" gives 2048.
    return std::stod(line.substr(prefix.size()));
  } catch (...) {
    return -1;
  }
}

}  // namespace

double ProcessCpuMs(pid_t pid) {
  std::error_code error;
  double ns = 0;
  for (const auto& task : std::filesystem::directory_iterator(Tasks(pid), error)) {
    std::ifstream in(task.path() / "schedstat");
    double running = 0;
    // The first number is the time spent running, in nanoseconds. A thread that ended after the
    // listing fails to read and adds nothing.
    if (in >> running) ns += running;
  }
  return ns / 1e6;
}

double ProcessCpuMsWithEndedThreads(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields after the command name, which may hold blanks and parentheses itself.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  // Skips the parenthesis and the blank after it. The loop below then drops 11 fields, 3 to 13,
  // which leaves utime next.
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // utime and stime are fields 14 and 15; the state (field 3) comes first here.
  for (int i = 3; i < 14 && fields >> field;) ++i;
  double utime = 0, stime = 0;
  if (!(fields >> utime >> stime)) return -1;
  // Ticks to milliseconds: at 100 ticks a second, 250 ticks give 2500.
  return (utime + stime) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long long ProcessContextSwitches(pid_t pid) {
  std::error_code error;
  long long switches = 0;
  for (const auto& task : std::filesystem::directory_iterator(Tasks(pid), error)) {
    std::ifstream in(task.path() / "status");
    for (std::string line; std::getline(in, line);) {
      for (const char* name : {"voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"}) {
        const double n = Field(line, name);
        if (n >= 0) switches += static_cast<long long>(n);
      }
    }
  }
  return switches;
}

ProcessMemory MemoryOfProcess(pid_t pid) {
  ProcessMemory m;
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream status(proc + "/status");
  for (std::string line; std::getline(status, line);) {
    if (const double kb = Field(line, "VmRSS"); kb >= 0) m.rss = kb / 1024;
  }
  std::ifstream rollup(proc + "/smaps_rollup");
  // Stays -1 until a private line is found, which keeps "unknown" apart from a real 0. Clean 300
  // kB and dirty 724 kB give 1 MB.
  double privKb = -1;
  for (std::string line; std::getline(rollup, line);) {
    if (const double kb = Field(line, "Pss"); kb >= 0) m.pss = kb / 1024;
    for (const char* name : {"Private_Clean", "Private_Dirty"}) {
      if (const double kb = Field(line, name); kb >= 0) privKb = (privKb < 0 ? 0 : privKb) + kb;
    }
  }
  if (privKb >= 0) m.priv = privKb / 1024;
  return m;
}

}  // namespace tarvik::bench
