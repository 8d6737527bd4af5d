// The entry's order of things against a stand-in system. Wine always loads its own built-in
// DLLs, so a DLL planted beside the setup file proves nothing there: that the search order is
// locked before anything else happens is checked here, for every kind of command line.
#include "entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kz {
namespace {

constexpr char kLocal[] = "C:\\Users\\Şule Öz\\AppData\\Local";
constexpr char kDir[] = "C:\\Users\\Şule Öz\\AppData\\Local\\KipraZunto";
// Lies outside kDir and has another file name, so a host with default values takes the role of the
// setup file.
constexpr char kSetup[] = "C:\\Users\\Şule Öz\\Downloads\\KipraZunto_Kurulum.exe";

// Answers from its public fields and records calls in order, so a test can compare the whole
// sequence. The defaults describe a first installation where the user says Yes and everything
// succeeds. resolvedPath and exists leave no record, so the tests do not fix when or how often
// they are asked.
class FakeHost : public EntryHost {
 public:
  std::vector<std::string> calls;
  bool lockOk = true;
  std::string local = kLocal;
  std::string self = kSetup;
  bool installed = false;
  std::string browser = "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe";
  // The button returned for a question box: 6 is Yes and 7 is No, as with the Windows MessageBox.
  int answer = 6;
  // A default Error means success; a test that wants a failed installation assigns Error::fail.
  Error installErr;

