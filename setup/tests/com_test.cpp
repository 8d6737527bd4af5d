// The shell-link sequence against stand-in COM objects: function tables whose slots record
// each call, so order, arguments, results and releases are all visible.
#include "com.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "product.h"
#include "text.h"

namespace kz {
namespace {

struct World;

// Callers see this as a COM object: a pointer to memory that begins with the address of a function
// table. So `table` must stay the first member; the fields after it are for the fakes only.
struct FakeObject {
  void** table;
  World* world;
  const char* name;
};

// The settings a test changes and the record it reads afterwards. Result codes and the "gives
// object" switches are separate, so a test can also stage a call that reports success yet hands
// out nothing.
struct World {
  std::vector<std::string> calls;
  hresult createResult = 0;
  bool createGivesObject = true;
  hresult qiResult = 0;
  bool qiGivesObject = true;
  hresult saveResult = 0;
  int creates = 0;
  bool createArgsRight = false;
  bool qiAskedPersistFile = false;

  // Sized to the highest slot the fixture fills: 20 in this table, 6 in the next.
  void* slTable[21] = {};
  void* pfTable[7] = {};
  // Both objects point back into this World, so a copy would still use the original's tables and
  // call list. Keep it in one place.
  FakeObject sl{slTable, this, "sl"};
  FakeObject pf{pfTable, this, "pf"};
};

// create is called without an object pointer, so it finds the current World here; the other fakes
// reach theirs through `p`.
World* gWorld = nullptr;

std::string str(const char16_t* s) { return s ? toUtf8(s) : std::string("<null>"); }
FakeObject* self(void* p) { return static_cast<FakeObject*>(p); }
void record(void* p, const std::string& what) {
  self(p)->world->calls.push_back(std::string(self(p)->name) + "." + what);
}

// record returns nothing; the comma operator runs it first and then yields 0 as the result.
hresult setPath(void* p, const char16_t* s) { return record(p, "SetPath(" + str(s) + ")"), 0; }
hresult setArguments(void* p, const char16_t* s) {
  return record(p, "SetArguments(" + str(s) + ")"), 0;
}
hresult setWorkingDirectory(void* p, const char16_t* s) {
  return record(p, "SetWorkingDirectory(" + str(s) + ")"), 0;
}
hresult setIconLocation(void* p, const char16_t* s, int i) {
  return record(p, "SetIconLocation(" + str(s) + "," + std::to_string(i) + ")"), 0;
}
hresult setDescription(void* p, const char16_t* s) {
  return record(p, "SetDescription(" + str(s) + ")"), 0;
}
// Only notes the call: the objects are members of World, so nothing is freed or counted, and a
// surplus release shows up as an extra entry in the list.
hresult release(void* p) { return record(p, "Release"), 0; }
hresult queryInterface(void* p, const guid* iid, void** out) {
  World* w = self(p)->world;
  record(p, "QueryInterface");
  // Noted rather than asserted, so that the test can check it after the run.
  w->qiAskedPersistFile = std::memcmp(iid, &iidPersistFile, sizeof(guid)) == 0;
  *out = w->qiGivesObject ? &w->pf : nullptr;
  return w->qiResult;
}
hresult save(void* p, const char16_t* s, int remember) {
  record(p, "Save(" + str(s) + "," + std::to_string(remember) + ")");
  return self(p)->world->saveResult;
}
// Stands in the slots the sequence should not use. A call through a wrong index then lands in the
// call list and fails the comparison, instead of jumping through a null pointer.
hresult unexpected(void* p) { return record(p, "unexpected slot"), 0; }

hresult create(const guid* clsid, void* outer, uint32_t ctx, const guid* iid, void** out) {
  World* w = gWorld;
  ++w->creates;
  // Compares the ids by content, since the caller may pass the address of a copy.
  w->createArgsRight = std::memcmp(clsid, &clsidShellLink, sizeof(guid)) == 0 && outer == nullptr &&
                       ctx == 1 && std::memcmp(iid, &iidShellLinkW, sizeof(guid)) == 0;
  *out = w->createGivesObject ? &w->sl : nullptr;
  return w->createResult;
}

class ShortcutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fill must come before the named slots below, or it would overwrite them. Slot 1 keeps
    // `unexpected`, so adding a reference would be recorded too.
    for (auto& s : w.slTable) s = reinterpret_cast<void*>(&unexpected);
    for (auto& s : w.pfTable) s = reinterpret_cast<void*>(&unexpected);
    w.slTable[0] = reinterpret_cast<void*>(&queryInterface);
    w.slTable[2] = reinterpret_cast<void*>(&release);
    w.slTable[7] = reinterpret_cast<void*>(&setDescription);
    w.slTable[9] = reinterpret_cast<void*>(&setWorkingDirectory);
    w.slTable[11] = reinterpret_cast<void*>(&setArguments);
    w.slTable[17] = reinterpret_cast<void*>(&setIconLocation);
    w.slTable[20] = reinterpret_cast<void*>(&setPath);
    w.pfTable[2] = reinterpret_cast<void*>(&release);
    w.pfTable[6] = reinterpret_cast<void*>(&save);
    // Each test has its own fixture and World, so the pointer is set anew every time.
    gWorld = &w;
  }
  Error run(std::string_view args = "--kaldir") {
    return writeShortcut(&create, "C:\\Masaüstü\\Kipra Zunto - Kaldır.lnk",
                         "C:\\KZ\\KipraZunto.exe", args, "C:\\KZ");
  }
  World w;
};

