// The ZIP reader over the real embedded payload and over small hand-built
// archives damaged in the ways a truncated download or a hostile file would be.
#include "zip.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "payload.h"
#include "zipbuild.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- fixtures

using kztest::build;
using kztest::Built;
using kztest::get32;
using kztest::set16;
using kztest::set32;

// The error's text, or "" on success, so failures print what went wrong.
std::string msg(const kz::Error& e) { return e ? e.text() : std::string(); }

const uint8_t* u8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Reports only what open itself finds. Member data is not read here, so a complaint from this
// helper comes from the directory checks, not from a later read.
std::string openErr(const std::string& bytes) {
  kz::ZipArchive z;
  return msg(z.open(u8(bytes), bytes.size()));
}

// Opens and reads the first member; the first error of either step.
std::string readFirstErr(const std::string& bytes) {
  // The archive keeps no error for the second step: a failed open returns at once, so members() is
  // touched only after success. With no members, at(0) throws instead of reading past the end.
  kz::ZipArchive z;
  if (kz::Error e = z.open(u8(bytes), bytes.size())) return e.text();
  std::string out;
  return msg(z.readAll(z.members().at(0), out));
}

// Depends on n alone, so a test can call it again to get the expected content instead of keeping a
// copy. The number on each line varies (0, 919, 838, ...), which keeps the text from being one
// repeated line; resize then cuts the last line at exactly n bytes.
std::string text(size_t n) {
  std::string s;
  for (size_t i = 0; s.size() < n; ++i)
    s += "Kipra Zunto okuma oyunu " + std::to_string(i * 7919 % 1000) + "\n";
  s.resize(n);
  return s;
}

// Tests address these members by index: 0 is the folder, 1 a Deflate member of 5000 bytes, 2 a
// stored member of 12 bytes. Changing the order, a name or a size breaks the offsets and sizes
// they patch in.
Built sample() {
  return build({
      {"uygulama/", "", 0, (3 << 8) | 20, (040755u << 16) | 0x10},
      {"uygulama/a.txt", text(5000)},
      {"uygulama/b.bin", "stored bytes", 0},
  });
}

// Binary mode keeps every byte as it is on disk. A file that cannot be opened gives an empty
// string rather than an error, so callers that need the file to exist must check for that.
std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// ---------------------------------------------------------------- the real payload

