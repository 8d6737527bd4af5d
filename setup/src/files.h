// The file operations that installation and removal share: folders, whole files, one archive
// member written out, and the program's own path. UTF-8 paths in; the platform's text on failure.
#pragma once

#include <string>
#include <string_view>

#include "error.h"
#include "removal.h"
#include "zip.h"

namespace kz {

// Writes the content of one archive member to the file `dst`. Like writeFile, it replaces what
// stood there, never writing through a link.
Error extract(const ZipArchive& zip, const ZipMember& m, std::string_view dst);

// Creates a folder with every missing parent; the platform's text on failure.
Error makeDirs(std::string_view path);

// Creates the folder `path` inside `dir` with every missing parent, first replacing any link
// that stands on the way below `dir`, so nothing is written through it to another folder.
Error makeRealDirs(std::string_view dir, std::string_view path);

// Reads a whole file; the platform's text on failure.
Error readFile(std::string_view path, std::string& out);
// Writes a whole file: the new content goes beside it and then takes its name, so a failure
// leaves the old file whole, and a link or hard link standing there is replaced, not written
// through. Read-only and hidden marks are cleared first on a plain file.
Error writeFile(std::string_view path, const std::string& bytes);

// Clears the marks that make Windows refuse to replace the file at `path` (read-only, hidden,
// system), when it is a plain file with one name; a link's target and a hard link's other name
// keep theirs.
void prepareToReplace(std::string_view path);

// Whether anything exists at `path`.
bool exists(std::string_view path);

// The disk as the removal walk sees it (removal.h), through "\\?\" paths, so depth is no limit:
// a browser profile passes 260 characters easily.
TreeFs windowsTree();

// The running program's file as the system reports it, not resolved through links.
std::string selfPath();

// The path resolved to its final form (links followed, long names), without the "\\?\"
// prefix; "" when it cannot be resolved.
std::string resolvedPath(std::string_view path);

}  // namespace kz
