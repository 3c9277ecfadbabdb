// The profile as the running program uses it: a write that fails is told to the user, naming the
// file, once per run. Without a word, every option clicked and every dialog setting would be gone
// at the next start.
#pragma once

#include <string>

#include "ports/files.h"
#include "ports/message_boxes.h"
#include "settings/profile_store.h"

namespace tarvik {

class ReportingProfileStore : public ProfileStore {
 public:
  // `path`: the profile's file, as the store was given it (its name is looked up in its directory
  // without regard to letter case when the message names it).
  ReportingProfileStore(ProfileStore& store, MessageBoxes& boxes, Files& files, std::string path)
      : store_(store), boxes_(boxes), files_(files), path_(std::move(path)) {}

  std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                               std::size_t bufferSize) override {
    return store_.GetProfileString(section, key, defaultValue, bufferSize);
  }
  bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value) override;

 private:
  ProfileStore& store_;
  MessageBoxes& boxes_;
  Files& files_;
  std::string path_;
  bool told_ = false;
};

// The message that the profile at `path` could not be written.
Text ProfileNotWrittenMessage(const std::string& path);

}  // namespace tarvik
