/*
 * Resolves the file's name, then compares path and stamp with the last look; a difference, or no
 * stamp to compare, leads to a new state and generation.
 */
#include "settings/ini_file_cache.h"

namespace tarvik {

void IniFileCache::Refresh() {
  const auto slash = path_.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
  const std::string name = path_.substr(dir.size());
  const auto existing = files_.FindInDirectory(dir, name);
  const std::string found = existing ? dir + *existing : ResolveInDirectory(files_, dir, name);
  const auto stamp = existing ? files_.Stamp(found) : std::nullopt;
  // An absent file has no stamp, so each refresh of it passes this test and raises the generation.
  if (looked_ && stamp && stamp_ && *stamp == *stamp_ && found == found_) return;

  looked_ = true;
  ++generation_;
  found_ = found;
  exists_ = existing.has_value();
  stamp_ = stamp;
  tooLarge_ = stamp && stamp->size > kMaxIniFileBytes;
  std::optional<std::string> bytes;
  if (exists_ && !tooLarge_) {
    bytes = files_.ReadFile(found_);
    ++reads_;
    // It may have grown since its stamp was taken.
    if (bytes && bytes->size() > kMaxIniFileBytes) {
      tooLarge_ = true;
      bytes.reset();
    }
  }
  // Must run before bytes_ is overwritten: equal bytes keep the document already parsed.
  if (bytes != bytes_) document_ = IniDocument(bytes ? *bytes : std::string());
  bytes_ = std::move(bytes);
}

}  // namespace tarvik
