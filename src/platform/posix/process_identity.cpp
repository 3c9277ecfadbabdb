/*
 * Both public functions read what /proc shows of a process: one compares executable files by
 * device and inode, the other builds a readable label from the exe link or, failing that, from the
 * comm entry.
 */
#include "platform/posix/process_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace tarvik {

namespace {

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  // stat follows the links, so the files behind them are compared, not the link texts; when either
  // stat fails the answer is false.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::string ReadLink(const std::string& path) {
  std::array<char, 4096> buffer{};
  const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size() - 1);
  // readlink writes no terminator, so its count sets the length; a target longer than 4095 bytes
  // is cut there.
  return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}

std::string CommandName(const std::string& proc) {
  const int fd = ::open((proc + "comm").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::array<char, 64> buffer{};
  const ssize_t n = ::read(fd, buffer.data(), buffer.size());
  ::close(fd);
  // comm ends with a newline, which the loop below trims.
  std::string name = n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
  while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
  return name;
}

}  // namespace

bool RunsThisProgram(std::uint32_t pid) {
  if (pid == 0) return false;
  return SameFile("/proc/" + std::to_string(pid) + "/exe", "/proc/self/exe");
}

std::string DescribeProcess(std::uint32_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid) + "/";
  std::string program = ReadLink(proc + "exe");
  if (program.empty()) program = CommandName(proc);
  std::string said = "process " + std::to_string(pid);
  if (!program.empty()) said += " (" + program + ")";
  return said;
}

}  // namespace tarvik
