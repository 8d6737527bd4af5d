/*
 * Computes the values that installation records and steers the unpacking, while leaving disk and
 * registry access to the caller. The uninstall values come back as a plain list built from cleaned
 * paths and byte counts. Unpacking maps each member name to a target path and writes through the
 * callbacks, stopping at the first file that fails.
 */
#include "layout.h"

#include <cstdio>
#include <limits>

#include "paths.h"

namespace kz {

uint32_t estimatedSizeKiB(uint64_t programBytes, uint64_t archiveBytes) {
  // A 1 MiB program with a 2 MiB archive gives 5120 KiB. A result beyond 32 bits is capped, since
  // the cast alone would wrap to a small number.
  const uint64_t kib = (programBytes + 2 * archiveBytes) / 1024;
  constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(kib > kMax ? kMax : kib);
}

std::string installDate(int year, int month, int day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
  return buf;
}

std::vector<RegValue> uninstallValues(std::string_view dir, std::string_view makerUrl,
                                      std::string_view date, uint64_t programBytes,
                                      uint64_t archiveBytes) {
  const std::string program = joinPath(dir, kProgramFile);
  auto str = [](std::string_view name, std::string text) {
    return RegValue{std::string(name), false, std::move(text), 0};
  };
  auto dword = [](std::string_view name, uint32_t n) {
    return RegValue{std::string(name), true, {}, n};
  };
  return {
      str("DisplayName", "Kipra Zunto"),
      str("DisplayVersion", std::string(kDisplayVersion)),
      str("Publisher", KZ_MAKER),
      str("URLInfoAbout", std::string(makerUrl)),
      str("HelpLink", std::string(makerUrl)),
      str("DisplayIcon", program + ",0"),
      str("InstallLocation", cleanPath(dir)),
      str("UninstallString", "\"" + program + "\" --kaldir"),
      str("InstallDate", std::string(date)),
      dword("EstimatedSize", estimatedSizeKiB(programBytes, archiveBytes)),
      dword("NoModify", 1),
      dword("NoRepair", 1),
  };
}

Error unpackArchive(const ZipArchive& zip, const std::string& dir, const UnpackFs& fs, char sep) {
  for (const ZipMember& m : zip.members()) {
    const std::optional<std::string> path = extractTarget(dir, m.name, sep);
    if (!path) continue;
    if (isFolder(m)) {
      (void)fs.makeDirs(*path);
      continue;
    }
    // The parent is requested for every file, so an archive without folder entries still unpacks,
    // and an ignored folder failure surfaces here.
    const std::string parent = path->substr(0, path->rfind(sep));
    if (Error err = fs.makeDirs(parent)) return err;
    if (fs.extract(zip, m, *path)) return Error::fail(std::string(kErrGameFiles));
  }
  return {};
}

}  // namespace kz
