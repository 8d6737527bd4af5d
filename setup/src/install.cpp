#include "install.h"

#include "dispatch.h"
#include "files.h"
#include "layout.h"
#include "paths.h"
#include "payload.h"
#include "product.h"
#include "shell.h"

namespace kz {

Error install(std::string_view self, std::string_view dirIn) {
  const std::string dir = cleanPath(dirIn);
  if (Error err = makeDirs(dir)) return err;

  const ByteView archive = payload();
  ZipArchive zip;
  if (Error err = zip.open(archive.data, archive.size)) return err;

  const UnpackFs fs{
      [](const std::string& p) { return makeDirs(p); },
      [](const ZipArchive& z, const ZipMember& m, const std::string& p) {
        return extract(z, m, p);
      },
  };
  if (Error err = unpackArchive(zip, dir, fs)) return err;

  std::string program;
  if (Error err = readFile(self, program)) return err;
  const std::string installed = joinPath(dir, kProgramFile);
  if (writeFile(installed, program)) return Error::fail(std::string(kErrProgramFile));

  {
    const Wide stray = u16(joinPath(dir, kStrayScript));
    if (stray.get()) DeleteFileW(stray.get());
  }

  coInit();
  const std::string desktop = knownFolder(folderDesktop);
  const std::string programs = knownFolder(folderPrograms);
  if (desktop.empty() || programs.empty()) return Error::fail(std::string(kErrNoDesktop));

  const std::string menu = joinPath(programs, kStartMenuFolder);
  (void)makeDirs(menu);
  if (Error err = shortcut(joinPath(desktop, kGameLink), installed, "", dir)) {
    return Error::fail(std::string(kErrDesktopLink) + err.text());
  }
  (void)shortcut(joinPath(menu, kGameLink), installed, "", dir);
  (void)shortcut(joinPath(menu, kUninstallLink), installed, kFlagUninstall, dir);

  RegCreated reg = regCreate(kUninstallKey);
  if (reg.err.ok()) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    for (const RegValue& v :
         uninstallValues(dir, KZ_MAKER_URL, installDate(now.wYear, now.wMonth, now.wDay),
                         program.size(), archive.size)) {
      if (v.isDword) {
        regDword(reg.key.get(), v.name, v.number);
      } else {
        regStr(reg.key.get(), v.name, v.text);
      }
    }
    reg.key.close();
  }

  notifyAssocChanged();
  return {};
}

}  // namespace kz
