// Files in memory for the fuzz targets: one directory, no disk.
#pragma once

#include <map>
#include <string>

#include "ports/files.h"

namespace tarvik::fuzz {

// Keeps whole files in one map from full path to bytes, which the overrides and a test's direct
// access to `content` share.
class MemoryFiles : public Files {
 public:
  std::optional<std::string> FindInDirectory(const std::string& dir, const std::string& name) override {
    // Joined without a separator, so `dir` must end in one: "/p/" plus "TARVIK_1.INI" finds
    // "/p/TARVIK_1.INI". Case must match exactly.
    if (content.count(dir + name) == 0) return std::nullopt;
    return name;
  }
  std::optional<std::string> ReadFile(const std::string& path) override {
    const auto it = content.find(path);
    if (it == content.end()) return std::nullopt;
    return it->second;
  }
  bool ReplaceFile(const std::string& path, std::string_view bytes) override {
    content[path] = std::string(bytes);
    return true;
  }
  // Refuses every rename and leaves `content` untouched.
  bool RenameNoReplace(const std::string&, const std::string&) override { return false; }
  bool RemoveFile(const std::string& path) override { return content.erase(path) > 0; }

  std::map<std::string, std::string> content;
};

}  // namespace tarvik::fuzz
