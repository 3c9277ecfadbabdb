// Set files: the placement list of one settings set, one entry line per text line, in the
// program's directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ports/files.h"
#include "core/placement_list.h"

namespace tarvik {

// "TARVIK_" + n + ".INI" for settings set n (1 to 9).
std::string SetFileName(int n);

// The set file of the active settings set: `programDir` (ending in "/") + `setFileName`,
// found there without regard to letter case.
std::string SetFilePath(Files& files, const std::string& programDir, const std::string& setFileName);

// Far beyond any real set file (201 entries of titles a window can have): a file larger than
// this, or one with a longer line, is not loaded, and a Save does not replace it, so that nothing
// in it is lost.
inline constexpr std::uint64_t kMaxSetFileBytes = 16u << 20;
inline constexpr std::size_t kMaxSetFileLineBytes = 64u << 10;

enum class SetFileLimit { None, FileSize, LineLength };
// Which limit `bytes` pass, if any.
SetFileLimit SetFileOverLimit(std::string_view bytes);

// Reads the set file into `list`: EntryCount and the rows start from nothing, each line becomes an
// entry (see SplitLoadedLine) and a row holding the line exactly as read, up to 201 lines; the
// lines after those are kept in UnusedLines. Lines end at CR LF, a lone CR or a lone LF; each line
// is UTF-8, or code page 932 when it is not valid UTF-8, and a byte-order mark in front of the
// file is no part of it (ByteOrderMarks keeps it). The caller disables Delete and the edit field afterwards (nothing is
// selected after a load). False when the file could not be read, or is beyond a limit
// (`overLimit` then says which; a file too large is not read at all); the list is then empty.
bool LoadPlacementList(Files& files, const std::string& programDir, const std::string& setFileName,
                       PlacementList& list, SetFileLimit* overLimit = nullptr);

// The last entry whose line (place field, colon, title pattern) has neither ",,,:" nor "***:" at
// characters 5, 10, 15 and 20: a misplaced comma, or a colon that is not the 20th character.
// The caller owns the pair: the writer only ever sets BadLineFound, and the Save command resets it.
struct BadLineReport {
  bool BadLineFound = false;
  int BadLineIndex = 0;
};

// The bytes of the set file for `list`: place field + ":" + title pattern and CR LF per entry,
// then the unused lines, after the byte-order marks the loaded file began with. An entry is
// written in UTF-8, a line break inside it as a space, unless it is still the entry of a loaded
// line it would not write alike: that line goes back as it was read (see LinesAsRead). An empty
// list gives no bytes.
std::string SetFileBytes(const PlacementList& list);

// Writes every entry, well-formed or not, and reports malformed place fields in `report`. The
// new content replaces the old file in one step, so a failed write leaves the previous list
// intact. A file that exists but cannot be read, or is beyond a limit, is not replaced, nor is
// one written that would be beyond a limit. True when the file was written.
bool SavePlacementList(Files& files, const std::string& programDir, const std::string& setFileName,
                       const PlacementList& list, BadLineReport& report);

}  // namespace tarvik
