// The file operations that installation and removal share: folders, whole files, one archive
// member written out, and the program's own path. UTF-8 paths in; the platform's text on failure.
#pragma once

#include <string>
#include <string_view>

#include "error.h"
#include "zip.h"

namespace kz {

// Writes the content of one archive member to the file `dst`, creating or truncating it.
Error extract(const ZipArchive& zip, const ZipMember& m, std::string_view dst);

// Creates a folder with every missing parent; the platform's text on failure.
Error makeDirs(std::string_view path);

// Reads a whole file, or writes one, creating or truncating it; the platform's text on failure.
Error readFile(std::string_view path, std::string& out);
Error writeFile(std::string_view path, const std::string& bytes);

// Whether anything exists at `path`.
bool exists(std::string_view path);

// Clears the read-only, hidden and system marks of the item at `path` (attributes `attr`, as
// read): files come back with them from backups and sync tools, and Windows then refuses to
// overwrite or delete them. A wide path, for the removal walk that holds "\\?\" paths.
void clearProtection(const wchar_t* path, unsigned long attr);

// The running program's file as the system reports it, not resolved through links.
std::string selfPath();

// The path resolved to its final form (links followed, long names), without the "\\?\"
// prefix; "" when it cannot be resolved.
std::string resolvedPath(std::string_view path);

}  // namespace kz
