#include "uninstall.h"

#include "dispatch.h"
#include "install.h"
#include "launch.h"
#include "layout.h"
#include "paths.h"
#include "shell.h"

namespace kz {
namespace {

constexpr char kAskRemove[] =
    "Kipra Zunto bilgisayardan kaldırılsın mı?\n\n(Oyun açıksa önce kapatın.)";
constexpr char kAskAll[] =
    "Çocuğun yıldızları, ilerlemesi ve ses kayıtları da silinsin mi?\n\n\"Hayır\" derseniz tekrar "
    "kurduğunuzda kaldığı yerden devam eder.";
constexpr char kRemoved[] = "Kipra Zunto kaldırıldı.";

void deleteFile(std::string_view path) {
  const Wide w = u16(path);
  if (!w.get()) return;
  const DWORD attr = GetFileAttributesW(w.get());
  if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY)) {
    SetFileAttributesW(w.get(), attr & ~FILE_ATTRIBUTE_READONLY);
  }
  DeleteFileW(w.get());
}

void removeTreeW(const std::wstring& path) {
  const DWORD attr = GetFileAttributesW(path.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES) return;
  if (attr & FILE_ATTRIBUTE_READONLY) {
    SetFileAttributesW(path.c_str(), attr & ~FILE_ATTRIBUTE_READONLY);
  }
  if (!(attr & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(path.c_str());
    return;
  }
  // A junction or folder link may point anywhere on the machine: remove the link itself,
  // never what lies behind it.
  if (!(attr & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW fd;
    const std::wstring pattern = path + L"\\*";
    HANDLE h = FindFirstFileW(pattern.c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        removeTreeW(path + L"\\" + name);
      } while (FindNextFileW(h, &fd));
      FindClose(h);
    }
  }
  RemoveDirectoryW(path.c_str());
}

// Moves this process's current folder out of the install folder: a process sitting in a
// folder keeps it in use, and the folder could not be deleted.
void leaveFolder(const std::string& temp) {
  if (temp.empty()) return;
  const Wide w = u16(temp);
  if (w.get()) SetCurrentDirectoryW(w.get());
}

}  // namespace

void removeTree(std::string_view path) {
  const std::string p = cleanPath(path);
  // Never a volume's root, nor a relative path that would depend on the current folder.
  if (p.size() <= pathVolume(p).size() + 1 || pathVolume(p).empty()) return;
  const Wide w = u16(p);
  if (w.get()) removeTreeW(std::wstring(w.get(), w.size()));
}

std::string tempFolder() {
  wchar_t buf[MAX_PATH + 2];
  const DWORD n = GetTempPathW(MAX_PATH + 2, buf);
  if (n == 0 || n > MAX_PATH + 1) return {};
  return cleanPath(fromWide(buf, n));
}

void uninstallAsk(std::string_view dir) {
  if (msg(kAskRemove, mbYesNo | mbIconQ) != idYes) return;
  const bool all = msg(kAskAll, mbYesNo | mbIconQ) == idYes;
  const std::string mode(all ? kModeAll : kModeProgram);

  const std::string self = selfPath();
  const std::string temp = tempFolder();
  bool started = false;
  if (!self.empty() && !temp.empty()) {
    const std::string copy = joinPath(temp, kUninstallerCopy);
    std::string bytes;
    if (readFile(self, bytes).ok() && writeFile(copy, bytes).ok()) {
      // The second phase inherits our current folder; started from the Start-menu shortcut
      // that is the install folder, which it would then keep in use and fail to delete.
      leaveFolder(temp);
      started =
          startDetached(copy, {std::string(kFlagUninstallFinish), std::string(dir), mode}).ok();
    }
  }
  if (!started) uninstallFinish(dir, all);
}

void uninstallFinish(std::string_view dirIn, bool all) {
  const std::string dir = cleanPath(dirIn);
  // Also when this phase was started, or runs, with the install folder as current folder.
  leaveFolder(tempFolder());
  Sleep(1500);
  coInit();

  const std::string desktop = knownFolder(folderDesktop);
  if (!desktop.empty()) deleteFile(joinPath(desktop, kGameLink));
  const std::string programs = knownFolder(folderPrograms);
  if (!programs.empty()) removeTree(joinPath(programs, kStartMenuFolder));
  regDeleteKey(kUninstallKey);
  removeTree(joinPath(dir, kAppFolder));
  deleteFile(joinPath(dir, kProgramFile));
  deleteFile(joinPath(dir, kStrayScript));
  if (all) removeTree(dir);
  notifyAssocChanged();
  msg(kRemoved, mbIconInfo);
}

}  // namespace kz
