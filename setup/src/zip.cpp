#include "zip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace kz {
namespace {

constexpr uint32_t kEndSig = 0x06054b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kLocalSig = 0x04034b50;
constexpr size_t kEndLen = 22;
constexpr size_t kCentralLen = 46;
constexpr size_t kLocalLen = 30;
constexpr size_t kMaxComment = 0xffff;

const char* const kErrNoDirectory = "oyun arşivi bozuk: ZIP dizini bulunamadı";
const char* const kErrDirectory = "oyun arşivi bozuk: ZIP dizini arşivin sınırları dışında";
const char* const kErrCount = "oyun arşivi bozuk: dosya sayısı ZIP dizinine sığmıyor";
const char* const kErrEntry = "oyun arşivi bozuk: ZIP dizininde hatalı bir dosya kaydı var";
const char* const kErrLocal = "oyun arşivi bozuk: bir dosyanın verisi arşivin sınırları dışında";
const char* const kErrLocalName = "oyun arşivi bozuk: dosya başlığı ZIP dizinine uymuyor";
const char* const kErrOverlap = "oyun arşivi bozuk: dosyaların verileri üst üste biniyor";
const char* const kErrMultiPart = "oyun arşivi çok parçalı; bu biçim desteklenmiyor";
const char* const kErrZip64 = "oyun arşivi ZIP64 biçiminde; bu biçim desteklenmiyor";

// Little-endian reads; callers have checked that [p, p + n) lies in the buffer.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Whether [off, off + len) lies within [0, limit), without overflow.
bool fits(uint64_t off, uint64_t len, uint64_t limit) { return off <= limit && len <= limit - off; }

Error fail(const char* what, const std::string& name) {
  std::string shown;
  // The name comes from the archive: keep it printable and short in a message.
  for (unsigned char c : name) {
    if (shown.size() >= 120) {
      shown += "...";
      break;
    }
    shown += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
  }
  return Error::fail(std::string(what) + ": " + shown);
}

// What the end record says of the central directory.
struct Directory {
  uint16_t count = 0;
  uint32_t size = 0;
  uint32_t offset = 0;
};

// The end record sits in the last 22 bytes unless the archive has a comment;
// search backwards over the longest comment the format allows. SIZE_MAX when
// there is none.
size_t findEndRecord(const uint8_t* data, size_t size) {
  const size_t lowest = size - kEndLen > kMaxComment ? size - kEndLen - kMaxComment : 0;
  for (size_t pos = size - kEndLen + 1; pos-- > lowest;) {
    if (le32(data + pos) == kEndSig && le16(data + pos + 20) <= size - pos - kEndLen) return pos;
  }
  return SIZE_MAX;
}

// Finds the end record and checks that the directory it describes is one this
// reader takes: a single part, no ZIP64, inside the archive, able to hold its count.
Error readDirectory(const uint8_t* data, size_t size, Directory& dir) {
  if (data == nullptr || size < kEndLen) return Error::fail(kErrNoDirectory);
  const size_t end = findEndRecord(data, size);
  if (end == SIZE_MAX) return Error::fail(kErrNoDirectory);

  const uint8_t* e = data + end;
  const uint16_t disk = le16(e + 4), cdDisk = le16(e + 6);
  const uint16_t countHere = le16(e + 8), count = le16(e + 10);
  const uint32_t cdSize = le32(e + 12), cdOffset = le32(e + 16);
  if (count == 0xffff || cdSize == 0xffffffff || cdOffset == 0xffffffff)
    return Error::fail(kErrZip64);
  if (disk != 0 || cdDisk != 0 || countHere != count) return Error::fail(kErrMultiPart);
  if (!fits(cdOffset, cdSize, end)) return Error::fail(kErrDirectory);
  // Refuse a member count the directory cannot hold before reserving anything.
  if (static_cast<uint64_t>(count) * kCentralLen > cdSize) return Error::fail(kErrCount);
  dir = Directory{count, cdSize, cdOffset};
  return {};
}

// Reads the directory record at `p` (which must end by `cdEnd`) into `m`; `recLen`
// is the record's length and `local` where the member's local header begins.
Error readCentralRecord(const uint8_t* data, uint64_t p, uint64_t cdEnd, ZipMember& m,
                        uint64_t& recLen, uint32_t& local) {
  if (!fits(p, kCentralLen, cdEnd)) return Error::fail(kErrEntry);
  const uint8_t* c = data + p;
  if (le32(c) != kCentralSig) return Error::fail(kErrEntry);
  const uint16_t nameLen = le16(c + 28), extraLen = le16(c + 30), commentLen = le16(c + 32);
  recLen = kCentralLen + nameLen + extraLen + commentLen;
  if (!fits(p, recLen, cdEnd)) return Error::fail(kErrEntry);

  m.madeBy = le16(c + 4);
  m.flags = le16(c + 8);
  m.method = le16(c + 10);
  m.crc32 = le32(c + 16);
  m.compressedSize = le32(c + 20);
  m.size = le32(c + 24);
  m.externalAttrs = le32(c + 38);
  local = le32(c + 42);
  m.name.assign(reinterpret_cast<const char*>(c + kCentralLen), nameLen);
  if (m.compressedSize == 0xffffffff || m.size == 0xffffffff || local == 0xffffffff) {
    return Error::fail(kErrZip64);
  }
  if (le16(c + 34) != 0) return Error::fail(kErrMultiPart);
  return {};
}

// Checks the member's local header at `local` against its directory record and
// sets where its data begins. Local headers precede the directory at `cdOffset`;
// the data must end before it too. `spanEnd` is where the member's bytes end.
Error readLocalHeader(const uint8_t* data, uint32_t local, uint32_t cdOffset, ZipMember& m,
                      uint64_t& spanEnd) {
  if (!fits(local, kLocalLen, cdOffset)) return fail(kErrLocal, m.name);
  const uint8_t* l = data + local;
  if (le32(l) != kLocalSig) return fail(kErrLocal, m.name);
  const uint16_t localNameLen = le16(l + 26), localExtraLen = le16(l + 28);
  const uint64_t dataOffset =
      static_cast<uint64_t>(local) + kLocalLen + localNameLen + localExtraLen;
  if (!fits(dataOffset, m.compressedSize, cdOffset)) return fail(kErrLocal, m.name);
  if (localNameLen != m.name.size() ||
      std::memcmp(l + kLocalLen, m.name.data(), m.name.size()) != 0) {
    return fail(kErrLocalName, m.name);
  }
  m.dataOffset = static_cast<size_t>(dataOffset);
  spanEnd = dataOffset + m.compressedSize;
  return {};
}

// Members that share bytes are how decompression bombs multiply one small
// stream; an honest archive never has them. `spans`: each member's local
// header and data, [begin, end).
bool spansOverlap(std::vector<std::pair<uint64_t, uint64_t>>& spans) {
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].first < spans[i - 1].second) return true;
  }
  return false;
}

