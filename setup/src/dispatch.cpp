#include "dispatch.h"

#include "paths.h"

namespace kz {

std::optional<std::string> installDirFor(std::string_view localAppData) {
  // A device path ("\\.\C:\...", "\\?\C:\...", "\??\...") skips the checks and the
  // normalisation Windows gives ordinary paths, so what is installed there and what removal
  // later deletes need not be the same thing: refused like a relative path.
  if (isDevicePath(localAppData)) return std::nullopt;
  const std::string_view base = localAppData;
  const std::string_view vol = pathVolume(base);
  // Absolute means a drive with its root ("C:\...") or a share; "C:x" is relative to the
  // drive's current folder and "\x" to the current drive.
  const bool drive = vol.size() == 2 && base.size() > 2 && (base[2] == '\\' || base[2] == '/');
  const bool share = vol.size() > 2;
  if (!drive && !share) return std::nullopt;
  return joinPath(base, "KipraZunto");
}

std::string installedProgram(std::string_view dir) { return joinPath(dir, "KipraZunto.exe"); }

bool isInstalledCopy(std::string_view self, std::string_view dir,
                     std::string_view installedResolved) {
  if (self.empty() || dir.empty()) return false;
  const std::string me = stripLongPrefix(self);
  if (samePath(me, installedProgram(dir))) return true;
  return !installedResolved.empty() && samePath(me, stripLongPrefix(installedResolved));
}

Command decide(const std::vector<std::string>& args, const std::optional<std::string>& installDir) {
  Command c;
  if (args.empty()) return c;
  if (args[0] == kFlagUninstall) {
    c.action = Action::kUninstallAsk;
    return c;
  }
  if (args[0] != kFlagUninstallFinish) return c;

  c.action = Action::kNothing;
  if (args.size() < 3 || !installDir || args[1].empty()) return c;
  if (!samePath(args[1], *installDir)) return c;
  c.action = Action::kUninstallFinish;
  // Removal works on the folder as the program itself names it, whatever letter case the
  // request spelled it in.
  c.dir = *installDir;
  c.all = args[2] == kModeAll;
  return c;
}

}  // namespace kz
