/*
 * Builds throwaway GNOME sessions and Wayland windows as child processes and drives them over
 * D-Bus, a pipe and their log files. Each session constructor lays out a scratch directory, starts
 * the buses and the Shell in order, and polls for a file, process or bus name before going on. The
 * first wait that fails records an error, and ok() reports it. The scratch path doubles as a tag
 * in the environment, by which the destructors find processes that the bus started. A window
 * process gets commands through a pipe and answers in an output file, which is read again at each
 * poll.
 */
#include "support/gnome_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/desktop_root.h"
#include "support/wait.h"
#include "support/x_session.h"

namespace tarvik::testing {

namespace fs = std::filesystem;

namespace {

// The whole file; what could be read of it when it goes away meanwhile (a process's files under
// /proc do when it ends).
std::string ReadFile(const std::string& path) {
  std::string content;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return content;
  char buffer[4096];
  // Reads until the end or an error instead of asking for the size first, since files under /proc
  // report a size of 0. The byte count given to append keeps the NUL bytes that separate the
  // arguments in a cmdline file.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) content.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return content;
}

// A separator at the very end adds no empty part: "a\nb\n" gives "a" and "b". Empty parts in the
// middle are kept.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// The bus configuration shared by both kinds of session. @SOCKET@ must stay in the text, as the
// constructors replace it at the position find() returns, and replace() throws when given npos.
constexpr char kSystemBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
)";

// The major version of the GNOME Shell the sessions run (this machine's, or the root's); 0 when
// it does not say.
int ShellMajorVersion() {
  // The static makes the program run once per test process; later calls get the stored number, a
  // stored 0 included.
  static const int major = [] {
    TempDir scratch;
    const std::string out = scratch.path() + "/version";
    ChildProcess version(InDesktopSystem({"gnome-shell", "--version"}, {}), {}, {}, out);
    // The output is complete only once the program has ended. After 30 seconds whatever is in the
    // file is used.
    WaitUntil([&] { return !version.Running(); }, std::chrono::seconds(30));
    // "GNOME Shell 48.7"
    const std::string text = ReadFile(out);
    const auto at = text.find("GNOME Shell ");
    // 12 is the length of "GNOME Shell ", and atoi stops at the dot, so "GNOME Shell 48.7" gives
    // 48.
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 12);
  }();
  return major;
}

// Makes <prefix>/bin/tarvik32 a link to `program` (this test's executable when empty): the
// program the extension in <prefix>/.../gnome-shell/extensions/ serves.
void InstallProgramLink(const std::string& prefix, std::string program) {
  std::error_code ec;
  if (program.empty()) program = fs::read_symlink("/proc/self/exe", ec).string();
  fs::create_directories(prefix + "/bin", ec);
  const std::string link = prefix + "/bin/tarvik32";
  // The link is made under a second name and renamed over the old one, so a running Shell finds
  // either the old or the new program, never a gap. A leftover .new is removed first because
  // create_symlink fails on an existing name. Errors end up in ec and are not reported to the
  // caller.
  fs::remove(link + ".new", ec);
  fs::create_symlink(program, link + ".new", ec);
  fs::rename(link + ".new", link, ec);
}

}  // namespace

// Searches the whole text of each metadata.json for the major version in quotes, so version 4
// would look for "4" and not match "48". The first fitting directory wins. A form that lists only
// "0" is returned just when no other fits, and the result is empty when there is neither or the
// directory cannot be read. An entry without metadata reads as empty text and matches nothing.
std::string ExtensionFormFor(const std::string& extensionsDir) {
  const std::string wanted = "\"" + std::to_string(ShellMajorVersion()) + "\"";
  std::error_code ec;
  std::string outOfDate;
  for (const auto& entry : fs::directory_iterator(extensionsDir, ec)) {
    const std::string metadata = ReadFile(entry.path().string() + "/metadata.json");
    if (metadata.find(wanted) != std::string::npos) return entry.path().filename().string();
    // A test's form made out of date on purpose lists no Shell but "0".
    if (metadata.find("[\"0\"]") != std::string::npos) outOfDate = entry.path().filename().string();
  }
  return outOfDate;
}

