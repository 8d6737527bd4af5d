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

// What the walk learns of one item from one look at it (one open handle on Windows).
struct ItemInfo {
  bool exists = false;
  bool folder = false;
  bool link = false;      // a junction or a symbolic link: removed itself, never entered
  unsigned names = 1;     // the names (hard links) of a file
  std::string finalPath;  // where the system resolves the item; "" when it cannot say
};

// What deleting a tree needs of the system. Paths are full paths.
struct TreeFs {
  std::function<ItemInfo(const std::string& path)> look;
  // The names of the items in a folder.
  std::function<std::vector<std::string>(const std::string& folder)> children;
  // Clears read-only, hidden and system, which make Windows refuse to delete.
  std::function<void(const std::string& path)> clearProtection;
  // Deletes one item: a file's name, an empty folder, or a link itself; silently.
  std::function<void(const std::string& path, bool folder)> remove;
};

// Deletes `path` with everything in it, never acting outside it:
// - a link (junction, symbolic link) is removed itself and never entered;
// - an item that resolves anywhere but where it lies in its folder counts as a link, and one
//   whose final path cannot be read is left alone (what it is cannot be known);
// - read-only and similar marks are cleared only on an item with one name, since marks belong
//   to the file, and a hard link's other name may lie outside;
// what cannot be deleted stays, and the caller sees it still there.
void removeTree(const std::string& path, const TreeFs& fs);

// The install folder as removal finds it.
struct InstallFolder {
  enum Kind { kAbsent, kReal, kLink, kUnknown } kind = kAbsent;
  std::string real;  // where it resolves: the folder the adult is told of when it is no real one
};
InstallFolder lookAtInstallFolder(const std::string& dir, const TreeFs& fs);

// Where removal also deletes outside the install folder: the desktop shortcut and the
// Start-menu folder ("" when the system did not name the folder that holds them).
struct Shortcuts {
  std::string desktopLink;
  std::string menuFolder;
};

// The closing box: its text and flags (information when everything went; otherwise a warning
// that names what was left: the install folder, or the real folder behind it, and any shortcut).
struct RemovalNotice {
  std::string text;
  unsigned flags = 0;
};
RemovalNotice removalNotice(const std::vector<std::string>& left);

// The second phase's deletions: the shortcuts, then the install folder's targets, each retried;
// an install folder that is a link is removed as a link and nothing behind it is touched.
// Returns the closing box.
RemovalNotice removeInstallation(const std::string& dir, bool all, const Shortcuts& links,
                                 const TreeFs& fs, const std::function<void(unsigned)>& sleep);

}  // namespace kz
