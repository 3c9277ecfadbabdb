// An INI file as last read: it is looked at on every use, but read and parsed again only when its
// stamp (size, times, identity) has changed, so that a large file costs one read per change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ports/files.h"
#include "settings/ini_document.h"

namespace tarvik {

// The most an INI file may hold: far beyond any real profile. A larger one is neither parsed nor
// written, so nothing in it is lost.
inline constexpr std::uint64_t kMaxIniFileBytes = 16u << 20;

class IniFileCache {
 public:
  // `path`: the file, whose name is found in its directory without regard to letter case.
  IniFileCache(Files& files, std::string path) : files_(files), path_(std::move(path)) {}

  // Looks at the file again; reads it when it changed since the last look (or when its stamp
  // cannot be told). Nothing else reads the file.
  void Refresh();

  // The file as it exists, or the name a new file gets.
  const std::string& Path() const { return found_; }
  bool Exists() const { return exists_; }
  // Exists, but was not read: it could not be, or it is larger than kMaxIniFileBytes.
  bool Unreadable() const { return exists_ && !bytes_; }
  bool TooLarge() const { return tooLarge_; }
  // The bytes as read; nullopt when absent or unreadable.
  const std::optional<std::string>& Bytes() const { return bytes_; }
  // The stamp the file had when it was last read; nullopt when it is absent or its stamp cannot
  // be told.
  const std::optional<FileStamp>& Stamp() const { return stamp_; }
  // The document of the bytes; empty when there are none.
  const IniDocument& Document() const { return document_; }
  // How often the file was read, for tests of what reading costs.
  std::uint64_t Reads() const { return reads_; }
  // Changes whenever a refresh found the file changed (or could not tell), so that what a caller
  // took from the document can be kept until then.
  std::uint64_t Generation() const { return generation_; }

 private:
  Files& files_;
  std::string path_;
  std::string found_;
  bool exists_ = false;
  bool tooLarge_ = false;
  bool looked_ = false;
  std::optional<FileStamp> stamp_;
  std::optional<std::string> bytes_;
  IniDocument document_{std::string()};
  std::uint64_t reads_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace tarvik
