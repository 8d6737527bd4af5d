// What removal sets out to delete, its retries and its closing box, against a stand-in file
// system where an item can be held for a number of passes (as a virus scanner holds a file just
// after the first process ended) or for good.
#include "removal.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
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
  const RemovalNotice done = removalNotice({});
  EXPECT_EQ(done.text, "Kipra Zunto kaldırıldı.");
  EXPECT_EQ(done.flags, 64u);
  const std::string partly =
      "Kipra Zunto kaldırıldı, ancak bazı dosyaları silinemedi (kullanımda olabilirler). "
      "Bilgisayarı yeniden başlattıktan sonra ";
  const RemovalNotice folder = removalNotice({std::string(kDir) + "\\"});
  EXPECT_EQ(folder.text, partly + "bu klasörü silebilirsiniz:\n\n" + kDir);
  EXPECT_EQ(folder.flags, 48u);  // warning icon, OK only
  const std::string lnk = "C:\\Users\\Şule Öz\\Desktop\\Kipra Zunto.lnk";
  EXPECT_EQ(removalNotice({lnk}).text, partly + "bu kısayolu silebilirsiniz:\n\n" + lnk);
  EXPECT_EQ(removalNotice({kDir, lnk}).text,
            partly + "bunları silebilirsiniz:\n\n" + kDir + "\n" + lnk);
}

// A stand-in disk with what removal must not be fooled by: links (junctions, symbolic links) to
// folders elsewhere, hard links whose other name lies elsewhere, items whose final path the
// system cannot give. Paths are compared as spelled; a link anywhere on a path is followed, as
// Windows does, except for the last element, which the walk looks at itself.
struct FakeTree {
  struct Node {
    bool folder = false;
    std::string linkTo;  // a link: its target
    std::shared_ptr<bool> marked =
        std::make_shared<bool>(false);  // read-only; per file, not per name
    bool unreadable = false;
    bool held = false;  // a delete fails
  };
  std::map<std::string, Node> nodes;
  std::vector<std::string> log;

  void dir(const std::string& p) { nodes[p].folder = true; }
  void file(const std::string& p, bool marked = false) { *nodes[p].marked = marked; }
  void link(const std::string& p, const std::string& to) {
    nodes[p].linkTo = to;
    nodes[p].folder = nodes.count(to) && nodes[to].folder;
  }
  void hardLink(const std::string& p, const std::string& other) { nodes[p] = nodes.at(other); }

  // The path with every link along it followed, the last element included when `last`.
  std::string resolve(const std::string& p, bool last) const {
    std::string out;
    size_t i = 0;
    while (i <= p.size()) {
      size_t j = p.find('\\', i);
      if (j == std::string::npos) j = p.size();
      out += (out.empty() ? "" : "\\") + p.substr(i, j - i);
      i = j + 1;
      auto it = nodes.find(out);
      if (it != nodes.end() && !it->second.linkTo.empty() && (last || i <= p.size())) {
        out = it->second.linkTo;
      }
    }
    return out;
  }
  unsigned names(const Node& n) const {
    unsigned k = 0;
    for (const auto& [p, other] : nodes) k += other.marked == n.marked;
    return k;
  }
  bool hasChildren(const std::string& p) const {
    auto it = nodes.upper_bound(p + "\\");
    return it != nodes.end() && it->first.rfind(p + "\\", 0) == 0;
  }

  TreeFs fs() {
    return TreeFs{
        [this](const std::string& p) {
          ItemInfo info;
          const std::string at = resolve(p, false);
          auto it = nodes.find(at);
          if (it == nodes.end()) return info;
          info.exists = true;
          info.folder = it->second.folder;
          info.link = !it->second.linkTo.empty();
          info.names = info.link ? 1 : names(it->second);
          if (!it->second.unreadable) info.finalPath = resolve(p, true);
          return info;
        },
        [this](const std::string& p) {
          const std::string at = resolve(p, true);
          log.push_back("list " + at);
          std::vector<std::string> names;
          for (const auto& [path, n] : nodes) {
            if (path.rfind(at + "\\", 0) == 0 &&
                path.find('\\', at.size() + 1) == std::string::npos)
              names.push_back(path.substr(at.size() + 1));
          }
          return names;
        },
        [this](const std::string& p) {
          const std::string at = resolve(p, false);
          log.push_back("clear " + at);
          *nodes.at(at).marked = false;
        },
        [this](const std::string& p, bool) {
          const std::string at = resolve(p, false);
          auto it = nodes.find(at);
          if (it == nodes.end() || it->second.held || *it->second.marked) return;
          if (it->second.linkTo.empty() && hasChildren(at)) return;
          log.push_back("remove " + at);
          nodes.erase(it);
        },
    };
  }
  bool has(const std::string& p) const { return nodes.count(p) > 0; }
};

