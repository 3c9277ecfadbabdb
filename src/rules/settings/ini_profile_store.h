// The profile kept in an INI file (WIN.INI), and the reading of any other INI file (SYSTEM.INI).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ports/files.h"
#include "settings/ini_document.h"
#include "settings/ini_file_cache.h"
#include "settings/profile_store.h"

namespace tarvik {

// How often a write starts again from a file that another program saved meanwhile.
inline constexpr int kWriteAttempts = 5;

// The per-user profile's file in the Windows directory.
inline constexpr char kProfileFileName[] = "WIN.INI";

// Every call looks at the file anew and reads it again when it changed (see IniFileCache), so a
// write keeps whatever another editor saved in the meantime, up to the moment the new file is
// put in place: a save that comes after the file was read makes the write start again from it. A write rewrites only the line of
// its key (see IniDocument), replaces the whole file
// in one step and creates the file and its directories on first use. The file's name is found in
// its directory without regard to letter case.
//
// A write fails, and leaves the file alone, when the names cannot be stored (empty, or holding
// a line break, "=" in a key, "]" in a section), when the file exists but cannot be read or is
// larger than kMaxIniFileBytes, and when the file cannot be replaced. A file too large reads as
// empty; the handler set for it hears of it once.
class IniProfileStore : public ProfileStore {
 public:
  IniProfileStore(Files& files, std::string path);

  std::string GetProfileString(std::string_view section, std::string_view key,
                               std::string_view defaultValue, std::size_t bufferSize) override;
  bool WriteProfileString(std::string_view section, std::string_view key,
                          std::string_view value) override;

  // Called once, the first time the file is found larger than kMaxIniFileBytes, with its path.
  void SetTooLargeHandler(std::function<void(const std::string& path)> handler) { tooLarge_ = std::move(handler); }
  const IniFileCache& File() const { return file_; }

 private:
  void Refresh();

  Files& files_;
  IniFileCache file_;
  std::function<void(const std::string&)> tooLarge_;
  bool toldTooLarge_ = false;
};

// One value of the INI file `file` (refreshed first), read as GetProfileString reads the profile:
// an absent file or key, and a file too large, give `defaultValue` without its trailing blanks.
std::string GetPrivateProfileString(IniFileCache& file, std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize);

}  // namespace tarvik
