// Set file bytes -> placement list -> bytes: loading what was saved gives the same list (but for
// line breaks inside an entry, which the writer turns into blanks), no loaded text holds a
// character that the file did not encode, and an untouched line keeps its bytes.
#include <cstddef>
#include <cstdint>

#include "checks.h"
#include "core/set_file.h"
#include "core/text_lines.h"
#include "memory_files.h"

using namespace tarvik;

namespace {

// The lines of a file's bytes that are not UTF-8, in their order.
std::vector<std::string> LinesNotUtf8(std::string_view bytes) {
  std::vector<std::string> lines;
  text::ForEachLine(bytes, [&](std::string_view line) {
    if (!text::IsValidUtf8(line)) lines.emplace_back(line);
    return true;
  });
  return lines;
}

// Every line of a file's bytes, in their order.
std::vector<std::string> Lines(std::string_view bytes) {
  std::vector<std::string> lines;
  text::ForEachLine(bytes, [&](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz::MemoryFiles files;
  files.content["/p/TARVIK_1.INI"] = bytes;
  PlacementList list;
  fuzz::Check(LoadPlacementList(files, "/p/", "TARVIK_1.INI", list), "an existing file loads");
  fuzz::Check(list.EntryCount >= 0 && list.EntryCount <= kListCapacity, "at most 201 entries");
  fuzz::Check(list.Rows.size() == static_cast<std::size_t>(list.EntryCount), "one row per entry");
  for (int i = 0; i < list.EntryCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    for (const Text* t : {&list.EntryPlace[k], &list.EntryTitle[k], &list.Rows[k]}) {
      for (const char32_t c : *t) {
        fuzz::Check(fuzz::IsScalar(c) && c != U'\r' && c != U'\n', "a loaded line holds no line end or non-character");
      }
    }
    fuzz::Check(text::Trim(list.EntryTitle[k]) == list.EntryTitle[k], "a loaded title pattern has no outer blanks");
  }
  if (text::IsValidUtf8(bytes) && bytes.find("\xEF\xBB\xBF") != 0) {
    Text rows;
    for (const Text& row : list.Rows) rows += row;
    fuzz::Check(text::ToUtf8(rows).size() <= bytes.size(), "rows come from the file's bytes");
  }

  BadLineReport report;
  fuzz::Check(SavePlacementList(files, "/p/", "TARVIK_1.INI", list, report), "the list saves");
  const std::string saved = files.content["/p/TARVIK_1.INI"];
  fuzz::Check(text::IsValidUtf8(saved) || !text::IsValidUtf8(bytes), "a UTF-8 set file saves as UTF-8");
  fuzz::Check(LinesNotUtf8(saved) == LinesNotUtf8(bytes), "a save keeps every line that is not UTF-8 as it was");
  if (list.EntryCount > 0) {
    fuzz::Check(Lines(saved) == Lines(bytes), "a save of an untouched list keeps every line, byte-order marks and all");
  }
  PlacementList again;
  fuzz::Check(LoadPlacementList(files, "/p/", "TARVIK_1.INI", again), "the saved file loads");
  fuzz::Check(again.EntryCount == list.EntryCount, "saving and loading keeps the number of entries");
  for (int i = 0; i < list.EntryCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // The writer puts no line break inside an entry (each becomes a blank), but for a line that
    // goes back as it was read; otherwise the entry comes back as it was.
    const auto flattened = SplitLoadedLine(text::FlattenLineBreaks(EntryLine(list.EntryPlace[k], list.EntryTitle[k])));
    const bool asRead = again.EntryPlace[k] == list.EntryPlace[k] && again.EntryTitle[k] == list.EntryTitle[k];
    fuzz::Check(asRead || again.EntryPlace[k] == flattened.place, "saving and loading keeps each place field");
    fuzz::Check(asRead || again.EntryTitle[k] == flattened.title, "saving and loading keeps each title pattern");
  }
  // A line break inside an entry became a blank at the first save and may since have been trimmed
  // away; from then on, and at once for every other list, saving is a fixed point.
  bool hadBreaks = false;
  for (int i = 0; i < list.EntryCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const Text line = EntryLine(list.EntryPlace[k], list.EntryTitle[k]);
    hadBreaks = hadBreaks || text::FlattenLineBreaks(line) != line;
  }
  if (!hadBreaks) {
    fuzz::Check(SetFileBytes(again) == saved, "a saved file saves again byte for byte");
  } else {
    const std::string second = SetFileBytes(again);
    files.content["/p/TARVIK_1.INI"] = second;
    PlacementList third;
    fuzz::Check(LoadPlacementList(files, "/p/", "TARVIK_1.INI", third), "the saved file loads");
    fuzz::Check(SetFileBytes(third) == second, "a file saved twice saves again byte for byte");
  }
  return 0;
}
