#include "core/set_file.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "core/text_lines.h"

namespace tarvik {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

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
  list.LinesAsRead.clear();
  const auto bytes = files.ReadFile(SetFilePath(files, programDir, setFileName));
  if (!bytes) return false;
  std::string_view content = *bytes;
  // Byte-order marks that editors put in front (some more than once) are no part of the first line.
  while (content.starts_with(kUtf8ByteOrderMark)) content.remove_prefix(kUtf8ByteOrderMark.size());
  // Each line in its own encoding: a line added by an editor of another encoding leaves the others
  // readable. Lines beyond the list's capacity are kept as read, to be written back after the
  // entries.
  std::vector<std::optional<std::string_view>> notUtf8;  // per entry: its bytes when not UTF-8
  text::ForEachLine(content, [&](std::string_view lineBytes) {
    if (list.EntryCount >= kListCapacity) {
      list.UnusedLines.emplace_back(lineBytes);
      return true;
    }
    const Text line = text::DecodeLine(lineBytes);
    auto parts = SplitLoadedLine(line);
    notUtf8.push_back(text::IsValidUtf8(lineBytes) ? std::nullopt : std::optional(lineBytes));
    const auto i = static_cast<std::size_t>(list.EntryCount);
    list.EntryPlace[i] = std::move(parts.place);
    list.EntryTitle[i] = std::move(parts.title);
    list.Rows.push_back(line);
    ++list.EntryCount;
    return true;
  });
  // Every entry that reads like one of those lines takes its place in the order, UTF-8 or not.
  for (std::size_t i = 0; i < notUtf8.size(); ++i) {
    if (notUtf8[i]) list.LinesAsRead[EntryLine(list.EntryPlace[i], list.EntryTitle[i])];
  }
  for (std::size_t i = 0; i < notUtf8.size() && !list.LinesAsRead.empty(); ++i) {
    const auto asRead = list.LinesAsRead.find(EntryLine(list.EntryPlace[i], list.EntryTitle[i]));
    if (asRead == list.LinesAsRead.end()) continue;
    asRead->second.push_back(notUtf8[i] ? std::optional<std::string>(*notUtf8[i]) : std::nullopt);
  }
  return true;
}

std::string SetFileBytes(const PlacementList& list) {
  std::string bytes;
  std::map<Text, std::size_t> asReadUsed;
  for (int i = 0; i < list.EntryCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const Text line = EntryLine(list.EntryPlace[k], list.EntryTitle[k]);
    const std::optional<std::string>* asRead = nullptr;
    if (const auto found = list.LinesAsRead.find(line); found != list.LinesAsRead.end()) {
      std::size_t& used = asReadUsed[line];
      asRead = &found->second[std::min(used++, found->second.size() - 1)];
    }
    if (asRead != nullptr && *asRead) {
      bytes += **asRead;
    } else {
      // An entry is one line, whatever put a line break into it.
      bytes += text::ToUtf8(text::FlattenLineBreaks(line));
    }
    bytes += "\r\n";
  }
  for (const std::string& line : list.UnusedLines) bytes += line + "\r\n";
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
