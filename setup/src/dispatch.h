// What one run of the program is asked to do, decided from its command line, the
// environment and its own path alone. No Windows header here: the decisions are tested on
// Linux, and main.cpp only carries them out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

// The flags of the program's own command line; letters must match exactly.
inline constexpr std::string_view kFlagUninstall = "--kaldir";
inline constexpr std::string_view kFlagUninstallFinish = "--kaldir-tamamla";

// The mode word that asks the second phase of removal to take the child's profile too.
inline constexpr std::string_view kModeAll = "hepsi";
inline constexpr std::string_view kModeProgram = "uygulama";

// The install folder for a value of LOCALAPPDATA, or nothing when that value is empty, a
// device path, or not an absolute path: joining onto it would name a folder relative to wherever the
// program happened to be started, and setup must never install into, nor remove, such a
// folder.
std::optional<std::string> installDirFor(std::string_view localAppData);

// The installed program file inside the install folder `dir`.
std::string installedProgram(std::string_view dir);

// Whether the running program file `self` (as resolved by the system, possibly with a
// "\\?\" prefix) is the installed program file of `dir`. `installedResolved` is the
// installed file's own resolved path when it could be resolved, so an install folder that
// is itself reached through a link still recognises its copy.
bool isInstalledCopy(std::string_view self, std::string_view dir,
                     std::string_view installedResolved = {});

enum class Action {
  kRun,              // launch, install or update
  kUninstallAsk,     // first phase of removal
  kUninstallFinish,  // second phase of removal, for `dir` with `all`
  kNothing,          // a second-phase request that must be refused without a word
};

struct Command {
  Action action = Action::kRun;
  std::string dir;
  bool all = false;
};

// The command for the arguments after the program's name. `installDir` is the install
// folder, or nothing when it cannot be known; a second phase is granted only for the
// install folder itself.
Command decide(const std::vector<std::string>& args, const std::optional<std::string>& installDir);

}  // namespace kz
