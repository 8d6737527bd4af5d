// The rules of removal that do not need Windows: what the second phase sets out to delete, how
// long it keeps trying, and what it tells the adult at the end. uninstall.cpp carries them out.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "boxes.h"

namespace kz {

// The question that deletes the child's stars, progress and recordings. "Hayır" is its default
// button (MB_DEFBUTTON2), so a stray Enter or Space keeps them.
inline constexpr unsigned kAskAllFlags = mbYesNo | mbIconQ | mbDefButton2;

// The items of the install folder `dir` that removal deletes, in order: the game's documents,
// the program file, the stray script, and with `all` the folder itself.
std::vector<std::string> removalTargets(std::string_view dir, bool all);

// What deleting needs of the system.
struct RemovalOps {
  std::function<void(const std::string& path)> remove;  // deletes what it can, silently
  std::function<bool(const std::string& path)> exists;
  std::function<void(unsigned ms)> sleep;
};

// A virus scanner or indexer may hold a file for a moment after the first process ended:
// each pass deletes every target still there, and passes repeat until none is left or
// `passes` have run, with `pauseMs` between them. Returns the targets still there.
inline constexpr unsigned kRemovalPasses = 11;
inline constexpr unsigned kRemovalPauseMs = 500;
std::vector<std::string> removeWithRetries(const std::vector<std::string>& targets,
                                           const RemovalOps& ops, unsigned passes = kRemovalPasses,
                                           unsigned pauseMs = kRemovalPauseMs);

// The closing box: its text and flags (information when everything went; otherwise a warning
// that names the folder left behind).
struct RemovalNotice {
  std::string text;
  unsigned flags = 0;
};
RemovalNotice removalNotice(std::string_view dir, bool complete);

}  // namespace kz
