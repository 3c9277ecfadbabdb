// Lines of a text file as the program reads them: a line ends at CR LF, a lone CR or a lone LF;
// a last line without an end still counts, and an empty text has no lines.
#pragma once

#include <vector>

#include "core/text.h"

namespace tarvik::text {

// Calls `visit(line)` for each line, without its end, until `visit` returns false. `content` is a
// text, or the bytes of a file (a std::string_view) whose lines are decoded one by one.
template <typename Content, typename Visit>
void ForEachLine(const Content& content, Visit visit) {
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = start;
    while (end < content.size() && content[end] != '\r' && content[end] != '\n') ++end;
    if (!visit(content.substr(start, end - start))) return;
    if (end < content.size() && content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

inline std::vector<Text> SplitLines(const Text& content) {
  std::vector<Text> lines;
  ForEachLine(content, [&](const Text& line) {
    lines.push_back(line);
    return true;
  });
  return lines;
}

}  // namespace tarvik::text