namespace {

std::string FormFor(const std::string& extensionsDir) { return ExtensionFormFor(extensionsDir); }

}  // namespace

// The order matters: files and settings first, then the system bus, then the session bus with the
// Shell inside it, then Xwayland and the names on the bus. Each wait gets the full `timeout`, so a
// slow start may take several times that long. A failure returns early instead of throwing, so the
// destructor still runs and ends what was already started.
GnomeSession::GnomeSession(const std::string& extensionsDir, Extension extension, std::chrono::milliseconds timeout,
                           const std::vector<std::string>& alsoEnabled, int monitors) {
  const std::string root = dir_.path();
  if (root.empty()) {
    Fail("no scratch directory");
    return;
  }
  // The tag is put into the environment as TARVIK_GNOME_SESSION, and Xwayland, the Shell and the
  // helpers are looked up by it.
  tag_ = root;
  extensionsDir_ = extensionsDir;
  uuid_ = FormFor(extensionsDir);
  if (uuid_.empty()) {
    Fail("no form of the extension in " + extensionsDir + " fits GNOME Shell " + std::to_string(ShellMajorVersion()));
    return;
  }
  const std::string home = root + "/home", config = root + "/config", data = root + "/data",
                    systemData = root + "/system-data", cache = root + "/cache", runtime = root + "/runtime";
  std::error_code ec;
  for (const std::string& d : {home, config + "/glib-2.0/settings", data + "/gnome-shell/extensions",
                               systemData + "/gnome-shell/extensions", cache, runtime}) {
    fs::create_directories(d, ec);
  }
  // The XDG base directory rules want the runtime directory open to its owner alone (0700).
  fs::permissions(runtime, fs::perms::owner_all, ec);
  InstallProgramLink(root, {});
  // Both forms, as the package installs them.
  if (extension != Extension::Absent) {
    // The copy goes to the user's data directory, or for InstalledForAll to the system one that
    // XDG_DATA_DIRS names below. With Absent nothing is copied, but uuid_ is already set, so
    // InstallExtension and SetExtensionEnabled can be used later.
    fs::copy(extensionsDir, (extension == Extension::InstalledForAll ? systemData : data) + "/gnome-shell/extensions",
             fs::copy_options::recursive, ec);
    if (ec) {
      Fail("cannot copy the extension from " + extensionsDir);
      return;
    }
  }
  std::vector<std::string> enabled;
  // Installed and InstalledForAll stay out of the list: the files are there, but the settings do
  // not enable them.
  if (extension == Extension::Enabled || extension == Extension::EnabledNotWaited) enabled.push_back(uuid_);
  for (const std::string& given : alsoEnabled) {
    // A directory of forms stands for the one that fits the Shell.
    const std::string other = fs::exists(given + "/metadata.json") ? given : given + "/" + FormFor(given);
    // The directory's name is the uuid, so the copy must keep that name.
    const std::string uuid = fs::path(other).filename().string();
    fs::copy(other, data + "/gnome-shell/extensions/" + uuid, fs::copy_options::recursive, ec);
    if (ec) {
      Fail("cannot copy the extension from " + other);
      return;
    }
    enabled.push_back(uuid);
  }
  // The machine's own data directories stay: the Shell finds its settings' schemas there.
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  // Once XDG_DATA_DIRS is set, the standard defaults no longer apply by themselves, so they are
  // written out when the machine's variable is unset or empty.
  dataDirs_ = systemData + ":" + (dataDirs != nullptr && *dataDirs != '\0' ? dataDirs : "/usr/local/share:/usr/share");
  // The settings of this session, in the keyfile that GSETTINGS_BACKEND=keyfile reads.
  std::string list;
  // Builds a list in GVariant text: the uuids a and b give 'a', 'b'.
  for (const std::string& uuid : enabled) list += (list.empty() ? "'" : ", '") + uuid + "'";
  // An empty list needs its type written out (@as []), because a bare [] does not say what it
  // holds. The temporary stream closes at the end of the statement, so the file is complete before
  // the Shell starts.
  std::ofstream(config + "/glib-2.0/settings/keyfile")
      << "[org/gnome/shell]\nenabled-extensions=" << (list.empty() ? "@as []" : "[" + list + "]") << "\n";

  std::string busConfig = kSystemBusConfig;
  const std::string systemSocket = root + "/system_bus_socket";
  // 8 is the length of "@SOCKET@".
  busConfig.replace(busConfig.find("@SOCKET@"), 8, systemSocket);
  std::ofstream(root + "/system.conf") << busConfig;
  const std::map<std::string, std::string> env{
      {"HOME", home},
      {"XDG_CONFIG_HOME", config},
      {"XDG_DATA_HOME", data},
      {"XDG_DATA_DIRS", dataDirs_},
      {"XDG_CACHE_HOME", cache},
      {"XDG_RUNTIME_DIR", runtime},
      {"GSETTINGS_BACKEND", "keyfile"},
      {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + systemSocket},
      {"TARVIK_GNOME_SESSION", tag_},
      {"NO_AT_BRIDGE", "1"},
  };
  // With --nofork the daemon stays the process started here, so Stop() in the destructor reaches
  // it.
  systemBus_ = ChildProcess({"dbus-daemon", "--config-file=" + root + "/system.conf", "--nofork"}, env, {},
                            root + "/system-bus.log");
  if (!WaitUntil([&] { return fs::exists(systemSocket); }, timeout)) {
    Fail("the system bus did not start");
    return;
  }
  // The socket of this name lies in XDG_RUNTIME_DIR, which is this session's own; the process id
  // also keeps test processes apart by name.
  wayland_ = "tarvik-gnome-" + std::to_string(::getpid());
  const std::string busFile = root + "/session-bus";
  // The session bus and the settings' directories are set before the bus starts: it hands its
  // environment to every helper it starts for the Shell.
  // The session bus listens in the scratch directory, which a root shares with this machine.
  WriteSessionBusConfig(root + "/session-bus.conf", runtime);
  std::string shellMonitors;
  // A count of 0 or less still gives one monitor; 2 gives the option twice.
  for (int i = 0; i < std::max(monitors, 1); ++i) shellMonitors += " --virtual-monitor 1280x800";
  // The machine's displays and session bus are removed from the environment so that the Shell
  // cannot join them. In the sh script $0 is busFile and $1 the Wayland display name. The address
  // is written to a .new file and moved into place, so busFile is complete as soon as it exists.
  // The exec puts the Shell in the place of sh, so dbus-run-session ends the bus when the Shell
  // ends.
  shell_ = ChildProcess(InDesktopSystem({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "DBUS_SESSION_BUS_ADDRESS",
                                         "dbus-run-session", "--config-file=" + root + "/session-bus.conf", "--", "sh",
                                         "-c",
                                         "printf %s \"$DBUS_SESSION_BUS_ADDRESS\" > \"$0.new\" && mv \"$0.new\" \"$0\" && "
                                         "exec gnome-shell --headless --wayland --wayland-display \"$1\"" + shellMonitors,
                                         busFile, wayland_},
                                        {root}),
                        env, {}, root + "/shell.log");
  if (!WaitUntil([&] { return fs::exists(busFile); }, timeout)) {
    Fail("no session bus");
    return;
  }
  // printf %s wrote no newline, so the content is the address as it stands.
  busAddress_ = ReadFile(busFile);
  // Mutter picks the X display itself; its Xwayland's command line names it and the
  // authority file.
  if (!WaitUntil(
          [&] {
            // The tag tells this session's Xwayland from another on the machine, such as that of
            // the desktop the test runs on.
            const pid_t xwayland = FindTaggedProcess("Xwayland", "TARVIK_GNOME_SESSION", tag_);
            if (xwayland == 0) return false;
            const std::vector<std::string> args = Split(ReadFile("/proc/" + std::to_string(xwayland) + "/cmdline"), '\0');
            // Argument 0 is the program itself. A command line of Xwayland, :1, -auth, /run/a
            // gives display_ ":1" and xauthority_ "/run/a". If either is still missing, the next
            // poll reads it again.
            for (std::size_t i = 1; i < args.size(); ++i) {
              if (args[i].size() > 1 && args[i][0] == ':') display_ = args[i];
              if (args[i] == "-auth" && i + 1 < args.size()) xauthority_ = args[i + 1];
            }
            return !display_.empty() && !xauthority_.empty();
          },
          timeout, std::chrono::milliseconds(20))) {
    Fail("no Xwayland");
    return;
  }
  // The Shell is up once it answers on the bus; the extension once its name is there.
  if (!WaitUntil([&] { return BusHasName("org.gnome.Shell"); }, timeout, std::chrono::milliseconds(50))) {
    Fail("GNOME Shell did not come up");
    return;
  }
  // EnabledNotWaited skips this wait, so a session whose extension never appears on the bus still
  // counts as ok().
  if (extension == Extension::Enabled &&
      !WaitUntil([&] { return BusHasName("org.example.Tarvik32.Shell"); }, timeout, std::chrono::milliseconds(50))) {
    Fail("the extension did not come up");
  }
}

