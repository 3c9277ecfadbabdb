/*
 * Looks through the shipped directories in order and returns the first hit under the name found
 * there, while code paths are joined without checking that the file exists.
 */
#include "core/program_layout.h"

namespace tarvik {

std::optional<FoundFile> FindShippedFile(Files& files, const ProgramLayout& layout, const std::string& name) {
  for (const std::string& dir : layout.shippedFileDirs) {
    if (auto found = files.FindInDirectory(dir, name)) return FoundFile{dir, *found};
  }
  return std::nullopt;
}

std::string ProgramCodePath(const ProgramLayout& layout, const std::string& name) {
  if (!layout.programFilesDir.empty()) return layout.programFilesDir + name;
  return layout.shippedFileDirs.empty() ? name : layout.shippedFileDirs.back() + name;
}

}  // namespace tarvik
