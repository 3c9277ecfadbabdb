// The rules of the document viewer: which file it reads and what it shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ports/files.h"
#include "core/program_layout.h"
#include "core/text.h"
#include "ports/message_boxes.h"

namespace tarvik {

struct DocumentView {
  Text caption;
  std::vector<Text> lines;  // one list row per line, as read and without its line end
};

// "Tarvik ' " + name + " '".
Text ViewerCaption(const Text& docName);

// Far beyond the documents the program ships; a larger one is not read.
inline constexpr std::uint64_t kMaxDocumentBytes = 8u << 20;

// Reads `docName` from the program's files afresh (UTF-8, or code page 932 when the bytes are
// not UTF-8). A file that cannot be read, or is larger than kMaxDocumentBytes, is reported in a
// message box naming it, and the viewer shows no lines.
DocumentView LoadDocument(Files& files, const ProgramLayout& layout, const Text& docName, MessageBoxes& boxes);

}  // namespace tarvik