// The Shell goes first, then the tagged helpers it leaves behind, and the system bus last, since
// the others may still be using it. Clients started with ClientEnvironment() carry the same tag.
GnomeSession::~GnomeSession() {
  shell_.Stop();
  // What the bus started for the Shell carries its environment.
  EndProcessesTagged("TARVIK_GNOME_SESSION", tag_);
  systemBus_.Stop();
}

// ok() only tests whether error_ is empty, so setting it here is what marks the session as failed.
// The log is cut to its last 3000 bytes, and is empty when the failure came before the Shell
// started. The constructor ignores the returned false.
bool GnomeSession::Fail(const std::string& why) {
  std::string log = dir_.path().empty() ? std::string() : ReadFile(dir_.path() + "/shell.log");
  if (log.size() > 3000) log = log.substr(log.size() - 3000);
  error_ = why + "\n--- end of the Shell's log ---\n" + log;
  return false;
}

// The directories are spelled out again from dir_ and must match those the constructor made. The
// values are complete only after a successful start, as the display and the bus address are found
// along the way.
std::map<std::string, std::string> GnomeSession::ClientEnvironment() const {
  return {{"WAYLAND_DISPLAY", wayland_},
          {"XDG_RUNTIME_DIR", dir_.path() + "/runtime"},
          {"DISPLAY", display_},
          {"XAUTHORITY", xauthority_},
          {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
          {"HOME", dir_.path() + "/home"},
          {"XDG_CONFIG_HOME", dir_.path() + "/config"},
          {"XDG_DATA_HOME", dir_.path() + "/data"},
          {"XDG_DATA_DIRS", dataDirs_},
          {"GSETTINGS_BACKEND", "keyfile"},
          {"TARVIK_GNOME_SESSION", tag_}};
}

// The command runs through sh, so `args` must already be quoted for it. Error messages are mixed
// into the result by 2>&1, so the text alone does not tell success from failure; `ok` does.
std::string GnomeSession::Gdbus(const std::string& args, bool* ok) const {
  const std::string command = "gdbus call --address '" + busAddress_ + "' " + args + " 2>&1";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (ok) *ok = false;
    return out;
  }
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) out += buffer.data();
  // The output was read to its end before this, so gdbus cannot block on a full pipe while pclose
  // waits for it.
  const int status = ::pclose(pipe);
  if (ok) *ok = status == 0;
  return out;
}

