#include "entry.h"

#include <optional>

#include "boxes.h"
#include "dispatch.h"
#include "product.h"

namespace kz {
namespace {

constexpr unsigned kQuestion = mbYesNo | mbIconQ;

constexpr char kAskInstall[] =
    "Kipra Zunto bilgisayarınıza kurulsun mu?\n\nMasaüstüne bir simge eklenecek.\n\n"
    "Yapımcı: " KZ_MAKER "  •  " KZ_MAKER_DOMAIN;
constexpr char kAskUpdate[] =
    "Kipra Zunto bu bilgisayarda zaten kurulu.\n\nYeni sürümle güncellensin mi?\n"
    "(Çocuğun yıldızları ve ilerlemesi korunur.)";
constexpr char kNoBrowser[] =
    "Oyunun açılabilmesi için Microsoft Edge gerekiyor, ancak bu bilgisayarda bulunamadı.\n\n"
    "Edge'i kurup tekrar deneyin.";
constexpr char kInstallFailed[] = "Kurulum tamamlanamadı:\n\n";
constexpr char kInstalled[] =
    "Kurulum tamamlandı!\n\nOyunu her zaman masaüstündeki \"Kipra Zunto\" simgesiyle "
    "açabilirsiniz.\n\nŞimdi oyun açılıyor.";
constexpr char kLaunchFailed[] = "Oyun açılamadı:\n\n";
// Windows always sets LOCALAPPDATA; without an absolute one there is no safe place to
// install into or remove from.
constexpr char kNoInstallDir[] =
    "Kipra Zunto'nun klasörü belirlenemedi:\n\nLOCALAPPDATA ortam değişkeni boş ya da tam bir "
    "klasör yolu değil. Bilgisayarı yeniden başlatıp tekrar deneyin.";

void openGame(EntryHost& host, const std::string& dir) {
  if (auto err = host.launch(dir)) host.msg(kLaunchFailed + err.text(), mbIconErr);
}

int runSetup(EntryHost& host, const std::string& dir) {
  const std::string installed = installedProgram(dir);
  const std::string reported = host.selfPath();
  std::string self = host.resolvedPath(reported);
  if (self.empty()) self = reported;

  if (isInstalledCopy(self, dir, host.resolvedPath(installed))) {
    openGame(host, dir);
    return 0;
  }

  const char* question = host.exists(installed) ? kAskUpdate : kAskInstall;
  if (host.msg(question, kQuestion) != idYes) return 0;
  if (host.findBrowser().empty()) {
    host.msg(kNoBrowser, mbIconErr);
    return 1;
  }
  if (auto err = host.install(self, dir)) {
    host.msg(kInstallFailed + err.text(), mbIconErr);
    return 1;
  }
  host.msg(kInstalled, mbIconInfo);
  openGame(host, dir);
  return 0;
}

}  // namespace

int runEntry(const std::vector<std::string>& args, EntryHost& host) {
  // Before anything can load a DLL: a setup file usually runs from the downloads folder, where
  // a planted DLL named like one the system loads on our behalf (by COM, the shell or a message
  // box) would otherwise be found first. Should the system refuse, the DLLs this program loads
  // itself are still taken from the system folder by name.
  (void)host.lockDllSearch();

  const std::optional<std::string> dir = installDirFor(host.localAppData());
  const Command cmd = decide(args, dir);
  switch (cmd.action) {
    case Action::kNothing:
      return 0;
    case Action::kUninstallFinish:
      host.uninstallFinish(cmd.dir, cmd.all);
      return 0;
    case Action::kUninstallAsk:
    case Action::kRun:
      break;
  }
  if (!dir) {
    host.msg(kNoInstallDir, mbIconErr);
    return 1;
  }
  if (cmd.action == Action::kUninstallAsk) {
    host.uninstallAsk(*dir);
    return 0;
  }
  return runSetup(host, *dir);
}

}  // namespace kz
