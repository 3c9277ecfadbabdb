// What opening the document viewer costs with a large manual: builds the viewer (which reads
// the document and fills its list) on the offscreen platform, and prints how long the program's
// event loop was held and the memory the process then holds.
//   document_viewer_bench [megabytes]   (default 54)
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "ports/message_boxes.h"
#include "platform/posix/posix_files.h"
#include "ui/dialogs/form6_document_viewer.h"

namespace {

class Silent : public tarvik::MessageBoxes {
 public:
  int Show(const tarvik::Text&, const tarvik::Text&, tarvik::MessageStyle) override {
    ++shown;
    return tarvik::kAnswerOk;
  }
  int shown = 0;
};

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string name;
  long value = 0;
  while (in >> name) {
    if (name == key) {
      in >> value;
      return value;
    }
    std::getline(in, name);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long megabytes = argc > 1 ? std::atol(argv[1]) : 54;
  const auto dir = std::filesystem::temp_directory_path() / ("tarvik-viewer-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(dir / "TARVIK32.DOC", std::ios::binary);
    const std::string line = "A line of the manual, as long as the lines of a real one are ......\r\n";
    for (long written = 0; written < (megabytes << 20); written += static_cast<long>(line.size())) out << line;
  }
  tarvik::PosixFiles files;
  Silent boxes;
  const std::string d = dir.string() + "/";
  const long before = StatusKb("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  {
    tarvik::Form6Dialog viewer(tarvik::DialogContext{}, files, tarvik::ProgramLayout{false, d, {d}}, U"TARVIK32.DOC",
                               boxes);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("| TARVIK32.DOC of %ld MB in the viewer | event loop held %.0f ms | RSS %ld MB (before %ld MB), peak %ld MB | %d message |\n",
                megabytes, ms, StatusKb("VmRSS:") / 1024, before / 1024, StatusKb("VmHWM:") / 1024, boxes.shown);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