const char* const kErrSize = "arşivdeki dosyanın boyutu ZIP dizinindekiyle tutmuyor";
const char* const kErrSink = "arşivdeki dosya yazılamadı";

// A stored member: its bytes as they are, in chunks; `crc` runs over them.
Error readStored(const uint8_t* in, const ZipMember& m, const ZipSink& sink, uint32_t& crc) {
  if (m.compressedSize != m.size) return fail(kErrSize, m.name);
  constexpr size_t kChunk = 64 * 1024;
  for (size_t off = 0; off < m.size; off += kChunk) {
    const size_t n = std::min(kChunk, static_cast<size_t>(m.size) - off);
    crc = crc32(crc, in + off, static_cast<uInt>(n));
    if (!sink(in + off, n)) return fail(kErrSink, m.name);
  }
  return {};
}

// Why inflating stopped before the stream's end: the input ran out, or it is damaged.
Error inflateFailure(int rc, const z_stream& zs, const ZipMember& m) {
  if (rc == Z_BUF_ERROR && zs.avail_in == 0) {
    return fail("arşivdeki dosyanın sıkıştırılmış verisi eksik", m.name);
  }
  return fail("arşivdeki dosyanın sıkıştırılmış verisi bozuk", m.name);
}

// The loop over an initialised raw-Deflate stream: `total` counts the bytes
// produced and `crc` runs over them.
Error inflateInto(z_stream& zs, const ZipMember& m, const ZipSink& sink, uint32_t& crc,
                  uint64_t& total) {
  uint8_t out[32 * 1024];
  for (;;) {
    zs.next_out = out;
    zs.avail_out = sizeof out;
    const int rc = inflate(&zs, Z_NO_FLUSH);
    const size_t produced = sizeof out - zs.avail_out;
    total += produced;
    // Stop as soon as the stream outgrows the recorded size: a lying size
    // must not turn into an unbounded write.
    if (total > m.size) return fail(kErrSize, m.name);
    if (produced > 0) {
      crc = crc32(crc, out, static_cast<uInt>(produced));
      if (!sink(out, produced)) return fail(kErrSink, m.name);
    }
    if (rc == Z_STREAM_END) return {};
    if (rc != Z_OK) return inflateFailure(rc, zs, m);
  }
}

// A Deflate member, inflated into `sink`.
Error readDeflated(const uint8_t* in, const ZipMember& m, const ZipSink& sink, uint32_t& crc,
                   uint64_t& total) {
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return fail("sıkıştırma çözücü başlatılamadı", m.name);
  zs.next_in = const_cast<Bytef*>(in);
  zs.avail_in = m.compressedSize;
  Error err = inflateInto(zs, m, sink, crc, total);
  inflateEnd(&zs);
  return err;
}

}  // namespace

