#include "core/matcher.h"

namespace tarvik {
namespace {

const Text kWildcard = U"*?*";
const Text kClassPrefix = U"CN=";

bool WildcardMatches(const Text& pattern, const Text& title) {
  const auto at = pattern.find(kWildcard);
  if (at == Text::npos) return false;
  const Text before = pattern.substr(0, at);
  const Text after = pattern.substr(at + kWildcard.size());
  // The after-text is looked for from the position the wildcard has in the pattern, not from
  // where the before-text was found in the title.
  const std::size_t wildcardPosition = at + 1;
  return (before.empty() || text::Contains(title, before)) &&
         (after.empty() || text::ContainsFrom(title, after, wildcardPosition));
}

}  // namespace

int MatchWindow(const PlacementList& list, const Text& title, const Text& className) {
  int result = kNoEntry;
  for (int i = 0; i < list.EntryCount; ++i) {
    const Text& pattern = list.EntryTitle[static_cast<std::size_t>(i)];
    if (pattern.empty()) continue;
    if (text::Contains(title, text::Trim(pattern))) result = i;
    // The bare wildcard takes the plain test only.
    if (pattern == kWildcard) continue;
    if (WildcardMatches(pattern, title)) result = i;
    if (pattern.compare(0, kClassPrefix.size(), kClassPrefix) == 0 &&
        text::Contains(className, text::Trim(pattern.substr(kClassPrefix.size())))) {
      result = i;
    }
  }
  for (int i = 0; i < list.EntryCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (IsNonTarget(list.EntryPlace[k]) && text::Contains(title, text::Trim(list.EntryTitle[k]))) result = kNoEntry;
  }
  return result;
}

}  // namespace tarvik
