// Putting the game on the machine for the current user, and the file helpers that removal
// shares with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "error.h"
#include "zip.h"

namespace kz {

// Installs or updates: unpacks the game into `dir`, copies the program file `self` beside
// it, writes the shortcuts and the uninstall entry. The browser profile is never touched.
Error install(std::string_view self, std::string_view dir);

// Writes the content of one archive member to the file `dst`, creating or truncating it.
Error extract(const ZipArchive& zip, const ZipMember& m, std::string_view dst);

// Creates a folder with every missing parent; the platform's text on failure.
Error makeDirs(std::string_view path);

// Reads a whole file, or writes one, creating or truncating it; the platform's text on failure.
Error readFile(std::string_view path, std::string& out);
Error writeFile(std::string_view path, const std::string& bytes);

// Whether anything exists at `path`.
bool exists(std::string_view path);

// The running program's file as the system reports it, not resolved through links.
std::string selfPath();

// The path resolved to its final form (links followed, long names), without the "\\?\"
// prefix; "" when it cannot be resolved.
std::string resolvedPath(std::string_view path);

// The install folder, or nothing when LOCALAPPDATA is empty or not an absolute path.
std::optional<std::string> installDir();

}  // namespace kz
