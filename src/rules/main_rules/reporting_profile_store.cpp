#include "main_rules/reporting_profile_store.h"

#include "resources/texts.h"

namespace tarvik {

Text ProfileNotWrittenMessage(const std::string& path) {
  return texts::kProfileNotWrittenBefore + text::FromUtf8(path) + texts::kProfileNotWrittenAfter;
}

bool ReportingProfileStore::WriteProfileString(std::string_view section, std::string_view key,
                                               std::string_view value) {
  if (store_.WriteProfileString(section, key, value)) return true;
  if (!told_) {
    told_ = true;
    const auto slash = path_.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
    boxes_.Show(ProfileNotWrittenMessage(ResolveInDirectory(files_, dir, path_.substr(dir.size()))),
                texts::kProfileNotWrittenTitle, MessageStyle::Exclamation);
  }
  return false;
}

}  // namespace tarvik