constexpr char kLocalDir[] = "C:\\Users\\Şule Öz\\AppData\\Local";
constexpr char kDesktopLink[] = "C:\\Users\\Şule Öz\\Desktop\\Kipra Zunto.lnk";
constexpr char kMenu[] = "C:\\Users\\Şule Öz\\Start Menu\\Programs\\Kipra Zunto";

// The layout of an installation, with a profile and a read-only, hidden document.
void installed(FakeTree& t) {
  const std::string d = kDir;
  for (const std::string& p :
       {std::string("C:"), std::string("C:\\Users"), std::string("C:\\Users\\Şule Öz"),
        std::string("C:\\Users\\Şule Öz\\AppData"), std::string(kLocalDir), d, d + "\\uygulama",
        d + "\\uygulama\\js", d + "\\profil", std::string("C:\\Users\\Şule Öz\\Desktop"),
        std::string("C:\\Users\\Şule Öz\\Start Menu"),
        std::string("C:\\Users\\Şule Öz\\Start Menu\\Programs"), std::string(kMenu)}) {
    t.dir(p);
  }
  t.file(d + "\\uygulama\\index.html", true);
  t.file(d + "\\uygulama\\js\\app.js");
  t.file(d + "\\KipraZunto.exe");
  t.file(d + "\\profil\\kayit");
  t.file(kDesktopLink);
  t.file(std::string(kMenu) + "\\Kipra Zunto.lnk");
}

RemovalNotice removeAll(FakeTree& t, bool all, unsigned* slept = nullptr) {
  unsigned ms = 0;
  const RemovalNotice n =
      removeInstallation(kDir, all, {kDesktopLink, kMenu}, t.fs(), [&ms](unsigned m) { ms += m; });
  if (slept) *slept = ms;
  return n;
}

TEST(RemovalWalk, DeletesEverythingInsideReadOnlyIncluded) {
  for (const bool all : {false, true}) {
    FakeTree t;
    installed(t);
    unsigned slept = 0;
    EXPECT_EQ(removeAll(t, all, &slept).text, "Kipra Zunto kaldırıldı.");
    EXPECT_EQ(slept, 0u) << "nothing held: no retry";
    const std::string d = kDir;
    EXPECT_FALSE(t.has(d + "\\uygulama"));
    EXPECT_FALSE(t.has(d + "\\KipraZunto.exe"));
    EXPECT_FALSE(t.has(kDesktopLink));
    EXPECT_FALSE(t.has(kMenu));
    EXPECT_EQ(t.has(d + "\\profil\\kayit"), !all);
    EXPECT_EQ(t.has(d), !all);
    EXPECT_TRUE(t.has(kLocalDir));
  }
}

// Links inside the install folder go themselves; what they lead to, and what shares a file with
// an item inside, keeps its content and its marks.
TEST(RemovalWalk, NeverActsOutsideThroughLinks) {
  FakeTree t;
  installed(t);
  const std::string d = kDir, out = "D:\\Belgeler";
  t.dir("D:");
  t.dir(out);
  t.file(out + "\\değerli.txt", true);
  t.file(out + "\\ortak.txt", true);
  t.file(out + "\\ikinci.txt");
  t.link(d + "\\profil\\bağlantı", out);                           // a junction
  t.link(d + "\\uygulama\\belge.txt", out + "\\değerli.txt");      // a symbolic link to a file
  t.hardLink(d + "\\uygulama\\ortak.txt", out + "\\ortak.txt");    // read-only hard link
  t.hardLink(d + "\\uygulama\\ikinci.txt", out + "\\ikinci.txt");  // plain hard link
  const RemovalNotice n = removeAll(t, true);

  EXPECT_TRUE(t.has(out + "\\değerli.txt"));
  EXPECT_TRUE(*t.nodes.at(out + "\\değerli.txt").marked) << "a link's target keeps its marks";
  EXPECT_TRUE(*t.nodes.at(out + "\\ortak.txt").marked)
      << "a hard link's other name keeps its marks";
  EXPECT_TRUE(t.has(out + "\\ikinci.txt"));
  for (const std::string& l : t.log) {
    EXPECT_EQ(l.find("D:\\"), std::string::npos) << "touched outside: " << l;
  }
  EXPECT_FALSE(t.has(d + "\\profil\\bağlantı")) << "the junction itself goes";
  EXPECT_FALSE(t.has(d + "\\uygulama\\belge.txt")) << "the symbolic link itself goes";
  EXPECT_FALSE(t.has(d + "\\uygulama\\ikinci.txt")) << "a hard link's own name goes";
  // The read-only hard link cannot go without clearing marks it shares: it stays, and is told.
  EXPECT_TRUE(t.has(d + "\\uygulama\\ortak.txt"));
  EXPECT_EQ(n.flags, 48u);
  EXPECT_NE(n.text.find("bu klasörü silebilirsiniz:\n\n" + d), std::string::npos) << n.text;
}

