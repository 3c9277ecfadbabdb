// What the layer reads of sway's answers: the tree of outputs, workspaces and windows
// (GET_TREE), a command's outcome (RUN_COMMAND) and a subscription's (SUBSCRIBE). Plain data;
// everything in the answers is taken only as far as its type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "ports/window_system.h"

namespace tarvik::sway {

// A window: a container that shows a client, native Wayland or Xwayland.
struct Window {
  std::uint64_t conId = 0;
  Text title;
  // "instance.Class" of an Xwayland window; a Wayland window's app id in both parts.
  Text className;
  std::optional<std::uint32_t> pid;
  std::uint32_t x11Id = 0;  // Xwayland windows only
  // The outer frame, title bar and border included, in sway's global coordinates.
  Rect outer;
  bool floating = false;
  bool fullscreen = false;
  bool scratchpad = false;  // put away in the scratchpad, not on any workspace
};

struct Output {
  std::string name;
  Rect rect;  // in sway's global coordinates
};

struct Tree {
  // In sway's order (the order GET_OUTPUTS lists the active ones).
  std::vector<Output> outputs;
  // In the tree's order.
  std::vector<Window> windows;
  std::uint64_t focused = 0;  // the focused window's container; 0 when the focus is on none
};

// nullopt when `json` is not a tree.
std::optional<Tree> ParseTree(std::string_view json);

// A command's outcome: every command of the list succeeded, or the first error sway gave.
struct CommandOutcome {
  bool ok = false;
  std::string error;
};
CommandOutcome ParseCommandReply(std::string_view json);

// A subscription's answer: {"success": true}.
bool ParseSubscribeReply(std::string_view json);

}  // namespace tarvik::sway
