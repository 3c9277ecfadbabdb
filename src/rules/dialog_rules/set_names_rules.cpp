#include "dialog_rules/set_names_rules.h"

#include "settings/profile_keys.h"
#include "settings/default_set_name.h"

namespace tarvik {

SetNameBoxes LoadSetNameBoxes(const std::array<Text, 10>& setNames) {
  SetNameBoxes boxes;
  for (std::size_t k = 0; k < boxes.size(); ++k) boxes[k] = setNames[k + 1];
  return boxes;
}

void ApplySetNames(SetNameBoxes& boxes, std::array<Text, 10>& setNames, const KeyWriter& write,
                   const std::function<void(int setNumber, const Text& name)>& setCaption) {
  for (int n = 1; n <= 9; ++n) {
    Text& box = boxes[static_cast<std::size_t>(n - 1)];
    if (box.empty()) box = DefaultSetName(n);
    Text& name = setNames[static_cast<std::size_t>(n)];
    name = box;
    write(profile_key::SetNameKey(n), name);
    setCaption(n, name);
  }
}

}  // namespace tarvik
