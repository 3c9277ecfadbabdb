/*
 * Reads and writes single values of an INI file through Files and IniDocument. Each call looks the
 * file up and reads its bytes anew; the store's DocumentOf then parses them or hands back the
 * document kept from the last call. A write changes a copy of that document and replaces the file
 * only if its bytes came out different.
 */
#include "settings/ini_profile_store.h"

#include <optional>

#include "core/text.h"
#include "settings/ini_document.h"

namespace tarvik {
namespace {

struct ProfileFile {
  std::string path;                  // the file as it exists, or the name a new file gets
  bool exists = false;
  // With `exists` true, nullopt means a file that is there but unreadable: reads treat it as
  // empty, writes refuse it.
  std::optional<std::string> bytes;  // nullopt when absent or unreadable
};

ProfileFile OpenProfileFile(Files& files, const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = path.substr(dir.size());
  ProfileFile file;
  // The name found in the directory wins over the one asked for: with "win.ini" there, a write for
  // "WIN.INI" replaces that file and makes no second one.
  if (auto existing = files.FindInDirectory(dir, name)) {
    file.path = dir + *existing;
    file.exists = true;
    file.bytes = files.ReadFile(file.path);
  } else {
    file.path = ResolveInDirectory(files, dir, name);
  }
  return file;
}

std::string_view WithoutTrailingBlanks(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string_view UpToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

std::string ReadValue(const IniDocument& document, std::string_view section, std::string_view key,
                      std::string_view defaultValue, std::size_t bufferSize) {
  std::optional<std::string> found;
  if (!TrimBlanks(section).empty() && !TrimBlanks(key).empty()) found = document.Find(section, key);
  // Cut at the NUL first, so that blanks just before it are trimmed as well. The default keeps its
  // leading blanks, a stored value does not.
  const std::string_view text = found ? TrimBlanks(UpToNul(*found)) : WithoutTrailingBlanks(UpToNul(defaultValue));
  // Must come before the subtraction below, which would wrap 0 round to the largest size and
  // return the whole text.
  if (bufferSize == 0) return {};
  return std::string(text::Utf8Prefix(text, bufferSize - 1));
}

}  // namespace

IniProfileStore::IniProfileStore(Files& files, std::string path) : files_(files), path_(std::move(path)) {}

const IniDocument& IniProfileStore::DocumentOf(const std::optional<std::string>& bytes) {
  const std::string& content = bytes ? *bytes : std::string();
  // The test of document_ is needed for the first call: documentBytes_ starts empty and would
  // equal the content of an absent file.
  if (!document_ || documentBytes_ != content) {
    document_ = IniDocument(content);
    documentBytes_ = content;
  }
  return *document_;
}

std::string IniProfileStore::GetProfileString(std::string_view section, std::string_view key,
                                              std::string_view defaultValue, std::size_t bufferSize) {
  return ReadValue(DocumentOf(OpenProfileFile(files_, path_).bytes), section, key, defaultValue, bufferSize);
}

bool IniProfileStore::WriteProfileString(std::string_view section, std::string_view key,
                                         std::string_view value) {
  if (!IsStorableSectionName(section) || !IsStorableKeyName(key)) return false;
  if (!text::IsValidUtf8(section) || !text::IsValidUtf8(key)) return false;
  const ProfileFile file = OpenProfileFile(files_, path_);
  // Replacing a file that exists but could not be read would lose all of it.
  if (file.exists && !file.bytes) return false;

  // The line is read back as code page 932 unless it is UTF-8 as a whole.
  std::string line = std::string(StorableValue(value));
  if (!text::IsValidUtf8(line)) line = text::ToUtf8(text::FromUtf8(line));

  // A copy, so that the kept document still matches documentBytes_ and a failed replacement leaves
  // no unsaved value to be read.
  IniDocument document = DocumentOf(file.bytes);
  document.Set(section, key, line);
  if (file.exists && document.Bytes() == *file.bytes) return true;  // nothing to change
  return files_.ReplaceFile(file.path, document.Bytes());
}

std::string GetPrivateProfileString(Files& files, std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize,
                                    const std::string& path) {
  const auto bytes = OpenProfileFile(files, path).bytes;
  return ReadValue(IniDocument(bytes ? *bytes : std::string()), section, key, defaultValue, bufferSize);
}

}  // namespace tarvik