// gdbus prints the answer as (true,) or (false,). The exit status is checked too, since on failure
// the text is an error message.
bool GnomeSession::BusHasName(const std::string& name) const {
  bool ok = false;
  const std::string out = Gdbus("--dest org.freedesktop.DBus --object-path /org/freedesktop/DBus --method "
                                "org.freedesktop.DBus.NameHasOwner " + name, &ok);
  return ok && out.find("true") != std::string::npos;
}

std::string GnomeSession::ExtensionTrouble() const {
  std::string trouble;
  for (const std::string& line : Split(ReadFile(dir_.path() + "/shell.log"), '\n')) {
    // The slashes on both sides of the uuid keep out an extension whose uuid merely begins or ends
    // with this one.
    if (line.find("/gnome-shell/extensions/" + uuid_ + "/") != std::string::npos) trouble += line + "\n";
  }
  return trouble;
}

// shell_.pid() would not do: that process is the wrapper with dbus-run-session in it, and the
// Shell runs below it.
pid_t GnomeSession::ShellPid() const { return FindTaggedProcess("gnome-shell", "TARVIK_GNOME_SESSION", tag_); }

// An empty `path` makes the link point to this test's executable again.
void GnomeSession::ServeProgram(const std::string& path) const { InstallProgramLink(dir_.path(), path); }

