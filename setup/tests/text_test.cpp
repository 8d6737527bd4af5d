/*
 * Checks the UTF-8/UTF-16 conversions, the comparison that ignores letter case and the hex
 * formatting. Malformed text is expected to come out with U+FFFD in place of the bad part, while
 * toWindowsString refuses a string holding a NUL by returning no value. The tests share no state,
 * so their order does not matter.
 */
#include "text.h"

#include <gtest/gtest.h>

namespace kz {
namespace {

TEST(Utf, RoundTripsValidText) {
  // The last case gives its length, since a bare literal would end at the NUL and leave only "x".
  const std::string cases[] = {"", "KipraZunto", "ğüşıöç ĞÜŞİÖÇ", "a\u00e9\u4e2d\U0001F600z",
                               std::string("x\0y", 3)};
  for (const auto& s : cases) {
    EXPECT_EQ(toUtf8(toUtf16(s)), s);
  }
  // 0x1F600 - 0x10000 = 0xF600; its top ten bits, 0x3D, give 0xD83D and its low ten, 0x200, give
  // 0xDE00.
  EXPECT_EQ(toUtf16("\U0001F600"), (std::u16string{0xD83D, 0xDE00}));
  EXPECT_EQ(toUtf16("ı"), std::u16string(1, 0x0131));
}

// A byte that cannot continue a sequence is looked at again by itself: ED may not be followed by
// A0, so three bytes give three replacements and the "z" survives.
TEST(Utf, InvalidUtf8BecomesReplacement) {
  struct Case {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"\x80", u"\uFFFD"},
      {"a\xC3", u"a\uFFFD"},                              // cut short
      {"\xC0\x80", u"\uFFFD\uFFFD"},                      // overlong NUL
      {"\xED\xA0\x80z", u"\uFFFD\uFFFD\uFFFDz"},          // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xC3x", u"\uFFFDx"},                              // continuation missing
  };
  for (const auto& c : cases) EXPECT_EQ(toUtf16(c.in), c.out) << c.in;
}

TEST(Utf, UnpairedSurrogateBecomesReplacement) {
  EXPECT_EQ(toUtf8(std::u16string{u'a', 0xD800}), "a\uFFFD");
  EXPECT_EQ(toUtf8(std::u16string{0xDC00, u'b'}), "\uFFFDb");
  EXPECT_EQ(toUtf8(std::u16string{0xDE00, 0xD83D}), "\uFFFD\uFFFD");  // reversed pair
  // The first 0xD83D is replaced alone; the second must still be free to pair with 0xDE00.
  EXPECT_EQ(toUtf8(std::u16string{0xD83D, 0xD83D, 0xDE00}), "\uFFFD\U0001F600");
}

TEST(Utf, WindowsStringRefusesEmbeddedNul) {
  EXPECT_FALSE(toWindowsString(std::string("C:\\a\0b", 6)).has_value());
  EXPECT_FALSE(toWindowsString(std::string(1, '\0')).has_value());
  const auto empty = toWindowsString("");
  ASSERT_TRUE(empty.has_value());  // a valid empty string, not a refusal
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(*toWindowsString("Kaldır"), u"Kaldır");
}

TEST(Fold, ComparesWithoutLetterCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"C:\\Users\\ŞULE\\KipraZunto.exe", "c:\\users\\şule\\kiprazunto.EXE", true},
      {"ĞÜÖÇ", "ğüöç", true},
      {"\u1E9E", "\u00DF", true},              // capital sharp s folds to ß
      {"\u03A3\u03C2", "\u03C3\u03C3", true},  // final sigma
      {"İ", "i", false},                       // no simple folding for dotted capital I
      {"I", "ı", false},
      {"abc", "abcd", false},
      {"", "", true},
      {"a", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(equalFold(c.a, c.b), c.equal) << c.a << " / " << c.b;
  EXPECT_EQ(foldCase(U'Z'), U'z');
  EXPECT_EQ(foldCase(U'z'), U'z');
}

// Zero still needs one digit.
TEST(HexCode, LowerCaseWithoutLeadingZeros) {
  EXPECT_EQ(hexCode(0), "0");
  EXPECT_EQ(hexCode(1), "1");
  EXPECT_EQ(hexCode(0x8007000E), "8007000e");
  EXPECT_EQ(hexCode(0x00ABCDEF), "abcdef");
  EXPECT_EQ(hexCode(0xFFFFFFFF), "ffffffff");
}

}  // namespace
}  // namespace kz
