/*
 * Checks the handling of Windows paths as text: cleaning, joining, comparing, finding the volume
 * or parent, and turning a path into its long form and back. The tests share no state, and the
 * paths in them need not exist. Inputs mix slashes, letter case and dot elements, while expected
 * results are spelled with backslashes.
 */
#include "paths.h"

#include <gtest/gtest.h>

namespace kz {
namespace {

// In "\\srv\share\x\..\.." the first ".." cancels x and the second is dropped, because the share
// is the root; a root keeps its closing backslash.
TEST(Paths, Clean) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\a\\.\\b\\\\c\\", "C:\\a\\b\\c"},
      {"C:\\a\\..\\..\\b", "C:\\b"},  // cannot climb above the root
      {"C:/Users/x/", "C:\\Users\\x"},
      {"C:\\", "C:\\"},
      {"C:\\..", "C:\\"},
      {"C:", "C:."},
      {"", "."},
      {"a\\..", "."},
      {"a\\..\\..\\b", "..\\b"},  // a relative path keeps what it cannot resolve
      {"\\\\srv\\share\\x\\..\\..", "\\\\srv\\share\\"},
      {"//srv/share/x", "\\\\srv\\share\\x"},
      {"\\a\\..\\..\\", "\\"},
      {"a\\..\\c:x", ".\\c:x"},  // must not become a drive-relative path
      {"C:\\Users\\Sınıf 2\\.\\KipraZunto", "C:\\Users\\Sınıf 2\\KipraZunto"},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanPath(c.in), c.out) << c.in;
}

// Empty parts are left out, so joining "" and "b\" gives "b" and not a path that starts at the
// root.
TEST(Paths, Join) {
  EXPECT_EQ(joinPath("C:\\Program Files (x86)\\", "Microsoft\\Edge\\Application\\msedge.exe"),
            "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe");
  EXPECT_EQ(joinPath("C:\\a", "uygulama", "index.html"), "C:\\a\\uygulama\\index.html");
  EXPECT_EQ(joinPath("C:\\a\\", "\\b"), "C:\\a\\b");
  EXPECT_EQ(joinPath("C:\\a", ""), "C:\\a");
  EXPECT_EQ(joinPath("", "b\\"), "b");
  EXPECT_EQ(joinPath("", ""), "");
}

// Both paths are compared in full, so a common beginning is not enough: "KipraZunto.exe.bak"
// differs.
TEST(Paths, SamePathIgnoresCaseAndSpelling) {
  EXPECT_TRUE(samePath("C:\\Users\\Şule\\AppData\\Local\\KipraZunto\\KipraZunto.exe",
                       "c:/users/şule/appdata/local/./kiprazunto//KIPRAZUNTO.EXE"));
  EXPECT_TRUE(samePath("C:\\a\\b\\..\\c", "C:\\A\\C\\"));
  EXPECT_FALSE(samePath("C:\\a\\KipraZunto.exe", "D:\\a\\KipraZunto.exe"));
  EXPECT_FALSE(samePath("C:\\a\\KipraZunto.exe", "C:\\a\\KipraZunto.exe.bak"));
}

// A server without a share, "\\srv", is no volume. For a share, removing the long prefix must also
// put back the two leading backslashes that "UNC" replaces.
TEST(Paths, VolumeAndLongPrefix) {
  EXPECT_EQ(pathVolume("C:\\x"), "C:");
  EXPECT_EQ(pathVolume("\\\\srv\\share\\x"), "\\\\srv\\share");
  EXPECT_EQ(pathVolume("\\\\srv"), "");
  EXPECT_EQ(pathVolume("x\\y"), "");
  EXPECT_EQ(stripLongPrefix("\\\\?\\C:\\a"), "C:\\a");
  EXPECT_EQ(stripLongPrefix("\\\\?\\UNC\\srv\\share\\a"), "\\\\srv\\share\\a");
  EXPECT_EQ(stripLongPrefix("C:\\a"), "C:\\a");
}

// An empty result means there is no usable parent. Directly below a root the parent is the root
// with its backslash, since "C:" alone would mean the drive's current folder.
TEST(Paths, ParentFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
       "C:\\Program Files (x86)\\Microsoft\\Edge\\Application"},
      {"C:/Users/Şule//Temp/./KipraZunto-Kaldirici.exe", "C:\\Users\\Şule\\Temp"},
      {"C:\\x.exe", "C:\\"},
      {"\\\\srv\\share\\a\\b.exe", "\\\\srv\\share\\a"},
      {"\\\\srv\\share\\b.exe", "\\\\srv\\share\\"},
      // No folder above these, or none that does not depend on the current one.
      {"C:\\", ""},
      {"\\\\srv\\share", ""},
      {"C:x.exe", ""},
      {"x\\y.exe", ""},
      {"\\x\\y.exe", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(parentPath(in), want) << in;
}

TEST(Paths, LongFormForPathsPast260Characters) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Users\\Şule\\AppData\\Local\\KipraZunto",
       "\\\\?\\C:\\Users\\Şule\\AppData\\Local\\KipraZunto"},
      // The long form is taken literally by Windows: "." and ".." must be gone first.
      {"C:/a/./b/../KipraZunto/", "\\\\?\\C:\\a\\KipraZunto"},
      {"\\\\srv\\share\\Local\\KipraZunto", "\\\\?\\UNC\\srv\\share\\Local\\KipraZunto"},
      {"\\\\?\\C:\\a", "\\\\?\\C:\\a"},  // never prefixed twice
      {"\\\\?\\UNC\\srv\\share\\a", "\\\\?\\UNC\\srv\\share\\a"},
      {"C:a", "C:a"},  // relative to a drive's current folder: no long form
      {"a\\b", "a\\b"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(longPath(in), want) << in;
  // The path has 11 + 300 = 311 characters and must come back whole, with only the prefix added.
  const std::string deep = "C:\\Users\\x\\" + std::string(300, 'a');
  EXPECT_EQ(longPath(deep), "\\\\?\\" + deep);
}

}  // namespace
}  // namespace kz