TEST(Payload, HoldsEveryFileOfTheGameFolderByteForByte) {
  const kz::ByteView p = kz::payload();
  kz::ZipArchive z;
  ASSERT_EQ(msg(z.open(p.data, p.size)), "");
  ASSERT_FALSE(z.members().empty());
  EXPECT_EQ(z.members()[0].name, "uygulama/");

  const fs::path game = KZ_GAME_DIR;
  std::set<std::string> inArchive;
  // First direction: each member must match something on disk. The names gathered in inArchive
  // then serve the walk over the disk further down, which catches files the archive lacks.
  for (const kz::ZipMember& m : z.members()) {
    SCOPED_TRACE(m.name);
    for (unsigned char c : m.name) EXPECT_TRUE(c > 0x20 && c < 0x7f) << "not plain ASCII";
    // An assertion that ends the test, because the substr below cuts off nine characters on the
    // strength of this prefix.
    ASSERT_EQ(m.name.rfind("uygulama/", 0), 0u);
    ASSERT_TRUE(kz::memberRelPath(m.name).has_value());
    inArchive.insert(m.name);
    // For the top folder member the remainder is empty, and joining an empty path still names the
    // game folder itself, so the directory check below holds for it too.
    const fs::path onDisk = game / m.name.substr(std::string("uygulama/").size());
    std::string content;
    ASSERT_EQ(msg(z.readAll(m, content)), "");
    if (kz::isFolder(m)) {
      EXPECT_EQ(m.name.back(), '/');
      EXPECT_EQ(m.method, 0) << "folders are stored";
      EXPECT_EQ(m.size, 0u);
      EXPECT_TRUE(fs::is_directory(onDisk));
    } else {
      EXPECT_EQ(m.method, 8) << "files are Deflate-compressed";
      const std::string want = readFile(onDisk);
      EXPECT_TRUE(content == want)
          << "differs from the file (" << content.size() << " bytes, file " << want.size() << ")";
    }
  }

  // And nothing of the game folder is missing from the archive.
  for (auto it = fs::recursive_directory_iterator(game); it != fs::recursive_directory_iterator();
       ++it) {
    // Names beginning with a dot are left out of the comparison. For such a folder the recursion
    // must be switched off before the iterator advances, or its contents would still be visited
    // and reported as missing.
    const std::string leaf = it->path().filename().string();
    if (leaf[0] == '.') {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    // generic_string gives "/" between elements as the archive stores them, and folders get a
    // closing slash, so the disk folder img is looked up as "uygulama/img/".
    std::string name = "uygulama/" + fs::relative(it->path(), game).generic_string();
    if (it->is_directory()) name += '/';
    EXPECT_TRUE(inArchive.count(name)) << name << " missing from the payload";
  }
  // The walk above only proves that archive and folder agree. A file absent from both would pass
  // it, so these are demanded by name.
  for (const char* must : {"uygulama/index.html", "uygulama/img/icon.png", "uygulama/img/icon.ico",
                           "uygulama/img/tarvento.png"}) {
    EXPECT_TRUE(inArchive.count(must)) << must;
  }

  // No archive comment: the end record closes the archive.
  ASSERT_GE(p.size, 22u);
  // An end record without a comment is 22 bytes long, so its signature starts exactly there. Its
  // last two bytes are the comment length, low byte first, and must be zero.
  EXPECT_EQ(p.data[p.size - 22], 0x50);
  EXPECT_EQ(p.data[p.size - 21], 0x4b);
  EXPECT_EQ(p.data[p.size - 2] | (p.data[p.size - 1] << 8), 0);
  EXPECT_EQ(msg(kz::verifyArchive(p.data, p.size)), "");
}

TEST(Payload, BuildIsDeterministicAndMatchesTheEmbeddedBytes) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path tmp = fs::temp_directory_path() / ("kz_payload_" + std::to_string(::getpid()));
  fs::create_directories(tmp);
  std::string built[2];
  for (int i = 0; i < 2; ++i) {
    const fs::path out = tmp / ("p" + std::to_string(i) + ".zip");
    // Each path is quoted because the command goes through the shell, where a space would
    // otherwise split it.
    const std::string cmd = std::string("\"") + KZ_PYTHON + "\" \"" + KZ_MKPAYLOAD + "\" \"" +
                            KZ_GAME_DIR + "\" \"" + out.string() + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    built[i] = readFile(out);
  }
  fs::remove_all(tmp);
  // Needed before the comparison: readFile gives "" for a missing file, and two missing outputs
  // would count as equal.
  ASSERT_FALSE(built[0].empty());
  EXPECT_TRUE(built[0] == built[1]) << "two builds of the same tree differ";
  const kz::ByteView p = kz::payload();
  EXPECT_TRUE(built[0] == std::string(reinterpret_cast<const char*>(p.data), p.size))
      << "the embedded payload is stale: rebuild";
}

// ---------------------------------------------------------------- damaged archives

TEST(ZipRead, SampleArchiveReadsBack) {
  const Built b = sample();
  kz::ZipArchive z;
  ASSERT_EQ(msg(z.open(u8(b.bytes), b.bytes.size())), "");
  ASSERT_EQ(z.members().size(), 3u);
  std::string out;
  ASSERT_EQ(msg(z.readAll(z.members()[1], out)), "");
  EXPECT_EQ(out, text(5000));
  // Reads into the string that still holds the 5000 bytes of the previous member, so this also
  // shows that readAll replaces the content instead of appending.
  ASSERT_EQ(msg(z.readAll(z.members()[2], out)), "");
  EXPECT_EQ(out, "stored bytes");
}

TEST(ZipRead, EveryTruncationIsAnError) {
  const Built b = sample();
  // Stops one short of the full size, since the complete archive is valid. The end record lies
  // last, so every cut removes at least part of it.
  for (size_t len = 0; len < b.bytes.size(); ++len) {
    // A copy of exactly len bytes, so AddressSanitizer sees any read past it.
    std::vector<uint8_t> cut(b.bytes.begin(), b.bytes.begin() + len);
    EXPECT_NE(msg(kz::verifyArchive(cut.data(), cut.size())), "") << "length " << len;
  }
  EXPECT_NE(msg(kz::verifyArchive(nullptr, 0)), "");
}

