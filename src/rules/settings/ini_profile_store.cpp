#include "settings/ini_profile_store.h"

#include <optional>

#include "core/text.h"
#include "settings/ini_document.h"

namespace tarvik {
namespace {

std::string_view WithoutTrailingBlanks(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string_view UpToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

std::string ReadValue(const IniDocument& document, std::string_view section, std::string_view key,
                      std::string_view defaultValue, std::size_t bufferSize) {
  std::optional<std::string> found;
  if (!TrimBlanks(section).empty() && !TrimBlanks(key).empty()) found = document.Find(section, key);
  const std::string_view text = found ? TrimBlanks(UpToNul(*found)) : WithoutTrailingBlanks(UpToNul(defaultValue));
  if (bufferSize == 0) return {};
  return std::string(text::Utf8Prefix(text, bufferSize - 1));
}

}  // namespace

IniProfileStore::IniProfileStore(Files& files, std::string path) : files_(files), file_(files, std::move(path)) {}

void IniProfileStore::Refresh() {
  file_.Refresh();
  if (file_.TooLarge() && !toldTooLarge_) {
    toldTooLarge_ = true;
    if (tooLarge_) tooLarge_(file_.Path());
  }
}

std::string IniProfileStore::GetProfileString(std::string_view section, std::string_view key,
                                              std::string_view defaultValue, std::size_t bufferSize) {
  Refresh();
  return ReadValue(file_.Document(), section, key, defaultValue, bufferSize);
}

bool IniProfileStore::WriteProfileString(std::string_view section, std::string_view key,
                                         std::string_view value) {
  if (!IsStorableSectionName(section) || !IsStorableKeyName(key)) return false;
  if (!text::IsValidUtf8(section) || !text::IsValidUtf8(key)) return false;

  // The line is read back as code page 932 unless it is UTF-8 as a whole.
  std::string line = std::string(StorableValue(value));
  if (!text::IsValidUtf8(line)) line = text::ToUtf8(text::FromUtf8(line));

  // Another program that saved the file after it was read makes the write start again from its
  // file: its changes stay, this key is set on top of them. A file that keeps changing under
  // the write is left to its other writer.
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    Refresh();
    // Replacing a file that exists but could not be read (or is too large to be) would lose all of it.
    if (file_.Unreadable()) return false;
    IniDocument document = file_.Document();
    document.Set(section, key, line);
    if (file_.Exists() && document.Bytes() == *file_.Bytes()) return true;  // nothing to change
    // A file whose stamp cannot be told cannot be checked either.
    if (file_.Exists() && !file_.Stamp()) return files_.ReplaceFile(file_.Path(), document.Bytes());
    switch (files_.ReplaceFileIfUnchanged(file_.Path(), document.Bytes(), file_.Stamp())) {
      case ReplaceOutcome::Replaced: return true;
      case ReplaceOutcome::Failed: return false;
      case ReplaceOutcome::Changed: break;
    }
  }
  return false;
}

std::string GetPrivateProfileString(IniFileCache& file, std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize) {
  file.Refresh();
  return ReadValue(file.Document(), section, key, defaultValue, bufferSize);
}

}  // namespace tarvik
