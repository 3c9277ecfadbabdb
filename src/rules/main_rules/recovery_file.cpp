#include "main_rules/recovery_file.h"

#include "core/on_off.h"
#include "core/set_file.h"
#include "resources/texts.h"

namespace tarvik {

std::string RecoveryFileName(const std::string& setFileName) { return setFileName + ".UNSAVED"; }

namespace {

bool HasFallback(const ActiveSetFile& setFile) {
  return !setFile.recoveryFallbackDir.empty() && setFile.recoveryFallbackDir != setFile.dir;
}

// The directories that may hold the active set's recovery file, in the order they are offered.
std::vector<std::string> RecoveryDirs(const ActiveSetFile& setFile) {
  if (!HasFallback(setFile)) return {setFile.dir};
  return {setFile.recoveryFallbackDir, setFile.dir};
}

void RemoveIn(Files& files, const std::string& dir, const std::string& setFileName) {
  if (const auto name = files.FindInDirectory(dir, RecoveryFileName(setFileName))) files.RemoveFile(dir + *name);
}

// The recovery file in `dir`, if any: offered as OfferRecoveryFile says.
bool OfferFrom(Files& files, const ActiveSetFile& setFile, const std::string& dir, PlacementList& list,
               Text& listChanged, MessageBoxes& boxes) {
  const auto name = files.FindInDirectory(dir, RecoveryFileName(setFile.setFileName));
  if (!name) return false;
  const std::string path = dir + *name;
  const auto bytes = files.ReadFile(path);
  // A file that cannot be read is left for the user to look at.
  if (!bytes) return false;
  if (*bytes == SetFileBytes(list)) {
    files.RemoveFile(path);
    return false;
  }
  const Text question = texts::kRecoveryFileBefore + text::FromUtf8(path) + texts::kRecoveryFileAfter;
  if (boxes.Show(question, texts::kRecoveryFileTitle, MessageStyle::Question) != kAnswerYes) {
    files.RemoveFile(path);
    return false;
  }
  PlacementList recovered;
  if (!LoadPlacementList(files, dir, *name, recovered)) return false;
  list = std::move(recovered);
  listChanged = kOn;
  return true;
}

}  // namespace

std::optional<std::string> WriteRecoveryFile(Files& files, const ActiveSetFile& setFile, const PlacementList& list) {
  const std::string bytes = SetFileBytes(list);
  const std::string name = RecoveryFileName(setFile.setFileName);
  if (const std::string path = ResolveInDirectory(files, setFile.dir, name); files.ReplaceFile(path, bytes)) {
    // An older one in the fallback place would be offered before it at the next load.
    if (HasFallback(setFile)) RemoveIn(files, setFile.recoveryFallbackDir, setFile.setFileName);
    return path;
  }
  if (!HasFallback(setFile)) return std::nullopt;
  const std::string path = ResolveInDirectory(files, setFile.recoveryFallbackDir, name);
  if (files.ReplaceFile(path, bytes)) return path;
  return std::nullopt;
}

void RemoveRecoveryFile(Files& files, const ActiveSetFile& setFile) {
  for (const std::string& dir : RecoveryDirs(setFile)) RemoveIn(files, dir, setFile.setFileName);
}

bool OfferRecoveryFile(Files& files, const ActiveSetFile& setFile, PlacementList& list, Text& listChanged,
                       MessageBoxes& boxes) {
  for (const std::string& dir : RecoveryDirs(setFile)) {
    if (OfferFrom(files, setFile, dir, list, listChanged, boxes)) return true;
  }
  return false;
}

}  // namespace tarvik
