#include "core/matcher.h"

namespace tarvik {
namespace {

// Every test works on views of the entry's pattern: a cycle copies no pattern, however long.
constexpr std::u32string_view kWildcard = U"*?*";
constexpr std::u32string_view kClassPrefix = U"CN=";

bool WildcardMatches(std::u32string_view pattern, std::u32string_view title) {
  // Both texts around the wildcard must be in the title: a pattern longer than two titles and the
  // wildcard cannot pass, and is not searched (a cycle costs the same whatever the patterns' length).
  if (pattern.size() > 2 * title.size() + kWildcard.size()) return false;
  const auto at = pattern.find(kWildcard);
  if (at == std::u32string_view::npos) return false;
  const std::u32string_view before = pattern.substr(0, at);
  const std::u32string_view after = pattern.substr(at + kWildcard.size());
  // The after-text is looked for from the position the wildcard has in the pattern, not from
  // where the before-text was found in the title.
  const std::size_t wildcardPosition = at + 1;
  return (before.empty() || text::Contains(title, before)) &&
         (after.empty() || text::ContainsFrom(title, after, wildcardPosition));
}

// `t` as the capture writes a title: line breaks and control characters as spaces. Only a text
// that holds any is copied (into `flat`).
std::u32string_view Flattened(const Text& t, Text& flat) {
  if (!text::HasControls(t)) return t;
  flat = text::FlattenControls(t);
  return flat;
}

}  // namespace

int MatchWindow(const PlacementList& list, const Text& rawTitle, const Text& rawClassName) {
  // A title is matched flattened, against patterns flattened, as the capture takes it into an
  // entry: a title with a line break is found by the entry captured from it.
  Text flatTitle, flatClassName, flatPattern;
  const std::u32string_view title = Flattened(rawTitle, flatTitle);
  const std::u32string_view className = Flattened(rawClassName, flatClassName);
  int result = kNoEntry;
  for (int i = 0; i < list.EntryCount; ++i) {
    const std::u32string_view pattern = Flattened(list.EntryTitle[static_cast<std::size_t>(i)], flatPattern);
    if (pattern.empty()) continue;
    if (text::Contains(title, text::TrimmedView(pattern))) result = i;
    // The bare wildcard takes the plain test only.
    if (pattern == kWildcard) continue;
    if (WildcardMatches(pattern, title)) result = i;
    if (pattern.starts_with(kClassPrefix) &&
        text::Contains(className, text::TrimmedView(pattern.substr(kClassPrefix.size())))) {
      result = i;
    }
  }
  for (int i = 0; i < list.EntryCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (IsNonTarget(list.EntryPlace[k]) &&
        text::Contains(title, text::TrimmedView(Flattened(list.EntryTitle[k], flatPattern)))) {
      result = kNoEntry;
    }
  }
  return result;
}

}  // namespace tarvik
