// Text conversions between our UTF-8 strings and the UTF-16 that Windows speaks, and the
// comparisons Windows paths need. No Windows header here: this builds and is tested on Linux.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kz {

// UTF-8 to UTF-16. A byte sequence that is not valid UTF-8 becomes U+FFFD, so a damaged
// name still shows as something rather than vanishing.
std::u16string toUtf16(std::string_view s);

// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view s);

// The string as UTF-16 for a Windows call, or nothing when it holds a NUL: Windows would
// silently cut the text there and act on a different name than the one we were given.
std::optional<std::u16string> toWindowsString(std::string_view s);

// Unicode simple case folding of one code point.
char32_t foldCase(char32_t c);

// Equality of two UTF-8 strings without regard to letter case (simple case folding).
bool equalFold(std::string_view a, std::string_view b);

// Lower-case hexadecimal without leading zeros, as result codes are shown to users.
std::string hexCode(uint32_t v);

}  // namespace kz
