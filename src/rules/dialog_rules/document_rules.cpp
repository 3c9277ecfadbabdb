#include "dialog_rules/document_rules.h"

#include "core/text_lines.h"
#include "resources/texts.h"

namespace tarvik {

Text ViewerCaption(const Text& docName) { return Text(texts::kViewerCaptionBefore) + docName + texts::kViewerCaptionAfter; }

DocumentView LoadDocument(Files& files, const ProgramLayout& layout, const Text& docName, MessageBoxes& boxes) {
  DocumentView view{ViewerCaption(docName), {}};
  // The document is one of the files the program ships: looked up as every other one is.
  const auto found = FindShippedFile(files, layout, text::ToUtf8(docName));
  const auto stamp = found ? files.Stamp(found->Path()) : std::nullopt;
  const bool tooLarge = stamp && stamp->size > kMaxDocumentBytes;
  auto bytes = found && !tooLarge ? files.ReadFile(found->Path()) : std::nullopt;
  if (tooLarge || (bytes && bytes->size() > kMaxDocumentBytes)) {
    boxes.Show(docName + texts::kDocumentTooLarge, texts::kDocumentNotFoundTitle, MessageStyle::Exclamation);
    return view;
  }
  if (!bytes) {
    boxes.Show(docName + texts::kDocumentNotFound, texts::kDocumentNotFoundTitle, MessageStyle::Exclamation);
    return view;
  }
  view.lines = text::SplitLines(text::DecodeFileBytes(*bytes));
  return view;
}

}  // namespace tarvik
