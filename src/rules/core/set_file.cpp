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

// The test the editor makes of a line it selects: characters 5, 10, 15 and 20 of the entry's line
// are ",,,:" or "***:", so that a misplaced comma or colon is told at Save as at selection.
bool HasGoodSeparators(const Text& place, const Text& title) {
  const auto at = [&](std::size_t position) -> char32_t {
    const std::size_t i = position - 1;
    if (i < place.size()) return place[i];
    if (i == place.size()) return U':';
    return i - place.size() - 1 < title.size() ? title[i - place.size() - 1] : U'\0';
  };
  const char32_t separators[] = {at(5), at(10), at(15), at(20)};
  const auto is = [&](std::u32string_view expected) { return std::u32string_view(separators, 4) == expected; };
  return is(U",,,:") || is(U"***:");
}

// The limit of the file at `path` as it is now: by its stamp when that tells the size, else by
// its bytes. nullopt: it cannot be read.
std::optional<SetFileLimit> LimitOfFile(Files& files, const std::string& path, std::optional<std::string>* read) {
  if (const auto stamp = files.Stamp(path); stamp && stamp->size > kMaxSetFileBytes) return SetFileLimit::FileSize;
  auto bytes = files.ReadFile(path);
  if (!bytes) return std::nullopt;
  const SetFileLimit limit = SetFileOverLimit(*bytes);
  if (read) *read = std::move(bytes);
  return limit;
}

// The bytes an entry line is written in: UTF-8, on one line whatever put a line break into it.
std::string EntryBytes(const Text& line) { return text::ToUtf8(text::FlattenLineBreaks(line)); }

}  // namespace

SetFileLimit SetFileOverLimit(std::string_view bytes) {
  if (bytes.size() > kMaxSetFileBytes) return SetFileLimit::FileSize;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    if (end - start > kMaxSetFileLineBytes) return SetFileLimit::LineLength;
    start = end + 1;
  }
  return SetFileLimit::None;
}

std::string SetFileName(int n) { return "TARVIK_" + std::to_string(n) + ".INI"; }

std::string SetFilePath(Files& files, const std::string& programDir, const std::string& setFileName) {
  return ResolveInDirectory(files, programDir, setFileName);
}

bool LoadPlacementList(Files& files, const std::string& programDir, const std::string& setFileName,
                       PlacementList& list, SetFileLimit* overLimit) {
  list.EntryCount = 0;
  list.Rows.clear();
  list.UnusedLines.clear();
  list.LinesAsRead.clear();
  list.ByteOrderMarks.clear();
  std::optional<std::string> bytes;
  const auto limit = LimitOfFile(files, SetFilePath(files, programDir, setFileName), &bytes);
  if (overLimit) *overLimit = limit.value_or(SetFileLimit::None);
  if (!limit || *limit != SetFileLimit::None) return false;
  std::string_view content = *bytes;
  // Byte-order marks that editors put in front (some more than once) are no part of the first line;
  // they go back in front at a save.
  while (content.starts_with(kUtf8ByteOrderMark)) {
    content.remove_prefix(kUtf8ByteOrderMark.size());
    list.ByteOrderMarks += kUtf8ByteOrderMark;
  }
  // Each line in its own encoding: a line added by an editor of another encoding leaves the others
  // readable. Lines beyond the list's capacity are kept as read, to be written back after the
  // entries.
  std::vector<std::optional<std::string_view>> asRead;  // per entry: its bytes when its entry writes others
  text::ForEachLine(content, [&](std::string_view lineBytes) {
    if (list.EntryCount >= kListCapacity) {
      list.UnusedLines.emplace_back(lineBytes);
      return true;
    }
    const Text line = text::DecodeLine(lineBytes);
    auto parts = SplitLoadedLine(line);
    const bool writtenAlike = text::IsValidUtf8(lineBytes) && EntryBytes(EntryLine(parts.place, parts.title)) == lineBytes;
    asRead.push_back(writtenAlike ? std::nullopt : std::optional(lineBytes));
    const auto i = static_cast<std::size_t>(list.EntryCount);
    list.EntryPlace[i] = std::move(parts.place);
    list.EntryTitle[i] = std::move(parts.title);
    list.Rows.push_back(line);
    ++list.EntryCount;
    return true;
  });
  // Every entry that reads like one of those lines takes its place in the order, kept or not.
  for (std::size_t i = 0; i < asRead.size(); ++i) {
    if (asRead[i]) list.LinesAsRead[EntryLine(list.EntryPlace[i], list.EntryTitle[i])];
  }
  for (std::size_t i = 0; i < asRead.size() && !list.LinesAsRead.empty(); ++i) {
    const auto kept = list.LinesAsRead.find(EntryLine(list.EntryPlace[i], list.EntryTitle[i]));
    if (kept == list.LinesAsRead.end()) continue;
    kept->second.push_back(asRead[i] ? std::optional<std::string>(*asRead[i]) : std::nullopt);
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
    bytes += asRead != nullptr && *asRead ? **asRead : EntryBytes(line);
    bytes += "\r\n";
  }
  for (const std::string& line : list.UnusedLines) bytes += line + "\r\n";
  if (!bytes.empty()) bytes.insert(0, list.ByteOrderMarks);
  return bytes;
}

bool SavePlacementList(Files& files, const std::string& programDir, const std::string& setFileName,
                       const PlacementList& list, BadLineReport& report) {
  for (int i = 0; i < list.EntryCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!HasGoodSeparators(list.EntryPlace[k], list.EntryTitle[k])) {
      report.BadLineIndex = i;
      report.BadLineFound = true;
    }
  }
  const std::string path = SetFilePath(files, programDir, setFileName);
  const std::string bytes = SetFileBytes(list);
  if (SetFileOverLimit(bytes) != SetFileLimit::None) return false;
  // A file that exists but cannot be read, or is beyond a limit, was never loaded into the list:
  // replacing it would lose all of it.
  if (files.FindInDirectory(programDir, setFileName)) {
    const auto limit = LimitOfFile(files, path, nullptr);
    if (!limit || *limit != SetFileLimit::None) return false;
  }
  return files.ReplaceFile(path, bytes);
}

}  // namespace tarvik
