// Finding the browser and opening the game in it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "error.h"

namespace kz {

// A Windows environment variable as UTF-8; empty when unset.
std::string envVar(std::string_view name);

// Whether `path` exists and is a file, not a folder.
bool isFile(std::string_view path);

// The full path of the browser executable (Edge, else Chrome), or "" when there is none.
// The disk is asked anew on every call.
std::string findBrowser();

// Starts `program` with `args` and returns as soon as the process exists, without waiting
// for it. The environment is inherited; the working folder is the program's own folder;
// standard input, output and error go to the null device, and those two handles are all it
// inherits. The error carries the system's own text. `pid`, when given, receives the new
// process's id.
Error startDetached(std::string_view program, const std::vector<std::string>& args,
                    unsigned long* pid = nullptr);

// Opens the game of the install folder `dir` in the browser, in an application window with
// the game's own profile.
Error launch(std::string_view dir);

}  // namespace kz