TEST(ZipRead, EveryCorruptedByteIsSurvivedAndDamagedDataIsCaught) {
  // For this sample the folder's header and name take 30 + 9 = 39 bytes, so the second local
  // header is at 39 and its data starts at 39 + 30 + 14 = 83. The data ends where the third local
  // header begins, as build puts nothing between members.
  const Built b = sample();
  // The second member's compressed data: any change there must be detected.
  const size_t dataStart = b.local[1] + 30 + std::string("uygulama/a.txt").size();
  const size_t dataEnd = b.local[2];
  for (size_t i = 0; i < b.bytes.size(); ++i) {
    // Flips the lowest bit, the highest bit, then all bits. Outside the compressed data no
    // particular result is demanded; the call only has to return without a crash.
    for (uint8_t mask : {0x01, 0x80, 0xff}) {
      std::vector<uint8_t> bad(b.bytes.begin(), b.bytes.end());
      bad[i] ^= mask;
      const std::string err = msg(kz::verifyArchive(bad.data(), bad.size()));
      // The last byte may end in padding bits that inflate never looks at.
      if (i >= dataStart && i + 1 < dataEnd) {
        EXPECT_NE(err, "") << "byte " << i << " mask " << +mask;
      }
    }
  }
}

TEST(ZipRead, DamagedDirectoryFieldsAreErrors) {
  const Built good = sample();
  // Field offsets below are counted from these two starts. In a directory record: flags 8, method
  // 10, CRC 16, compressed size 20, size 24, name length 28, local offset 42. In the end record:
  // disk 4, counts 8 and 10, directory size 12, directory offset 16, comment length 20.
  const size_t c1 = good.central[1], e = good.end;
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* expect;  // part of the error text
  };
  // An empty expected text is found in any string, so the shared local header case accepts
  // whichever error comes first.
  const std::vector<Case> cases = {
      {"crc", [&](std::string& s) { set32(s, c1 + 16, get32(s, c1 + 16) ^ 1); }, "CRC-32"},
      {"size too small", [&](std::string& s) { set32(s, c1 + 24, 4999); }, "boyutu"},
      {"size too large", [&](std::string& s) { set32(s, c1 + 24, 5001); }, "boyutu"},
      {"compressed size past the directory", [&](std::string& s) { set32(s, c1 + 20, 1u << 20); },
       "sınırları dışında"},
      {"compressed data cut short",
       [&](std::string& s) { set32(s, c1 + 20, get32(s, c1 + 20) - 40); }, "sıkıştırılmış verisi"},
      {"local offset out of range", [&](std::string& s) { set32(s, c1 + 42, 0x7fffffff); },
       "sınırları dışında"},
      {"local offset into the directory",
       [&](std::string& s) { set32(s, c1 + 42, static_cast<uint32_t>(good.central[0])); },
       "sınırları dışında"},
      {"two members share one local header",
       [&](std::string& s) { set32(s, c1 + 42, static_cast<uint32_t>(good.local[0])); }, ""},
      {"directory offset out of range", [&](std::string& s) { set32(s, e + 16, 0xfffffff0); },
       "sınırları dışında"},
      {"directory size out of range", [&](std::string& s) { set32(s, e + 12, 0x10000); },
       "sınırları dışında"},
      {"huge member count",
       [&](std::string& s) {
         // Both counts are changed together so that a mismatch between them cannot be the
         // complaint, and 60000 stays below 0xffff, the ZIP64 marker tested separately.
         set16(s, e + 8, 60000);
         set16(s, e + 10, 60000);
       },
       "dosya sayısı"},
      {"record signature damaged", [&](std::string& s) { s[good.central[2]] ^= 1; }, "dosya kaydı"},
      {"zip64 marker", [&](std::string& s) { set16(s, e + 10, 0xffff); }, "ZIP64"},
      {"second disk", [&](std::string& s) { set16(s, e + 4, 1); }, "çok parçalı"},
      {"comment longer than the file", [&](std::string& s) { set16(s, e + 20, 5); }, "bulunamadı"},
      {"name length past the directory", [&](std::string& s) { set16(s, c1 + 28, 0xffff); },
       "dosya kaydı"},
      {"local name differs", [&](std::string& s) { s[good.local[1] + 30] ^= 0x20; },
       "dosya başlığı"},
      {"unknown method", [&](std::string& s) { set16(s, c1 + 10, 12); }, "desteklenmeyen"},
      {"encrypted", [&](std::string& s) { set16(s, c1 + 8, 1); }, "şifreli"},
      {"stored with two sizes", [&](std::string& s) { set32(s, good.central[2] + 24, 11); },
       "boyutu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a fresh copy, so the offsets taken from the good archive stay right and no
    // damage carries over.
    std::string s = good.bytes;
    c.damage(s);
    // A string keeps a terminating NUL after its data, which could hide a read one byte too far.
    // The vector has no such byte.
    std::vector<uint8_t> exact(s.begin(), s.end());
    const std::string err = msg(kz::verifyArchive(exact.data(), exact.size()));
    EXPECT_NE(err, "");
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    // A parent reads these behind "Kurulum tamamlanamadı": plain words, no archive jargon.
    EXPECT_EQ(err.find("üye"), std::string::npos) << err;
  }
}

