// What installation lays out: the uninstall entry and the unpacking of the game archive,
// including archives whose member names try to leave the install folder.
#include "layout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "product.h"
#include "zipbuild.h"

namespace kz {
namespace {

namespace fs = std::filesystem;

// The first argument counts once and the second, the archive, twice: 3409408 + 2 * 180258 =
// 3769924, and divided by 1024 that is 3681 with 580 bytes left over, which are dropped. In the
// last case 2^50 bytes are 2^40 KiB; cut to 32 bits that would read 0, so the result is held at
// the largest value.
TEST(Layout, EstimatedSizeCountsTheArchiveTwice) {
  EXPECT_EQ(estimatedSizeKiB(3409408, 180258), 3681u);
  EXPECT_EQ(estimatedSizeKiB(1023, 0), 0u);  // the whole part of the quotient
  EXPECT_EQ(estimatedSizeKiB(1024, 0), 1u);
  EXPECT_EQ(estimatedSizeKiB(0, 512), 1u);
  // Far beyond what the value can hold: the largest size rather than a wrapped small one.
  EXPECT_EQ(estimatedSizeKiB(uint64_t{1} << 50, 0), 0xFFFFFFFFu);
}

// Month and day are padded to two digits, which keeps the text at eight: January 5 gives "0105",
// not "15".
TEST(Layout, InstallDate) {
  EXPECT_EQ(installDate(2026, 1, 5), "20260105");
  EXPECT_EQ(installDate(2031, 12, 31), "20311231");
}

// The folder is passed with a trailing backslash, which must vanish from InstallLocation and must
// not be doubled before KipraZunto.exe. UninstallString quotes the program's path because a folder
// such as "Ali Veli" holds a space; the argument --kaldir stays outside the quotes. EstimatedSize
// is worked out from the same two sizes as in the test above.
TEST(Layout, UninstallEntryValuesInOrder) {
  const auto values = uninstallValues("C:\\Users\\Ali Veli\\AppData\\Local\\KipraZunto\\",
                                      "https://www.tarvento.com", "20260105", 3409408, 180258);
  const std::string exe = "C:\\Users\\Ali Veli\\AppData\\Local\\KipraZunto\\KipraZunto.exe";
  struct Want {
    const char* name;
    const char* text;  // nullptr for a REG_DWORD
    // Compared only for REG_DWORD rows; the 0 in text rows is a filler.
    uint32_t number;
  } want[] = {
      {"DisplayName", "Kipra Zunto", 0},
      {"DisplayVersion", KZ_VERSION, 0},
      {"Publisher", KZ_MAKER, 0},
      {"URLInfoAbout", "https://www.tarvento.com", 0},
      {"HelpLink", "https://www.tarvento.com", 0},
      {"DisplayIcon", "C:\\Users\\Ali Veli\\AppData\\Local\\KipraZunto\\KipraZunto.exe,0", 0},
      {"InstallLocation", "C:\\Users\\Ali Veli\\AppData\\Local\\KipraZunto", 0},
      {"UninstallString",
       "\"C:\\Users\\Ali Veli\\AppData\\Local\\KipraZunto\\KipraZunto.exe\" --kaldir", 0},
      {"InstallDate", "20260105", 0},
      {"EstimatedSize", nullptr, 3681},
      {"NoModify", nullptr, 1},
      {"NoRepair", nullptr, 1},
  };
  // Has to stop the test on a mismatch, because the loop runs to values.size() and uses the same
  // index for want.
  ASSERT_EQ(values.size(), std::size(want));
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(values[i].name, want[i].name) << i;
    EXPECT_EQ(values[i].isDword, want[i].text == nullptr) << want[i].name;
    // Also keeps a null text out of the string comparison.
    if (want[i].text) {
      EXPECT_EQ(values[i].text, want[i].text) << want[i].name;
    } else {
      EXPECT_EQ(values[i].number, want[i].number) << want[i].name;
    }
  }
}

using kztest::storedZip;

// The file system as installation uses it, over a scratch folder of the test machine.
UnpackFs realFs() {
  // The first function creates a folder, the second writes one member to a file. unpackArchive
  // works through these two, which lets a later test replace them with failing ones.
  return UnpackFs{
      [](const std::string& p) {
        // With an error_code the failure comes back as a value and not as an exception. Missing
        // parents are created too, and a folder that already exists is no error.
        std::error_code ec;
        fs::create_directories(p, ec);
        return ec ? Error::fail(ec.message()) : Error();
      },
      [](const ZipArchive& zip, const ZipMember& m, const std::string& p) {
        // trunc drops the old content first; without it being emptied, a longer old file could
        // leave its tail behind the new text.
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        if (!f) return Error::fail("açılamadı");
        // The member's bytes are passed to the lambda, which returns the state of the stream, so a
        // failed write is reported back to read.
        return zip.read(m, [&](const uint8_t* d, size_t n) {
          f.write(reinterpret_cast<const char*>(d), static_cast<std::streamsize>(n));
          return static_cast<bool>(f);
        });
      },
  };
}

// Lists what lies below root with relative names and a "/" after folders, so an empty folder is
// seen and is not mistaken for a file. The set makes the order of the directory walk irrelevant.
std::set<std::string> treeOf(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    out.insert(fs::relative(e.path(), root).generic_string() + (e.is_directory() ? "/" : ""));
  }
  return out;
}

