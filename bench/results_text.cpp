/*
 * Formats benchmark figures as short strings for table cells. The functions share no state; the
 * latency ones sort a copy, so the recorded order of the measurements is kept.
 */
#include "results_text.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace tarvik::bench {

// With an even count this takes the upper of the two middle values: 1, 2, 3, 4 gives 3. An empty
// list has no element to index.
double Latencies::Median() const {
  std::vector<double> s = ms;
  std::sort(s.begin(), s.end());
  return s[s.size() / 2];
}

std::string Latencies::Summary() const {
  if (ms.empty()) return "-";
  std::vector<double> s = ms;
  std::sort(s.begin(), s.end());
  const auto at = [&](double q) {
    // The cap keeps the index inside the list. With 5 values, 0.5 picks index 2 and 0.9 picks
    // index 4.
    return s[std::min(s.size() - 1, static_cast<std::size_t>(q * static_cast<double>(s.size())))];
  };
  char text[96];
  std::snprintf(text, sizeof text, "%.0f / %.0f / %.0f", at(0.5), at(0.9), s.back());
  return text;
}

std::string Count(int placed, int opened, int near) {
  if (placed < 0) return "-";
  std::string out = std::to_string(placed) + "/" + std::to_string(opened);
  return near > 0 ? out + " (+" + std::to_string(near) + " within decorations)" : out;
}

// The format must take exactly one double; text beyond 31 characters is cut off.
std::string Number(double v, const char* format) {
  if (v < 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string Errors(const std::map<std::string, int>& errors) {
  std::string out;
  for (const auto& [error, count] : errors) out += (out.empty() ? "" : "; ") + error + " ×" + std::to_string(count);
  return out.empty() ? "-" : out;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  std::stringstream in(list);
  // "a,,b" keeps an empty middle item, while "a," gives only "a" and an empty list gives no items.
  for (std::string item; std::getline(in, item, ',');) out.push_back(item);
  return out;
}

std::string ErrorOf(const Rect& frame, const Rect& target) {
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", frame.left - target.left, frame.top - target.top,
                frame.Width() - target.Width(), frame.Height() - target.Height());
  return text;
}

}  // namespace tarvik::bench