// An item whose final path the system cannot give is left with what is in it, never deleted
// blind, and the adult is told.
TEST(RemovalWalk, AnItemWhosePlaceCannotBeReadIsLeftAndTold) {
  const std::string d = kDir;
  for (const std::string& unreadable :
       {d + "\\uygulama\\js", d + "\\uygulama\\index.html", d + "\\profil"}) {
    FakeTree t;
    installed(t);
    t.nodes.at(unreadable).unreadable = true;
    const RemovalNotice n = removeAll(t, true);
    EXPECT_TRUE(t.has(unreadable)) << unreadable;
    if (unreadable == d + "\\uygulama\\js") {
      EXPECT_TRUE(t.has(d + "\\uygulama\\js\\app.js")) << "never entered";
    }
    for (const std::string& l : t.log) EXPECT_NE(l, "list " + unreadable);
    EXPECT_FALSE(t.has(d + "\\KipraZunto.exe"));
    EXPECT_EQ(n.text.substr(n.text.size() - d.size()), d) << unreadable;
    EXPECT_EQ(n.flags, 48u);
  }
}

// An install folder that is itself a junction: the junction goes, the folder behind it keeps the
// game and the child's profile, and the warning names that real folder.
TEST(RemovalWalk, AnInstallFolderThatIsALinkIsRemovedAsALink) {
  for (const bool all : {false, true}) {
    FakeTree t;
    installed(t);
    const std::string d = kDir, real = "D:\\Oyunlar\\KipraZunto";
    std::map<std::string, FakeTree::Node> moved;
    for (auto it = t.nodes.begin(); it != t.nodes.end();) {
      if (it->first.rfind(d, 0) == 0) {
        moved[real + it->first.substr(d.size())] = it->second;
        it = t.nodes.erase(it);
      } else {
        ++it;
      }
    }
    t.nodes.insert(moved.begin(), moved.end());
    t.dir("D:");
    t.dir("D:\\Oyunlar");
    t.link(d, real);
    const RemovalNotice n = removeAll(t, all);
    EXPECT_FALSE(t.has(d)) << "the link itself goes";
    EXPECT_TRUE(t.has(real + "\\uygulama\\index.html"));
    EXPECT_TRUE(t.has(real + "\\KipraZunto.exe"));
    EXPECT_TRUE(t.has(real + "\\profil\\kayit"));
    EXPECT_FALSE(t.has(kDesktopLink)) << "the shortcuts go all the same";
    EXPECT_EQ(n.flags, 48u);
    EXPECT_EQ(n.text.substr(n.text.size() - real.size() - 2), "\n\n" + real) << n.text;
  }
}

// A link further up (a user folder moved to another drive behind a junction) is the system's
// own business: everything below it is removed as usual.
TEST(RemovalWalk, ALinkAboveTheInstallFolderChangesNothing) {
  FakeTree t;
  installed(t);
  std::map<std::string, FakeTree::Node> moved;
  const std::string user = "C:\\Users\\Şule Öz", real = "E:\\Kullanıcılar\\Şule";
  for (auto it = t.nodes.begin(); it != t.nodes.end();) {
    if (it->first.rfind(user, 0) == 0) {
      moved[real + it->first.substr(user.size())] = it->second;
      it = t.nodes.erase(it);
    } else {
      ++it;
    }
  }
  t.nodes.insert(moved.begin(), moved.end());
  t.dir("E:");
  t.dir("E:\\Kullanıcılar");
  t.link(user, real);
  EXPECT_EQ(removeAll(t, true).text, "Kipra Zunto kaldırıldı.");
  EXPECT_FALSE(t.has(real + "\\AppData\\Local\\KipraZunto"));
  EXPECT_TRUE(t.has(real + "\\AppData\\Local"));
}

// The shortcuts are retried like the files, and one that stays is named.
TEST(RemovalWalk, AShortcutThatStaysIsNamed) {
  FakeTree t;
  installed(t);
  t.nodes.at(kDesktopLink).held = true;
  unsigned slept = 0;
  const RemovalNotice n = removeAll(t, false, &slept);
  EXPECT_EQ(slept, (kRemovalPasses - 1) * kRemovalPauseMs);
  EXPECT_EQ(n.flags, 48u);
  EXPECT_EQ(n.text.substr(n.text.size() - std::string(kDesktopLink).size() - 2),
            std::string("\n\n") + kDesktopLink);
  EXPECT_NE(n.text.find("bu kısayolu"), std::string::npos);
}

}  // namespace
}  // namespace kz