// Gives each test its own scratch folder and removes it afterwards, so leftovers of one test
// cannot satisfy another.
class Unpack : public ::testing::Test {
 protected:
  void SetUp() override {
    // A modifiable array and not a literal pointer, because mkdtemp writes the generated name over
    // the X characters.
    char tmpl[] = "/tmp/kz-unpack-XXXXXX";
    // On failure root_ stays empty and the test body is not run.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // The install folder lies two levels down, so a member that climbs one or two levels
    // would land in a folder the test can see.
    dir_ = root_ / "Local" / "KipraZunto";
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_, dir_;
};

// A member is judged by where its cleaned name ends up, not by whether it contains "..".
// "uygulama/../../y.txt" ends one level above the install folder and is skipped, while
// "uygulama/js/../css/oyun.css" stays inside and is written, without a js folder appearing.
// Backslashes count as separators too, so "a\..\..\v.txt" is also one level up. Names that come to
// the install folder itself, such as "uygulama/..", add nothing.
TEST_F(Unpack, MembersThatLeaveTheInstallFolderAreSkipped) {
  const std::string zipBytes = storedZip({
      "uygulama/",
      "../x.txt",
      "uygulama/../../y.txt",
      "uygulama/./../../../z.txt",
      "/etc-kz.txt",
      "C:/w.txt",
      "a\\..\\..\\v.txt",
      "./",
      "uygulama/..",
      ".",
      "uygulama/img/",
      "uygulama/bos/",
      "uygulama/index.html",
      "uygulama/img/icon.png",
      "uygulama/js/../css/oyun.css",
  });
  ZipArchive zip;
  ASSERT_TRUE(zip.open(reinterpret_cast<const uint8_t*>(zipBytes.data()), zipBytes.size()).ok());
  // The '/' is the separator for the paths built here, to suit the test machine. Skipped members
  // are not an error: the result must still be ok.
  const Error err = unpackArchive(zip, dir_.string(), realFs(), '/');
  ASSERT_TRUE(err.ok()) << err.text();

  // The tree is taken from root_ and not dir_, so a file that escaped by one or two levels would
  // show up as an extra entry. The css folder has no entry of its own in the archive; it is made
  // for oyun.css.
  EXPECT_EQ(treeOf(root_), (std::set<std::string>{
                               "Local/",
                               "Local/KipraZunto/",
                               "Local/KipraZunto/uygulama/",
                               "Local/KipraZunto/uygulama/bos/",
                               "Local/KipraZunto/uygulama/img/",
                               "Local/KipraZunto/uygulama/img/icon.png",
                               "Local/KipraZunto/uygulama/index.html",
                               "Local/KipraZunto/uygulama/css/",
                               "Local/KipraZunto/uygulama/css/oyun.css",
                           }));
  std::ifstream page(dir_ / "uygulama" / "index.html");
  std::string text((std::istreambuf_iterator<char>(page)), {});
  // storedZip gives this member its own name as content.
  EXPECT_EQ(text, "uygulama/index.html");
  EXPECT_FALSE(fs::exists("/etc-kz.txt"));
}

TEST_F(Unpack, UpdateOverwritesFilesAndKeepsWhatTheArchiveLacks) {
  fs::create_directories(dir_ / "profil" / "Default");
  // The temporary stream closes at the end of the statement, so the text is in the file before
  // unpacking starts.
  std::ofstream(dir_ / "profil" / "Default" / "Local Storage") << "yıldızlar";
  fs::create_directories(dir_ / "uygulama");
  std::ofstream(dir_ / "uygulama" / "index.html") << "eski sürüm, daha uzun bir içerik";
  std::ofstream(dir_ / "uygulama" / "eski.js") << "eski";

  const std::string zipBytes = storedZip({"uygulama/", "uygulama/index.html"});
  ZipArchive zip;
  ASSERT_TRUE(zip.open(reinterpret_cast<const uint8_t*>(zipBytes.data()), zipBytes.size()).ok());
  ASSERT_TRUE(unpackArchive(zip, dir_.string(), realFs(), '/').ok());

  std::ifstream page(dir_ / "uygulama" / "index.html");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(page)), {}), "uygulama/index.html");
  EXPECT_TRUE(fs::exists(dir_ / "uygulama" / "eski.js"));
  std::ifstream profile(dir_ / "profil" / "Default" / "Local Storage");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(profile)), {}), "yıldızlar");
}

