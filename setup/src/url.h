// File addresses for the browser's command line.
#pragma once

#include <string>
#include <string_view>

namespace kz {

// Percent-encodes a URL path: ASCII letters, digits, - _ . ~ and $ & + , / : ; = @ stay,
// every other byte of the UTF-8 text becomes %XX with upper-case digits.
std::string encodeUrlPath(std::string_view path);

// The file URL of an absolute Windows path: C:\Users\Sınıf 2\a.html gives
// file:///C:/Users/S%C4%B1n%C4%B1f%202/a.html
std::string fileUrl(std::string_view windowsPath);

}  // namespace kz