void GnomeX11Session::ServeProgram(const std::string& path) const { InstallProgramLink(dir_.path(), path); }

// The copy does not overwrite, so it returns false when the forms are already in the user's
// directory. It fits a session started with Absent or InstalledForAll.
bool GnomeSession::InstallExtension() {
  std::error_code ec;
  fs::copy(extensionsDir_, dir_.path() + "/data/gnome-shell/extensions", fs::copy_options::recursive, ec);
  return !ec;
}

// The call's answer is not looked at beyond its exit status; what decides is whether the
// extension's bus name appears, or goes when `enabled` is false.
bool GnomeSession::SetExtensionEnabled(bool enabled, std::chrono::milliseconds timeout) {
  bool ok = false;
  Gdbus(std::string("--dest org.gnome.Shell --object-path /org/gnome/Shell --method org.gnome.Shell.Extensions.") +
            (enabled ? "EnableExtension " : "DisableExtension ") + uuid_,
        &ok);
  return ok && WaitUntil([&] { return BusHasName("org.example.Tarvik32.Shell") == enabled; }, timeout,
                         std::chrono::milliseconds(50));
}

// Unlike GnomeSession, the session bus gets a process of its own here, apart from the Shell, so
// that RestartShell can replace the Shell without cutting off the clients. Each wait gets the full
// `timeout`, and a failure returns early with error_ set.
GnomeX11Session::GnomeX11Session(const std::string& extensionsDir, std::chrono::milliseconds timeout) {
  const std::string root = dir_.path();
  if (root.empty()) {
    Fail("no scratch directory");
    return;
  }
  tag_ = root;
  const std::string uuid = FormFor(extensionsDir);
  const std::string config = root + "/config", data = root + "/data", runtime = root + "/runtime";
  std::error_code ec;
  for (const std::string& d : {root + "/home", config + "/glib-2.0/settings", data + "/gnome-shell/extensions",
                               root + "/cache", runtime}) {
    fs::create_directories(d, ec);
  }
  fs::permissions(runtime, fs::perms::owner_all, ec);
  InstallProgramLink(root, {});
  fs::copy(extensionsDir, data + "/gnome-shell/extensions", fs::copy_options::recursive, ec);
  if (ec || uuid.empty()) {
    Fail("cannot install the extension from " + extensionsDir);
    return;
  }
  std::ofstream(config + "/glib-2.0/settings/keyfile") << "[org/gnome/shell]\nenabled-extensions=['" << uuid << "']\n";
  std::string busConfig = kSystemBusConfig;
  const std::string systemSocket = root + "/system_bus_socket";
  busConfig.replace(busConfig.find("@SOCKET@"), 8, systemSocket);
  std::ofstream(root + "/system.conf") << busConfig;

  // The X server comes before the environment is put together, because DISPLAY needs the display
  // it picked.
  server_ = std::make_unique<XServer>(1280, 800);
  if (!server_->ok()) {
    Fail("Xvfb did not start");
    return;
  }
  display_ = server_->display();
  // Kept as a member because RestartShell starts each later Shell with the same environment.
  env_ = {
      {"DISPLAY", display_},
      {"HOME", root + "/home"},
      {"XDG_CONFIG_HOME", config},
      {"XDG_DATA_HOME", data},
      {"XDG_CACHE_HOME", root + "/cache"},
      {"XDG_RUNTIME_DIR", runtime},
      {"GSETTINGS_BACKEND", "keyfile"},
      {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + systemSocket},
      {"TARVIK_GNOME_SESSION", tag_},
      {"NO_AT_BRIDGE", "1"},
  };
  systemBus_ = ChildProcess({"dbus-daemon", "--config-file=" + root + "/system.conf", "--nofork"}, env_, {},
                            root + "/system-bus.log");
  if (!WaitUntil([&] { return fs::exists(systemSocket); }, timeout)) {
    Fail("the system bus did not start");
    return;
  }
  // The session bus outlives every Shell: its first program only names it and waits.
  const std::string busFile = root + "/session-bus";
  // dbus-run-session ends its bus when its program ends, so sleep holds the bus open for 100000
  // seconds, a little under 28 hours. The address is passed through a renamed file as in
  // GnomeSession.
  session_ = ChildProcess({"env", "-u", "WAYLAND_DISPLAY", "-u", "DBUS_SESSION_BUS_ADDRESS", "dbus-run-session", "--",
                           "sh", "-c", "printf %s \"$DBUS_SESSION_BUS_ADDRESS\" > \"$0.new\" && mv \"$0.new\" \"$0\" && exec sleep 100000",
                           busFile},
                          env_, {}, root + "/session-bus.log");
  if (!WaitUntil([&] { return fs::exists(busFile); }, timeout)) {
    Fail("no session bus");
    return;
  }
  busAddress_ = ReadFile(busFile);
  // Known only now; from here on the Shells and the clients get it and join this bus.
  env_["DBUS_SESSION_BUS_ADDRESS"] = busAddress_;
  shells_.emplace_back(std::vector<std::string>{"env", "-u", "WAYLAND_DISPLAY", "gnome-shell", "--x11", "--replace"}, env_,
                       std::vector<int>{}, root + "/shell.log");
  // One wait covers both, as the extension runs inside the Shell and its name cannot appear
  // without it.
  if (!WaitUntil([&] { return !Owner("org.example.Tarvik32.Shell").empty(); }, timeout, std::chrono::milliseconds(50))) {
    Fail("GNOME Shell or the extension did not come up");
  }
}

