// Putting the game on the machine for the current user.
#pragma once

#include <string_view>

#include "error.h"

namespace kz {

// Installs or updates: unpacks the game into `dir`, copies the program file `self` beside
// it, writes the uninstall entry and the shortcuts. The browser profile is never touched. A
// first installation that fails takes back what it made; a failed update leaves the game
// startable and removable.
Error install(std::string_view self, std::string_view dir);

}  // namespace kz
