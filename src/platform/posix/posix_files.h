// Files on a POSIX file system.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ports/files.h"

namespace tarvik {

// A replacement flushes the new content before it is put in place, so a crash leaves the old file
// or the new one; the directory holding the rename is flushed afterwards by a thread of its own,
// so that a write costs the caller one flush. The leftovers of writers that were killed are looked
// for only when the directory changed since this process last wrote the file.
class PosixFiles : public Files {
 public:
  PosixFiles();
  ~PosixFiles() override;
  PosixFiles(const PosixFiles&) = delete;
  PosixFiles& operator=(const PosixFiles&) = delete;

  std::optional<std::string> FindInDirectory(const std::string& dir, const std::string& name) override;
  std::optional<std::string> ReadFile(const std::string& path) override;
  std::optional<FileStamp> Stamp(const std::string& path) override;
  bool ReplaceFile(const std::string& path, std::string_view bytes) override;
  ReplaceOutcome ReplaceFileIfUnchanged(const std::string& path, std::string_view bytes,
                                        const std::optional<FileStamp>& expected) override;
  bool RenameNoReplace(const std::string& from, const std::string& to) override;
  bool RemoveFile(const std::string& path) override;

 private:
  class DirectoryFlusher;
  ReplaceOutcome Replace(const std::string& path, std::string_view bytes, const std::optional<FileStamp>* expected);

  std::unique_ptr<DirectoryFlusher> flusher_;
  // Per file written: the stamp of its directory right after this process last wrote it.
  std::map<std::string, FileStamp> marks_;
};

}  // namespace tarvik
