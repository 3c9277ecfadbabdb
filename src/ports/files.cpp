/*
 * Supplies the port's shared logic on top of its virtual calls: a stamp-guarded replace and path
 * helpers.
 */
#include "ports/files.h"

#include <algorithm>
#include <cctype>

namespace tarvik {

ReplaceOutcome Files::ReplaceFileIfUnchanged(const std::string& path, std::string_view bytes,
                                             const std::optional<FileStamp>& expected) {
  // Two absent stamps compare equal, so expecting no file passes while none is found.
  if (Stamp(path) != expected) return ReplaceOutcome::Changed;
  return ReplaceFile(path, bytes) ? ReplaceOutcome::Replaced : ReplaceOutcome::Failed;
}

std::string ResolveInDirectory(Files& files, const std::string& dir, const std::string& name) {
  // Joined without a separator, so `dir` must already end in "/".
  if (auto existing = files.FindInDirectory(dir, name)) return dir + *existing;
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return dir + upper;
}

std::string WithTrailingSlash(std::string dir) {
  // An empty `dir` becomes "/", the root.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace tarvik
