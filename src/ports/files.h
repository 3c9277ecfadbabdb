// The file operations the program's rules need. Paths are UTF-8; directories end in "/".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvik {

// Tells one state of a file from another without reading it: its size, its times and which file
// it is. A file replaced by a rename, or written in place, has a new stamp.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// What a replacement that had to find the file unchanged came to.
enum class ReplaceOutcome { Replaced, Changed, Failed };

class Files {
 public:
  virtual ~Files() = default;

  // The stamp of the regular file `path`; nullopt when there is none or it cannot be told (the
  // caller then reads the file at every use).
  virtual std::optional<FileStamp> Stamp(const std::string& path) {
    (void)path;
    return std::nullopt;
  }

  // The name under which `name` exists in `dir`, compared without regard to letter case (ASCII);
  // an exact match wins over others. nullopt when there is none. Finds hidden and read-only files.
  virtual std::optional<std::string> FindInDirectory(const std::string& dir, const std::string& name) = 0;
  // The whole content, or nullopt when the file cannot be read or is not a regular file (a FIFO
  // is never waited on).
  virtual std::optional<std::string> ReadFile(const std::string& path) = 0;
  // Writes `bytes` beside `path`, flushes it to the disk and puts it in place of `path` in one
  // step, so that a failure or a crash leaves the old file untouched. Creates missing parent
  // directories. Never replaces something that is not a regular file (a directory, a FIFO, a
  // link loop): that is a failure. False when anything failed.
  virtual bool ReplaceFile(const std::string& path, std::string_view bytes) = 0;
  // As ReplaceFile, but only while `path` is as the caller last saw it: the file of the stamp
  // `expected`, or no file when `expected` is nullopt. It is looked at again right before the new
  // content is put in place, so that a save another program made in the meantime is never
  // overwritten: then nothing is replaced and the outcome is Changed.
  virtual ReplaceOutcome ReplaceFileIfUnchanged(const std::string& path, std::string_view bytes,
                                                const std::optional<FileStamp>& expected);
  // Renames `from` to `to`, never replacing an existing `to`. False when nothing was renamed.
  virtual bool RenameNoReplace(const std::string& from, const std::string& to) = 0;
  // Removes the regular file `path`. False when there was none or it could not be removed.
  virtual bool RemoveFile(const std::string& path) = 0;
};

// The path of `name` in `dir` as it exists there (any letter case), or `dir` + `upperCaseName`
// for a file that does not exist yet.
std::string ResolveInDirectory(Files& files, const std::string& dir, const std::string& name);

// `dir` with "/" appended unless it already ends in one (the form of ProgramDir and WindowsDir).
std::string WithTrailingSlash(std::string dir);

}  // namespace tarvik