// The Shells stop before the bus they talk on, and the X server goes last, when its clients have
// been ended.
GnomeX11Session::~GnomeX11Session() {
  for (ChildProcess& shell : shells_) shell.Stop();
  session_.Stop();
  EndProcessesTagged("TARVIK_GNOME_SESSION", tag_);
  systemBus_.Stop();
  if (server_) server_->Stop();
}

// Quotes the first Shell's log only; those started by RestartShell write to shell-1.log,
// shell-2.log and so on.
bool GnomeX11Session::Fail(const std::string& why) {
  std::string log = dir_.path().empty() ? std::string() : ReadFile(dir_.path() + "/shell.log");
  if (log.size() > 3000) log = log.substr(log.size() - 3000);
  error_ = why + "\n--- end of the Shell's log ---\n" + log;
  return false;
}

// Drops two settings meant for the session's own processes; the tag stays, so clients carry it
// too.
std::map<std::string, std::string> GnomeX11Session::ClientEnvironment() const {
  std::map<std::string, std::string> env = env_;
  env.erase("NO_AT_BRIDGE");
  env.erase("DBUS_SYSTEM_BUS_ADDRESS");
  return env;
}

// Returns gdbus's raw output, such as (':1.5',), which serves only for comparing. Errors go to
// /dev/null, so a name without an owner gives an empty string. A bus does not hand out a unique
// name twice, so a changed result means another connection owns the name.
std::string GnomeX11Session::Owner(const std::string& name) const {
  if (busAddress_.empty()) return {};
  const std::string command = "gdbus call --address '" + busAddress_ +
                              "' --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus --method "
                              "org.freedesktop.DBus.GetNameOwner " + name + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) out += buffer.data();
    ::pclose(pipe);
  }
  return out;
}

