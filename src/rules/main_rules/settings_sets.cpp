#include "main_rules/settings_sets.h"

#include "core/on_off.h"
#include "resources/texts.h"
#include "main_rules/recovery_file.h"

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

Text UnusedLinesMessage(const std::string& path, std::size_t count) {
  return texts::kUnusedLinesBefore + text::FromUtf8(path) + texts::kUnusedLinesFromLine +
         text::FromUtf8(std::to_string(kListCapacity + 1)) + texts::kUnusedLinesCount + text::FromUtf8(std::to_string(count)) +
         texts::kUnusedLinesAfter;
}

bool SettingsSets::CreateMissingSetFile() {
  if (files_.FindInDirectory(setFile_.dir, setFile_.setFileName)) return true;
  BadLineReport unused;
  if (!SavePlacementList(files_, setFile_.dir, setFile_.setFileName, list_, unused)) {
    boxes_.Show(SetFileNotWrittenMessage(SetFilePath(files_, setFile_.dir, setFile_.setFileName)),
                texts::kSetFileNotWrittenTitle, MessageStyle::Exclamation);
    return false;
  }
  boxes_.Show(texts::kFirstRun, texts::kFirstRunTitle, MessageStyle::Exclamation);
  return true;
}

bool SettingsSets::Select(int index) {
  if (index < 0 || index > 8 || form_.option1Selected == index) return true;
  if (IsOn(listChanged_)) {
    const int answer = boxes_.Show(texts::kSaveQuestion, texts::kSaveQuestionTitle, MessageStyle::Question);
    if (answer == kAnswerYes) {
      // The edits of the set being left must not be lost: without a written file, no switch.
      if (!editor_.Save()) return false;
    } else {
      // No: the edits of the set being left are dropped, a recovery file of them too.
      RemoveRecoveryFile(files_, setFile_);
    }
    // No: the list about to be loaded has no edits.
    listChanged_ = kOff;
  }
  form_.option1Selected = index;
  for (auto& item : form_.pop) item.checked = false;
  form_.pop[static_cast<std::size_t>(index)].checked = true;

  list_.Rows.clear();
  list_.UnusedLines.clear();
  list_.LinesAsRead.clear();
  list_.EntryCount = 0;
  moved_.Clear();
  matchedEntry_ = 0;
  setFile_.setFileName = SetFileName(index + 1);

  if (!CreateMissingSetFile()) {
    // Nothing to load; a later Save tries the file again.
    listChanged_ = kOn;
  } else if (SetFileLimit limit = SetFileLimit::None;
             !LoadPlacementList(files_, setFile_.dir, setFile_.setFileName, list_, &limit)) {
    const Text path = text::FromUtf8(SetFilePath(files_, setFile_.dir, setFile_.setFileName));
    boxes_.Show(limit == SetFileLimit::None ? texts::kSetFileNotReadBefore + path + texts::kSetFileNotReadAfter
                                            : texts::kSetFileTooLargeBefore + path + texts::kSetFileTooLargeAfter,
                texts::kSetFileNotReadTitle, MessageStyle::Exclamation);
  } else {
    if (!list_.UnusedLines.empty()) {
      // Said once per file and run: every later switch to this set would say it again.
      const std::string path = SetFilePath(files_, setFile_.dir, setFile_.setFileName);
      if (toldOfUnusedLines_.insert(path).second) {
        boxes_.Show(UnusedLinesMessage(path, list_.UnusedLines.size()), texts::kUnusedLinesTitle,
                    MessageStyle::Exclamation);
      }
    }
    // Edits that an earlier run could not save wait in the recovery file.
    OfferRecoveryFile(files_, setFile_, list_, listChanged_, boxes_);
  }
  editor_.ShowNothingSelected();
  write_(profile_key::File_No, Text(1, static_cast<char32_t>(U'1' + index)));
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
