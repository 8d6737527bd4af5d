/*
 * Converts between UTF-8 and UTF-16 and compares UTF-8 text without regard to case, working one
 * code point at a time. decodeUtf8() is the single reader of UTF-8, shared by toUtf16() and
 * equalFold(), so both treat damaged bytes alike. Malformed input does not stop a conversion: it
 * turns into U+FFFD and reading goes on. Only toWindowsString() refuses input, when it holds a
 * NUL.
 */
#include "text.h"

#include <algorithm>
#include <iterator>

namespace kz {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at s[i], advancing i. Overlong forms, surrogates and values beyond
// U+10FFFF are invalid; each invalid lead byte yields one U+FFFD and is skipped alone.
char32_t decodeUtf8(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len;
  char32_t cp;
  // The smallest value that needs this many bytes; anything below it is an overlong form. C0 80
  // decodes to 0, under 0x80, so it is rejected, and 80 is then read as a lead byte of its own:
  // two U+FFFD in all.
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  // Checked before the loop so that a sequence cut off at the end of the text is not read past it.
  if (i + len > s.size()) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += len;
  return cp;
}

// Does not check its input: the caller replaces lone surrogates beforehand. U+00FC becomes C3 BC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

struct FoldPair {
  char32_t from;
  char32_t to;
};

// Must be sorted by `from`, because foldCase() finds entries by binary search.
constexpr FoldPair kFold[] = {
#include "casefold_table.inc"
};

}  // namespace

std::u16string toUtf16(std::string_view s) {
  std::u16string out;
  // Enough for any input: a sequence of one to three bytes gives one unit, one of four bytes gives
  // two.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const char32_t cp = decodeUtf8(s, i);
    if (cp >= 0x10000) {
      // Splits the 20 bits above 0x10000 into two halves: U+1F600 leaves 0xF600, whose halves 0x3D
      // and 0x200 give D83D DE00.
      const char32_t v = cp - 0x10000;
      out += static_cast<char16_t>(0xD800 + (v >> 10));
      out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string toUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

std::optional<std::u16string> toWindowsString(std::string_view s) {
  if (s.find('\0') != std::string_view::npos) return std::nullopt;
  return toUtf16(s);
}

char32_t foldCase(char32_t c) {
  const auto* end = std::end(kFold);
  const auto* it = std::lower_bound(std::begin(kFold), end, c,
                                    [](const FoldPair& p, char32_t v) { return p.from < v; });
  return (it != end && it->from == c) ? it->to : c;
}

// Each side advances by its own sequence length, so letters whose two cases differ in byte count
// can still match. Invalid bytes decode to U+FFFD and therefore equal one another.
bool equalFold(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t ca = decodeUtf8(a, i);
    const char32_t cb = decodeUtf8(b, j);
    if (ca != cb && foldCase(ca) != foldCase(cb)) return false;
  }
  // Both must be used up: "ab" against "abc" stops at 2 and 2, but the second has 3 bytes, so they
  // differ.
  return i == a.size() && j == b.size();
}

std::string hexCode(uint32_t v) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  // Runs at least once, so 0 gives "0" rather than an empty string.
  do {
    out.insert(out.begin(), kDigits[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  return out;
}

}  // namespace kz
