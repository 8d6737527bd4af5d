#include "uninstall.h"

#include "dispatch.h"
#include "files.h"
#include "launch.h"
#include "layout.h"
#include "paths.h"
#include "removal.h"
#include "shell.h"

namespace kz {
namespace {

constexpr char kAskRemove[] =
    "Kipra Zunto bilgisayardan kaldırılsın mı?\n\n(Oyun açıksa önce kapatın.)";
constexpr char kAskAll[] =
    "Çocuğun yıldızları, ilerlemesi ve ses kayıtları da silinsin mi?\n\n\"Hayır\" derseniz tekrar "
    "kurduğunuzda kaldığı yerden devam eder.";

bool sameWide(const std::wstring& a, const std::wstring& b) {
  return !a.empty() && samePath(fromWide(a.data(), a.size()), fromWide(b.data(), b.size()));
}

// The path of `path` as the system resolves it (links followed), "\\?\" form; "" when it
// cannot be opened.
std::wstring finalPath(const std::wstring& path) {
  const std::string resolved = resolvedPath(fromWide(path.data(), path.size()));
  if (resolved.empty()) return {};
  const Wide w = u16(longPath(resolved));
  return w.get() ? std::wstring(w.get(), w.size()) : std::wstring();
}

// Whether an item that the system does not flag as a link still resolves (to `actual`)
// somewhere other than `expected` (where it lies in the tree being removed). Such an item is a
// link all the same: deleting it, or changing its attributes, could act on its target outside
// the install folder.
bool resolvesElsewhere(const std::wstring& actual, const std::wstring& expected) {
  return !expected.empty() && !actual.empty() && !sameWide(actual, expected);
}

// `path` is in the "\\?\" form, so depth is no limit (a browser profile passes 260
// characters easily). `expected` is where `path` resolves to when it is a real item of the tree
// being removed ("" when unknown). A link (a junction, a symbolic link, or an item that resolves
// elsewhere) is removed itself where the system allows it and never entered, so nothing outside
// the install folder is touched; what cannot be removed stays, and removal reports it.
void removeTreeW(const std::wstring& path, const std::wstring& expected) {
  const DWORD attr = GetFileAttributesW(path.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES) return;
  const bool folder = (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (attr & FILE_ATTRIBUTE_REPARSE_POINT) {
    if (folder) {
      RemoveDirectoryW(path.c_str());
    } else {
      DeleteFileW(path.c_str());
    }
    return;
  }
  const std::wstring actual = finalPath(path);
  if (resolvesElsewhere(actual, expected)) return;
  clearProtection(path.c_str(), attr);
  if (!folder) {
    DeleteFileW(path.c_str());
    return;
  }
  WIN32_FIND_DATAW fd;
  const std::wstring pattern = path + L"\\*";
  HANDLE h = FindFirstFileW(pattern.c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      removeTreeW(path + L"\\" + name, actual.empty() ? std::wstring() : actual + L"\\" + name);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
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
  const Wide w = u16(longPath(p));
  const Wide parent = u16(longPath(parentPath(p)));
  if (!w.get() || !parent.get()) return;
  const std::wstring wide(w.get(), w.size());
  // Where the item lies when it is no link itself: its folder, resolved, and its name.
  std::wstring expected = finalPath(std::wstring(parent.get(), parent.size()));
  if (!expected.empty()) expected += wide.substr(wide.rfind(L'\\'));
  removeTreeW(wide, expected);
}

std::string tempFolder() {
  wchar_t buf[MAX_PATH + 2];
  const DWORD n = GetTempPathW(MAX_PATH + 2, buf);
  if (n == 0 || n > MAX_PATH + 1) return {};
  return cleanPath(fromWide(buf, n));
}

void uninstallAsk(std::string_view dir) {
  if (msg(kAskRemove, mbYesNo | mbIconQ) != idYes) return;
  const bool all = msg(kAskAll, kAskAllFlags) == idYes;
  const std::string mode(all ? kModeAll : kModeProgram);

  const std::string self = selfPath();
  const std::string temp = tempFolder();
  bool started = false;
  if (!self.empty() && !temp.empty()) {
    const std::string copy = joinPath(temp, kUninstallerCopy);
    std::string bytes;
    if (readFile(self, bytes).ok() && writeFile(copy, bytes).ok()) {
      // Started from the Start-menu shortcut, this process sits in the install folder; the
      // second phase starts in its own folder, and this process leaves too, since the second
      // phase may fall back to running here.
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

  // Shortcuts and the uninstall entry go as they always did: silently, once.
  const std::string desktop = knownFolder(folderDesktop);
  if (!desktop.empty()) removeTree(joinPath(desktop, kGameLink));
  const std::string programs = knownFolder(folderPrograms);
  if (!programs.empty()) removeTree(joinPath(programs, kStartMenuFolder));
  regDeleteKey(kUninstallKey);

  const RemovalOps ops{
      [](const std::string& p) { removeTree(p); },
      [](const std::string& p) { return exists(longPath(p)); },
      [](unsigned ms) { Sleep(ms); },
  };
  const bool complete = removeWithRetries(removalTargets(dir, all), ops).empty();
  notifyAssocChanged();
  const RemovalNotice notice = removalNotice(dir, complete);
  msg(notice.text, notice.flags);
}

}  // namespace kz