TEST(UnpackFailures, WhichFailuresStopAndWithWhatText) {
  const std::string zipBytes =
      storedZip({"uygulama/", "uygulama/bos/", "uygulama/a.txt", "uygulama/b.txt"});
  ZipArchive zip;
  ASSERT_TRUE(zip.open(reinterpret_cast<const uint8_t*>(zipBytes.data()), zipBytes.size()).ok());

  struct Case {
    const char* failDirs;     // a folder whose creation fails, or ""
    const char* failExtract;  // a file whose writing fails, or ""
    const char* error;        // nullptr: success
    size_t extracted;         // files written before the end
  } cases[] = {
      {"", "", nullptr, 2},
      // A folder entry's folder is optional: its failure is passed over.
      {"D/uygulama/bos", "", nullptr, 2},
      // A file's folder is not: the platform's text ends the unpacking.
      {"D/uygulama", "", "Erişim engellendi.", 0},
      {"", "D/uygulama/a.txt", "oyun dosyaları yazılamadı (oyun açıksa kapatıp tekrar deneyin)", 0},
      {"", "D/uygulama/b.txt", "oyun dosyaları yazılamadı (oyun açıksa kapatıp tekrar deneyin)", 1},
  };
  for (const auto& c : cases) {
    size_t extracted = 0;
    const UnpackFs fakeFs{
        [&](const std::string& p) {
          // For "D/uygulama" the failure is first met at the folder entry and passed over, then
          // met again when a.txt needs that folder, and there it ends the unpacking. An empty
          // failDirs matches no path.
          return p == c.failDirs ? Error::fail("Erişim engellendi.") : Error();
        },
        [&](const ZipArchive&, const ZipMember&, const std::string& p) {
          // This text must not reach the user: the expected error is the fixed one that suggests
          // closing the game.
          if (p == c.failExtract) return Error::fail("disk dolu");
          ++extracted;
          return Error();
        },
    };
    const Error err = unpackArchive(zip, "D", fakeFs, '/');
    if (c.error) {
      EXPECT_EQ(err.text(), c.error) << c.failDirs << c.failExtract;
    } else {
      EXPECT_TRUE(err.ok()) << err.text();
    }
    EXPECT_EQ(extracted, c.extracted) << c.failDirs << c.failExtract;
  }
}

}  // namespace
}  // namespace kz
