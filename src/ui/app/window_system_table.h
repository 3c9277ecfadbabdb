// The ways the program places other programs' windows, one entry each, in the order --help lists
// them; the first serves every session that no other recognises.
#pragma once

#include "platform/posix/start_checks.h"

namespace tarvik {

WindowSystemTable WindowSystems();

}  // namespace tarvik
