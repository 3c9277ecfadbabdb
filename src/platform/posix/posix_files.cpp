#include "platform/posix/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <linux/fs.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace tarvik {
namespace {

std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool MakeDirectories(const std::string& dir) {
  if (dir.empty() || dir == "/" || dir == ".") return true;
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (!MakeDirectories(ParentOf(dir))) return false;
  return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The file a path names once symbolic links are followed (the path itself when it is none). A
// link may point to a file that does not exist yet; a chain that never ends stays as it is.
std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return current;
    target.resize(static_cast<std::size_t>(n));
    current = target.front() == '/' ? target : ParentOf(current) + "/" + target;
  }
  return path;
}

// What stands at a path that is about to be replaced.
enum class Place { Free, RegularFile, SomethingElse };

// A directory, a FIFO, a device, a socket, a link that leads nowhere or round in a loop: none of
// them is a file of the program, so none is ever replaced. A link to a regular file counts as
// that file.
Place PlaceAt(const std::string& path, mode_t* mode) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Place::Free : Place::SomethingElse;
  if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) return Place::SomethingElse;
  if (!S_ISREG(st.st_mode)) return Place::SomethingElse;
  if (mode != nullptr) *mode = st.st_mode & 07777;
  return Place::RegularFile;
}

// The new content is written under "." + name + ".new-" + the writer's process id beside the
// file. A write that was killed leaves such a file behind; the next write to the same file
// removes it, once its writer is gone (or is this process, which writes one file at a time).
const char kTempInfix[] = ".new-";

std::string TempNameFor(const std::string& name, pid_t pid) {
  return "." + name + kTempInfix + std::to_string(pid);
}

// The writer's process id of a leftover of `name`, or 0 when `entry` is not one.
pid_t LeftoverWriter(const std::string& entry, const std::string& name) {
  const std::string prefix = "." + name + kTempInfix;
  if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return 0;
  long long pid = 0;
  for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
    const char c = entry[i];
    if (c < '0' || c > '9' || pid > 1'000'000'000) return 0;
    pid = pid * 10 + (c - '0');
  }
  return static_cast<pid_t>(pid);
}

void RemoveLeftovers(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  const pid_t self = ::getpid();
  while (dirent* e = ::readdir(d)) {
    const pid_t writer = LeftoverWriter(e->d_name, name);
    if (writer <= 0) continue;
    if (writer != self && !(::kill(writer, 0) != 0 && errno == ESRCH)) continue;  // still writing
    const std::string leftover = dir + "/" + e->d_name;
    struct stat st {};
    if (::lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(leftover.c_str());
  }
  ::closedir(d);
}

// Opens a new, empty temporary file; -1 when none can be made.
int CreateTemp(const std::string& temp, mode_t mode) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      // The mode of the file being replaced, not lessened by the umask.
      if (::fchmod(fd, mode) == 0) return fd;
      ::close(fd);
      ::unlink(temp.c_str());
      return -1;
    }
    if (errno != EEXIST) return -1;
    // This process's own leftover of a write that failed before it could remove it.
    struct stat st {};
    if (::lstat(temp.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::unlink(temp.c_str()) != 0) return -1;
  }
  return -1;
}

// A directory's stamp: a name made or removed in it changes its times.
std::optional<FileStamp> DirectoryStamp(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
  return FileStamp{static_cast<std::uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim),
                   static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

void FlushDirectory(const std::string& dir) {
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// Whether `path` is still as the writer last saw it: the file of that stamp, or (nullopt) none.
bool StillAsSeen(const std::string& path, const std::optional<FileStamp>& expected) {
  if (!expected) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
  return FileStamp{static_cast<std::uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim),
                   static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)} == *expected;
}

}  // namespace

// Makes renames durable on a thread of its own, each directory once however many renames wait
// for it. What is still waiting when the files object goes is flushed before it has gone.
class PosixFiles::DirectoryFlusher {
 public:
  ~DirectoryFlusher() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  void Flush(const std::string& dir) {
    // A child forked from this process has no such thread, and the lock may have been held
    // at the fork: it flushes the directory itself.
    if (::getpid() != owner_) {
      FlushDirectory(dir);
      return;
    }
    {
      std::lock_guard lock(mutex_);
      waiting_.insert(dir);
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      std::set<std::string> dirs;
      dirs.swap(waiting_);
      lock.unlock();
      for (const std::string& dir : dirs) FlushDirectory(dir);
      lock.lock();
    }
  }

