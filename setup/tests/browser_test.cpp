/*
 * Pins the order of the browser paths to try and the exact arguments for the game page. The
 * environment comes from a map through reader, so the results do not depend on the machine running
 * the tests.
 */
#include "browser.h"

#include <gtest/gtest.h>

#include <map>

namespace kz {
namespace {

using Env = std::map<std::string, std::string>;

// The lambda holds its own copy of the map, so passing a temporary is fine. A missing name reads
// as "", just like a variable set to nothing.
EnvReader reader(const Env& env) {
  return [env](std::string_view name) {
    const auto it = env.find(std::string(name));
    return it == env.end() ? std::string() : it->second;
  };
}

const char kEdge[] = "Microsoft\\Edge\\Application\\msedge.exe";
const char kChrome[] = "Google\\Chrome\\Application\\chrome.exe";

TEST(Browser, CandidatesInOrder) {
  // Only ProgramFiles ends in a backslash, so the expected paths also show that joining neither
  // doubles nor drops the separator. Edge is looked for under the x86 folder first, Chrome under
  // the other one.
  const Env all = {{"ProgramFiles(x86)", "C:\\PF86"},
                   {"ProgramFiles", "C:\\PF\\"},
                   {"LOCALAPPDATA", "C:\\Users\\Şule\\AppData\\Local"}};
  const std::vector<std::string> expected = {
      std::string("C:\\PF86\\") + kEdge,
      std::string("C:\\PF\\") + kEdge,
      std::string("C:\\Users\\Şule\\AppData\\Local\\") + kEdge,
      std::string("C:\\PF\\") + kChrome,
      std::string("C:\\PF86\\") + kChrome,
      std::string("C:\\Users\\Şule\\AppData\\Local\\") + kChrome,
  };
  EXPECT_EQ(browserCandidates(reader(all)), expected);
}

TEST(Browser, EmptyVariableFormsNoCandidate) {
  // One variable is empty and LOCALAPPDATA is missing; neither may yield a path such as
  // "\Microsoft\...".
  const Env some = {{"ProgramFiles(x86)", ""}, {"ProgramFiles", "C:\\PF"}};
  const std::vector<std::string> expected = {std::string("C:\\PF\\") + kEdge,
                                             std::string("C:\\PF\\") + kChrome};
  EXPECT_EQ(browserCandidates(reader(some)), expected);
  EXPECT_TRUE(browserCandidates(reader({})).empty());
}

TEST(Browser, SevenArgumentsForTheInstallFolder) {
  const std::string dir = "C:\\Users\\Sınıf 2\\AppData\\Local\\KipraZunto\\";
  const std::vector<std::string> expected = {
      "--app=file:///C:/Users/S%C4%B1n%C4%B1f%202/AppData/Local/KipraZunto/uygulama/index.html",
      "--user-data-dir=C:\\Users\\Sınıf 2\\AppData\\Local\\KipraZunto\\profil",
      "--no-first-run",
      "--no-default-browser-check",
      "--start-maximized",
      "--autoplay-policy=no-user-gesture-required",
      "--disable-features=Translate",
  };
  EXPECT_EQ(browserArgs(dir), expected);
  EXPECT_EQ(gamePagePath(dir),
            "C:\\Users\\Sınıf 2\\AppData\\Local\\KipraZunto\\uygulama\\index.html");
}

}  // namespace
}  // namespace kz
