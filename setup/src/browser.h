// Where the browser is looked for and what it is told, apart from the Windows calls that
// look and start, so both are tested on Linux.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

// Reads one environment variable; empty when it is unset.
using EnvReader = std::function<std::string(std::string_view name)>;

// The browser executables to try, best first: every Edge location before every Chrome one.
// A location whose base variable is empty is left out, so every candidate is absolute.
std::vector<std::string> browserCandidates(const EnvReader& env);

// The game page inside the install folder `dir`.
std::string gamePagePath(std::string_view dir);

// The browser profile folder inside the install folder `dir`.
std::string profilePath(std::string_view dir);

// The seven browser arguments that open the game page of `dir` in an application window
// with the game's own profile.
std::vector<std::string> browserArgs(std::string_view dir);

}  // namespace kz