  bool lockDllSearch() override {
    calls.push_back("lockDllSearch");
    return lockOk;
  }
  std::string localAppData() override {
    calls.push_back("localAppData");
    return local;
  }
  // Shortens a box to one comparable line: flags, first line of the text and, for boxes that ask
  // nothing, the first line after the blank one. Flags 36 are 32 + 4, so bit 4 marks a Yes/No
  // question, which returns the prepared answer. Flags 16 or 64 lack that bit and return 1, the OK
  // button.
  int msg(std::string_view text, unsigned flags) override {
    // The first line names the box; an error's own text follows a blank line.
    const std::string_view first = text.substr(0, text.find('\n'));
    const size_t blank = text.find("\n\n");
    // The check for npos is needed: npos + 2 wraps round to 1, and the detail would become the
    // text without its first character.
    const std::string_view rest = blank == std::string_view::npos ? "" : text.substr(blank + 2);
    calls.push_back(
        "msg " + std::to_string(flags) + " " + std::string(first) +
        (rest.empty() || flags & 4 ? "" : " / " + std::string(rest.substr(0, rest.find('\n')))));
    return flags & 4 ? answer : 1;
  }
  std::string selfPath() override {
    calls.push_back("selfPath");
    return self;
  }
  // Paths resolve to themselves, as on a system without links.
  std::string resolvedPath(std::string_view p) override { return std::string(p); }
  // Gives the same reply for whatever path is asked, so one flag is enough to stand for an earlier
  // installation.
  bool exists(std::string_view) override { return installed; }
  std::string findBrowser() override {
    calls.push_back("findBrowser");
    return browser;
  }
  Error install(std::string_view, std::string_view dir) override {
    calls.push_back("install " + std::string(dir));
    return installErr;
  }
  Error launch(std::string_view dir) override {
    calls.push_back("launch " + std::string(dir));
    return {};
  }
  void uninstallAsk(std::string_view dir) override {
    calls.push_back("uninstallAsk " + std::string(dir));
  }
  void uninstallFinish(std::string_view dir, bool all) override {
    calls.push_back("uninstallFinish " + std::string(dir) + (all ? " hepsi" : " uygulama"));
  }
};

// Six command lines run twice, with the lock granted and refused. They include requests that
// decide turns down, such as a second phase for another folder, and these end with status 0 as
// well.
TEST(Entry, LocksTheDllSearchOrderBeforeAnythingElseOnEveryCommandLine) {
  const std::vector<std::vector<std::string>> commandLines = {
      {},
      {"--kaldir"},
      {"--kaldir-tamamla", kDir, "hepsi"},
      {"--kaldir-tamamla", "C:\\başka", "hepsi"},
      {"--kaldir-tamamla"},
      {"--KALDIR"},
  };
  for (const auto& args : commandLines) {
    for (const bool lockOk : {true, false}) {
      // A fresh host for each run, so that calls starts empty and index 0 is this run's first
      // call.
      FakeHost host;
      host.lockOk = lockOk;
      const int status = runEntry(args, host);
      // Must stop the test on failure, since calls[0] and calls[1] are read next.
      ASSERT_GE(host.calls.size(), 2u);
      EXPECT_EQ(host.calls[0], "lockDllSearch") << (args.empty() ? "" : args[0]);
      // A refusal (no such call on the system) does not stop the program.
      EXPECT_EQ(host.calls[1], "localAppData");
      EXPECT_EQ(status, 0);
    }
  }
  // Also before the program refuses to run without a usable install folder.
  FakeHost host;
  // installDirFor refuses an empty text, so there is no install folder to work with.
  host.local = "";
  EXPECT_EQ(runEntry({}, host), 1);
  EXPECT_EQ(host.calls.front(), "lockDllSearch");
}

// The tail is compared as a whole, so an extra, missing or reordered call fails the row. That is
// how "no browser" proves that install was not reached, and how the failed installation proves
// that the game was not launched.
TEST(Entry, RolesAndExitStatus) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    // A plain function pointer, so the lambdas cannot capture; they use the constant kDir instead
    // of the local dir.
    void (*setUp)(FakeHost&);
    int status;
    std::vector<std::string> tail;  // the calls after lockDllSearch and localAppData
  };
  // A std::string, because two character arrays could not be joined with + in the rows below.
  const std::string dir = kDir;
  const Case cases[] = {
      {"installed copy opens the game without a question",
       {},
       [](FakeHost& h) { h.self = std::string(kDir) + "\\KipraZunto.exe"; },
       0,
       {"selfPath", "launch " + dir}},
      {"setup file, Yes: install, done box, game",
       {},
       [](FakeHost&) {},
       0,
       {"selfPath", "msg 36 Kipra Zunto bilgisayarınıza kurulsun mu?", "findBrowser",
        "install " + dir,
        "msg 64 Kurulum tamamlandı! / Oyunu her zaman masaüstündeki \"Kipra Zunto\" simgesiyle "
        "açabilirsiniz.",
        "launch " + dir}},
      {"update question when installed, No ends",
       {},
       [](FakeHost& h) {
         // Both fields matter: installed changes the question asked, and the answer 7 ends the run
         // before findBrowser.
         h.installed = true;
         h.answer = 7;
       },
       0,
       {"selfPath", "msg 36 Kipra Zunto bu bilgisayarda zaten kurulu."}},
      {"no browser: error, status 1, nothing installed",
       {},
       [](FakeHost& h) { h.browser.clear(); },
       1,
       {"selfPath", "msg 36 Kipra Zunto bilgisayarınıza kurulsun mu?", "findBrowser",
        "msg 16 Oyunun açılabilmesi için Microsoft Edge gerekiyor, ancak bu bilgisayarda "
        "bulunamadı. / Edge'i kurup tekrar deneyin."}},
      {"failed installation: error, status 1, no game",
       {},
       [](FakeHost& h) { h.installErr = Error::fail("masaüstü klasörü bulunamadı"); },
       1,
       {"selfPath", "msg 36 Kipra Zunto bilgisayarınıza kurulsun mu?", "findBrowser",
        "install " + dir, "msg 16 Kurulum tamamlanamadı: / masaüstü klasörü bulunamadı"}},
      {"removal, first phase", {"--kaldir"}, [](FakeHost&) {}, 0, {"uninstallAsk " + dir}},
      {"removal, second phase for the install folder in other letter case",
       {"--kaldir-tamamla", "c:\\users\\şule öz\\appdata\\local\\kiprazunto", "hepsi"},
       [](FakeHost&) {},
       0,
       {"uninstallFinish " + dir + " hepsi"}},
  };
  for (const Case& c : cases) {
    FakeHost host;
    c.setUp(host);
    EXPECT_EQ(runEntry(c.args, host), c.status) << c.what;
    // Relies on the two opening calls having been recorded; with fewer than two, begin() + 2 would
    // pass the end.
    const std::vector<std::string> tail(host.calls.begin() + 2, host.calls.end());
    EXPECT_EQ(tail, c.tail) << c.what;
  }
}

}  // namespace
}  // namespace kz
