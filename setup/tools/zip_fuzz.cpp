// libFuzzer entry over the archive reader and the path rule. Built and run by
// `make fuzz` (bounded, long) and `make fuzz-short` (a quick pass in `make test`);
// see setup/fuzz.mk for the flags and the corpus folders.
//
// Oracles, each an abort that libFuzzer reports with the input that caused it:
// - AddressSanitizer and UndefinedBehaviorSanitizer catch any read outside the
//   buffer, overflow or use after free in the reader;
// - a refused archive always carries a message the user can read;
// - every name the path rule accepts, whether it comes from a parsed archive's
//   directory or from raw bytes, lies strictly inside the install folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "zip.h"

namespace {

[[noreturn]] void violated(const char* what, const std::string& dir, const std::string& name,
                           const std::string& target) {
  std::fprintf(stderr, "zip_fuzz: %s\n  dir=[%s]\n  name=[%s]\n  target=[%s]\n", what,
               dir.c_str(), name.c_str(), target.c_str());
  std::abort();
}

// A target the rule accepted must be `dir` (without trailing separators), one
// separator, then one or more plain elements: none empty, "." or "..", and none
// holding a separator of either kind, a drive or stream ":" or a NUL byte.
void checkInside(const std::string& dir, const std::string& name, char sep) {
  const std::optional<std::string> target = kz::extractTarget(dir, name, sep);
  if (!target) return;
  const std::string& t = *target;

  std::string base = dir;
  while (!base.empty() && (base.back() == '/' || base.back() == '\\')) base.pop_back();
  const std::string prefix = base + sep;
  if (t.size() <= prefix.size() || t.compare(0, prefix.size(), prefix) != 0) {
    violated("target does not begin with the folder", dir, name, t);
  }

  const std::string rel = t.substr(prefix.size());
  size_t start = 0;
  while (start <= rel.size()) {
    size_t end = rel.find(sep, start);
    if (end == std::string::npos) end = rel.size();
    const std::string part = rel.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") {
      violated("target has an empty, \".\" or \"..\" element", dir, name, t);
    }
    if (part.find_first_of(std::string("/\\:\0", 4)) != std::string::npos) {
      violated("target element holds a separator, \":\" or NUL", dir, name, t);
    }
    start = end + 1;
  }

  // The relative part is already in its final form: feeding it back through the
  // rule (with "/" between elements, as an archive stores it) must not move it.
  std::string asStored = rel;
  for (char& c : asStored) {
    if (c == sep) c = '/';
  }
  const std::optional<std::string> again = kz::memberRelPath(asStored, sep);
  if (!again || *again != rel) violated("the rule is not stable on its own output", dir, name, t);
}

void checkName(const std::string& name) {
  checkInside("C:\\k", name, '\\');
  checkInside("C:\\Users\\a\\AppData\\Local\\KipraZunto\\", name, '\\');
  checkInside("/k", name, '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The whole reader in one call, as setup uses it: an error or success, never a
  // crash or a read outside the buffer.
  if (kz::Error err = kz::verifyArchive(data, size)) {
    if (err.text().empty()) std::abort();
  }

  // verifyArchive turns an escaping name into an error; here it must abort, so
  // check every directory name against the rule directly.
  kz::ZipArchive zip;
  if (!zip.open(data, size)) {
    for (const kz::ZipMember& m : zip.members()) checkName(m.name);
  }

  // Any name, not only those a well-formed directory can carry.
  checkName(std::string(reinterpret_cast<const char*>(data), size < 512 ? size : 512));
  return 0;
}
