/*
 * Keeps the unsaved edits of a set in a second file beside the set file, as the bytes of a set
 * file. Writing, removing and offering it all derive its name from the active set, so they must
 * run while that set is still the one the edits belong to.
 */
#include "ui/main/rules/recovery_file.h"

#include "core/on_off.h"
#include "core/set_file.h"
#include "resources/texts.h"

namespace tarvik {

std::string RecoveryFileName(const std::string& setFileName) { return setFileName + ".UNSAVED"; }

bool WriteRecoveryFile(Files& files, const ActiveSetFile& setFile, const PlacementList& list) {
  const std::string path = ResolveInDirectory(files, setFile.dir, RecoveryFileName(setFile.setFileName));
  return files.ReplaceFile(path, SetFileBytes(list));
}

void RemoveRecoveryFile(Files& files, const ActiveSetFile& setFile) {
  if (const auto name = files.FindInDirectory(setFile.dir, RecoveryFileName(setFile.setFileName))) {
    files.RemoveFile(setFile.dir + *name);
  }
}

bool OfferRecoveryFile(Files& files, const ActiveSetFile& setFile, PlacementList& list, Text& listChanged,
                       MessageBoxes& boxes) {
  const std::string recoveryName = RecoveryFileName(setFile.setFileName);
  const auto name = files.FindInDirectory(setFile.dir, recoveryName);
  if (!name) return false;
  const std::string path = setFile.dir + *name;
  const auto bytes = files.ReadFile(path);
  // A file that cannot be read is left for the user to look at.
  if (!bytes) return false;
  // A copy equal to the list as loaded holds no lost edits, so it goes without a question.
  if (*bytes == SetFileBytes(list)) {
    files.RemoveFile(path);
    return false;
  }
  const Text question = texts::kRecoveryFileBefore + text::FromUtf8(path) + texts::kRecoveryFileAfter;
  if (boxes.Show(question, texts::kRecoveryFileTitle, MessageStyle::Question) != kAnswerYes) {
    files.RemoveFile(path);
    return false;
  }
  // Loaded aside, so that a failed load leaves the caller's list as it was.
  PlacementList recovered;
  if (!LoadPlacementList(files, setFile.dir, *name, recovered)) return false;
  list = std::move(recovered);
  // The recovered edits are not in the set file yet.
  listChanged = kOn;
  return true;
}

}  // namespace tarvik
