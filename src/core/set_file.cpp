#include "core/set_file.h"

#include <string_view>

#include "core/text_lines.h"

namespace tarvik {
namespace {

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
  list.UnusedLines.clear();
  const auto bytes = files.ReadFile(SetFilePath(files, programDir, setFileName));
  if (!bytes) return false;
  // The encoding is that of the whole file. Lines beyond the list's capacity are kept as read, to
  // be written back after the entries.
  text::ForEachLine(text::DecodeFileBytes(*bytes), [&](const Text& line) {
    if (list.EntryCount >= kListCapacity) {
      list.UnusedLines.push_back(line);
      return true;
    }
    auto parts = SplitLoadedLine(line);
    const auto i = static_cast<std::size_t>(list.EntryCount);
    list.EntryPlace[i] = std::move(parts.place);
    list.EntryTitle[i] = std::move(parts.title);
    list.Rows.push_back(line);
    ++list.EntryCount;
    return true;
  });
  return true;
}

std::string SetFileBytes(const PlacementList& list) {
  std::string bytes;
  for (int i = 0; i < list.EntryCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // An entry is one line, whatever put a line break into it.
    bytes += text::ToUtf8(text::FlattenLineBreaks(EntryLine(list.EntryPlace[k], list.EntryTitle[k])));
    bytes += "\r\n";
  }
  for (const Text& line : list.UnusedLines) bytes += text::ToUtf8(line) + "\r\n";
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
  const std::string path = SetFilePath(files, programDir, setFileName);
  // A file that exists but cannot be read was never loaded into the list: replacing it would lose
  // all of it.
  if (files.FindInDirectory(programDir, setFileName) && !files.ReadFile(path)) return false;
  return files.ReplaceFile(path, SetFileBytes(list));
}

}  // namespace tarvik
