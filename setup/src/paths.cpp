/*
 * Handles Windows paths purely as text, without asking the disk. Volume detection separates a
 * drive or share from the rest, and cleaning builds on it to give one normal form. Joining,
 * comparing, finding the parent and adding the long prefix all work on that form.
 */
#include "paths.h"

#include <vector>

#include "text.h"

namespace kz {
namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string_view pathVolume(std::string_view p) {
  if (p.size() >= 2 && p[1] == ':' && isDriveLetter(p[0])) return p.substr(0, 2);
  // \\server\share: two separators, a server name, a separator and a share name.
  if (p.size() >= 5 && isSep(p[0]) && isSep(p[1]) && !isSep(p[2])) {
    size_t i = 3;
    while (i < p.size() && !isSep(p[i])) ++i;
    // A server without a share is no volume, so "\\srv\" yields an empty view.
    if (i + 1 < p.size() && !isSep(p[i + 1])) {
      size_t j = i + 1;
      while (j < p.size() && !isSep(p[j])) ++j;
      return p.substr(0, j);
    }
  }
  return {};
}

std::string cleanPath(std::string_view p) {
  const std::string_view vol = pathVolume(p);
  std::string out(vol);
  for (auto& c : out) {
    if (c == '/') c = '\\';
  }
  std::string_view rest = p.substr(vol.size());
  // A share is always rooted: "\\server\share" alone means its top folder.
  const bool unc = vol.size() > 2;
  const bool rooted = unc || (!rest.empty() && isSep(rest[0]));

  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && isSep(rest[i])) ++i;
    size_t j = i;
    while (j < rest.size() && !isSep(rest[j])) ++j;
    const std::string_view elem = rest.substr(i, j - i);
    i = j;
    if (elem.empty() || elem == ".") continue;
    if (elem == "..") {
      // With nothing left to remove, ".." is dropped under a root but kept in a relative path:
      // "C:\..\b" becomes "C:\b", while "a\..\..\b" becomes "..\b".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(elem);
      }
      continue;
    }
    parts.push_back(elem);
  }

  if (rooted) out += '\\';
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += '\\';
    // "a\..\c:x" must not turn into a drive-relative path by losing its first element.
    if (k == 0 && vol.empty() && !rooted && parts[0].size() >= 2 && parts[0][1] == ':' &&
        isDriveLetter(parts[0][0])) {
      out += ".\\";
    }
    out += parts[k];
  }
  // Only an unrooted path with no elements left gets here: "" becomes "." and "C:" becomes "C:.".
  if (out.size() == vol.size()) out += '.';
  return out;
}

std::string joinPath(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return {};
  // Going through the join below would put a separator first and turn a relative `b` into a rooted
  // path.
  if (a.empty()) return cleanPath(b);
  if (b.empty()) return cleanPath(a);
  std::string s(a);
  s += '\\';
  s += b;
  return cleanPath(s);
}

bool samePath(std::string_view a, std::string_view b) {
  return equalFold(cleanPath(a), cleanPath(b));
}

std::string stripLongPrefix(std::string_view p) {
  // The longer prefix is tested first because the shorter one matches it too and would leave
  // "UNC\srv\pub", a relative path.
  if (p.substr(0, 8) == "\\\\?\\UNC\\") return "\\\\" + std::string(p.substr(8));
  if (p.substr(0, 4) == "\\\\?\\") return std::string(p.substr(4));
  return std::string(p);
}

bool isDevicePath(std::string_view p) {
  if (p.size() < 4 || !isSep(p[0]) || !isSep(p[3])) return false;
  return (isSep(p[1]) && (p[2] == '.' || p[2] == '?')) || (p[1] == '?' && p[2] == '?');
}

std::string parentPath(std::string_view p) {
  const std::string c = cleanPath(p);
  const size_t vol = pathVolume(c).size();
  const bool rooted = c.size() > vol && c[vol] == '\\';
  if (vol == 0 || !rooted) return {};
  const size_t cut = c.rfind('\\');
  // The separator stays, as "C:" alone means the drive's current folder: "C:\a" gives "C:\", and
  // "C:\" itself gives "".
  if (cut == vol) return c.size() > vol + 1 ? c.substr(0, vol + 1) : std::string();
  return c.substr(0, cut);
}

std::string longPath(std::string_view p) {
  // Cleaning comes before prefixing because Windows takes "\\?\" paths literally, without
  // resolving ".." or "/". Relative and drive-relative paths return unprefixed.
  const std::string c = cleanPath(stripLongPrefix(p));
  const size_t vol = pathVolume(c).size();
  if (vol == 2 && c.size() > 2 && c[2] == '\\') return "\\\\?\\" + c;
  if (vol > 2) return "\\\\?\\UNC\\" + c.substr(2);
  return c;
}

}  // namespace kz