TEST_F(ShortcutTest, SetsEverythingInOrderAndReleasesBoth) {
  const Error err = run();
  EXPECT_TRUE(err.ok()) << err.text();
  EXPECT_TRUE(w.createArgsRight);
  EXPECT_TRUE(w.qiAskedPersistFile);
  // The whole list is compared, so a missing, extra or reordered call fails. The file interface is
  // released before the link it was obtained from.
  const std::vector<std::string> expected = {
      "sl.SetPath(C:\\KZ\\KipraZunto.exe)",
      "sl.SetArguments(--kaldir)",
      "sl.SetWorkingDirectory(C:\\KZ)",
      "sl.SetIconLocation(C:\\KZ\\KipraZunto.exe,0)",
      "sl.SetDescription(Kipra Zunto - " KZ_MAKER ")",
      "sl.QueryInterface",
      "pf.Save(C:\\Masaüstü\\Kipra Zunto - Kaldır.lnk,1)",
      "pf.Release",
      "sl.Release",
  };
  EXPECT_EQ(w.calls, expected);
}

TEST_F(ShortcutTest, EmptyArgumentsAreSetAsEmptyString) {
  ASSERT_TRUE(run("").ok());
  // Index 1 is the call after SetPath; at() throws if the list is shorter.
  EXPECT_EQ(w.calls.at(1), "sl.SetArguments()");
}

TEST_F(ShortcutTest, CreateFailureCarriesTheCode) {
  struct Case {
    hresult result;
    bool object;
    const char* text;
  } cases[] = {
      {static_cast<hresult>(0x8007000E), false, "kısayol hizmeti açılamadı (8007000e)"},
      {static_cast<hresult>(0x80040154), false, "kısayol hizmeti açılamadı (80040154)"},
      {0, false, "kısayol hizmeti açılamadı (0)"},  // success without an object
  };
  for (const auto& c : cases) {
    // The fixture lives through the whole loop, so calls from the previous case must be cleared.
    w.calls.clear();
    w.createResult = c.result;
    w.createGivesObject = c.object;
    const Error err = run();
    EXPECT_FALSE(err.ok());
    EXPECT_EQ(err.text(), c.text);
    EXPECT_TRUE(w.calls.empty());  // nothing to release
  }
}

TEST_F(ShortcutTest, NoPersistFileReleasesTheLink) {
  // Both rounds withhold the object: first with a failure code, then with a result of 0. Success
  // alone must not lead to a call through a null pointer.
  for (const bool failResult : {true, false}) {
    w.calls.clear();
    w.qiResult = failResult ? static_cast<hresult>(0x80004002) : 0;
    w.qiGivesObject = false;
    const Error err = run();
    EXPECT_EQ(err.text(), "kısayol kaydedilemedi");
    EXPECT_EQ(w.calls.back(), "sl.Release");
    EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "sl.Release"), 1);
  }
}

TEST_F(ShortcutTest, SaveFailureReleasesBothInOrder) {
  w.saveResult = static_cast<hresult>(0x80070005);
  const Error err = run();
  EXPECT_EQ(err.text(), "kısayol dosyası yazılamadı");
  // Stops here on a short list, where size() - 2 would wrap around.
  ASSERT_GE(w.calls.size(), 2u);
  EXPECT_EQ(w.calls[w.calls.size() - 2], "pf.Release");
  EXPECT_EQ(w.calls.back(), "sl.Release");
}

TEST_F(ShortcutTest, NulInAnyTextRefusedBeforeCreating) {
  // The length is needed: built from the bare literal, the string would end at the NUL and be just
  // "a".
  const std::string nul("a\0b", 3);
  EXPECT_FALSE(writeShortcut(&create, nul, "t", "", "d").ok());
  EXPECT_FALSE(writeShortcut(&create, "l", nul, "", "d").ok());
  EXPECT_FALSE(writeShortcut(&create, "l", "t", nul, "d").ok());
  EXPECT_FALSE(writeShortcut(&create, "l", "t", "", nul).ok());
  // The counter covers all four attempts, one for each text position that gets the NUL.
  EXPECT_EQ(w.creates, 0);
}

TEST(Guid, MemoryLayoutMatchesWindows) {
  // {B4BFCC3A-DB2C-424C-B029-7FE99A87C641}: integers little-endian, then the 8 bytes as written.
  const unsigned char expected[16] = {0x3A, 0xCC, 0xBF, 0xB4, 0x2C, 0xDB, 0x4C, 0x42,
                                      0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41};
  // Compares raw bytes because Windows reads the id from memory: 0xB4BFCC3A must lie there as 3A
  // CC BF B4.
  EXPECT_EQ(std::memcmp(&folderDesktop, expected, 16), 0);
}

}  // namespace
}  // namespace kz
