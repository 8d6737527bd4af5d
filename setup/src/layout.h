// What installation lays out and removal takes away: names, shortcuts, the uninstall entry's
// values and the unpacking of the game archive. No Windows header here; install.cpp and
// uninstall.cpp bring these to the disk and the registry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "product.h"
#include "zip.h"

namespace kz {

inline constexpr std::string_view kAppFolder = "uygulama";
inline constexpr std::string_view kProgramFile = "KipraZunto.exe";
inline constexpr std::string_view kStrayScript = "kaldir.ps1";
inline constexpr std::string_view kStartMenuFolder = "Kipra Zunto";
inline constexpr std::string_view kGameLink = "Kipra Zunto.lnk";
inline constexpr std::string_view kUninstallLink = "Kipra Zunto - Kaldır.lnk";
inline constexpr std::string_view kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KipraZunto";
inline constexpr std::string_view kDisplayVersion = KZ_VERSION;
inline constexpr std::string_view kUninstallerCopy = "KipraZunto-Kaldirici.exe";

// Error texts of installation that the user reads behind "Kurulum tamamlanamadı:".
inline constexpr std::string_view kErrGameFiles =
    "oyun dosyaları yazılamadı (oyun açıksa kapatıp tekrar deneyin)";
inline constexpr std::string_view kErrProgramFile =
    "program dosyası yazılamadı (oyun açıksa kapatıp tekrar deneyin)";
inline constexpr std::string_view kErrNoDesktop = "masaüstü klasörü bulunamadı";
inline constexpr std::string_view kErrDesktopLink = "masaüstü simgesi oluşturulamadı: ";
inline constexpr std::string_view kErrEntry = "programlar listesine kaldırma kaydı yazılamadı: ";

// One value of the uninstall entry: a REG_DWORD when `isDword`, a REG_SZ otherwise.
struct RegValue {
  std::string name;
  bool isDword = false;
  std::string text;
  uint32_t number = 0;
};

// The size the system's list of programs shows, in KiB: the program file and twice the
// archive, which stands for the unpacked documents, so no walk over the disk is needed.
uint32_t estimatedSizeKiB(uint64_t programBytes, uint64_t archiveBytes);

// The local date as eight digits, year, month and day: 20260105.
std::string installDate(int year, int month, int day);

// The twelve values of the uninstall entry, in the order they are written.
std::vector<RegValue> uninstallValues(std::string_view dir, std::string_view makerUrl,
                                      std::string_view date, uint64_t programBytes,
                                      uint64_t archiveBytes);

// What unpacking needs of the file system. Paths are full paths in the separator that
// unpackArchive was given.
struct UnpackFs {
  // Creates a folder with every missing parent.
  std::function<Error(const std::string& path)> makeDirs;
  // Writes one member's content to a file, creating or truncating it.
  std::function<Error(const ZipArchive& zip, const ZipMember& m, const std::string& path)> extract;
};

// Unpacks every member of `zip` into `dir`, in archive order. A member whose name leaves the
// install folder, or names the folder itself, is skipped without a word. A folder entry's
// folder is created and a failure ignored; a failure to create a file's folder returns that
// error, a failure to write the file returns kErrGameFiles.
Error unpackArchive(const ZipArchive& zip, const std::string& dir, const UnpackFs& fs,
                    char sep = '\\');

}  // namespace kz
