// What one click of an option check box costs the user-interface thread: one profile write, as
// the program makes it. A WIN.INI of a real size (other programs' sections around the program's
// own) in a directory on the disk is written again and again with an option turned on and off;
// the time of each write is printed (median, 90th percentile, largest), first with the disk
// quiet, then while another process keeps writing a large file on the same disk, as a desktop
// does when a download or a build runs.
//
//   profile_write_bench [directory] [writes]   (default: a scratch directory in the current
//                                               one, 200 writes)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/posix_files.h"
#include "settings/ini_profile_store.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double median = 0, p90 = 0, largest = 0, total = 0;
};

Figures Measure(tarvik::IniProfileStore& store, int writes) {
  std::vector<double> ms;
  for (int i = 0; i < writes; ++i) {
    const auto start = Clock::now();
    store.WriteProfileString("Tarvik", "AllTime", i % 2 == 0 ? "ON" : "OFF");
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  Figures f;
  f.median = ms[ms.size() / 2];
  f.p90 = ms[ms.size() * 9 / 10];
  f.largest = ms.back();
  for (double m : ms) f.total += m;
  return f;
}

void Print(const char* what, const Figures& f, int writes) {
  std::printf("| %s | %d | %.3f | %.3f | %.3f | %.1f |\n", what, writes, f.median, f.p90, f.largest, f.total);
}

// Writes 64 MB over and over into `path` without waiting for the disk, until killed.
pid_t StartBusyWriter(const std::string& path) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const std::string block(1 << 20, 'x');
  for (;;) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 64 && out; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string base = argc > 1 ? argv[1] : std::filesystem::current_path().string();
  const int writes = argc > 2 ? std::max(10, std::atoi(argv[2])) : 200;
  std::string pattern = base + "/profile-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = pattern + "/";
  // A configuration directory holds other files besides the profile.
  for (int i = 0; i < 100; ++i) std::ofstream(dir + "other-" + std::to_string(i) + ".conf") << "x=1\n";
  std::string profile;
  for (int s = 0; s < 40; ++s) {
    profile += "[Program" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 5; ++k) profile += "Key" + std::to_string(k) + "=value of some length " + std::to_string(k) + "\r\n";
  }
  profile += "[Tarvik]\r\nFile_No=1\r\nAllTime=OFF\r\nSameWin=OFF\r\nTimeLag=OFF\r\nSCRkido=OFF\r\n";
  std::ofstream(dir + "WIN.INI", std::ios::binary) << profile;

  tarvik::PosixFiles files;
  {
    tarvik::IniProfileStore store(files, dir + "WIN.INI");
    std::printf("Profile writes of %zu bytes in %s (%d writes each)\n\n", profile.size(), dir.c_str(), writes);
    std::printf("| disk | writes | median ms | 90%% ms | largest ms | total ms |\n|---|---|---|---|---|---|\n");
    Print("quiet", Measure(store, writes), writes);
    const pid_t busy = StartBusyWriter(dir + "busy.bin");
    ::sleep(1);
    Print("another process writing", Measure(store, writes), writes);
    ::kill(busy, SIGKILL);
    ::waitpid(busy, nullptr, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  return 0;
}
