// One program, three roles: run from anywhere it installs or updates the game and opens it;
// run as the installed copy it only opens the game; with "--kaldir" it removes it. The order
// of things lives in entry.cpp; this file hands it the real system.
#include <string>
#include <vector>

#include "entry.h"
#include "files.h"
#include "install.h"
#include "launch.h"
#include "shell.h"
#include "uninstall.h"

namespace {

class WindowsHost final : public kz::EntryHost {
 public:
  bool lockDllSearch() override {
    return SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
  }
  std::string localAppData() override { return kz::envVar("LOCALAPPDATA"); }
  int msg(std::string_view text, unsigned flags) override { return kz::msg(text, flags); }
  std::string selfPath() override { return kz::selfPath(); }
  std::string resolvedPath(std::string_view path) override { return kz::resolvedPath(path); }
  bool exists(std::string_view path) override { return kz::exists(path); }
  std::string findBrowser() override { return kz::findBrowser(); }
  kz::Error install(std::string_view self, std::string_view dir) override {
    return kz::install(self, dir);
  }
  kz::Error launch(std::string_view dir) override { return kz::launch(dir); }
  void uninstallAsk(std::string_view dir) override { kz::uninstallAsk(dir); }
  void uninstallFinish(std::string_view dir, bool all) override { kz::uninstallFinish(dir, all); }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  WindowsHost host;
  // Nothing before the entry may load a DLL; converting the arguments only touches memory.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(kz::fromWide(argv[i]));
  return kz::runEntry(args, host);
}
