// The role of one run, decided from the command line, LOCALAPPDATA and the program's own path.
#include "dispatch.h"

#include <gtest/gtest.h>

namespace kz {
namespace {

// installDirFor cleans the LOCALAPPDATA text before it appends the program's folder. In
// "C:/Users/x/./AppData/../AppData/Local" the "." goes, the first AppData is cancelled by "..",
// and slashes become backslashes. A drive root keeps its backslash, so "C:\" gives "C:\KipraZunto"
// with a single separator.
TEST(Dispatch, InstallDirOnlyUnderAnAbsoluteLocalAppData) {
  struct Case {
    const char* env;
    const char* dir;  // nullptr: refused
  } cases[] = {
      {"C:\\Users\\Şule\\AppData\\Local", "C:\\Users\\Şule\\AppData\\Local\\KipraZunto"},
      {"C:\\Users\\x\\AppData\\Local\\", "C:\\Users\\x\\AppData\\Local\\KipraZunto"},
      {"C:/Users/x/./AppData/../AppData/Local", "C:\\Users\\x\\AppData\\Local\\KipraZunto"},
      {"C:\\", "C:\\KipraZunto"},
      {"\\\\srv\\home\\x", "\\\\srv\\home\\x\\KipraZunto"},
      // Device paths reach the disk uncleaned: refused like a relative path.
      {"\\\\?\\C:\\Users\\x", nullptr},
      {"\\\\.\\C:\\Users\\x\\AppData\\Local", nullptr},
      {"//./C:/Users/x", nullptr},
      {"\\??\\C:\\Users\\x", nullptr},
      {"\\\\?\\UNC\\srv\\home\\x", nullptr},
      {"", nullptr},
      {".", nullptr},
      {"AppData\\Local", nullptr},
      {"..\\Local", nullptr},
      {"C:", nullptr},
      {"C:AppData\\Local", nullptr},  // relative to the drive's current folder
      {"\\Users\\x", nullptr},        // relative to the current drive
  };
  for (const auto& c : cases) {
    const auto got = installDirFor(c.env);
    if (c.dir) {
      // ASSERT rather than EXPECT, because the next line dereferences the optional, which is
      // undefined when it is empty.
      ASSERT_TRUE(got.has_value()) << c.env;
      EXPECT_EQ(*got, c.dir) << c.env;
    } else {
      // value_or lets the message show the folder that was wrongly accepted, and stays valid when
      // there is none.
      EXPECT_FALSE(got.has_value()) << c.env << " -> " << got.value_or("");
    }
  }
}

// The program's path counts as installed when it matches KipraZunto.exe inside dir, or else the
// resolved path of the installed copy. Both comparisons ignore a "\\?\" prefix, and letter case is
// ignored beyond ASCII too: "öĞRETMEN" equals "Öğretmen".
TEST(Dispatch, InstalledCopyIsRecognisedByPathAlone) {
  const std::string dir = "C:\\Users\\Öğretmen\\AppData\\Local\\KipraZunto";
  struct Case {
    const char* self;
    // Empty when there is no resolved path, and then dir alone decides. The row with both texts
    // empty keeps an unknown program path from matching an unknown resolved one.
    const char* resolvedInstalled;
    bool installed;
  } cases[] = {
      {"C:\\Users\\Öğretmen\\AppData\\Local\\KipraZunto\\KipraZunto.exe", "", true},
      {"\\\\?\\C:\\Users\\Öğretmen\\AppData\\Local\\KipraZunto\\KipraZunto.exe", "", true},
      {"c:\\users\\öĞRETMEN\\appdata\\local\\kiprazunto\\KIPRAZUNTO.EXE", "", true},
      {"C:\\Users\\Öğretmen\\AppData\\Local\\KipraZunto\\uygulama\\..\\KipraZunto.exe", "", true},
      // The same bytes under another name or in another folder are a setup file.
      {"C:\\Users\\Öğretmen\\AppData\\Local\\KipraZunto\\KipraZunto_Kurulum.exe", "", false},
      {"C:\\Users\\Öğretmen\\Downloads\\KipraZunto.exe", "", false},
      {"Z:\\tmp\\KipraZunto.exe", "", false},
      {"", "", false},
      // An install folder reached through a link resolves elsewhere; its copy resolves there too.
      {"D:\\Profiles\\o\\Local\\KipraZunto\\KipraZunto.exe",
       "\\\\?\\D:\\Profiles\\o\\Local\\KipraZunto\\KipraZunto.exe", true},
      {"D:\\Profiles\\o\\Local\\KipraZunto\\KipraZunto.exe",
       "D:\\Profiles\\other\\KipraZunto\\KipraZunto.exe", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isInstalledCopy(c.self, dir, c.resolvedInstalled), c.installed) << c.self;
  }
}

// Only the first argument picks the role, and its letter case counts, so "--KALDIR" or a leading
// "x" means an ordinary run. The second phase also needs a folder and a third argument, and the
// folder must be the install folder itself. Its parent, a folder inside it or a relative name
// gives kNothing.
TEST(Dispatch, CommandLine) {
  const std::optional<std::string> dir = "C:\\Users\\Ali Veli\\AppData\\Local\\KipraZunto";
  struct Case {
    std::vector<std::string> args;
    Action action;
    // True only when the third argument is exactly "hepsi". Other words, "HEPSI" and an empty text
    // still finish the removal, but the smaller one. A fourth argument changes nothing.
    bool all;
  } cases[] = {
      {{}, Action::kRun, false},
      {{"--kaldir"}, Action::kUninstallAsk, false},
      {{"--kaldir", "ne", "olursa"}, Action::kUninstallAsk, false},
      {{"--KALDIR"}, Action::kRun, false},
      {{"/kaldir"}, Action::kRun, false},
      {{"x", "--kaldir"}, Action::kRun, false},
      {{"--kaldir-tamamla"}, Action::kNothing, false},
      {{"--kaldir-tamamla", *dir}, Action::kNothing, false},
      {{"--kaldir-tamamla", *dir, "hepsi"}, Action::kUninstallFinish, true},
      {{"--kaldir-tamamla", *dir, "uygulama"}, Action::kUninstallFinish, false},
      {{"--kaldir-tamamla", *dir, "HEPSI"}, Action::kUninstallFinish, false},
      {{"--kaldir-tamamla", *dir, ""}, Action::kUninstallFinish, false},
      {{"--kaldir-tamamla", *dir, "hepsi", "fazla"}, Action::kUninstallFinish, true},
      {{"--kaldir-tamamla", "c:/users/ali veli/appdata/local/kiprazunto/", "hepsi"},
       Action::kUninstallFinish,
       true},
      {{"--kaldir-tamamla", "C:\\Users\\Ali Veli\\AppData\\Local", "hepsi"},
       Action::kNothing,
       false},
      {{"--kaldir-tamamla", "C:\\Users\\Ali Veli\\AppData\\Local\\KipraZunto\\profil", "hepsi"},
       Action::kNothing,
       false},
      {{"--kaldir-tamamla", "C:\\Windows", "hepsi"}, Action::kNothing, false},
      {{"--kaldir-tamamla", "KipraZunto", "hepsi"}, Action::kNothing, false},
      {{"--kaldir-tamamla", "", "hepsi"}, Action::kNothing, false},
      {{"--Kaldir-Tamamla", *dir, "hepsi"}, Action::kRun, false},
  };
  for (const auto& c : cases) {
    const Command got = decide(c.args, dir);
    std::string line;
    // The brackets show where an argument ends, so an empty one appears as [] in a failure
    // message.
    for (const auto& a : c.args) line += "[" + a + "]";
    EXPECT_EQ(got.action, c.action) << line;
    EXPECT_EQ(got.all, c.all) << line;
    if (got.action == Action::kUninstallFinish) {
      // The folder handed on is the known one in its own spelling, even when the request wrote
      // "c:/users/ali veli/appdata/local/kiprazunto/".
      EXPECT_EQ(got.dir, *dir) << line;
    }
  }
}

TEST(Dispatch, SecondPhaseRefusedWhenTheInstallFolderIsUnknown) {
  // With no usable LOCALAPPDATA nothing may be removed, whatever folder the request names.
  for (const char* folder : {"", ".", "KipraZunto", "C:\\Users\\x\\AppData\\Local\\KipraZunto"}) {
    // Even a folder that looks like a normal install folder is refused, since there is nothing
    // known to compare it with.
    EXPECT_EQ(decide({"--kaldir-tamamla", folder, "hepsi"}, std::nullopt).action, Action::kNothing)
        << folder;
  }
  // decide itself does not need the folder for these two roles. For an ordinary run it is runEntry
  // that ends with status 1 when LOCALAPPDATA is empty.
  EXPECT_EQ(decide({}, std::nullopt).action, Action::kRun);
  EXPECT_EQ(decide({"--kaldir"}, std::nullopt).action, Action::kUninstallAsk);
}

}  // namespace
}  // namespace kz
