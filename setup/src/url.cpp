/*
 * Turns a Windows path into a file URL in two steps: fileUrl makes backslashes into slashes, then
 * encodeUrlPath escapes the bytes that keepsInUrlPath rejects.
 */
#include "url.h"

namespace kz {
namespace {

bool keepsInUrlPath(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-':
    case '_':
    case '.':
    case '~':
    case '$':
    case '&':
    case '+':
    case ',':
    case '/':
    case ':':
    case ';':
    case '=':
    case '@':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string encodeUrlPath(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (const char ch : path) {
    // Without the cast, a signed char would make byte 0xC4 negative and index outside kHex; as 196
    // it gives "C" and "4".
    const auto c = static_cast<unsigned char>(ch);
    if (keepsInUrlPath(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string fileUrl(std::string_view windowsPath) {
  std::string path = "/";
  path += windowsPath;
  for (auto& c : path) {
    if (c == '\\') c = '/';
  }
  return "file://" + encodeUrlPath(path);
}

}  // namespace kz
