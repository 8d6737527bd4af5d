/*
 * Checks quoting and splitting of command lines, first apart against fixed tables, then together.
 * The tables pin the exact text; the round trips require that splitCommandLine returns what
 * commandLine was given, program name first. A rule misread the same way in both directions would
 * pass a round trip, so the tables are needed too.
 */
#include "cmdline.h"

#include <gtest/gtest.h>

#include <random>

namespace kz {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, QuotesOnlyWhereNeeded) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"--no-first-run", "--no-first-run"},
      {"C:\\a\\b\\", "C:\\a\\b\\"},  // backslashes alone are literal
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"a\tb", "\"a\tb\""},
      {"a\"b", "\"a\\\"b\""},
      {"C:\\a b\\", "\"C:\\a b\\\\\""},  // trailing backslash doubled before closing quote
      {"a\\\"b", "\"a\\\\\\\"b\""},      // backslash before a quote doubled, quote escaped
      {"--user-data-dir=C:\\Users\\Sınıf 2\\profil",
       "\"--user-data-dir=C:\\Users\\Sınıf 2\\profil\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quoteArg(c.in), c.out) << c.in;
}

// Before a quote, backslashes count in pairs. Three give one backslash and a literal quote, so
// a\\\"b becomes a\"b; four give two backslashes, and the quote then opens a quoted part that
// keeps "b c" together.
TEST(CommandLine, SplitsLikeWindows) {
  // The parsing rules Windows documents, each line with a program name first.
  struct Case {
    const char* line;
    Args args;
  } cases[] = {
      {"p \"abc\" d e", {"p", "abc", "d", "e"}},
      {"p a\\\\\\b d\"e f\"g h", {"p", "a\\\\\\b", "de fg", "h"}},
      {"p a\\\\\\\"b c d", {"p", "a\\\"b", "c", "d"}},
      {"p a\\\\\\\\\"b c\" d e", {"p", "a\\\\b c", "d", "e"}},
      {"\"C:\\Program Files\\x.exe\" a", {"C:\\Program Files\\x.exe", "a"}},
      {"p  \t ", {"p"}},
      {"p \"\"", {"p", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line;
}

TEST(CommandLine, RoundTripsAwkwardArguments) {
  const std::string program = "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe";
  const Args args = {"",
                     "plain",
                     "two words",
                     "tab\there",
                     "\"",
                     "\"quoted\"",
                     "a\\",
                     "a b\\",
                     "a b\\\\",
                     "\\\\srv\\x\\",
                     "\\\"",
                     "x\"\"y",
                     "Şule Öğüt",
                     "ıİğĞ\\ \"",
                     "--app=file:///C:/S%C4%B1n%C4%B1f%202/index.html"};
  Args expected = args;
  expected.insert(expected.begin(), program);
  EXPECT_EQ(splitCommandLine(commandLine(program, args)), expected);
}

// Every short string over the characters that matter survives quoting and splitting.
TEST(CommandLine, RoundTripsRandomArguments) {
  // Strings rather than chars, because "ş" is two bytes in UTF-8 and must be added whole.
  const std::string alphabet[] = {"a", " ", "\t", "\"", "\\", "ş"};
  // The fixed seed makes a failing round come up again on the next run.
  std::mt19937 rng(20260105);
  for (int round = 0; round < 3000; ++round) {
    Args args(1 + rng() % 3);
    for (auto& a : args) {
      // From 0 to 8 pieces, so empty arguments turn up as well.
      const int len = rng() % 9;
      for (int i = 0; i < len; ++i) a += alphabet[rng() % 6];
    }
    Args expected = args;
    // The space in the program path means its own quoting is tested in each round.
    expected.insert(expected.begin(), "C:\\b r\\x.exe");
    ASSERT_EQ(splitCommandLine(commandLine("C:\\b r\\x.exe", args)), expected)
        << commandLine("C:\\b r\\x.exe", args);
  }
}

}  // namespace
}  // namespace kz
