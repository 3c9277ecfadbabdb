// The rules of the set names dialog: nine boxes, one per settings set.
#pragma once

#include <array>
#include <functional>

#include "core/text.h"
#include "settings/key_writer.h"

namespace tarvik {

using SetNameBoxes = std::array<Text, 9>;  // box k holds the name of set k + 1

// Load: the boxes show the program's set names (index 1 to 9 of `setNames`).
SetNameBoxes LoadSetNameBoxes(const std::array<Text, 10>& setNames);

// Set: an empty box gets its set's default name; every name is taken unchanged into `setNames`,
// written to its STName key and shown as the caption of its menu item (`setCaption(n, name)`).
void ApplySetNames(SetNameBoxes& boxes, std::array<Text, 10>& setNames, const KeyWriter& write,
                   const std::function<void(int setNumber, const Text& name)>& setCaption);

}  // namespace tarvik
