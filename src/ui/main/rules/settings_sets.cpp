#include "ui/main/rules/settings_sets.h"

#include "resources/texts.h"
#include "ui/main/rules/recovery_file.h"

namespace tarvik {

int ChooseSetAtStartUp(int fromProfile, const Text& commandLine) {
  int number = fromProfile;
  const auto at = commandLine.find(U"/f=");
  if (at != Text::npos && at + 3 < commandLine.size()) {
    const char32_t c = commandLine[at + 3];
    if (c >= U'1' && c <= U'9') number = static_cast<int>(c - U'0');
  }
  return number;
}

bool SettingsSets::CreateMissingSetFile() {
  if (files_.FindInDirectory(setFile_.programDir, setFile_.setFileName)) return true;
  BadLineReport unused;
  if (!SavePlacementList(files_, setFile_.programDir, setFile_.setFileName, list_, unused)) {
    boxes_.Show(SetFileNotWrittenMessage(SetFilePath(files_, setFile_.programDir, setFile_.setFileName)),
                texts::kFirstRunTitle, MessageStyle::Exclamation);
    return false;
  }
  boxes_.Show(texts::kFirstRun, texts::kFirstRunTitle, MessageStyle::Exclamation);
  return true;
}

bool SettingsSets::Select(int index) {
  if (index < 0 || index > 8 || form_.option1Selected == index) return true;
  if (listChanged_ == U"ON") {
    const int answer = boxes_.Show(texts::kSaveQuestion, texts::kSaveQuestionTitle, MessageStyle::Question);
    if (answer == kAnswerYes) {
      // The edits of the set being left must not be lost: without a written file, no switch.
      if (!editor_.Save()) return false;
    } else {
      // No: the edits of the set being left are dropped, a recovery file of them too.
      RemoveRecoveryFile(files_, setFile_);
    }
    // The list about to be loaded has no edits.
    listChanged_ = U"OFF";
  }
  form_.option1Selected = index;
  for (auto& item : form_.pop) item.checked = false;
  form_.pop[static_cast<std::size_t>(index)].checked = true;

  list_.Rows.clear();
  list_.EntryCount = 0;
  moved_.Clear();
  matchedEntry_ = 0;
  setFile_.setFileName = SetFileName(index + 1);

  if (!CreateMissingSetFile()) {
    // Nothing to load; a later Save tries the file again.
    listChanged_ = U"ON";
  } else if (!LoadPlacementList(files_, setFile_.programDir, setFile_.setFileName, list_)) {
    boxes_.Show(U"設定ファイル " + text::FromUtf8(SetFilePath(files_, setFile_.programDir, setFile_.setFileName)) +
                    U" を読み込めませんでした。",
                texts::kFirstRunTitle, MessageStyle::Exclamation);
  } else {
    // Edits that an earlier run could not save wait in the recovery file.
    OfferRecoveryFile(files_, setFile_, list_, listChanged_, boxes_);
  }
  editor_.ShowNothingSelected();
  write_("File_No", Text(1, static_cast<char32_t>(U'1' + index)));
  editor_.SetText1(texts::kPromptText);
  return true;
}

void SettingsSets::ChooseFromMenu(int index) {
  if (index < 0 || index > 8) return;
  for (auto& item : form_.pop) item.checked = false;
  Select(index);
  // The mark follows the set that is active now (a refused switch keeps the old one).
  if (form_.option1Selected >= 0) form_.pop[static_cast<std::size_t>(form_.option1Selected)].checked = true;
}

}  // namespace tarvik
