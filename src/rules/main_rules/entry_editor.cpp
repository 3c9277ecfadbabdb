#include "main_rules/entry_editor.h"

#include <algorithm>
#include <cstdio>

#include "core/on_off.h"
#include "resources/texts.h"
#include "main_rules/recovery_file.h"

namespace tarvik {
namespace {

constexpr int kCaretAfterColon = 20;
const Text kNewEntryPlace = U"0000,0000,0000,0000";

Text CharsAt(const Text& line, std::initializer_list<std::size_t> positions) {
  Text out;
  for (std::size_t p : positions) {
    if (p <= line.size()) out.push_back(line[p - 1]);
  }
  return out;
}

}  // namespace

Text SetFileNotWrittenMessage(const std::string& path) {
  return texts::kSetFileNotWrittenBefore + text::FromUtf8(path) + texts::kSetFileNotWrittenAfter;
}

void EntryEditor::SetText1(const Text& text) {
  if (form_.text1 == text) return;
  form_.text1 = text;
  ChangeRule();
}

void EntryEditor::Text1Edited(const Text& text) { SetText1(text::FlattenControls(text)); }

void EntryEditor::ChangeRule() {
  const int i = form_.list1Selected;
  if (i < 0 || i >= static_cast<int>(list_.Rows.size())) return;
  const std::size_t row = static_cast<std::size_t>(i);
  const Text text = form_.text1;
  if (text != loadedLine_) listChanged_ = kOn;
  list_.Rows[row] = text;
  const auto parts = SplitEditedLine(text);
  if (!parts) {
    // Refuse an edit without a colon: the last good text comes back, caret before its colon.
    if (lastGoodText_.find(U':') != Text::npos) {
      SetText1(lastGoodText_);
      form_.text1Caret = static_cast<int>(lastGoodText_.find(U':'));
    } else {
      // The selected line itself has no colon (a hand-edited set file) and none has been typed
      // yet: it keeps its own text, with the caret where the colon belongs, until the user types
      // a colon into it. Its entry keeps what loading made of the line.
      form_.text1 = lastGoodText_;
      list_.Rows[row] = lastGoodText_;
      form_.text1Caret = std::min(kCaretAfterColon - 1, static_cast<int>(lastGoodText_.size()));
    }
    return;
  }
  list_.EntryPlace[row] = parts->place;
  list_.EntryTitle[row] = parts->title;
  lastGoodText_ = text;
}

void EntryEditor::FocusText1() {
  form_.text1Focus = true;
  Text1GotFocus();
}

void EntryEditor::Text1GotFocus() { form_.text1Caret = kCaretAfterColon; }

void EntryEditor::ShowNothingSelected() {
  form_.list1Selected = -1;
  form_.command2Enabled = false;
  form_.command3Enabled = false;
  form_.command5Enabled = false;
  form_.command5Caption = texts::kCommand5NonTarget;
  form_.text1Enabled = false;
}

void EntryEditor::Select(int index) {
  if (index >= static_cast<int>(list_.Rows.size())) index = -1;
  form_.list1Selected = index;
  if (index < 0) {
    ShowNothingSelected();
    return;
  }
  form_.command2Enabled = true;
  form_.command3Enabled = true;
  form_.command5Enabled = true;
  form_.text1Enabled = true;
  rememberedPlace_.clear();
  loadedLine_ = list_.Rows[static_cast<std::size_t>(index)];
  const Text separators = CharsAt(loadedLine_, {5, 10, 15, 20});
  // A refused edit goes back to this line's own text, never to the text of the line shown
  // before: the edit field may already show the new line's text (after a Delete it shows the
  // prompt text, which a line may equal), and then no change comes to take it up.
  lastGoodText_ = loadedLine_;
  SetText1(loadedLine_);
  form_.command5Caption =
      form_.text1.substr(0, 20) == kNonTargetMarker + U":" ? texts::kCommand5Target : texts::kCommand5NonTarget;
  FocusText1();
  if (separators != U",,,:" && separators != U"***:") {
    boxes_.Show(texts::kBadSeparators, texts::kBadSeparatorsTitle, MessageStyle::Exclamation);
  }
}

void EntryEditor::Text1KeyDown(int virtualKey) {
  if (virtualKey != kKeyUp && virtualKey != kKeyDown) return;
  const int i = form_.list1Selected;
  const int n = static_cast<int>(list_.Rows.size());
  if (i < 0) return;
  form_.text1Focus = false;  // the focus goes to the list box; the selection brings it back
  const int next = virtualKey == kKeyDown ? i + 1 : i - 1;
  if (next >= 0 && next < n) {
    Select(next);
  } else {
    Select(-1);
    Select(i);
  }
}

void EntryEditor::Add() {
  if (list_.Rows.size() >= static_cast<std::size_t>(kListCapacity)) {
    boxes_.Show(texts::kListFull, texts::kListFullTitle, MessageStyle::Exclamation);
    return;
  }
  listChanged_ = kOn;
  const std::size_t n = list_.Rows.size();
  list_.Rows.push_back(kNewEntryPlace + U":");
  list_.EntryPlace[n] = kNewEntryPlace;
  list_.EntryTitle[n].clear();
  list_.EntryCount = static_cast<int>(list_.Rows.size());
  Select(static_cast<int>(n));
  FocusText1();
}

void EntryEditor::Delete() {
  const int i = form_.list1Selected;
  if (i < 0 || i >= static_cast<int>(list_.Rows.size())) return;
  listChanged_ = kOn;
  list_.Rows.erase(list_.Rows.begin() + i);
  // The entries follow the rows at once, split the way loading splits them.
  DeriveEntriesFromRows(list_);
  form_.list1Selected = -1;
  SetText1(texts::kPromptText);
  ShowNothingSelected();
  form_.text1Focus = false;
  form_.list1Focus = true;
}

void EntryEditor::Capture(WindowSystem& windows, CaptureHost& host) {
  host.StopTimer1();
  host.HideMainWindow();
  host.WaitOneSecond();
  windows.BeginTick();
  const WindowHandle w = windows.GetForegroundWindow();
  if (w == 0 || !windows.IsWindow(w) || windows.IsIconic(w) || !windows.IsWindowVisible(w)) {
    boxes_.Show(texts::kNoActiveWindow, texts::kCaptureTitle, MessageStyle::Exclamation);
  } else {
    Text title = windows.GetWindowText(w);
    // A title may hold line breaks and other control characters (any program can set them);
    // as entry text they would split the entry in two when the list is saved.
    title = text::FlattenControls(title.substr(0, title.find(U'\0')));
    if (text::Trim(title).empty()) {
      boxes_.Show(texts::kActiveWindowInvalid, texts::kCaptureTitle, MessageStyle::Exclamation);
    } else {
      const Rect r = windows.GetWindowRect(w);
      const long long left = r.left < 1 ? 1 : r.left;
      const long long top = r.top < 1 ? 1 : r.top;
      // A window that reaches past the screen's left or top edge is taken from that edge on. One
      // that lies wholly left of or above it, on another monitor, keeps its own width or height:
      // what is left of it on the screen is nothing, and a negative remainder of more than four
      // characters would be cut into a positive size.
      long long width = static_cast<long long>(r.right) - left;
      long long height = static_cast<long long>(r.bottom) - top;
      if (width < 1) width = r.Width();
      if (height < 1) height = r.Height();
      SetText1(text::FourDigits(width) + U"," + text::FourDigits(height) + U"," + text::FourDigits(left) + U"," +
               text::FourDigits(top) + U":" + title);
    }
  }
  host.ShowMainWindow();
  FocusText1();
  host.StartTimer1();
}

void EntryEditor::ToggleNonTarget() {
  const Text s = form_.text1;
  const auto colon = s.find(U':');
  if (colon == Text::npos) {
    // A line without a colon (a hand-edited set file) has no place field to swap; turning all
    // of it into a place field would make a non-target entry with an empty pattern, which
    // keeps every titled window from being placed. It waits for its colon.
    boxes_.Show(texts::kBadSeparators, texts::kBadSeparatorsTitle, MessageStyle::Exclamation);
    FocusText1();
    return;
  }
  const Text head = s.substr(0, colon);
  const Text rest = s.substr(colon + 1);
  Text built;
  if (head != kNonTargetMarker) {
    rememberedPlace_ = head;
    built = kNonTargetMarker + U":" + rest;
    form_.command5Caption = texts::kCommand5Target;
  } else {
    built = (rememberedPlace_.empty() ? kNewEntryPlace : rememberedPlace_) + U":" + rest;
    form_.command5Caption = texts::kCommand5NonTarget;
  }
  SetText1(built);
  FocusText1();
}

bool EntryEditor::Save() {
  if (!SavePlacementList(files_, setFile_.dir, setFile_.setFileName, list_, badLines_)) {
    badLines_.BadLineFound = false;
    boxes_.Show(SetFileNotWrittenMessage(SetFilePath(files_, setFile_.dir, setFile_.setFileName)),
                texts::kSetFileNotWrittenTitle, MessageStyle::Exclamation);
    listChanged_ = kOn;
    return false;
  }
  if (!badLines_.BadLineFound && mainWindowTag_ != U"END") {
    boxes_.Show(texts::kSaved, texts::kSavedTitle, MessageStyle::Exclamation);
  }
  if (badLines_.BadLineFound) {
    Select(-1);
    Select(badLines_.BadLineIndex);
  }
  listChanged_ = kOff;
  badLines_.BadLineFound = false;
  // What a recovery file held is in the set file now.
  RemoveRecoveryFile(files_, setFile_);
  return true;
}

bool EntryEditor::KeepUnsavedEdits() {
  if (!IsOn(listChanged_)) return true;
  if (WriteRecoveryFile(files_, setFile_, list_)) return true;
  std::string line = texts::kEditsNotKeptBefore + SetFilePath(files_, setFile_.dir, setFile_.setFileName) +
                     texts::kEditsNotKeptMiddle + setFile_.dir;
  if (!setFile_.recoveryFallbackDir.empty()) line += texts::kEditsNotKeptOr + setFile_.recoveryFallbackDir;
  if (notices_) {
    notices_({NoticeTopic::UnsavedEdits, line});
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  return false;
}

}  // namespace tarvik
