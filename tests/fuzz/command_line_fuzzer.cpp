// The command-line splitter of the program starter: the words are the line's characters in order,
// without the quotes and without the blanks between words; nothing else is taken out or added.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "checks.h"
#include "platform/posix/detached_program_starter.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> words = SplitCommandLine(line);

  std::string kept;
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted || std::string_view(" \t\r\n").find(c) == std::string_view::npos) {
      kept.push_back(c);
    }
  }
  std::string joined;
  for (const std::string& w : words) {
    fuzz::Check(w.find('"') == std::string::npos, "a word holds no quote");
    joined += w;
  }
  fuzz::Check(joined == kept, "the words are the line without its quotes and separating blanks");
  fuzz::Check(words.size() <= size, "no more words than characters");
  // A line without quotes splits at every run of blanks.
  if (line.find('"') == std::string_view::npos) {
    for (const std::string& w : words) {
      fuzz::Check(!w.empty() && w.find_first_of(" \t\r\n") == std::string::npos, "an unquoted word has no blank");
    }
  }
  return 0;
}
