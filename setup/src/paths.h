// Lexical handling of Windows paths (backslash separated). Nothing here touches the disk.
#pragma once

#include <string>
#include <string_view>

namespace kz {

// The volume at the start of a path: "C:" for a drive, "\\server\share" for a network share,
// or empty. Forward slashes count as separators as they do for Windows.
std::string_view pathVolume(std::string_view p);

// The shortest equivalent path: forward slashes become backslashes, doubled separators and
// "." elements go, ".." removes the element before it (and cannot climb above a root), and
// no separator trails except the root's own ("C:\"). An empty path cleans to ".".
std::string cleanPath(std::string_view p);

// Joins elements with a backslash, skipping empty ones, and cleans the result. Joining
// nothing but empty elements gives the empty string.
std::string joinPath(std::string_view a, std::string_view b);
template <class... More>
std::string joinPath(std::string_view a, std::string_view b, std::string_view c, More... more) {
  return joinPath(joinPath(a, b), c, more...);
}

// Whether two paths name the same place for Windows: equal once cleaned, regardless of case.
bool samePath(std::string_view a, std::string_view b);

// Drops a "\\?\" prefix ("\\?\UNC\" becomes "\\") that some Windows calls put in front of
// the paths they report, so they compare equal to the paths people write.
std::string stripLongPrefix(std::string_view p);

// Whether `p` is in one of the device forms that Windows passes on without cleaning it:
// "\\.\", "\\?\" or "\??\" at the start (either slash).
bool isDevicePath(std::string_view p);

// The folder that holds `p` (cleaned): "C:\\a\\b.exe" gives "C:\\a", a file at a root gives the
// root ("C:\\"). Empty when `p` names no element below a volume or is relative.
std::string parentPath(std::string_view p);

// The "\\?\" form of an absolute path, which Windows takes past 260 characters: a drive path
// becomes "\\?\C:\\...", a share "\\?\UNC\\server\\share\\...". The path is cleaned first, since
// Windows does not resolve "." and ".." in this form. A relative path is returned cleaned and
// unprefixed: it has no long form.
std::string longPath(std::string_view p);

}  // namespace kz
