// The profile kept in an INI file (WIN.INI), and the reading of any other INI file (SYSTEM.INI).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/files.h"
#include "settings/ini_document.h"
#include "settings/profile_store.h"

namespace tarvik {

// The per-user profile's file in the Windows directory.
inline constexpr char kProfileFileName[] = "WIN.INI";

// Every call reads the file anew, so a write keeps whatever another editor saved in the
// meantime. A write rewrites only the line of its key (see IniDocument), replaces the whole file
// in one step and creates the file and its directories on first use. The file's name is found in
// its directory without regard to letter case.
//
// A write fails, and leaves the file alone, when the names cannot be stored (empty, or holding
// a line break, "=" in a key, "]" in a section), when the file exists but cannot be read, and
// when the file cannot be replaced.
class IniProfileStore : public ProfileStore {
 public:
  IniProfileStore(Files& files, std::string path);

  std::string GetProfileString(std::string_view section, std::string_view key,
                               std::string_view defaultValue, std::size_t bufferSize) override;
  bool WriteProfileString(std::string_view section, std::string_view key,
                          std::string_view value) override;

 private:
  // The document of the file's bytes: parsed again only when the bytes read differ from those
  // of the last call (a large profile is read at every call, but parsed once).
  const IniDocument& DocumentOf(const std::optional<std::string>& bytes);

  Files& files_;
  std::string path_;
  std::string documentBytes_;
  std::optional<IniDocument> document_;
};

// One value of the INI file at `path`, read as GetProfileString reads the profile: an absent
// file or key gives `defaultValue` without its trailing blanks.
std::string GetPrivateProfileString(Files& files, std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize,
                                    const std::string& path);

}  // namespace tarvik