TEST(ZipRead, OverlappingMembersAreRefused) {
  // Two directory records for the same bytes: the classic way to make a small
  // archive unpack into many large files.
  Built b = build({{"a", text(3000)}, {"b", text(3000)}});
  // The contents are equal, so CRC and both sizes of the second record already fit the first local
  // header; only the offset and the name have to be changed.
  set32(b.bytes, b.central[1] + 42, static_cast<uint32_t>(b.local[0]));
  // Same name in both headers so only the overlap can be the complaint.
  b.bytes[b.central[1] + 46] = 'a';
  EXPECT_NE(openErr(b.bytes).find("üst üste"), std::string::npos) << openErr(b.bytes);
}

TEST(ZipRead, OversizedStreamStopsBeforeTheSinkGetsMoreThanTheRecordedSize) {
  Built b = build({{"bomb", std::string(1 << 20, 'x')}});
  // Only the directory's size becomes 10; the stream still inflates to 1048576 bytes. The open
  // below must succeed, so the refusal has to come from the read itself.
  set32(b.bytes, b.central[0] + 24, 10);
  kz::ZipArchive z;
  ASSERT_EQ(msg(z.open(u8(b.bytes), b.bytes.size())), "");
  size_t got = 0;
  const std::string err = msg(z.read(z.members()[0], [&](const uint8_t*, size_t n) {
    got += n;
    return true;
  }));
  EXPECT_NE(err.find("boyutu"), std::string::npos) << err;
  EXPECT_LE(got, 10u);
}

TEST(ZipRead, RefusingSinkFailsTheRead) {
  const Built b = sample();
  kz::ZipArchive z;
  ASSERT_EQ(msg(z.open(u8(b.bytes), b.bytes.size())), "");
  // One Deflate and one stored member, so a refusal is reported for both methods. The folder at
  // index 0 has no bytes to hand to a sink.
  for (size_t i : {1, 2}) {
    const std::string err =
        msg(z.read(z.members()[i], [](const uint8_t*, size_t) { return false; }));
    EXPECT_NE(err.find("yazılamadı"), std::string::npos) << err;
  }
}

TEST(ZipRead, ReadingBeforeOpeningSaysTheArchiveCouldNotBeOpened) {
  const Built b = sample();
  // The member comes from an archive that did open, leaving the unopened state of the other as the
  // only possible cause of the error.
  kz::ZipArchive opened, unopened;
  ASSERT_EQ(msg(opened.open(u8(b.bytes), b.bytes.size())), "");
  std::string out;
  EXPECT_EQ(msg(unopened.readAll(opened.members()[1], out)), "oyun arşivi açılamadı");
}

TEST(ZipRead, CommentAndEmptyArchiveAreAccepted) {
  Built b = sample();
  // The length must equal the seven bytes appended next. The end record then starts 29 bytes
  // before the end of the file instead of 22.
  set16(b.bytes, b.end + 20, 7);
  b.bytes += "yorum!!";
  EXPECT_EQ(readFirstErr(b.bytes), "");
  const Built empty = build({});
  kz::ZipArchive z;
  EXPECT_EQ(msg(z.open(u8(empty.bytes), empty.bytes.size())), "");
  EXPECT_TRUE(z.members().empty());
}

// ---------------------------------------------------------------- folders and paths

