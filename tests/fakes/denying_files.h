// The real files, where some cannot be read and some directories cannot be written: what a user
// without those permissions meets (the tests may run as root, whom permissions do not stop).
#pragma once

#include <set>
#include <string>

#include "platform/posix/posix_files.h"

namespace tarvik::testing {

class DenyingFiles : public PosixFiles {
 public:
  std::set<std::string> unreadable;      // paths whose content cannot be read
  std::set<std::string> unwritableDirs;  // directories ("/" at the end) in which nothing can be written
                                         // (their subdirectories can)

  std::optional<std::string> ReadFile(const std::string& path) override {
    if (unreadable.count(path) != 0) return std::nullopt;
    return PosixFiles::ReadFile(path);
  }
  bool ReplaceFile(const std::string& path, std::string_view bytes) override {
    if (InUnwritableDir(path)) return false;
    return PosixFiles::ReplaceFile(path, bytes);
  }
  ReplaceOutcome ReplaceFileIfUnchanged(const std::string& path, std::string_view bytes,
                                        const std::optional<FileStamp>& expected) override {
    if (InUnwritableDir(path)) return ReplaceOutcome::Failed;
    return PosixFiles::ReplaceFileIfUnchanged(path, bytes, expected);
  }
  bool RenameNoReplace(const std::string& from, const std::string& to) override {
    if (InUnwritableDir(from) || InUnwritableDir(to)) return false;
    return PosixFiles::RenameNoReplace(from, to);
  }
  bool RemoveFile(const std::string& path) override {
    if (InUnwritableDir(path)) return false;
    return PosixFiles::RemoveFile(path);
  }

 private:
  bool InUnwritableDir(const std::string& path) const {
    return unwritableDirs.count(path.substr(0, path.find_last_of('/') + 1)) != 0;
  }
};

}  // namespace tarvik::testing
