// Files on a POSIX file system.
#pragma once

#include "ports/files.h"

namespace tarvik {

class PosixFiles : public Files {
 public:
  std::optional<std::string> FindInDirectory(const std::string& dir, const std::string& name) override;
  std::optional<std::string> ReadFile(const std::string& path) override;
  std::optional<FileStamp> Stamp(const std::string& path) override;
  bool ReplaceFile(const std::string& path, std::string_view bytes) override;
  bool RenameNoReplace(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& path) override;
};

}  // namespace tarvik
