/*
 * Writes ZIP archives byte by byte into a string, so tests can produce both sound archives and
 * exact starting points for damaged ones. For each Spec, build appends a local header, name and
 * body to the output while collecting the matching directory record in a second string; that
 * string and the end record follow once all members are written. The offsets noted on the way go
 * into Built, where the set and get helpers can use them to patch single fields.
 */
#include "zipbuild.h"

#include <zlib.h>

#include <stdexcept>

namespace kztest {

// Negative window bits make zlib emit a bare Deflate stream without its own header and checksum,
// which is the form a ZIP member holds.
std::string deflateRaw(const std::string& in) {
  z_stream zs{};
  if (deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can
  // complete the stream.
  std::string out(deflateBound(&zs, in.size()), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  // The total is read and the stream released before rc is tested, so the throw below leaks
  // nothing.
  out.resize(zs.total_out);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

// Appends the low byte first, as ZIP requires; bits above the lowest 16 are dropped.
void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xffff);
  put16(s, v >> 16);
}
// Overwrites in place without growing the string, so both bytes must already exist.
void set16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xff);
  s[at + 1] = static_cast<char>((v >> 8) & 0xff);
}
void set32(std::string& s, size_t at, uint32_t v) {
  set16(s, at, v & 0xffff);
  set16(s, at + 2, v >> 16);
}
uint32_t get32(const std::string& s, size_t at) {
  // Without the unsigned char step a byte such as 0x80 could be sign-extended and spoil the higher
  // bits.
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(s[at + i])); };
  return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

Built build(const std::vector<Spec>& specs) {
  Built b;
  std::string cd;
  for (const Spec& s : specs) {
    // Any method other than 8 stores the data unchanged, yet its number still goes into both
    // headers. The CRC covers the uncompressed data either way.
    const std::string body = s.method == 8 ? deflateRaw(s.data) : s.data;
    const uint32_t crc =
        crc32(0, reinterpret_cast<const Bytef*>(s.data.data()), static_cast<uInt>(s.data.size()));
    const size_t off = b.bytes.size();
    b.local.push_back(off);
    std::string& o = b.bytes;
    put32(o, 0x04034b50);
    put16(o, 20);
    put16(o, 0);
    put16(o, s.method);
    put16(o, 0);
    put16(o, 0x21);
    put32(o, crc);
    put32(o, static_cast<uint32_t>(body.size()));
    put32(o, static_cast<uint32_t>(s.data.size()));
    put16(o, static_cast<uint32_t>(s.name.size()));
    put16(o, 0);
    o += s.name;
    o += body;

    b.central.push_back(cd.size());  // relative for now
    put32(cd, 0x02014b50);
    put16(cd, s.madeBy);
    put16(cd, 20);
    put16(cd, 0);
    put16(cd, s.method);
    put16(cd, 0);
    put16(cd, 0x21);
    put32(cd, crc);
    put32(cd, static_cast<uint32_t>(body.size()));
    put32(cd, static_cast<uint32_t>(s.data.size()));
    put16(cd, static_cast<uint32_t>(s.name.size()));
    put16(cd, 0);
    put16(cd, 0);
    put16(cd, 0);
    put16(cd, 0);
    put32(cd, s.attrs);
    put32(cd, static_cast<uint32_t>(off));
    cd += s.name;
  }
  const size_t cdOffset = b.bytes.size();
  // Record positions were relative to the directory string; its start is known only now that every
  // member is written.
  for (size_t& c : b.central) c += cdOffset;
  b.bytes += cd;
  b.end = b.bytes.size();
  put32(b.bytes, 0x06054b50);
  put16(b.bytes, 0);
  put16(b.bytes, 0);
  put16(b.bytes, static_cast<uint32_t>(specs.size()));
  put16(b.bytes, static_cast<uint32_t>(specs.size()));
  put32(b.bytes, static_cast<uint32_t>(cd.size()));
  put32(b.bytes, static_cast<uint32_t>(cdOffset));
  put16(b.bytes, 0);
  return b;
}

std::string storedZip(const std::vector<std::string>& names) {
  std::vector<Spec> specs;
  for (const std::string& name : names) {
    // The empty check comes first because back() on an empty string is undefined.
    const bool folder = !name.empty() && name.back() == '/';
    specs.push_back(Spec{name, folder ? "" : name, 0, (3 << 8) | 20,
                         folder ? (0040755u << 16) | 0x10 : 0100644u << 16});
  }
  return build(specs).bytes;
}

}  // namespace kztest
