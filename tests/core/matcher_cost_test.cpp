// What one match costs beyond its comparisons: nothing is allocated, so no pattern is copied,
// however long the patterns are. A program of its own, since it counts every allocation.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/list_builder.h"
#include "core/matcher.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// The replacements pair malloc with free themselves.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tarvik {
namespace {

TEST(MatcherCost, AMatchCopiesNoPattern) {
  const Text big(1 << 20, U'x');
  const Text place = U"0000,0000,0000,0000";
  // Every form and both passes: plain with blanks around it, wildcard, class, non-target.
  const PlacementList list = testing::MakeList({
      {place, U"  " + big + U"  "},
      {place, big + U"*?*" + big},
      {place, U"CN=  " + big + U"  "},
      {place, U"Memo"},
      {kNonTargetMarker, U"  " + big + U"  "},
  });
  const Text title = U"Memo - a window";
  const Text className = U"memo.Memo";
  const long before = g_allocations.load();
  const int matched = MatchWindow(list, title, className);
  const long allocations = g_allocations.load() - before;
  EXPECT_EQ(matched, 3);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace tarvik
