#include "main_rules/start_up.h"

#include <algorithm>

#include "core/on_off.h"
#include "resources/texts.h"
#include "settings/desktop_font.h"
#include "settings/profile_section.h"
#include "main_rules/recovery_file.h"

namespace tarvik {
namespace {

Text LowerAscii(Text t) {
  for (auto& c : t) {
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
  }
  return t;
}

// The single-instance check. False when this process is to end at once. The running instance's
// main window is the one its mark names: a minimised or hidden one is restored, one in the normal
// state is brought forward, and only when it is the foreground window itself (or none is found)
// is the user asked. The running instance restores its window itself when it can be asked to: a
// hidden window shown by another process is shown behind its toolkit's back.
bool CheckSingleInstance(MainWindowParts& p) {
  if (!p.host.AnotherInstanceRunning()) return true;
  p.form.caption = texts::kCaptionSecondInstance;
  p.host.ApplyCaption();
  p.windows.BeginTick();
  const WindowHandle foreground = p.windows.GetForegroundWindow();
  const WindowHandle running = p.host.RunningMainWindow();
  if (running != 0 && p.windows.IsWindow(running)) {
    const bool minimised = p.windows.IsIconic(running) || !p.windows.IsWindowVisible(running);
    if (minimised && !p.host.AskRunningInstanceToRestore()) p.windows.ShowWindow(running, ShowCommand::Normal);
    if (minimised || running != foreground) {
      p.windows.SetForegroundWindow(running);
      p.host.ExitNow();
      return false;
    }
  }
  if (p.boxes.Show(texts::kAlreadyRunning, texts::kAlreadyRunningTitle, MessageStyle::Question) != kAnswerYes) {
    p.host.ExitNow();
    return false;
  }
  return true;
}

void RunTrayStep(MainWindowParts& p) {
  const bool on = ProfileSection(p.profile).ReadFlag(profile_key::MainWin).on;
  p.state.TrayMode = OnOff(on);
  p.form.wintask.checked = on;
  if (on) {
    p.host.AddTrayIcon();
  } else {
    p.host.ShowApplicationWindow(false);
  }
}

void ShowScreenSize(MainWindowParts& p) {
  const int tppX = std::max(1, p.host.TwipsPerPixelX());
  const int tppY = std::max(1, p.host.TwipsPerPixelY());
  p.state.ScreenWidth = p.host.ScreenWidthTwips() / tppX;
  p.state.ScreenHeight = p.host.ScreenHeightTwips() / tppY;
  p.form.label2 = ScreenSizeText(p.state.ScreenWidth, p.state.ScreenHeight);
}

void TakeOverLegacySetFile(MainWindowParts& p) {
  const std::string& dir = p.setFile.dir;
  const auto legacy = p.files.FindInDirectory(dir, "TARVIK.INI");
  if (!legacy) return;
  if (const auto existing = p.files.FindInDirectory(dir, p.setFile.setFileName)) {
    // Never replace a set file: both stay as they are, and the user is told.
    p.boxes.Show(texts::kLegacyFileKeptBefore + text::FromUtf8(dir + *legacy) + texts::kLegacyFileKeptMiddle +
                     text::FromUtf8(dir + *existing) + texts::kLegacyFileKeptAfter,
                 texts::kLegacyFileKeptTitle, MessageStyle::Exclamation);
    return;
  }
  p.files.RenameNoReplace(dir + *legacy, dir + p.setFile.setFileName);
}

void ReadOptions(MainWindowParts& p) {
  ProfileSection profile(p.profile);
  auto on = [&](const FlagKey& key) { return profile.ReadFlag(key).on; };
  using namespace profile_key;
  p.state.DelaySeconds = profile.ReadDelaySeconds();
  p.state.OffsetLeft = profile.ReadOffset(WinLeft);
  p.state.OffsetTop = profile.ReadOffset(Win_Top);
  p.state.BesideRight = profile.ReadFlag(WinPosL).text;
  p.state.BesideBelow = profile.ReadFlag(WinPosT).text;
  if (on(AllTime)) p.options.Set(OptionBox::Check2, true);
  if (on(SameWin)) p.options.Set(OptionBox::Check3, true);
  if (on(TimeLag)) p.options.Set(OptionBox::Check4, true);
  if (on(SCRkido)) p.options.Set(OptionBox::Check6, true);
  if (on(Only1st) && !p.form.check2.checked) {
    p.options.Set(OptionBox::Check5, true);
    p.form.check1.enabled = true;
  }
  if (on(ICReset) && p.form.check5.checked) p.options.Set(OptionBox::Check1, true);
  if (on(IcoMode)) {
    p.form.ICONST.checked = true;
    if (p.state.CommandLine.find(U"/s") == Text::npos) p.form.showState = WindowShowState::Minimised;
  }
  p.state.ChimeMode = profile.ReadFlag(JihoMod).text;
  p.form.JIHO.checked = IsOn(p.state.ChimeMode);
  p.state.MaxResetMode = profile.ReadFlag(MXReset).text;
  p.form.MAXRESET.checked = IsOn(p.state.MaxResetMode);
  p.state.QuickMove = on(QuickMove);
  for (int n = 1; n <= 9; ++n) {
    Text name = profile.ReadText(SetNameKey(n));
    if (name.empty()) name = DefaultSetName(n);
    p.state.SetNames[static_cast<std::size_t>(n)] = name;
    p.form.pop[static_cast<std::size_t>(n - 1)].caption = name;
  }
}

}  // namespace

void RunFontStep(ProfileStore& store, StartUpHost& host, ProgramState& state) {
  ProfileSection profile(store);
  Text value = profile.ReadText(profile_key::FontSet);
  if (value.empty()) {
    // The first program font: the desktop's icon-title face, always at size 9.
    Text face = ReadIconTitleFont(store, IconTitleFont{host.DesktopFontFamily(), 9}).faceName;
    if (face.empty()) face = texts::kDefaultFontFace;
    value = U"09" + face;
    profile.WriteText(profile_key::FontSet, value);
  }
  int size = text::RoundToInt32(text::ReadNumber(value.substr(0, 2)));
  if (size > 12 || size < 8) size = 9;
  state.FormFontSize = size;
  state.FormFontName = value.size() > 2 ? value.substr(2) : Text();
  if (state.FormFontName.empty()) state.FormFontName = texts::kDefaultFontFace;
}

Text ScreenSizeText(int width, int height) {
  return Text(texts::kScreenSizeWidth) + text::FourDigits(width) + texts::kScreenSizeHeight + text::FourDigits(height) +
         texts::kScreenSizeHint;
}

void FollowScreenSize(const Rect& screen, ProgramState& state, Form1Model& form) {
  if (screen.Width() == state.ScreenWidth && screen.Height() == state.ScreenHeight) return;
  state.ScreenWidth = screen.Width();
  state.ScreenHeight = screen.Height();
  form.label2 = ScreenSizeText(state.ScreenWidth, state.ScreenHeight);
}

bool RunLoadStep(MainWindowParts p) {
  p.state.InitialHeight = p.host.MainWindowHeightTwips();
  p.state.Layout = p.host.Layout();
  p.setFile.dir = p.state.Layout.userFilesDir;
  p.setFile.recoveryFallbackDir = p.state.Layout.userStateDir;
  if (!CheckSingleInstance(p)) return false;
  p.state.CommandLine = LowerAscii(text::Trim(p.host.RawCommandLine()));
  RunTrayStep(p);
  p.form.popupInMenuBar = false;
  RunFontStep(p.profile, p.host, p.state);

  // The hide-icon mode: only "ON" hides the minimised window, and the check mark agrees with it.
  ProfileSection profile(p.profile);
  const HideIconSetting hideIcon = profile.ReadHideIcon();
  p.state.HideIconMode = hideIcon.hideIconMode;
  p.form.HICON.checked = hideIcon.checkMark;

  const int number = ChooseSetAtStartUp(profile.ReadSetNumber(), p.state.CommandLine);
  profile.WriteSetNumber(number);
  p.setFile.setFileName = SetFileName(number);

  ShowScreenSize(p);
  p.host.CentreMainWindow();
  p.state.WindowsDir = p.host.WindowsDir();
  TakeOverLegacySetFile(p);

  const bool setFileExists = p.files.FindInDirectory(p.setFile.dir, p.setFile.setFileName).has_value();
  // Without the set file, the switch creates it empty with the first-run message.
  p.sets.Select(number - 1);
  if (setFileExists) ReadOptions(p);
  p.host.ApplyFormFont();
  return true;
}

bool RunUnloadStep(MainWindowParts p) {
  // Asked in the minimised state too (the box comes up on its own): quitting from the tray must
  // not drop the edits without a word. The tag of that state comes back after the question.
  if (IsOn(p.state.ListChanged)) {
    const Text tag = p.state.MainWindowTag == U"ICON" ? p.state.MainWindowTag : Text();
    p.state.MainWindowTag = U"END";
    const int answer = p.boxes.Show(texts::kSaveQuestion, texts::kSaveQuestionTitle, MessageStyle::Question);
    const bool saved = answer != kAnswerYes || p.editor.Save();
    p.state.MainWindowTag = tag;
    if (!saved) return false;
    if (answer != kAnswerYes) RemoveRecoveryFile(p.files, p.setFile);
  }
  p.host.ShowApplicationWindow(true);
  if (IsOn(p.state.TrayMode)) p.host.DeleteTrayIcon();
  p.host.ExitNow();
  return true;
}

void RunEndingStep(MainWindowParts p, bool displayGone) {
  p.editor.KeepUnsavedEdits();
  if (!displayGone) {
    p.host.ShowApplicationWindow(true);
    if (IsOn(p.state.TrayMode)) p.host.DeleteTrayIcon();
  }
  p.host.ExitNow();
}

void RunSessionEndStep(MainWindowParts p, bool mayAsk) {
  if (!IsOn(p.state.ListChanged)) return;
  if (!mayAsk || p.state.MainWindowTag == U"ICON") {
    p.editor.KeepUnsavedEdits();
    return;
  }
  p.state.MainWindowTag = U"END";
  const int answer = p.boxes.Show(texts::kSaveQuestion, texts::kSaveQuestionTitle, MessageStyle::Question);
  if (answer == kAnswerYes) {
    if (!p.editor.Save()) p.editor.KeepUnsavedEdits();
  } else {
    RemoveRecoveryFile(p.files, p.setFile);
    p.state.ListChanged = kOff;
  }
  p.state.MainWindowTag.clear();
}

}  // namespace tarvik
