// What removal sets out to delete, its retries and its closing box, against a stand-in file
// system where an item can be held for a number of passes (as a virus scanner holds a file just
// after the first process ended) or for good.
#include "removal.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace kz {
namespace {

constexpr char kDir[] = "C:\\Users\\Şule Öz\\AppData\\Local\\KipraZunto";

struct FakeDisk {
  std::set<std::string> present;
  std::map<std::string, unsigned> heldFor;  // passes during which a delete fails; ~0u: always
  std::vector<std::string> log;
  unsigned sleptMs = 0;

  RemovalOps ops() {
    return RemovalOps{
        [this](const std::string& p) {
          log.push_back("remove " + p);
          auto it = heldFor.find(p);
          if (it != heldFor.end() && it->second > 0) {
            if (it->second != ~0u) --it->second;
            return;
          }
          present.erase(p);
        },
        [this](const std::string& p) { return present.count(p) > 0; },
        [this](unsigned ms) {
          log.push_back("sleep");
          sleptMs += ms;
        },
    };
  }
};

TEST(Removal, TargetsInOrder) {
  const std::string d = kDir;
  EXPECT_EQ(
      removalTargets(d + "\\", false),
      (std::vector<std::string>{d + "\\uygulama", d + "\\KipraZunto.exe", d + "\\kaldir.ps1"}));
  EXPECT_EQ(
      removalTargets(d, true),
      (std::vector<std::string>{d + "\\uygulama", d + "\\KipraZunto.exe", d + "\\kaldir.ps1", d}));
}

TEST(Removal, RetriesWhatIsHeldForAMomentAndReportsWhatStays) {
  struct Case {
    const char* what;
    std::map<std::string, unsigned> held;
    std::vector<std::string> left;
    unsigned sleptMs;
  };
  const std::string exe = std::string(kDir) + "\\KipraZunto.exe";
  const std::string app = std::string(kDir) + "\\uygulama";
  const Case cases[] = {
      {"nothing held: one pass, no waiting", {}, {}, 0},
      {"held for three passes: gone on the fourth", {{exe, 3}}, {}, 1500},
      {"held for the last pass but one",
       {{app, kRemovalPasses - 1}},
       {},
       (kRemovalPasses - 1) * 500},
      {"held for good: stays after every pass", {{exe, ~0u}}, {exe}, (kRemovalPasses - 1) * 500},
      {"held one pass too many", {{app, kRemovalPasses}}, {app}, (kRemovalPasses - 1) * 500},
  };
  for (const Case& c : cases) {
    FakeDisk disk;
    const auto targets = removalTargets(kDir, false);
    disk.present = {targets[0], targets[1]};  // kaldir.ps1 is missing: no failure
    disk.heldFor = c.held;
    EXPECT_EQ(removeWithRetries(targets, disk.ops()), c.left) << c.what;
    EXPECT_EQ(disk.sleptMs, c.sleptMs) << c.what;
    // The retries last a few seconds, not more.
    EXPECT_LE(disk.sleptMs, 6000u) << c.what;
  }
}

TEST(Removal, RetriesOnlyWhatIsStillThere) {
  FakeDisk disk;
  const auto targets = removalTargets(kDir, false);
  disk.present = {targets[0], targets[1]};
  disk.heldFor = {{targets[1], 1}};
  EXPECT_TRUE(removeWithRetries(targets, disk.ops()).empty());
  EXPECT_EQ(disk.log,
            (std::vector<std::string>{"remove " + targets[0], "remove " + targets[1],
                                      "remove " + targets[2], "sleep", "remove " + targets[1]}));
}

TEST(Removal, ClosingBoxTellsTheTruth) {
  const RemovalNotice done = removalNotice(kDir, true);
  EXPECT_EQ(done.text, "Kipra Zunto kaldırıldı.");
  EXPECT_EQ(done.flags, 64u);
  const RemovalNotice partly = removalNotice(std::string(kDir) + "\\", false);
  EXPECT_EQ(partly.text,
            "Kipra Zunto kaldırıldı, ancak bazı dosyaları silinemedi (kullanımda olabilirler). "
            "Bilgisayarı yeniden başlattıktan sonra bu klasörü silebilirsiniz:\n\n" +
                std::string(kDir));
  EXPECT_EQ(partly.flags, 48u);  // warning icon, OK only
}

}  // namespace
}  // namespace kz
