// The pieces of a results table that both benchmark programs print: latencies, counts, numbers
// and errors as table cells, and the machine's load beside them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ports/window_system.h"

namespace tarvik::bench {

struct Latencies {
  std::vector<double> ms;
  double Median() const;        // only when there are some
  std::string Summary() const;  // "median / p90 / max", or "-" when there are none
};

// "placed/opened", "-" for a contestant that placed nothing by design (placed < 0); `near`
// windows not placed but within the target's decorations are named after it.
std::string Count(int placed, int opened, int near = 0);
// A figure in `format`, "-" when it is unknown (negative).
std::string Number(double v, const char* format = "%.0f");
// How a frame is off the target: "left,top,width,height", each the frame's less the target's.
std::string ErrorOf(const Rect& frame, const Rect& target);
// "error ×windows; …", "-" when there are none.
std::string Errors(const std::map<std::string, int>& errors);
// The machine's load average over the last minute, 5 and 15 minutes.
std::string LoadAverage();
// The items of a comma-separated list.
std::vector<std::string> Split(const std::string& list);

}  // namespace tarvik::bench
