/*
 * Checks how a Windows path becomes a file URL: backslashes turn into slashes, and bytes of the
 * UTF-8 text outside a safe set become % with two uppercase hex digits.
 */
#include "url.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace kz {
namespace {

TEST(Url, FileUrlOfInstalledPage) {
  EXPECT_EQ(fileUrl("C:\\Users\\Sınıf 2\\AppData\\Local\\KipraZunto\\uygulama\\index.html"),
            "file:///C:/Users/S%C4%B1n%C4%B1f%202/AppData/Local/KipraZunto/uygulama/index.html");
  // The path's own % becomes %25, and an encoded # or ? cannot start a fragment or query.
  EXPECT_EQ(fileUrl("C:\\a (b)\\#1%?.html"), "file:///C:/a%20%28b%29/%231%25%3F.html");
}

TEST(Url, KeepsOnlyTheSafeSet) {
  const std::string kept = "AZaz09-_.~$&+,/:;=@";
  EXPECT_EQ(encodeUrlPath(kept), kept);
  // The backslash is escaped here too, so encodeUrlPath alone does not turn it into a slash.
  for (const char c : std::string(" \"#%'()<>?[\\]^`{|}!*\t")) {
    const std::string out = encodeUrlPath(std::string(1, c));
    EXPECT_EQ(out.size(), 3u) << c;
    EXPECT_EQ(out[0], '%');
  }
}

// Every byte value either stays (when safe) or becomes %XX that decodes back to it.
TEST(Url, EveryByteDecodesBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string enc = encodeUrlPath(all);
  std::string dec;
  for (size_t i = 0; i < enc.size(); ++i) {
    if (enc[i] == '%') {
      // ASSERT ends the test before a cut-off escape reaches std::stoi.
      ASSERT_LE(i + 2, enc.size() - 1);
      const std::string hex = enc.substr(i + 1, 2);
      for (const char h : hex) ASSERT_TRUE(std::isdigit(h) || (h >= 'A' && h <= 'F')) << hex;
      dec += static_cast<char>(std::stoi(hex, nullptr, 16));
      i += 2;
    } else {
      dec += enc[i];
    }
  }
  EXPECT_EQ(dec, all);
}

}  // namespace
}  // namespace kz