  const pid_t owner_ = ::getpid();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::set<std::string> waiting_;
  bool stop_ = false;
  std::thread thread_;
};

PosixFiles::PosixFiles() : flusher_(std::make_unique<DirectoryFlusher>()) {}
PosixFiles::~PosixFiles() = default;

std::optional<std::string> PosixFiles::FindInDirectory(const std::string& dir, const std::string& name) {
  const std::string exact = dir + name;
  struct stat st {};
  if (::stat(exact.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return name;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) != 0) continue;
    const std::string candidate = dir + e->d_name;
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

std::optional<FileStamp> PosixFiles::Stamp(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
  return FileStamp{static_cast<std::uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim),
                   static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<std::string> PosixFiles::ReadFile(const std::string& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; only regular files are read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string content;
  if (st.st_size > 0) content.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

bool PosixFiles::ReplaceFile(const std::string& path, std::string_view bytes) {
  return Replace(path, bytes, nullptr) == ReplaceOutcome::Replaced;
}

ReplaceOutcome PosixFiles::ReplaceFileIfUnchanged(const std::string& path, std::string_view bytes,
                                                  const std::optional<FileStamp>& expected) {
  return Replace(path, bytes, &expected);
}

ReplaceOutcome PosixFiles::Replace(const std::string& requested, std::string_view bytes,
                                   const std::optional<FileStamp>* expected) {
  constexpr ReplaceOutcome kFailed = ReplaceOutcome::Failed;
  // A link that leads nowhere is not followed: nothing is made where it points.
  if (PlaceAt(requested, nullptr) == Place::SomethingElse) return kFailed;
  // A link to the file stays a link: its target is what is replaced, from beside it.
  const std::string path = FollowLinks(requested);
  const std::string dir = ParentOf(path);
  const std::string name = NameOf(path);
  if (name.empty() || !MakeDirectories(dir)) return kFailed;
  // Keep the permissions of the file being replaced; a new file gets the usual 0644.
  mode_t mode = 0644;
  if (PlaceAt(path, &mode) == Place::SomethingElse) return kFailed;

  // A killed writer's leftover made the directory change since this process last wrote the file;
  // without a change there is nothing to look for.
  const auto mark = marks_.find(path);
  if (mark == marks_.end() || DirectoryStamp(dir) != mark->second) RemoveLeftovers(dir, name);
  const std::string temp = dir + "/" + TempNameFor(name, ::getpid());
  const int fd = CreateTemp(temp, mode);
  if (fd < 0) return kFailed;
  bool ok = WriteAll(fd, bytes) && ::fdatasync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  // Looked at again: something else may have taken the name, or saved the file, while the
  // content was written.
  ReplaceOutcome outcome = ok ? ReplaceOutcome::Replaced : kFailed;
  if (ok && expected != nullptr && !StillAsSeen(requested, *expected)) outcome = ReplaceOutcome::Changed;
  if (outcome == ReplaceOutcome::Replaced &&
      (PlaceAt(path, nullptr) == Place::SomethingElse || ::rename(temp.c_str(), path.c_str()) != 0)) {
    outcome = kFailed;
  }
  if (outcome != ReplaceOutcome::Replaced) {
    ::unlink(temp.c_str());
    return outcome;
  }
  if (const auto stamp = DirectoryStamp(dir)) marks_[path] = *stamp;
  // The rename itself is made durable without the caller waiting for it.
  flusher_->Flush(dir);
  return ReplaceOutcome::Replaced;
}

bool PosixFiles::RenameNoReplace(const std::string& from, const std::string& to) {
  if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != ENOSYS && errno != EINVAL) return false;
  // File systems without renameat2: a hard link never replaces an existing name.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

bool PosixFiles::RemoveFile(const std::string& path) {
  // Only a regular file of the program's is ever removed, never what a link points to.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

}  // namespace tarvik
