// Removal in two processes: a running program file cannot delete itself, so the first
// phase asks and hands over to a copy in the temporary folder, which deletes.
#pragma once

#include <string_view>

namespace kz {

// First phase: asks what to remove and starts the second phase for the install folder `dir`
// from a temporary copy of the program (or runs it here when that copy cannot be started).
void uninstallAsk(std::string_view dir);

// Second phase: deletes the shortcuts, the uninstall entry, the game's documents and the
// program file of `dir`, with `all` the whole folder and the child's profile too, then says so.
void uninstallFinish(std::string_view dir, bool all);

}  // namespace kz
