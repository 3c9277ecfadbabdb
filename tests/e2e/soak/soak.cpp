// A soak of the real program on Xvfb with openbox: many windows opened and closed, a third of them
// named by the set file, the placed ones kept open until the moved-window register holds more
// than 200 of them. Every matching window that stays in front for a watch cycle must be placed.
// Prints the program's memory (RSS), open file descriptors and X resources after the first 100
// windows, at the end, and at their largest.
//
//   tarvik_soak [--windows 1000] [--in-front-ms 1150] [--keep-open 210]
//
// One watch cycle a second places at most one window a second: a register of more than 200
// placed windows takes more than 200 seconds, whatever the number of windows.
#include <dirent.h>
#include <unistd.h>
#include <xcb/res.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/measuring.h"
#include "support/child_process.h"
#include "support/wait.h"
#include "support/x_client.h"
#include "support/x_session.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

struct Figures {
  long rssKb = 0;
  int fds = 0;
  long xResources = 0;
  std::string xTypes;  // count per resource type
};

long RssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

int OpenFds(pid_t pid) {
  DIR* d = ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
  if (!d) return -1;
  int n = 0;
  while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
  ::closedir(d);
  return n;
}

std::string AtomName(xcb_connection_t* c, xcb_atom_t atom) {
  auto* reply = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
  if (!reply) return "?";
  std::string name(xcb_get_atom_name_name(reply), static_cast<std::size_t>(xcb_get_atom_name_name_length(reply)));
  std::free(reply);
  return name;
}

// Every X resource (windows, pixmaps, graphics contexts, fonts, ...) of the clients of `pid`.
long XResources(xcb_connection_t* c, pid_t pid, std::string* types) {
  xcb_res_client_id_spec_t spec{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
  auto* ids = xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), nullptr);
  if (!ids) return -1;
  long total = 0;
  for (auto it = xcb_res_query_client_ids_ids_iterator(ids); it.rem; xcb_res_client_id_value_next(&it)) {
    if (xcb_res_client_id_value_value_length(it.data) < 1 ||
        static_cast<pid_t>(*xcb_res_client_id_value_value(it.data)) != pid) {
      continue;
    }
    auto* res = xcb_res_query_client_resources_reply(c, xcb_res_query_client_resources(c, it.data->spec.client), nullptr);
    if (!res) continue;
    for (auto t = xcb_res_query_client_resources_types_iterator(res); t.rem; xcb_res_type_next(&t)) {
      total += t.data->count;
      *types += " " + AtomName(c, t.data->resource_type) + ":" + std::to_string(t.data->count);
    }
    *types += ";";
    std::free(res);
  }
  std::free(ids);
  return total;
}

Figures Measure(xcb_connection_t* c, pid_t pid) {
  Figures f{RssKb(pid), OpenFds(pid), 0, {}};
  f.xResources = XResources(c, pid, &f.xTypes);
  return f;
}

void Print(const char* when, const Figures& f) {
  std::printf("%-24s RSS %6ld kB, %3d file descriptors, %5ld X resources (%s)\n", when, f.rssKb, f.fds,
              f.xResources, f.xTypes.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int windows = Arg(argc, argv, "--windows", 1000);
  const auto inFront = std::chrono::milliseconds(Arg(argc, argv, "--in-front-ms", 1150));
  const int keepOpen = Arg(argc, argv, "--keep-open", 210);

  Desktop desktop("openbox", 1024, 768);
  if (!desktop.ok()) {
    std::fprintf(stderr, "%s\n", desktop.error().c_str());
    return 1;
  }
  TempDir scratch;
  const std::string dir = scratch.path() + "/";
  std::filesystem::copy_file(TARVIK32_PROGRAM, dir + "tarvik32");
  std::filesystem::create_directories(dir + "windows");
  std::ofstream(dir + "TARVIK_1.INI", std::ios::binary) << "0400,0300,0100,0100:Soak match\r\n";
  std::ofstream(dir + "windows/WIN.INI", std::ios::binary) << "[Tarvik]\r\nFile_No=1\r\n";
  ChildProcess program({dir + "tarvik32"},
                       {{"DISPLAY", desktop.server.display()}, {"WINDIR", dir + "windows"}, {"QT_QPA_PLATFORM", "xcb"},
                        {"ASAN_OPTIONS", "detect_leaks=0"}},
                       {}, dir + "tarvik32.log");
  XClient x(desktop.server.display());
  if (!WaitUntil([&] { return x.FindClientByTitle("Tarvik 32") != 0; }, 20000ms, 50ms)) {
    std::fprintf(stderr, "the program did not start\n");
    return 1;
  }

  const Rect wanted{100, 100, 500, 400};
  std::deque<xcb_window_t> openMatching, openOthers;
  int matching = 0, placed = 0, missed = 0, mostOpen = 0;
  Figures first{}, peak{};
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < windows && program.Running(); ++i) {
    const bool matches = i % 3 == 0;
    WindowSpec spec;
    spec.title = (matches ? "Soak match " : "Soak other ") + std::to_string(i);
    spec.x = 600;
    spec.y = 400;
    spec.width = 200;
    spec.height = 150;
    const xcb_window_t w = x.Create(spec);
    if (!x.WaitManaged(w)) continue;
    x.Activate(w);
    if (matches) {
      ++matching;
      // In front for a whole watch cycle: it has to be placed by the end of it.
      if (WaitUntil([&] { return x.FrameRect(w) == wanted; }, inFront, 20ms)) {
        ++placed;
      } else {
        ++missed;
      }
      openMatching.push_back(w);
      if (static_cast<int>(openMatching.size()) > keepOpen) {
        x.Destroy(openMatching.front());
        openMatching.pop_front();
      }
    } else {
      openOthers.push_back(w);
      if (openOthers.size() > 4) {
        x.Destroy(openOthers.front());
        openOthers.pop_front();
      }
    }
    x.Sync();
    mostOpen = std::max(mostOpen, static_cast<int>(openMatching.size() + openOthers.size()));
    const Figures now = Measure(x.connection(), program.pid());
    if (i == 99) {
      first = now;
      Print("after 100 windows", first);
    }
    peak.rssKb = std::max(peak.rssKb, now.rssKb);
    peak.fds = std::max(peak.fds, now.fds);
    if (now.xResources > peak.xResources) {
      peak.xResources = now.xResources;
      peak.xTypes = now.xTypes;
    }
    if ((i + 1) % 100 == 0) {
      std::printf("%4d windows, %3d placed, %3d missed, %3zu placed ones open, %3d s\n", i + 1, placed, missed,
                  openMatching.size(),
                  static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count()));
      std::fflush(stdout);
    }
  }
  for (xcb_window_t w : openMatching) x.Destroy(w);
  for (xcb_window_t w : openOthers) x.Destroy(w);
  x.Sync();
  // The tidy-up lets go of the closed windows within 100 ms; give the program a cycle.
  std::this_thread::sleep_for(1500ms);
  const Figures end = Measure(x.connection(), program.pid());
  const bool running = program.Running();

  std::printf("\n%d windows in %lld s, %d matching: %d placed, %d not placed within a cycle; %d open at most\n",
              windows,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count()),
              matching, placed, missed, mostOpen);
  Print("after 100 windows", first);
  Print("at the end, all closed", end);
  Print("largest", peak);
  std::printf("RSS at the end minus after 100 windows: %+ld kB; program %s\n", end.rssKb - first.rssKb,
              running ? "still running" : "ENDED");
  return running && missed == 0 ? 0 : 1;
}
