#include "install.h"

#include <set>

#include "dispatch.h"
#include "files.h"
#include "layout.h"
#include "paths.h"
#include "payload.h"
#include "product.h"
#include "removal.h"
#include "shell.h"

namespace kz {
namespace {

// What this installation has put on the machine so far, so that a first installation that
// fails can take it back: a parent must never be left with a game that nothing removes.
struct Made {
  bool folder = false;  // the install folder did not exist before
  bool entry = false;
  std::vector<std::string> links;
  std::string menu;  // the Start-menu folder, when this installation created it
};

// Takes back a failed first installation. The install folder itself goes only when it is empty
// then: a profile kept by an earlier removal stays, with the child's progress in it.
void undo(const std::string& dir, const Made& made) {
  if (made.entry) regDeleteKey(kUninstallKey);
  const TreeFs tree = windowsTree();
  for (const std::string& lnk : made.links) removeTree(lnk, tree);
  if (!made.menu.empty()) tree.remove(made.menu, true);
  for (const std::string_view item : {kAppFolder, kProgramFile, kStrayScript}) {
    removeTree(joinPath(dir, item), tree);
  }
  if (made.folder) tree.remove(dir, true);
}

// Writes a shortcut over whatever stood there, read-only, hidden or not, and remembers it.
Error writeLink(const std::string& lnk, const std::string& program, std::string_view args,
                const std::string& dir, Made& made) {
  const bool existed = exists(lnk);
  prepareToReplace(lnk);
  Error err = shortcut(lnk, program, args, dir);
  if (err.ok() && !existed) made.links.push_back(lnk);
  return err;
}

// The uninstall entry with its twelve values; any value refused fails it.
Error writeEntry(const std::string& dir, uint64_t programBytes, uint64_t archiveBytes, Made& made) {
  RegCreated reg = regCreate(kUninstallKey);
  if (!reg.err.ok()) return Error::fail(std::string(kErrEntry) + reg.err.text());
  made.entry = reg.created;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  for (const RegValue& v :
       uninstallValues(dir, KZ_MAKER_URL, installDate(now.wYear, now.wMonth, now.wDay),
                       programBytes, archiveBytes)) {
    const bool ok = v.isDword ? regDword(reg.key.get(), v.name, v.number)
                              : regStr(reg.key.get(), v.name, v.text);
    if (!ok) return Error::fail(std::string(kErrEntry) + "değer yazılamadı (" + v.name + ")");
  }
  reg.key.close();
  return {};
}

// Every step in order; `made` collects what a first installation must take back on failure.
// The uninstall entry and the Start-menu removal shortcut come before the desktop shortcut, so
// that an update that fails there still leaves a game that can be removed.
Error installSteps(std::string_view self, const std::string& dir, Made& made) {
  if (Error err = makeDirs(dir)) return err;

  const ByteView archive = payload();
  ZipArchive zip;
  if (Error err = zip.open(archive.data, archive.size)) return err;
  // Each folder is checked for links once, not once per file in it.
  std::set<std::string> ready;
  const UnpackFs fs{
      [&dir, &ready](const std::string& p) {
        if (ready.count(p)) return Error();
        Error err = makeRealDirs(dir, p);
        if (err.ok()) ready.insert(p);
        return err;
      },
      [](const ZipArchive& z, const ZipMember& m, const std::string& p) {
        return extract(z, m, p);
      },
  };
  if (Error err = unpackArchive(zip, dir, fs)) return err;

  std::string program;
  if (Error err = readFile(self, program)) return err;
  const std::string installed = joinPath(dir, kProgramFile);
  if (writeFile(installed, program)) return Error::fail(std::string(kErrProgramFile));
  removeTree(joinPath(dir, kStrayScript), windowsTree());

  coInit();
  const std::string desktop = knownFolder(folderDesktop);
  const std::string programs = knownFolder(folderPrograms);
  if (desktop.empty() || programs.empty()) return Error::fail(std::string(kErrNoDesktop));

  if (Error err = writeEntry(dir, program.size(), archive.size, made)) return err;

  const std::string menu = joinPath(programs, kStartMenuFolder);
  if (!exists(menu) && makeDirs(menu).ok()) made.menu = menu;
  // Optional: the entry in the list of programs removes the game as well.
  (void)writeLink(joinPath(menu, kUninstallLink), installed, kFlagUninstall, dir, made);
  (void)writeLink(joinPath(menu, kGameLink), installed, "", dir, made);

  if (Error err = writeLink(joinPath(desktop, kGameLink), installed, "", dir, made)) {
    return Error::fail(std::string(kErrDesktopLink) + err.text());
  }
  notifyAssocChanged();
  return {};
}

}  // namespace

Error install(std::string_view self, std::string_view dirIn) {
  const std::string dir = cleanPath(dirIn);
  // An update keeps what it finds when a step fails: the game it replaced still starts and is
  // still removable. A first installation takes back everything it made.
  const bool update = exists(joinPath(dir, kProgramFile));
  Made made;
  made.folder = !exists(dir);
  const Error err = installSteps(self, dir, made);
  if (err && !update) undo(dir, made);
  return err;
}

}  // namespace kz
