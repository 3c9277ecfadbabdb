// The program's own texts: captions, menu items and messages, exactly as the user sees them.
#pragma once

#include <string>

namespace tarvik::texts {

// Window captions; a second start finds the running program by them.
inline constexpr char32_t kCaptionNormal[] = U"Tarvik 32";
inline constexpr char32_t kCaptionMinimised[] = U"Tarvik32";
inline constexpr char32_t kCaptionSecondInstance[] = U"Tarvik2";
inline constexpr char32_t kApplicationWindowTitle[] = U"TARVIK32";
inline constexpr char32_t kTrayTip[] = U"Tarvik32";

// Menus of the main window.
inline constexpr char32_t kMenuOPT[] = U"ｵﾌﾟｼｮﾝ設定";
inline constexpr char32_t kMenuFONT[] = U"フォント設定...";
inline constexpr char32_t kMenuLAG[] = U"遅延時間設定...";
inline constexpr char32_t kMenuSETNAME[] = U"設定名称変更...";
inline constexpr char32_t kMenuWGAP[] = U"ｳｨﾝﾄﾞｳｽﾞﾚ設定...";
inline constexpr char32_t kMenuOwari[] = U"Tarvik32の終了";
inline constexpr char32_t kMenuJOTAI[] = U"状態設定";
inline constexpr char32_t kMenuICONST[] = U"起動時ｱｲｺﾝ化";
inline constexpr char32_t kMenuHICON[] = U"ｱｲｺﾝの非表示";
inline constexpr char32_t kMenuWintask[] = U"ﾀｽｸﾄﾚｲの表示";
inline constexpr char32_t kMenuJIHO[] = U"時刻表示機能";
inline constexpr char32_t kMenuMAXRESET[] = U"最大化の解除";
inline constexpr char32_t kMenuPopup2[] = U"設定切替";
inline constexpr char32_t kMenuHELP[] = U"ﾍﾙﾌﾟ";
inline constexpr char32_t kMenuDOC[] = U"取扱い説明";
inline constexpr char32_t kMenuHIST[] = U"ヒストリー";
inline constexpr char32_t kMenuVERION[] = U"ﾊﾞｰｼﾞｮﾝ 情報";
inline constexpr char32_t kMenuPopup[] = U"PopUp";
inline constexpr char32_t kMenuPopresize[] = U"元のサイズに戻す";
inline constexpr char32_t kMenuPopexit[] = U"Tarvik32の終了";
// The menu that lists the problems the program has told of while they last, and each one's
// title (its box's and its item's).
inline constexpr char32_t kMenuNotices[] = U"お知らせ";
inline constexpr char32_t kNoticeWindowSystemTitle[] = U"ｳｨﾝﾄﾞｳの配置";
inline constexpr char32_t kNoticeKWinScriptTitle[] = U"KWinのｽｸﾘﾌﾟﾄ";
inline constexpr char32_t kNoticeGnomeExtensionTitle[] = U"GNOME Shellの拡張機能";
inline constexpr char32_t kNoticeBusNameTitle[] = U"ｾｯｼｮﾝﾊﾞｽの名前";
inline constexpr char32_t kNoticeInstanceGuardTitle[] = U"二重起動の防止";
inline constexpr char32_t kNoticeUnsavedEditsTitle[] = U"保存されなかった設定";
inline constexpr char32_t kNoticeSwayTitle[] = U"swayとの接続";
inline constexpr char32_t kNoticePointerTitle[] = U"ｶｰｿﾙの位置";
// Laid-out captions of pop(0)..pop(8), shown until set names replace them.
inline constexpr const char32_t* kPopCaptions[9] = {
    U"設定 １ に 変更",   U"設定 ２    〃", U"設定 ３    〃", U"設定 ４    〃", U"設定 ５    〃",
    U"設定 ６    〃", U"設定 ７    〃", U"設定 ８    〃", U"設定 ９    〃",
};

// Controls of the main window.
inline constexpr char32_t kLabel1[] = U"編 集 欄";
inline constexpr char32_t kPromptText[] = U"wwww,hhhh,xxxx,yyyy:移動したいｳｨﾝﾄﾞｳのﾀｲﾄﾙﾊﾞｰ文字";
inline constexpr char32_t kLabel7[] = U"Width , Height , Left , Top : ﾀｲﾄﾙ文字 の順に記入の事";
inline constexpr char32_t kLabel3[] = U"ｱｸﾃｨﾌﾞｸﾗｽﾈｰﾑ ：";
inline constexpr char32_t kLabel5[] = U"ｱｸﾃｨﾌﾞﾀｲﾄﾙﾊﾞｰ：";
inline constexpr char32_t kCommand1[] = U"追 加";
inline constexpr char32_t kCommand3[] = U"ｻｲｽﾞ位置の取込み";
inline constexpr char32_t kCommand5NonTarget[] = U"非対象";
inline constexpr char32_t kCommand5Target[] = U"対象";
inline constexpr char32_t kCommand2[] = U"削 除";
inline constexpr char32_t kCommand4[] = U"保 存";
inline constexpr char32_t kCheck1[] = U"ｱｲｺﾝから復帰時移動";
inline constexpr char32_t kCheck2[] = U"常に設定されたWindowを監視";
inline constexpr char32_t kCheck3[] = U"同ｱﾌﾟﾘ内ｳｨﾝﾄﾞｳの場合は無視";
inline constexpr char32_t kCheck4[] = U"移動開始までの遅延";
inline constexpr char32_t kCheck5[] = U"起動時初回のみ移動";
inline constexpr char32_t kCheck6[] = U"ｶｰｿﾙ左下隅でｽｸﾘｰﾝｾｲﾊﾞｰ起動";
inline constexpr char32_t kScreenSizeWidth[] = U"Screen Width = ";
inline constexpr char32_t kScreenSizeHeight[] = U" , Height = ";
inline constexpr char32_t kScreenSizeHint[] = U"    数値は必ず４桁";

// Message boxes: text and title.
inline constexpr char32_t kSaveQuestion[] = U"変更した設定を保存しますか？";
inline constexpr char32_t kSaveQuestionTitle[] = U"設定保存";
inline constexpr char32_t kFirstRun[] = U"まず始めに、設定を行って下さい。（追加ボタン）";
inline constexpr char32_t kFirstRunTitle[] = U"TARVIK 初期メッセージ";
inline constexpr char32_t kAlreadyRunning[] = U"既に、TARVIK32.EXE が起動されています！\r\nそれでも強行に起動しますか？";
inline constexpr char32_t kAlreadyRunningTitle[] = U"Tarvik";
inline constexpr char32_t kCheck1NeedsCheck5[] = U"このモードは、起動時初回のみ移動\r\nのモードに対して有効です。";
inline constexpr char32_t kCheck1NeedsCheck5Title[] = U"ｱｲｺﾝから復帰時移動";
inline constexpr char32_t kCheck2ClearsCheck5[] = U"起動時のみの移動ﾁｪｯｸﾎﾞｯｸｽをｷｬﾝｾﾙします。";
inline constexpr char32_t kCheck2ClearsCheck5Title[] = U"常時監視";
inline constexpr char32_t kCheck5ClearsCheck2[] = U"常時監視ﾁｪｯｸﾎﾞｯｸｽをｷｬﾝｾﾙします。";
inline constexpr char32_t kCheck5ClearsCheck2Title[] = U"起動時のみ移動";
inline constexpr char32_t kCheck6Explanation[] =
    U"このモードは、マウスカーソルを画面左下に\r\n持っていくと、即スクリーンセイバーを起動\r\nさせることができます。";
inline constexpr char32_t kCheck6ExplanationTitle[] = U"ｽｸﾘｰﾝｾｲﾊﾞｰの即起動";
inline constexpr char32_t kBadSeparators[] = U"ｶﾝﾏ(,)､ｺﾛﾝ(:) の位置を確認して下さい。";
inline constexpr char32_t kBadSeparatorsTitle[] = U"設定";
inline constexpr char32_t kNoActiveWindow[] = U"アクティブなウィンドウがありませんでした。";
inline constexpr char32_t kActiveWindowInvalid[] = U"アクティブなウィンドウは有効ではありません！";
inline constexpr char32_t kCaptureTitle[] = U"サイズ取込み";
inline constexpr char32_t kSaved[] = U"設定を保存しました。";
inline constexpr char32_t kSavedTitle[] = U"設定保存";
inline constexpr char32_t kHiconOff[] = U"アイコン化したとき、タスクバー内に表示します。";
inline constexpr char32_t kHiconOffTitle[] = U"アイコン表示設定";
inline constexpr char32_t kHiconOn[] =
    U"アイコン化した時、タスクバーのアイコンを\r\n非表示にします。元のサイズに戻したい場合\r\nは再度 TARVIK.EXE の起動で復帰します。";
inline constexpr char32_t kHiconOnTitle[] = U"アイコン非表示設定";

// Messages the program adds for failures of its own files: text pieces around a path, and titles
// of their own.
inline constexpr char32_t kListFull[] = U"設定は 201 件までです。これ以上追加できません。";
inline constexpr char32_t kListFullTitle[] = U"設定の追加";
inline constexpr char32_t kSetFileNotWrittenBefore[] = U"設定ファイル ";
inline constexpr char32_t kSetFileNotWrittenAfter[] = U" に書き込めませんでした。";
inline constexpr char32_t kSetFileNotWrittenTitle[] = U"設定ファイルの書き込み";
inline constexpr char32_t kSetFileNotReadBefore[] = U"設定ファイル ";
inline constexpr char32_t kSetFileNotReadAfter[] = U" を読み込めませんでした。";
inline constexpr char32_t kSetFileNotReadTitle[] = U"設定ファイルの読み込み";
// A profile beyond 16 MB is neither read nor written: the program runs on its defaults.
inline constexpr char32_t kProfileTooLargeBefore[] = U"設定ファイル ";
inline constexpr char32_t kProfileTooLargeAfter[] =
    U" は大きすぎるため（16 MB まで）、設定を読み込まず、書き込みもしません。ファイルはそのまま残ります。";
inline constexpr char32_t kProfileTooLargeTitle[] = U"設定の読み込み";
// No face covers Japanese: the Japanese of this message would not show either, so it speaks
// English first.
inline constexpr char32_t kNoJapaneseFont[] =
    U"No Japanese font is installed, so the program's Japanese texts show as empty boxes.\n"
    U"Install one: a package that provides fonts-japanese-gothic, such as fonts-ipafont-gothic.\n\n"
    U"日本語のフォントがインストールされていません。";
inline constexpr char32_t kNoJapaneseFontTitle[] = U"Tarvik 32: no Japanese font";
// A set file beyond the limits (16 MB, a line of 64 KB) is neither loaded nor replaced.
inline constexpr char32_t kSetFileTooLargeBefore[] = U"設定ファイル ";
inline constexpr char32_t kSetFileTooLargeAfter[] =
    U" は大きすぎるため読み込みませんでした（ファイルは 16 MB まで、1 行は 64 KB まで）。ファイルはそのまま残り、保存しても書き換えません。";
inline constexpr char32_t kLegacyFileKeptBefore[] = U"旧形式の設定ファイル ";
inline constexpr char32_t kLegacyFileKeptMiddle[] = U" は、設定ファイル ";
inline constexpr char32_t kLegacyFileKeptAfter[] = U" が既にあるため、そのままにしてあります。";
inline constexpr char32_t kLegacyFileKeptTitle[] = U"旧形式の設定ファイル";
// A write to the profile failed: told once per run, since every later change of an option would
// be lost at the next start as well.
inline constexpr char32_t kProfileNotWrittenBefore[] = U"オプション設定を ";
inline constexpr char32_t kProfileNotWrittenAfter[] =
    U" に書き込めませんでした。\r\n変更したオプション設定は、次回起動時には元に戻ります。";
inline constexpr char32_t kProfileNotWrittenTitle[] = U"オプション設定の書き込み";
// A set file with more lines than the list holds: the lines beyond it are kept, unused.
inline constexpr char32_t kUnusedLinesBefore[] = U"設定ファイル ";
inline constexpr char32_t kUnusedLinesFromLine[] = U" の ";
inline constexpr char32_t kUnusedLinesCount[] = U" 行目からの ";
inline constexpr char32_t kUnusedLinesAfter[] = U" 行は、一覧に入りきらないため使われません。保存しても、そのまま残ります。";
inline constexpr char32_t kUnusedLinesTitle[] = U"使われない設定";
// Edits that an ending from outside kept beside the set file, offered at the next load.
inline constexpr char32_t kRecoveryFileBefore[] = U"保存されずに終了した設定が ";
inline constexpr char32_t kRecoveryFileAfter[] =
    U" に残っています。\r\nこの設定を読み込みますか？（「いいえ」で削除します）";
inline constexpr char32_t kRecoveryFileTitle[] = U"保存されなかった設定";

// The name of a settings set wherever no name is stored: these two around the set's digit.
inline constexpr char32_t kDefaultSetNameBefore[] = U"設定  ";
inline constexpr char32_t kDefaultSetNameAfter[] = U"\u3000に変更";
// Font dialog (Form4).
inline constexpr char32_t kForm4Caption[] = U"フォント設定";
inline constexpr char32_t kForm4Label2[] = U"フォントサイズ";
inline constexpr char32_t kForm4Text1[] = U"9";
inline constexpr char32_t kForm4Label1[] = U"フォントを選んで下さい。";
inline constexpr char32_t kForm4Label3[] = U" サンプル文字です。";
inline constexpr char32_t kForm4Command1[] = U"O K";
inline constexpr char32_t kForm4Command2[] = U"Cancel";
inline constexpr char32_t kFontTakesEffectNextStart[] = U"この設定は、次回起動時より有効です。";
inline constexpr char32_t kFontTakesEffectNextStartTitle[] = U"フォント設定";

// Delay dialog (Form7).
inline constexpr char32_t kForm7Caption[] = U"待機時間 設定";
inline constexpr char32_t kForm7Label1[] = U"移動開始までの待機時間";
inline constexpr char32_t kForm7Label3[] = U"1～60";
inline constexpr char32_t kForm7Text1[] = U"1";
inline constexpr char32_t kForm7Label2[] = U"(秒)";
inline constexpr char32_t kForm7Command1[] = U"設定";
inline constexpr char32_t kForm7Command2[] = U"Cancel";

// Offset dialog (Form8).
inline constexpr char32_t kForm8Caption[] = U"ｳｨﾝﾄﾞｳｽﾞﾚの設定";
inline constexpr char32_t kForm8Label1[] = U"同じ設定タイトルのウィンドウのときに";
inline constexpr char32_t kForm8Label2[] = U"位置をずらして表示する為のズレ量。";
inline constexpr char32_t kForm8Label3[] = U"Left ズレ";
inline constexpr char32_t kForm8Label4[] = U"Top ズレ";
inline constexpr char32_t kForm8Check1[] = U"右に並べる";
inline constexpr char32_t kForm8Check2[] = U"下に並べる";
inline constexpr char32_t kForm8Command1[] = U"設 定";
inline constexpr char32_t kForm8Command2[] = U"Cancel";

// Set names dialog (Form9).
inline constexpr char32_t kForm9Caption[] = U"設定切替メニュー表示名変更";
inline constexpr char32_t kForm9Label2[] = U"設定切替メニューの表示名を入力して下さい。";
inline constexpr const char32_t* kForm9Label1[9] = {
    U"設定 １", U"設定 ２", U"設定 ３", U"設定 ４", U"設定 ５", U"設定 ６", U"設定 ７", U"設定 ８", U"設定 ９",
};
inline constexpr char32_t kForm9Command1[] = U"セット";
inline constexpr char32_t kForm9Command2[] = U"Cancel";

// Document viewer (Form6): its caption is "Tarvik ' " + the document's name + " '".
inline constexpr char32_t kManualDocName[] = U"TARVIK32.DOC";   // menu item DOC
inline constexpr char32_t kHistoryDocName[] = U"TARVIK32.HIS";  // menu item HIST
inline constexpr char32_t kViewerCaptionBefore[] = U"Tarvik ' ";
inline constexpr char32_t kViewerCaptionAfter[] = U" '";
inline constexpr char32_t kForm6Command1[] = U"閉じる";
inline constexpr char32_t kDocumentNotFound[] = U" ﾌｧｲﾙ が見つかりません！";  // after the document's name
inline constexpr char32_t kDocumentNotFoundTitle[] = U"File Viewer";
inline constexpr char32_t kDocumentTooLarge[] = U" ﾌｧｲﾙ は大きすぎるため表示できません（8 MB まで）。";  // after the name

// Version dialog (Form5).
inline constexpr char32_t kForm5Caption[] = U"バージョン情報";
inline constexpr char32_t kForm5Label1[] = U" Tarvik 32  Ver 2.5";
inline constexpr char32_t kForm5Command1[] = U"OK";
// Hourly chime: the foreground window's title for three seconds, "hh 時 mm 分 だよ～".
inline constexpr char32_t kChimeAfterHour[] = U" 時 ";
inline constexpr char32_t kChimeAfterMinute[] = U" 分 だよ～";

// Default program font.
inline constexpr char32_t kDefaultFontFace[] = U"ＭＳ ゴシック";

// What the program prints on the terminal (UTF-8): the usage of --help, the version of
// --version, and the one-line reasons it cannot start or runs without a guard.
inline constexpr char kVersionLine[] = "Tarvik 32 Ver 2.5\n";
// The usage: the names of the ways of placing windows go between kUsageBefore and kUsageAfter.
inline constexpr char kUsageBefore[] =
    "使い方: tarvik32 [/f=N] [/s]\n"
    "Usage: tarvik32 [/f=N] [/s]\n"
    "  /f=N       設定 N (1～9) で起動し、次回の起動もその設定で行う\n"
    "             start with settings set N (1 to 9) and keep it for later starts\n"
    "  /s         起動時ｱｲｺﾝ化 が有効でも、通常の状態で起動する\n"
    "             start in the normal state even when minimise at start is on\n"
    "  --window-system=";
inline constexpr char kUsageAfter[] =
    "\n"
    "             ウィンドウを配置する仕組みを選ぶ (既定は自動)\n"
    "             choose how windows are placed (chosen by the session when absent)\n"
    "  --output=NAME\n"
    "             主モニタのないデスクトップ (sway) で画面とする出力 (既定は最初の出力)\n"
    "             the output that is the screen where the desktop has no primary monitor\n"
    "             (sway; its first output when absent)\n"
    "  --help     この説明を表示して終了する / print this help and exit\n"
    "  --version  バージョンを表示して終了する / print the version and exit\n";
inline constexpr char kUsageSetFiles[] = "設定ファイル / set files (TARVIK_1.INI .. TARVIK_9.INI): ";
inline constexpr char kUsageProfile[] = "WIN.INI [Tarvik]: ";
inline constexpr char kUsageShippedFiles[] = "説明書・時報 / documents, chime: ";
inline constexpr char kUsageRecoveryFallback[] =
    "保存されなかった設定の予備の置き場所 / unsaved edits where the set files' directory cannot take them: ";
// What places windows: the short titles of the ways, joined by kUsageNeedsOr, then each way's
// description on a line of its own.
inline constexpr char kUsageNeedsBefore[] = "ウィンドウの配置には ";
inline constexpr char kUsageNeedsOr[] = " か ";
inline constexpr char kUsageNeedsAfter[] = " が必要です。\nWindows are placed through one of these:\n";
inline constexpr char kUsageOwnWindows[] = "The program's own windows need an X11 display (XWayland under Wayland).\n";
inline constexpr char kWaylandWithoutX11[] =
    "tarvik32: this Wayland session has no X11 display (XWayland): other programs' windows can only be placed on X11";
inline constexpr char kNoDisplay[] = "tarvik32: no X display (DISPLAY is not set): the program needs an X11 session";
// Unsaved edits at an ending from outside that neither the set files' directory nor the user's
// state directory could take: the set file's name, then the two directories.
inline constexpr char kEditsNotKeptBefore[] = "tarvik32: the unsaved edits of ";
inline constexpr char kEditsNotKeptMiddle[] = " are lost: they could not be written in ";
inline constexpr char kEditsNotKeptOr[] = " or in ";
inline constexpr char kDisplayNotOpenedBefore[] = "tarvik32: cannot open the X display \"";
inline constexpr char kDisplayNotOpenedAfter[] = "\": the program needs a running X11 session";
inline constexpr char kWaylandOnX11[] = "tarvik32: Wayland session: running on X11 (XWayland); only X11 windows can be placed";
inline constexpr char kUnknownWindowSystemBefore[] = "tarvik32: unknown window system \"";
inline constexpr char kUnknownWindowSystemMiddle[] = "\" (--window-system=";
inline constexpr char kUnknownWindowSystemAfter[] = ")";
inline constexpr char kKWinScriptNotRunning[] =
    "tarvik32: the window script does not run in KWin, so no window is placed until it does: ";
inline constexpr char kKWinScriptRunning[] = "tarvik32: the window script runs in KWin again: windows are placed";
inline constexpr char kKWinGone[] = "KWin has left the session bus";
inline constexpr char kKWinRefused[] = "KWin refused to load it";
inline constexpr char kKWinSilent[] = "it did not start";
inline constexpr char kKWinOtherScript[] = "the script is of another version than the program";
inline constexpr char kKWinNoBus[] = "there is no session bus";
inline constexpr char kKWinBusNameTakenBefore[] =
    "tarvik32: another program holds the bus name org.example.Tarvik32: ";
inline constexpr char kKWinBusNameTakenAfter[] =
    "; the window script is not loaded into KWin, and only X11 windows are placed (XWayland)";
inline constexpr char kKWinNoScript[] = "the script file is missing";
// sway, reached through its IPC socket.
inline constexpr char kSwayNoSocket[] =
    "tarvik32: sway's IPC socket is not named (SWAYSOCK is not set): only X11 windows are placed (Xwayland)";
inline constexpr char kSwayUnreachableBefore[] = "tarvik32: sway's IPC socket \"";
inline constexpr char kSwayUnreachableMiddle[] = "\" cannot be reached (";
inline constexpr char kSwayUnreachableAfter[] = "): only X11 windows are placed (Xwayland)";
inline constexpr char kSwayNoTree[] =
    "tarvik32: sway did not answer with its windows: only X11 windows are placed (Xwayland)";
inline constexpr char kSwayRefused[] = "tarvik32: sway refused the program's command: ";
inline constexpr char kSwayCarriesOut[] = "tarvik32: sway carries out the program's commands again";
inline constexpr char kSwayConnectionLost[] = "tarvik32: the connection to sway ended: no window is placed";
inline constexpr char kSwayNoOutputBefore[] = "tarvik32: sway has no output \"";
inline constexpr char kSwayNoOutputAfter[] = "\": the screen is sway's first output, ";
inline constexpr char kSwayNoPointer[] =
    "tarvik32: sway does not tell where the pointer is, so the screen-saver corner cannot start the screen saver";
// Wayfire: its IPC socket (the plugins ipc and ipc-rules) places the windows.
inline constexpr char kWayfireNoSocket[] =
    "tarvik32: WAYFIRE_SOCKET is not set, so Wayfire's plugin ipc is not enabled: add ipc and ipc-rules to "
    "plugins in [core] of wayfire.ini; until the program is started again with them, only X11 windows are "
    "placed (XWayland)";
inline constexpr char kWayfireSocketBefore[] = "tarvik32: cannot reach Wayfire's IPC socket ";
inline constexpr char kWayfireSocketAfter[] = "; only X11 windows are placed (XWayland)";
inline constexpr char kWayfireNoRulesPlugin[] =
    "tarvik32: Wayfire's plugin ipc-rules is not enabled: add it to plugins in [core] of wayfire.ini; until "
    "the program is started again with it, only X11 windows are placed (XWayland)";
inline constexpr char kWayfireRefusedBefore[] = "tarvik32: Wayfire refused ";
inline constexpr char kWayfireGone[] =
    "tarvik32: the connection to Wayfire's IPC socket ended: no window is placed until the program is started "
    "again";
inline constexpr char kWayfireNoActions[] =
    "tarvik32: Wayfire's plugin wm-actions is not enabled, so windows are not minimised or brought back from "
    "minimised";
inline constexpr char kNoJapaneseFontLine[] =
    "tarvik32: no Japanese font is installed, so the program's texts show as empty boxes: install a package "
    "that provides fonts-japanese-gothic, such as fonts-ipafont-gothic";
inline constexpr char kNoInstanceGuard[] = "tarvik32: running without the single-instance guard: ";
// The guard's holder was not the program: its mark is not followed, and this start runs as the
// first instance.
inline constexpr char kInstanceGuardTakenBefore[] =
    "tarvik32: the single-instance guard of this display was held by another program, ";
inline constexpr char kInstanceGuardTakenAfter[] = "; this start took it over and runs as the program's instance";

// GNOME: the program's GNOME Shell extension places the windows. @UUID@ stands for the uuid of
// the extension's form that the running GNOME Shell loads.
// Where the extension stands when it does not place the windows, each with the steps that work,
// in their order (a newly installed extension is known to GNOME Shell only after a new login).
inline constexpr char kGnomeExtensionNotInstalled[] =
    "tarvik32: the GNOME Shell extension @UUID@ is not installed: install the package tarvik32, which "
    "brings it, log out and in again, then enable it with \"gnome-extensions enable @UUID@\"; until then "
    "only X11 windows are placed (XWayland)";
inline constexpr char kGnomeExtensionNeedsLogin[] =
    "tarvik32: the GNOME Shell extension @UUID@ is installed, but GNOME Shell knows a new extension only "
    "after a new login: log out and in again, then enable it with \"gnome-extensions enable @UUID@\"; "
    "until then only X11 windows are placed (XWayland)";
inline constexpr char kGnomeExtensionNotEnabled[] =
    "tarvik32: the GNOME Shell extension @UUID@ is not enabled: enable it with "
    "\"gnome-extensions enable @UUID@\" or in GNOME's Extensions; until then only X11 windows are placed "
    "(XWayland)";
inline constexpr char kGnomeExtensionOutOfDate[] =
    "tarvik32: the GNOME Shell extension @UUID@ is out of date: it does not list this GNOME Shell; install a "
    "newer package tarvik32, then log out and in again; until then only X11 windows are placed (XWayland)";
inline constexpr char kGnomeExtensionFailed[] =
    "tarvik32: the GNOME Shell extension @UUID@ failed in GNOME Shell: @ERROR@; disable and enable it again "
    "with \"gnome-extensions disable @UUID@\" and \"gnome-extensions enable @UUID@\", or log out and in "
    "again; until then only X11 windows are placed (XWayland)";
inline constexpr char kGnomeExtensionSilent[] =
    "tarvik32: the GNOME Shell extension @UUID@ is enabled but does not answer: log out and in again; until "
    "then only X11 windows are placed (XWayland)";
// The offer to enable the extension, in a box with Yes and No.
inline constexpr char kGnomeEnableQuestion[] =
    "GNOME Shell extension @UUID@ places the windows of this session, but it is not enabled. Enable it now?";
// `text` with the uuid of the extension's form that the running Shell loads in place of @UUID@,
// and `error` in place of @ERROR@.
inline std::string NamingExtension(const char* text, const std::string& uuid, const std::string& error = {}) {
  std::string named = text;
  for (std::size_t at; (at = named.find("@UUID@")) != std::string::npos;) named.replace(at, 6, uuid);
  if (const std::size_t at = named.find("@ERROR@"); at != std::string::npos) named.replace(at, 7, error);
  return named;
}
inline constexpr char kGnomeExtensionGone[] =
    "tarvik32: the GNOME Shell extension has gone (disabled, or GNOME Shell restarted): only X11 windows are "
    "placed (XWayland) until it is back";
inline constexpr char kGnomeExtensionBack[] = "tarvik32: the GNOME Shell extension is back: it places the windows again";
inline constexpr char kGnomeExtensionEnabled[] =
    "tarvik32: the GNOME Shell extension is enabled now: it places the windows";
inline constexpr char kGnomeNoBus[] =
    "tarvik32: no D-Bus session bus: the GNOME Shell extension cannot be reached; only X11 windows are placed (XWayland)";
inline constexpr char kGnomeNameTakenBefore[] = "tarvik32: another program holds the bus name org.example.Tarvik32: ";
inline constexpr char kGnomeNameTakenAfter[] =
    "; the GNOME Shell extension will not answer this one, and only X11 windows are placed (XWayland)";
inline constexpr char kGnomeImpostorBefore[] =
    "tarvik32: the bus name of the GNOME Shell extension, org.example.Tarvik32.Shell, is held by a process that "
    "is not GNOME Shell: ";
inline constexpr char kGnomeImpostorAfter[] = "; it is not used";
// The extension serves the program installed beside it (<prefix>/bin/tarvik32 for an extension
// in <prefix>/share/gnome-shell/extensions/) and turned this one away, in its own words.
inline constexpr char kGnomeExtensionRefusedBefore[] = "tarvik32: the GNOME Shell extension does not serve this program: ";
inline constexpr char kGnomeExtensionRefusedAfter[] =
    "; it serves the program installed beside it; until then only X11 windows are placed (XWayland)";

}  // namespace tarvik::texts
