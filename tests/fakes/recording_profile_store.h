// The real profile store over a WIN.INI of the test's own, recording every write in order.
#pragma once

#include <string>
#include <vector>

#include "platform/posix/posix_files.h"
#include "settings/ini_profile_store.h"

namespace tarvik::testing {

class RecordingProfileStore : public ProfileStore {
 public:
  explicit RecordingProfileStore(std::string path) : store_(files_, std::move(path)) {}

  std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                               std::size_t bufferSize) override {
    return store_.GetProfileString(section, key, defaultValue, bufferSize);
  }
  bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value) override {
    writes.push_back(std::string(key) + "=" + std::string(value));
    return store_.WriteProfileString(section, key, value);
  }
  // The program's own section, set up or read back by a test without being recorded.
  void Set(std::string_view key, std::string_view value) { store_.WriteProfileString("Tarvik", key, value); }
  std::string Get(std::string_view key) { return store_.GetProfileString("Tarvik", key, "", 255); }

  std::vector<std::string> writes;

 private:
  PosixFiles files_;
  IniProfileStore store_;
};

}  // namespace tarvik::testing
