#include "core/set_file.h"

#include <string_view>

namespace tarvik {
namespace {

// Splits at CR LF, a lone CR or a lone LF. A last line without an end still counts; an empty
// text has no lines.
template <typename Visit>
void ForEachLine(const Text& content, Visit visit) {
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = start;
    while (end < content.size() && content[end] != U'\r' && content[end] != U'\n') ++end;
    if (!visit(content.substr(start, end - start))) return;
    if (end < content.size() && content[end] == U'\r' && end + 1 < content.size() && content[end + 1] == U'\n') ++end;
    start = end + 1;
  }
}

// The bytes of the first `lines` lines of `bytes`, their line ends included. CR and LF are never
// part of a multi-byte character in UTF-8 or in code page 932, so lines can be found before the
// text is decoded.
std::size_t FirstLinesEnd(std::string_view bytes, int lines) {
  std::size_t at = 0;
  for (int n = 0; n < lines && at < bytes.size(); ++n) {
    const std::size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) return bytes.size();
    at = bytes.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
  }
  return at;
}

bool HasGoodSeparators(const Text& place) {
  if (place.size() < 15) return false;
  const Text separators{place[4], place[9], place[14]};
  return separators == U",,," || separators == U"***";
}

}  // namespace

std::string SetFileName(int n) { return "TARVIK_" + std::to_string(n) + ".INI"; }

std::string SetFilePath(Files& files, const std::string& programDir, const std::string& setFileName) {
  return ResolveInDirectory(files, programDir, setFileName);
}

bool LoadPlacementList(Files& files, const std::string& programDir, const std::string& setFileName,
                       PlacementList& list) {
  list.EntryCount = 0;
  list.Rows.clear();
  const auto bytes = files.ReadFile(SetFilePath(files, programDir, setFileName));
  if (!bytes) return false;
  // Only the lines that can be entries are decoded; the encoding is that of the whole file.
  const Text content = text::DecodeFileBytes(*bytes, FirstLinesEnd(*bytes, kListCapacity));
  ForEachLine(content, [&](const Text& line) {
    auto parts = SplitLoadedLine(line);
    const auto i = static_cast<std::size_t>(list.EntryCount);
    list.EntryPlace[i] = std::move(parts.place);
    list.EntryTitle[i] = std::move(parts.title);
    list.Rows.push_back(line);
    ++list.EntryCount;
    return list.EntryCount < kListCapacity;
  });
  return true;
}

std::string SetFileBytes(const PlacementList& list) {
  std::string bytes;
  for (int i = 0; i < list.EntryCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    bytes += text::ToUtf8(EntryLine(list.EntryPlace[k], list.EntryTitle[k]));
    bytes += "\r\n";
  }
  return bytes;
}

bool SavePlacementList(Files& files, const std::string& programDir, const std::string& setFileName,
                       const PlacementList& list, BadLineReport& report) {
  for (int i = 0; i < list.EntryCount; ++i) {
    if (!HasGoodSeparators(list.EntryPlace[static_cast<std::size_t>(i)])) {
      report.BadLineIndex = i;
      report.BadLineFound = true;
    }
  }
  return files.ReplaceFile(SetFilePath(files, programDir, setFileName), SetFileBytes(list));
}

}  // namespace tarvik
