// The file writer and reader against what a user's directory can hold instead of a file, and
// against a full disk and a directory that cannot be written.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/set_file.h"
#include "platform/posix/posix_files.h"
#include "settings/ini_profile_store.h"
#include "settings/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The names in `dir` that are not `keep`.
std::vector<std::string> OtherNames(const std::string& dir, const std::string& keep) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    // The comparison is exact, so an empty `keep` lists the whole directory. The order of the
    // names is whatever the iterator gives, which is why callers expect at most one name or search
    // through them.
    if (e.path().filename() != keep) names.push_back(e.path().filename().string());
  }
  return names;
}

// Runs `body` in a child process and gives its exit status (the body returns true for 0).
int InChild(const std::function<bool()>& body) {
  const pid_t pid = ::fork();
  // _exit ends the child without running destructors or exit handlers, so the parent's TempDir is
  // not removed by the child and the test run is not continued twice.
  if (pid == 0) ::_exit(body() ? 0 : 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal gives 128 plus its number, for example 137 for SIGKILL (9), so it
  // can't pass for the 0 of a body that returned true.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A reader that waits on a FIFO hangs the test: the alarm ends it instead.
class Watchdog {
 public:
  // SIGALRM is not handled here, so after 20 seconds its default action ends the whole test
  // process.
  Watchdog() { ::alarm(20); }
  // Cancels the pending alarm, which would otherwise strike a later test.
  ~Watchdog() { ::alarm(0); }
};

// One kind of obstacle: `what` names it in failure messages, `make` puts it at a path, and
// `stillThere` tells whether it has survived there as the same kind. `make` runs for two paths in
// one directory, so any helper entry takes its name from the path.
struct NotAFile {
  const char* what;
  std::function<void(const std::string& path)> make;
  std::function<bool(const std::string& path)> stillThere;
};

// lstat looks at the link itself. stat would follow it, and so fail on a loop and report a FIFO
// for a link to one. A missing path gives false.
bool IsKind(const std::string& path, mode_t kind) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

const std::vector<NotAFile>& NotFiles() {
  static const std::vector<NotAFile> cases{
      {"directory", [](const std::string& p) { fs::create_directory(p); },
       [](const std::string& p) { return IsKind(p, S_IFDIR); }},
      {"FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); },
       [](const std::string& p) { return IsKind(p, S_IFIFO); }},
      {"link to itself", [](const std::string& p) { fs::create_symlink(fs::path(p).filename(), p); },
       [](const std::string& p) { return IsKind(p, S_IFLNK); }},
      {"link loop of two", [](const std::string& p) {
         // Link targets are bare names, resolved from the directory the link lies in. p leads to
         // p.other and that leads back to p, so following either never reaches a file.
         fs::create_symlink(fs::path(p).filename().string() + ".other", p);
         fs::create_symlink(fs::path(p).filename(), p + ".other");
       },
       [](const std::string& p) { return IsKind(p, S_IFLNK); }},
      {"link to a FIFO", [](const std::string& p) {
         ::mkfifo((p + ".fifo").c_str(), 0644);
         fs::create_symlink(fs::path(p).filename().string() + ".fifo", p);
       },
       [](const std::string& p) { return IsKind(p, S_IFLNK) && IsKind(p + ".fifo", S_IFIFO); }},
      {"link to nowhere", [](const std::string& p) { fs::create_symlink("missing", p); },
       [](const std::string& p) { return IsKind(p, S_IFLNK); }},
  };
  return cases;
}

// The same obstacle stands under the set file's name and the profile's, so the plain file calls,
// the set file functions and the profile store all meet it.
TEST(FilePlaces, WhatIsNotARegularFileIsNeitherWaitedOnNorReplaced) {
  Watchdog watchdog;
  for (const NotAFile& c : NotFiles()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    PosixFiles files;
    const std::string setFile = dir.Path() + "TARVIK_1.INI";
    const std::string profile = dir.Path() + "WIN.INI";
    c.make(setFile);
    c.make(profile);

    EXPECT_EQ(files.ReadFile(setFile), std::nullopt);
    // The obstacle carries this name in capitals, yet a directory search must not offer it as a
    // file.
    EXPECT_EQ(files.FindInDirectory(dir.Path(), "tarvik_1.ini"), std::nullopt);
    EXPECT_FALSE(files.ReplaceFile(setFile, "0640,0480,0100,0050:x\r\n"));

    PlacementList list;
    EXPECT_FALSE(LoadPlacementList(files, dir.Path(), "TARVIK_1.INI", list));
    BadLineReport report;
    EXPECT_FALSE(SavePlacementList(files, dir.Path(), "TARVIK_1.INI", list, report));

    IniProfileStore store(files, profile);
    // An unreadable profile acts like one without the key: the caller's default, here an empty
    // string, comes back.
    EXPECT_EQ(store.GetProfileString("Tarvik", "File_No", "", kProfileBufferSize), "");
    EXPECT_FALSE(store.WriteProfileString("Tarvik", "File_No", "1"));
    // Removal is refused as well, although unlink itself would succeed on a link or a FIFO.
    EXPECT_FALSE(files.RemoveFile(setFile));

    EXPECT_TRUE(c.stillThere(setFile));
    EXPECT_TRUE(c.stillThere(profile));
    // No temporary file is left beside them either.
    for (const auto& name : OtherNames(dir.Path(), "")) {
      // Some cases create entries of their own, such as ".other" and ".fifo", so the search is for
      // the temporary name's mark instead of an empty directory.
      EXPECT_EQ(name.find(".new-"), std::string::npos) << name;
    }
  }
}

TEST(FilePlaces, LeftoversOfKilledWritesGoAtTheNextWriteAndThoseOfLiveWritersStay) {
  TempDir dir;
  PosixFiles files;
  dir.Write("TARVIK_1.INI", "old\r\n");
  // A process id that is certainly over: a child that has ended and been reaped.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  // Temporary names are a dot, the file's name, ".new-" and the writer's process id. The four
  // names differ in whether that process is over, is this one, is another live one, or was writing
  // a different file.
  const std::string ofDead = ".TARVIK_1.INI.new-" + std::to_string(dead);
  const std::string ofSelf = ".TARVIK_1.INI.new-" + std::to_string(::getpid());
  const std::string ofLive = ".TARVIK_1.INI.new-" + std::to_string(::getppid());
  const std::string ofOther = ".WIN.INI.new-" + std::to_string(dead);
  for (const auto& name : {ofDead, ofSelf, ofLive, ofOther}) dir.Write(name, "torn");
  // A directory can fit the pattern too, and it has to outlast the clean-up.
  fs::create_directory(dir.Path() + ".TARVIK_1.INI.new-1");

  ASSERT_TRUE(files.ReplaceFile(dir.Path() + "TARVIK_1.INI", "new\r\n"));
  EXPECT_EQ(dir.Read("TARVIK_1.INI"), "new\r\n");
  EXPECT_FALSE(dir.Exists(ofDead));
  // This process is alive, but it is the one writing now, so a file under its own id can only be a
  // leftover.
  EXPECT_FALSE(dir.Exists(ofSelf));
  EXPECT_TRUE(dir.Exists(ofLive));   // another writer may still be busy with it
  EXPECT_TRUE(dir.Exists(ofOther));  // belongs to another file
  EXPECT_TRUE(fs::is_directory(dir.Path() + ".TARVIK_1.INI.new-1"));
}

TEST(FilePlaces, FullDiskLeavesTheOldFileAndNoTemporaryFile) {
  TempDir dir;
  const std::string old = "0640,0480,0100,0050:kept\r\n";
  dir.Write("TARVIK_1.INI", old);
  dir.Write("WIN.INI", "[Tarvik]\r\nFile_No=1\r\n");
  const std::string big(4096, 'x');
  // The limit is set in a child because it holds for the whole process, and a lowered hard limit
  // can't be raised again without privilege.
  const int status = InChild([&] {
    // A file size limit stands for a full disk: writes beyond it fail with EFBIG.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    PosixFiles files;
    IniProfileStore store(files, dir.Path() + "WIN.INI");
    // Both contents exceed the 1024 bytes: 4096 for the set file, and a value of 200 + 2000 = 2200
    // for the profile. Status 0 means that both writes reported failure.
    return !files.ReplaceFile(dir.Path() + "TARVIK_1.INI", big) &&
           !store.WriteProfileString("Tarvik", "STName1", big.substr(0, 200) + std::string(2000, 'y'));
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.Read("TARVIK_1.INI"), old);
  EXPECT_EQ(dir.Read("WIN.INI"), "[Tarvik]\r\nFile_No=1\r\n");
  EXPECT_EQ(OtherNames(dir.Path(), "TARVIK_1.INI"), std::vector<std::string>{"WIN.INI"});
}

TEST(FilePlaces, ReadOnlyDirectoryLeavesTheOldFile) {
  TempDir dir;
  dir.Write("TARVIK_1.INI", "old\r\n");
  // Without write permission no name can be added or replaced in the directory, while the files in
  // it can still be opened. The mode is restored before the checks so that the directory can be
  // cleaned up.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
  // Giving up super-user rights can't be undone, hence the child. The group is changed first,
  // since after setuid the process may no longer change it.
  const int status = InChild([&] {
    // The super-user writes anywhere: the writer runs as nobody then.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return false;
    PosixFiles files;
    // The read has to succeed, which shows that the refused write is due to the directory and not
    // to an unreachable path.
    return files.ReadFile(dir.Path() + "TARVIK_1.INI") == std::string("old\r\n") &&
           !files.ReplaceFile(dir.Path() + "TARVIK_1.INI", "new\r\n");
  });
  ::chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.Read("TARVIK_1.INI"), "old\r\n");
  EXPECT_TRUE(OtherNames(dir.Path(), "TARVIK_1.INI").empty());
}

TEST(FilePlaces, ReplacedFileKeepsItsPermissionsAndAnEmptyContentIsAFile) {
  TempDir dir;
  PosixFiles files;
  dir.Write("TARVIK_1.INI", "old\r\n");
  ::chmod((dir.Path() + "TARVIK_1.INI").c_str(), 0600);
  ASSERT_TRUE(files.ReplaceFile(dir.Path() + "TARVIK_1.INI", ""));
  struct stat st {};
  ASSERT_EQ(::stat((dir.Path() + "TARVIK_1.INI").c_str(), &st), 0);
  // The mask drops the file type and keeps the permission bits. 0600 is narrower than the 0644 a
  // new file commonly gets, so a mode that was not carried over would show.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // Empty content is written as a file of length 0; it does not mean removal.
  EXPECT_EQ(st.st_size, 0);
  EXPECT_TRUE(OtherNames(dir.Path(), "TARVIK_1.INI").empty());
}

}  // namespace
}  // namespace tarvik
