// One program, three roles: run from anywhere it installs or updates the game and opens it;
// run as the installed copy it only opens the game; with "--kaldir" it removes it.
#include <string>
#include <vector>

#include "dispatch.h"
#include "install.h"
#include "launch.h"
#include "paths.h"
#include "shell.h"
#include "uninstall.h"

namespace {

constexpr char kAskInstall[] =
    "Kipra Zunto bilgisayarınıza kurulsun mu?\n\nMasaüstüne bir simge eklenecek.\n\n"
    "Yapımcı: Tarvento  •  " KZ_MAKER_DOMAIN;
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

void openGame(const std::string& dir) {
  if (auto err = kz::launch(dir)) kz::msg(kLaunchFailed + err.text(), kz::mbIconErr);
}

int runSetup(const std::string& dir) {
  const std::string installed = kz::installedProgram(dir);
  const std::string reported = kz::selfPath();
  std::string self = kz::resolvedPath(reported);
  if (self.empty()) self = reported;

  if (kz::isInstalledCopy(self, dir, kz::resolvedPath(installed))) {
    openGame(dir);
    return 0;
  }

  const char* question = kz::exists(installed) ? kAskUpdate : kAskInstall;
  if (kz::msg(question, kz::mbYesNo | kz::mbIconQ) != kz::idYes) return 0;
  if (kz::findBrowser().empty()) {
    kz::msg(kNoBrowser, kz::mbIconErr);
    return 1;
  }
  if (auto err = kz::install(self, dir)) {
    kz::msg(kInstallFailed + err.text(), kz::mbIconErr);
    return 1;
  }
  kz::msg(kInstalled, kz::mbIconInfo);
  openGame(dir);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(kz::fromWide(argv[i]));

  const std::optional<std::string> dir = kz::installDir();
  const kz::Command cmd = kz::decide(args, dir);
  switch (cmd.action) {
    case kz::Action::kNothing:
      return 0;
    case kz::Action::kUninstallFinish:
      kz::uninstallFinish(cmd.dir, cmd.all);
      return 0;
    case kz::Action::kUninstallAsk:
    case kz::Action::kRun:
      break;
  }
  if (!dir) {
    kz::msg(kNoInstallDir, kz::mbIconErr);
    return 1;
  }
  if (cmd.action == kz::Action::kUninstallAsk) {
    kz::uninstallAsk(*dir);
    return 0;
  }
  return runSetup(*dir);
}
