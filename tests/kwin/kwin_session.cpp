/*
 * Runs a private KWin under dbus-run-session in a scratch directory and drives its scripting
 * interface with dbus-send child processes. The constructor starts it with a shell script inside
 * the session, which publishes the session's variables in a file; only a usable set reaches env_,
 * and the later calls hand env_ to their children, so they need a session that came up. Answers
 * travel through files in the scratch directory, some under fixed names, so those calls belong one
 * after another. The destructor ends the whole process group.
 */
#include "kwin/kwin_session.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/desktop_root.h"
#include "support/wait.h"

namespace tarvik::testing {
namespace {

// A file that is missing or cannot be opened gives an empty string, which callers take as no
// answer.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// Each early return leaves env_ empty, and that is how a failed start shows in ok().
KWinSession::KWinSession(int outputs) {
  namespace fs = std::filesystem;
  const std::string d = dir_.path();
  for (const char* sub : {"/home", "/config", "/data", "/cache", "/runtime"}) fs::create_directories(d + sub);
  // The XDG rules want the runtime directory open to its owner alone, whatever the umask left.
  fs::permissions(d + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
  // The packaged binary carries file capabilities, which a container refuses to execute; a
  // plain copy under the same file name runs (KWin finds its plugins by that name).
  const std::string kwin = d + "/kwin_wayland";
  // With an error code, a KWin that cannot be copied gives a session that is not ok instead of an
  // exception. Nothing has been started then, so there is no kwin.log and error() is empty.
  std::error_code error;
  fs::copy_file(InDesktopSystem("/usr/bin/kwin_wayland"), kwin, error);
  if (error) return;
  // KWin starts this inside its session, with its variables set: it writes them for the test.
  const std::string envFile = d + "/session.env";
  const std::string inner = d + "/session.sh";
  {
    // The block closes the stream, so the script is complete on disk before KWin is given it.
    std::ofstream script(inner);
    // For v=DISPLAY the eval prints "DISPLAY=" and the value of $DISPLAY; an unset variable gives
    // an empty value. The lines go to a .tmp file that mv then renames, so the wait below never
    // finds a half-written session.env.
    script << "#!/bin/sh\n"
           << "for v in DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY DISPLAY XAUTHORITY; do\n"
           << "  eval \"printf '%s=%s\\n' $v \\\"\\$$v\\\"\"\n"
           << "done > '" << envFile << ".tmp' && mv '" << envFile << ".tmp' '" << envFile << "'\n"
           << "exec sleep 100000\n";
  }
  fs::permissions(inner, fs::perms::owner_all);
  // Process 4711 with two outputs gets tarvik-kwin-4711-2, so test programs running side by side
  // use different names.
  const std::string socket = "tarvik-kwin-" + std::to_string(::getpid()) + "-" + std::to_string(outputs);
  // The session bus listens in the scratch directory, which a root shares with this machine.
  WriteSessionBusConfig(d + "/session-bus.conf", d + "/runtime");
  std::vector<std::string> argv{"dbus-run-session", "--config-file=" + d + "/session-bus.conf", "--", kwin, "--virtual", "--xwayland", "--width", "1280",
                                "--height", "800", "--socket", socket, "--no-lockscreen", "--no-global-shortcuts",
                                "--no-kactivities"};
  if (outputs > 1) {
    argv.push_back("--output-count");
    argv.push_back(std::to_string(outputs));
  }
  argv.push_back(inner);
  // The display variables and the bus address are passed empty so that KWin does not start as a
  // client of the desktop the test runs on. The last argument is the log that Log() and error()
  // read.
  process_ = ChildProcess(InDesktopSystem(argv, {d}),
                          {{"HOME", d + "/home"},
                           {"XDG_CONFIG_HOME", d + "/config"},
                           {"XDG_DATA_HOME", d + "/data"},
                           {"XDG_CACHE_HOME", d + "/cache"},
                           {"XDG_RUNTIME_DIR", d + "/runtime"},
                           {"KWIN_COMPOSE", "Q"},
                           {"QT_QPA_PLATFORM", ""},
                           {"WAYLAND_DISPLAY", ""},
                           {"DISPLAY", ""},
                           {"DBUS_SESSION_BUS_ADDRESS", ""}},
                          {}, d + "/kwin.log");
  // A KWin that dies ends the wait early instead of costing the full minute; the check after it
  // tells that case from a published session.
  if (!WaitUntil([&] { return fs::exists(envFile) || !process_.Running(); }, std::chrono::seconds(60), 20ms)) return;
  if (!fs::exists(envFile)) return;
  std::istringstream lines(ReadAll(envFile));
  std::map<std::string, std::string> env;
  for (std::string line; std::getline(lines, line);) {
    // Split at the first "=" only: a bus address such as unix:path=/tmp/bus has one of its own,
    // which must stay in the value.
    const auto eq = line.find('=');
    if (eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
  }
  // The script does not publish this one, yet Wayland clients need it to find the socket that
  // WAYLAND_DISPLAY names.
  env["XDG_RUNTIME_DIR"] = d + "/runtime";
  // XAUTHORITY may be empty; without one of these three the session counts as failed. The member
  // is set only after this check, so env_ is either empty or usable.
  if (env["DBUS_SESSION_BUS_ADDRESS"].empty() || env["WAYLAND_DISPLAY"].empty() || env["DISPLAY"].empty()) return;
  env_ = env;
}

// KWin, its Xwayland and the bus daemon are children of dbus-run-session, in its process group:
// the whole group ends, not only its leader.
KWinSession::~KWinSession() {
  const pid_t group = process_.pid();
  // Nothing was started. Going on with 0 would signal the test's own process group.
  if (group <= 0) return;
  ::kill(-group, SIGTERM);
  // Signal 0 delivers nothing and fails once the group has no member left. What is still there
  // after five seconds gets SIGKILL.
  WaitUntil([&] { return ::kill(-group, 0) != 0; }, std::chrono::seconds(5), 20ms);
  ::kill(-group, SIGKILL);
  process_.Stop();
}

// Takes tab-separated fields: tag, kind, milliseconds, title, then "x y w h". With "frame", "1200"
// and "10 20 300 200" the result is kind frame, ms 1200 and the Rect {10, 20, 310, 220}, since
// Rect holds edges, not a size.
std::vector<ProbeLine> ProbeLines(const std::string& log, const std::string& caption) {
  std::vector<ProbeLine> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    // Whatever the log puts before the tag is dropped.
    const auto at = line.find("tarvik-probe\t");
    if (at == std::string::npos) continue;
    std::istringstream fields(line.substr(at));
    std::string tag, kind, ms, title, geometry;
    std::getline(fields, tag, '\t');
    std::getline(fields, kind, '\t');
    std::getline(fields, ms, '\t');
    std::getline(fields, title, '\t');
    std::getline(fields, geometry);
    if (title != caption) continue;
    std::istringstream g(geometry);
    int x = 0, y = 0, w = 0, h = 0;
    g >> x >> y >> w >> h;
    lines.push_back({kind, std::stoll(ms), Rect{x, y, x + w, y + h}});
  }
  return lines;
}

std::string KWinSession::Log() const { return ReadAll(dir_.path() + "/kwin.log"); }

// KWin answers loadScript with a number, and the script is then run through the object of that
// number. Path and name reach the shell as $0 and $1, so it does not interpret their content; name
// also becomes a file name here.
bool KWinSession::RunScript(const std::string& path, const std::string& name) const {
  const std::string out = dir_.path() + "/" + name + ".id";
  ChildProcess load({"sh", "-c",
                     "dbus-send --session --print-reply=literal --dest=org.kde.KWin /Scripting "
                     "org.kde.kwin.Scripting.loadScript string:\"$0\" string:\"$1\" > \"$2\"",
                     path, name, out},
                    env_);
  WaitUntil([&] { return !load.Running(); }, std::chrono::seconds(10));
  // "   int32 N"
  std::istringstream reply(ReadAll(out));
  std::string type;
  // An empty answer, from a failed or unfinished call, leaves this at -1.
  int id = -1;
  reply >> type >> id;
  if (id < 0) return false;
  // For id 3 this tries /Scripting/Script3 first and /3 if that fails, as KWin releases differ in
  // the path.
  ChildProcess run({"sh", "-c",
                    "dbus-send --session --print-reply --dest=org.kde.KWin /Scripting/Script$0 org.kde.kwin.Script.run "
                    ">/dev/null 2>&1 || dbus-send --session --print-reply --dest=org.kde.KWin /$0 org.kde.kwin.Script.run",
                    std::to_string(id)},
                   env_);
  return WaitUntil([&] { return !run.Running(); }, std::chrono::seconds(10)) && run.status() == 0;
}

std::string KWinSession::Scripting(const std::string& method, const std::vector<std::string>& args) const {
  const std::string out = dir_.path() + "/scripting.out";
  // Otherwise a call that fails could return the answer of the one before.
  std::filesystem::remove(out);
  std::vector<std::string> argv{"dbus-send", "--session", "--print-reply=literal", "--dest=org.kde.KWin", "/Scripting",
                                "org.kde.kwin.Scripting." + method};
  for (const std::string& arg : args) argv.push_back("string:" + arg);
  ChildProcess call(argv, env_, {}, out);
  WaitUntil([&] { return !call.Running(); }, std::chrono::seconds(10));
  std::string answer = ReadAll(out);
  // "   boolean true" with its line end becomes "boolean true"; an answer of blanks alone becomes
  // empty.
  answer.erase(0, answer.find_first_not_of(" \n"));
  answer.erase(answer.find_last_not_of(" \n") + 1);
  return answer;
}

namespace {
// The names the program loads its script under, for a shell loop.
const char kProgramScriptNames[] = "tarvik32 tarvik32-2 tarvik32-3 tarvik32-4 tarvik32-5 tarvik32-6 tarvik32-7 tarvik32-8";
}  // namespace

// One process asks for every name in turn: a busy machine starts few processes quickly.
bool KWinSession::ProgramScriptLoaded() const {
  // The answers for all the names end up in this one file, where a single "true" is enough.
  const std::string out = dir_.path() + "/loaded.out";
  std::filesystem::remove(out);
  ChildProcess ask({"sh", "-c",
                    std::string("for n in ") + kProgramScriptNames +
                        "; do dbus-send --session --print-reply=literal --dest=org.kde.KWin /Scripting "
                        "org.kde.kwin.Scripting.isScriptLoaded string:$n; done"},
                   env_, {}, out);
  WaitUntil([&] { return !ask.Running(); }, std::chrono::seconds(60));
  return ReadAll(out).find("true") != std::string::npos;
}

void KWinSession::UnloadProgramScript() const {
  ChildProcess unload({"sh", "-c",
                       std::string("for n in ") + kProgramScriptNames +
                           "; do dbus-send --session --print-reply --dest=org.kde.KWin /Scripting "
                           "org.kde.kwin.Scripting.unloadScript string:$n; done"},
                      env_, {}, dir_.path() + "/unload.out");
  WaitUntil([&] { return !unload.Running(); }, std::chrono::seconds(60));
}

bool KWinSession::Activate(const std::string& caption) {
  // The caption as a JavaScript string: the tests' own captions, without quotes or backslashes.
  if (caption.find_first_of("\"\\\n") != std::string::npos) return false;
  // A new number for each call keeps the script from meeting an earlier one of the same name.
  const std::string name = "tarvik-activate-" + std::to_string(++scripts_);
  const std::string path = dir_.path() + "/" + name + ".js";
  // The temporary stream closes at the end of the statement, before RunScript passes the file on.
  // The script tests which property names exist because KWin's scripting interfaces differ in
  // them. With several windows of this caption, the last in the list ends up active.
  std::ofstream(path) << "var list = workspace.windowList ? workspace.windowList() : workspace.clientList();\n"
                      << "for (var i = 0; i < list.length; ++i) {\n"
                      << "  var w = list[i];\n"
                      << "  if ((w.captionNormal !== undefined ? w.captionNormal : w.caption) !== \"" << caption
                      << "\") continue;\n"
                      << "  if (workspace.activeWindow !== undefined) workspace.activeWindow = w;\n"
                      << "  else workspace.activeClient = w;\n"
                      << "}\n";
  // True means the script ran, not that a window had the caption.
  const bool ran = RunScript(path, name);
  // Unloaded again at once, so that the test's scripts do not pile up in KWin.
  ChildProcess unload({"dbus-send", "--session", "--dest=org.kde.KWin", "/Scripting",
                       "org.kde.kwin.Scripting.unloadScript", "string:" + name},
                      env_);
  WaitUntil([&] { return !unload.Running(); }, std::chrono::seconds(10));
  return ran;
}

std::string KWinSession::error() const {
  const std::string log = ReadAll(dir_.path() + "/kwin.log");
  return log.size() > 2000 ? log.substr(log.size() - 2000) : log;
}

void KWinSession::Enter() const {
  // The 1 replaces values this process already has.
  for (const auto& [name, value] : env_) ::setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace tarvik::testing
