// The real writers killed with SIGKILL at random moments, again and again: every file is the old
// content or the new one afterwards, never empty or torn, and a killed write's temporary file is
// gone after the next write.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>

#include "core/set_file.h"
#include "platform/posix/posix_files.h"
#include "settings/ini_profile_store.h"
#include "settings/temp_dir.h"

namespace tarvik {
namespace {

using testing::TempDir;

constexpr int kKills = 1000;

int CountLeftovers(const std::string& dir, const std::string& name) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().filename().string().rfind("." + name + ".new-", 0) == 0) ++n;
  }
  return n;
}

struct Figures {
  int torn = 0, oldSeen = 0, newSeen = 0, leftoversSeen = 0, mostLeftovers = 0;
};

// `write(i)` writes version i % 2 of the file; `versions` are the two contents.
Figures KillWhileWriting(const TempDir& dir, const std::string& name, const std::function<void(int)>& write,
                         const std::string versions[2]) {
  Figures f;
  // Kills land anywhere in the first three writes of the child: how long one write takes
  // depends on the disk and on what else the machine is doing, so it is measured first.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 6; ++i) write(i);
  const auto perWrite = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 6;
  std::mt19937 random(19);
  std::uniform_int_distribution<long> delayUs(0, 3 * std::max<long>(perWrite.count(), 100) + 1000);
  for (int k = 0; k < kKills; ++k) {
    const std::string before = dir.Read(name);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Alternates from the content that is there now, without end.
      const int first = before == versions[0] ? 1 : 0;
      for (int i = first;; ++i) write(i);
    }
    ::usleep(static_cast<useconds_t>(delayUs(random)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const std::string after = dir.Read(name);
    if (after != versions[0] && after != versions[1]) ++f.torn;
    (after == before ? f.oldSeen : f.newSeen)++;
    const int leftovers = CountLeftovers(dir.Path(), name);
    if (leftovers > 0) ++f.leftoversSeen;
    f.mostLeftovers = std::max(f.mostLeftovers, leftovers);
  }
  // The next write that changes the file clears what a killed one left.
  write(0);
  write(1);
  return f;
}

void Report(const char* kind, const Figures& f) {
  std::printf("%s: %d kills, %d torn, old content %d, new content %d, killed mid-write with a leftover %d, "
              "most leftovers at once %d\n",
              kind, kKills, f.torn, f.oldSeen, f.newSeen, f.leftoversSeen, f.mostLeftovers);
}

TEST(CrashConsistency, SetFileSaveKilledAtRandomMoments) {
  TempDir dir;
  PosixFiles files;
  PlacementList lists[2];
  std::string versions[2];
  for (int v = 0; v < 2; ++v) {
    for (int i = 0; i < kListCapacity; ++i) {
      lists[v].EntryPlace[static_cast<std::size_t>(i)] = v == 0 ? U"0640,0480,0100,0050" : U"0800,0600,0010,0020";
      lists[v].EntryTitle[static_cast<std::size_t>(i)] = U"ウィンドウ " + text::FromUtf8(std::to_string(i)) +
                                                         Text(200, v == 0 ? U'a' : U'b');
    }
    lists[v].EntryCount = kListCapacity;
    versions[v] = SetFileBytes(lists[v]);
  }
  const Figures f = KillWhileWriting(dir, "TARVIK_1.INI", [&](int i) {
    BadLineReport report;
    SavePlacementList(files, dir.Path(), "TARVIK_1.INI", lists[i % 2], report);
  }, versions);
  Report("set file", f);
  EXPECT_EQ(f.torn, 0);
  EXPECT_LE(f.mostLeftovers, 1);
  EXPECT_EQ(CountLeftovers(dir.Path(), "TARVIK_1.INI"), 0);
  EXPECT_EQ(dir.Read("TARVIK_1.INI"), versions[1]);
}

TEST(CrashConsistency, ProfileWriteKilledAtRandomMoments) {
  TempDir dir;
  PosixFiles files;
  // Other programs' sections around the program's own, as a real WIN.INI has them.
  std::string others;
  for (int s = 0; s < 300; ++s) others += "[Other" + std::to_string(s) + "]\r\nkey = value " + std::string(300, 'v') + "\r\n";
  std::string versions[2];
  for (int v = 0; v < 2; ++v) versions[v] = others + "[Tarvik]\r\nFile_No=" + std::to_string(v + 1) + "\r\n";
  dir.Write("WIN.INI", versions[0]);
  IniProfileStore store(files, dir.Path() + "WIN.INI");
  const Figures f = KillWhileWriting(dir, "WIN.INI", [&](int i) {
    store.WriteProfileString("Tarvik", "File_No", std::to_string(i % 2 + 1));
  }, versions);
  Report("profile", f);
  EXPECT_EQ(f.torn, 0);
  EXPECT_LE(f.mostLeftovers, 1);
  EXPECT_EQ(CountLeftovers(dir.Path(), "WIN.INI"), 0);
  EXPECT_EQ(dir.Read("WIN.INI"), versions[1]);
}

}  // namespace
}  // namespace tarvik
