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

// Moves this process's current folder out of the install folder: a process sitting in a
// folder keeps it in use, and the folder could not be deleted.
void leaveFolder(const std::string& temp) {
  if (temp.empty()) return;
  const Wide w = u16(temp);
  if (w.get()) SetCurrentDirectoryW(w.get());
}

// The user's temporary folder as Windows reports it; "" when there is none.
std::string tempFolder() {
  wchar_t buf[MAX_PATH + 2];
  const DWORD n = GetTempPathW(MAX_PATH + 2, buf);
  if (n == 0 || n > MAX_PATH + 1) return {};
  return cleanPath(fromWide(buf, n));
}

}  // namespace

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
      unsigned long pid = 0;
      started =
          startDetached(copy, {std::string(kFlagUninstallFinish), std::string(dir), mode}, &pid)
              .ok();
      // The adult has just answered this process's box, so it may hand the foreground on: the
      // second phase's last box then comes to the front, seconds later, instead of behind the
      // window the adult went back to.
      if (started) allowForeground(pid);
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

  regDeleteKey(kUninstallKey);
  // The shortcuts go with the files, retried alike: a scanner may hold them as well.
  Shortcuts links;
  const std::string desktop = knownFolder(folderDesktop);
  if (!desktop.empty()) links.desktopLink = joinPath(desktop, kGameLink);
  const std::string programs = knownFolder(folderPrograms);
  if (!programs.empty()) links.menuFolder = joinPath(programs, kStartMenuFolder);

  const RemovalNotice notice =
      removeInstallation(dir, all, links, windowsTree(), [](unsigned ms) { Sleep(ms); });
  notifyAssocChanged();
  msg(notice.text, notice.flags);
}

}  // namespace kz