// Needs a session whose first Shell was started, since shells_ must not be empty.
bool GnomeX11Session::RestartShell(std::chrono::milliseconds timeout) {
  const std::string before = Owner("org.example.Tarvik32.Shell");
  // An index instead of a reference, because emplace_back may move the elements.
  const std::size_t old = shells_.size() - 1;
  shells_.emplace_back(std::vector<std::string>{"env", "-u", "WAYLAND_DISPLAY", "gnome-shell", "--x11", "--replace"}, env_,
                       std::vector<int>{}, dir_.path() + "/shell-" + std::to_string(shells_.size()) + ".log");
  return WaitUntil(
      [&] {
        const std::string now = Owner("org.example.Tarvik32.Shell");
        // All three are needed: the old Shell has ended, the name is owned, and by another
        // connection than before. Without the last, the old Shell's name could pass for the new
        // one's.
        return !shells_[old].Running() && !now.empty() && now != before;
      },
      timeout, std::chrono::milliseconds(50));
}

WaylandWindowProcess::WaylandWindowProcess(const GnomeSession& session, const std::string& title, int width, int height,
                                           std::chrono::milliseconds timeout,
                                           const std::function<void()>& meanwhile)
    : WaylandWindowProcess(session.ClientEnvironment(), title, width, height, timeout, meanwhile) {}

WaylandWindowProcess::WaylandWindowProcess(const std::map<std::string, std::string>& clientEnv, const std::string& title,
                                           int width, int height, std::chrono::milliseconds timeout,
                                           const std::function<void()>& meanwhile) {
  int fds[2];
  // toChild_ stays -1 and ok_ false, so Command() returns false and Stop() closes nothing.
  if (::pipe(fds) != 0) return;
  // The writing end is closed on exec, so no started program holds a copy; otherwise the window
  // would never see the end of its input.
  toChild_ = fds[1];
  ::fcntl(toChild_, F_SETFD, FD_CLOEXEC);
  std::map<std::string, std::string> env = clientEnv;
  // The child finds the reading end by this number, so the descriptor is also handed to
  // ChildProcess to be passed on.
  env["TARVIK_COMMAND_FD"] = std::to_string(fds[0]);
  // Qt's Wayland client leaves allocations of libwayland-client behind at exit.
  env["ASAN_OPTIONS"] = "detect_leaks=0";
  output_ = dir_.path() + "/output";
  process_ = ChildProcess({TARVIK_WAYLAND_TEST_WINDOW, title, std::to_string(width), std::to_string(height)}, env,
                          {fds[0]}, output_);
  ::close(fds[0]);
  // `meanwhile` runs before each check, every 2 milliseconds or so, on this thread; it lets a
  // caller do work the window depends on to be shown.
  ok_ = process_.pid() != 0 && WaitUntil(
                                   [&] {
                                     if (meanwhile) meanwhile();
                                     return Lines("shown") > 0;
                                   },
                                   timeout, std::chrono::milliseconds(2));
}

WaylandWindowProcess::~WaylandWindowProcess() { Stop(); }

std::string WaylandWindowProcess::Output() const { return ReadFile(output_); }

bool WaylandWindowProcess::Painted() const {
  // Only the start of the line is compared, as more text follows the word.
  for (const std::string& l : Split(ReadFile(output_), '\n'))
    if (l.rfind("painted ", 0) == 0) return true;
  return false;
}

// The whole line must be equal, so "shown" is not counted inside a longer line.
int WaylandWindowProcess::Lines(const std::string& line) const {
  int n = 0;
  for (const std::string& l : Split(ReadFile(output_), '\n')) n += l == line ? 1 : 0;
  return n;
}

bool WaylandWindowProcess::Command(const std::string& line, std::chrono::milliseconds timeout) {
  if (toChild_ < 0) return false;
  // Earlier answers stay in the output file, so they are counted: after two commands `before` is 2
  // and the wait is for a third "ok".
  const int before = Lines("ok");
  const std::string text = line + "\n";
  if (::write(toChild_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return false;
  return WaitUntil([&] { return Lines("ok") > before; }, timeout, std::chrono::milliseconds(5));
}

// May be called more than once, as the destructor calls it again. Setting toChild_ to -1 prevents
// a second close, which could hit a descriptor that has since been given the same number.
void WaylandWindowProcess::Stop() {
  process_.Stop();
  if (toChild_ >= 0) ::close(toChild_);
  toChild_ = -1;
}

}  // namespace tarvik::testing