TEST(ZipFolder, ByNameUnixModeAndDosAttribute) {
  // The high byte of madeBy names the host system, which decides how attrs is read: the Unix mode
  // sits in its upper 16 bits, the DOS attributes in its low byte, where 0x10 marks a directory.
  const uint16_t kUnix = 3 << 8, kMac = 19 << 8, kDos = 0, kNtfs = 10 << 8, kVfat = 14 << 8;
  struct Case {
    const char* name;
    uint16_t madeBy;
    uint32_t attrs;
    bool folder;
  };
  const Case cases[] = {
      {"x/", kUnix, 0100644u << 16, true},  // the name decides
      {"x/", 0x0a00 | 7, 0, true},
      {"x", kUnix, 040755u << 16, true},
      {"x", kMac, 040700u << 16, true},
      {"x", kUnix, 0100644u << 16, false},
      {"x", kUnix, (0120777u << 16), false},         // a symbolic link is not a folder
      {"x", kUnix, (0100644u << 16) | 0x10, false},  // Unix archives: only the mode counts
      {"x", kDos, 0x10, true},
      {"x", kNtfs, 0x30, true},
      {"x", kVfat, 0x10, true},
      {"x", kDos, 0x20, false},
      {"x", kDos, 040755u << 16, false},  // DOS archives: only the attribute counts
      {"x", 7 << 8, 0x10, false},         // other hosts: only the name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kz::isFolder(c.name, c.madeBy, c.attrs), c.folder)
        << c.name << " made by " << (c.madeBy >> 8) << " attrs " << std::hex << c.attrs;
  }
}

TEST(ZipPath, HostileNamesAreSkipped) {
  // Names ending up at the root itself, such as "uygulama/..", "./" or "", are refused as well as
  // those that climb above it. The name with a NUL needs its explicit length, or the literal would
  // end after "a".
  const std::string hostile[] = {
      "../x",
      "a/../../x",
      "/abs",
      "C:/x",
      "c:x",
      "a\\..\\..\\x",
      "uygulama/../",
      "uygulama/..",
      ".",
      "",
      "./",
      "..",
      "a/b/../../..",
      "//server/share",
      "a\\b",
      "x:stream",
      std::string("a\0b", 3),
      "./../x",
      "a/./../../x",
  };
  for (const std::string& name : hostile) {
    // Both entry points are checked, so joining a folder in front cannot make a refused name
    // acceptable.
    EXPECT_FALSE(kz::memberRelPath(name).has_value()) << "'" << name << "'";
    EXPECT_FALSE(kz::extractTarget("C:\\Users\\x\\AppData\\Local\\KipraZunto", name).has_value())
        << "'" << name << "'";
  }
}

TEST(ZipPath, OrdinaryNamesMapUnderTheInstallFolder) {
  const std::string dir = "C:\\Users\\Çocuk\\AppData\\Local\\KipraZunto";
  // Empty and "." elements vanish, and ".." is allowed while it stays inside:
  // "uygulama/x/../index.html" only drops x. Dots within a longer element, as in "a..b", are
  // ordinary characters.
  const std::map<std::string, std::string> cases = {
      {"uygulama/", dir + "\\uygulama"},
      {"uygulama/index.html", dir + "\\uygulama\\index.html"},
      {"uygulama/img/icon.png", dir + "\\uygulama\\img\\icon.png"},
      {"uygulama//js/./app.js", dir + "\\uygulama\\js\\app.js"},
      {"uygulama/x/../index.html", dir + "\\uygulama\\index.html"},
      {"a..b/..c", dir + "\\a..b\\..c"},
  };
  for (const auto& [name, want] : cases) {
    EXPECT_EQ(kz::extractTarget(dir, name).value_or("<skip>"), want) << name;
  }
  // A trailing separator on the folder does not double; "/" works for native folders.
  EXPECT_EQ(kz::extractTarget("C:\\k\\", "uygulama/a").value_or(""), "C:\\k\\uygulama\\a");
  EXPECT_EQ(kz::extractTarget("/tmp/k/", "uygulama/a", '/').value_or(""), "/tmp/k/uygulama/a");
  // With no folder the result would be a path from the root: refused.
  EXPECT_FALSE(kz::extractTarget("", "uygulama/a").has_value());
}

TEST(ZipPath, ArchiveWithHostileMembersPassesVerification) {
  // Hostile names are skipped, not fatal: the archive itself is sound.
  const Built b = build({{"../evil.txt", "x"}, {"/abs.txt", "y"}, {"uygulama/ok.txt", "z"}});
  EXPECT_EQ(msg(kz::verifyArchive(u8(b.bytes), b.bytes.size())), "");
}

}  // namespace
