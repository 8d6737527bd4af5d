// Reading the game archive that the program carries in its own data, and the
// path rule that decides where each member may be unpacked.
//
// Everything here is pure: no Windows header, no file system. The archive is a
// byte buffer that the caller keeps alive; every read is checked against it, so
// a truncated or hostile archive yields an error text, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "error.h"

namespace kz {

struct ZipMember {
  std::string name;     // as stored: relative, "/" between elements
  uint16_t madeBy = 0;  // "version made by": the high byte names the host system
  uint16_t flags = 0;   // general purpose bit flag
  uint16_t method = 0;  // 0 stored, 8 Deflate
  uint32_t crc32 = 0;
  uint32_t compressedSize = 0;
  uint32_t size = 0;  // uncompressed
  uint32_t externalAttrs = 0;
  size_t dataOffset = 0;  // where the member's (compressed) bytes begin in the buffer
};

// Receives a member's content piece by piece; returning false stops the read.
using ZipSink = std::function<bool(const uint8_t* data, size_t len)>;

class ZipArchive {
 public:
  // Parses the end record and the central directory of `data` and checks that
  // every member's local header and data lie inside the archive without
  // overlapping another member. The buffer must outlive this object.
  Error open(const uint8_t* data, size_t size);

  const std::vector<ZipMember>& members() const { return members_; }

  // Streams a member's content into `sink`: Deflate members are inflated,
  // stored members passed as they are. The CRC-32 and the size recorded in the
  // directory are checked when the member's end is reached; a mismatch, damaged
  // compressed data or a sink that refuses the bytes is an error.
  Error read(const ZipMember& m, const ZipSink& sink) const;

  // Convenience for small members and tests.
  Error readAll(const ZipMember& m, std::string& out) const;

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  std::vector<ZipMember> members_;
};

// Whether a member is a folder: by its name ending in "/", or by its stored
// attributes (the Unix file type in the high half for archives made on Unix or
// macOS, the directory attribute 0x10 for archives made on FAT, NTFS or VFAT).
bool isFolder(const std::string& name, uint16_t madeBy, uint32_t externalAttrs);
inline bool isFolder(const ZipMember& m) { return isFolder(m.name, m.madeBy, m.externalAttrs); }

// The member's path relative to the install folder, with `sep` between its
// elements, or nothing when the member must be skipped: an empty or absolute
// name, a drive letter or any ":", a backslash, a NUL byte, a ".." that climbs
// above the install folder, or a name that resolves to the install folder itself.
std::optional<std::string> memberRelPath(const std::string& name, char sep = '\\');

// The file or folder to create for a member inside the install folder `dir`,
// or nothing when the member must be skipped (see memberRelPath). The result
// always begins with `dir` (without trailing separators) followed by `sep`.
std::optional<std::string> extractTarget(const std::string& dir, const std::string& name,
                                         char sep = '\\');

// Opens an archive from a buffer and reads every member to the end, checking
// CRC-32 and sizes, and applies the path rule to every name. The whole reader
// in one call over untrusted bytes, for checks of the built payload and for
// fuzzing.
Error verifyArchive(const uint8_t* data, size_t size);

}  // namespace kz