Error ZipArchive::open(const uint8_t* data, size_t size) {
  data_ = nullptr;
  size_ = 0;
  members_.clear();
  Directory dir;
  if (Error err = readDirectory(data, size, dir)) return err;

  std::vector<ZipMember> members;
  members.reserve(dir.count);
  std::vector<std::pair<uint64_t, uint64_t>> spans;  // each member's local header and data
  spans.reserve(dir.count);
  const uint64_t cdEnd = static_cast<uint64_t>(dir.offset) + dir.size;
  uint64_t p = dir.offset;
  for (uint16_t i = 0; i < dir.count; ++i) {
    ZipMember m;
    uint64_t recLen = 0, spanEnd = 0;
    uint32_t local = 0;
    if (Error err = readCentralRecord(data, p, cdEnd, m, recLen, local)) return err;
    if (Error err = readLocalHeader(data, local, dir.offset, m, spanEnd)) return err;
    spans.emplace_back(local, spanEnd);
    members.push_back(std::move(m));
    p += recLen;
  }
  if (spansOverlap(spans)) return Error::fail(kErrOverlap);

  data_ = data;
  size_ = size;
  members_ = std::move(members);
  return {};
}

Error ZipArchive::read(const ZipMember& m, const ZipSink& sink) const {
  if (data_ == nullptr) return Error::fail("oyun arşivi açılamadı");
  // A member handed in from elsewhere must still lie inside this archive.
  if (!fits(m.dataOffset, m.compressedSize, size_)) return fail(kErrLocal, m.name);
  if (m.flags & 1) return fail("arşivdeki dosya şifreli; açılamıyor", m.name);
  const uint8_t* in = data_ + m.dataOffset;

  uint32_t crc = crc32(0L, Z_NULL, 0);
  uint64_t total = 0;
  if (m.method == 0) {
    if (Error err = readStored(in, m, sink, crc)) return err;
    total = m.size;
  } else if (m.method == 8) {
    if (Error err = readDeflated(in, m, sink, crc, total)) return err;
  } else {
    return fail("arşivdeki dosya desteklenmeyen bir yöntemle sıkıştırılmış", m.name);
  }

  if (total != m.size) return fail(kErrSize, m.name);
  if (crc != m.crc32) return fail("arşivdeki dosyanın CRC-32 sağlaması tutmuyor", m.name);
  return {};
}

Error ZipArchive::readAll(const ZipMember& m, std::string& out) const {
  out.clear();
  // The recorded size is only a hint until the read has checked it.
  out.reserve(std::min<size_t>(m.size, 16u << 20));
  return read(m, [&out](const uint8_t* d, size_t n) {
    out.append(reinterpret_cast<const char*>(d), n);
    return true;
  });
}

bool isFolder(const std::string& name, uint16_t madeBy, uint32_t externalAttrs) {
  if (!name.empty() && name.back() == '/') return true;
  switch (madeBy >> 8) {
    case 3:   // Unix
    case 19:  // macOS
      return ((externalAttrs >> 16) & 0170000) == 0040000;
    case 0:   // MS-DOS (FAT)
    case 10:  // NTFS
    case 11:  // NTFS as some writers number it
    case 14:  // VFAT
      return (externalAttrs & 0x10) != 0;
    default:
      return false;
  }
}

std::optional<std::string> memberRelPath(const std::string& name, char sep) {
  if (name.empty() || name.front() == '/') return std::nullopt;
  // A backslash is a separator on Windows and a ":" names a drive or a stream
  // there; neither belongs in a portable member name.
  if (name.find_first_of(std::string("\\:\0", 3)) != std::string::npos) return std::nullopt;

  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    const std::string part = name.substr(start, slash - start);
    if (part == "..") {
      if (parts.empty()) return std::nullopt;  // would climb out of the install folder
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  if (parts.empty()) return std::nullopt;  // the install folder itself

  std::string rel;
  for (const std::string& part : parts) {
    if (!rel.empty()) rel += sep;
    rel += part;
  }
  return rel;
}

std::optional<std::string> extractTarget(const std::string& dir, const std::string& name,
                                         char sep) {
  // With no folder at all the target would become a path from the root.
  if (dir.empty()) return std::nullopt;
  std::optional<std::string> rel = memberRelPath(name, sep);
  if (!rel) return std::nullopt;
  std::string base = dir;
  while (!base.empty() && (base.back() == sep || base.back() == '/' || base.back() == '\\')) {
    base.pop_back();
  }
  return base + sep + *rel;
}

Error verifyArchive(const uint8_t* data, size_t size) {
  ZipArchive zip;
  if (Error err = zip.open(data, size)) return err;
  for (const ZipMember& m : zip.members()) {
    if (std::optional<std::string> target = extractTarget("C:\\k", m.name)) {
      // The path rule's promise: whatever it accepts stays under the folder.
      const std::string t = *target + "\\";
      if (t.compare(0, 5, "C:\\k\\") != 0 || t.find("\\..\\") != std::string::npos ||
          t.find("\\.\\") != std::string::npos) {
        return fail("arşivdeki dosyanın yolu kurulum klasörünün dışına çıkıyor", m.name);
      }
    }
    if (Error err = zip.read(m, [](const uint8_t*, size_t) { return true; })) return err;
  }
  return {};
}

}  // namespace kz
