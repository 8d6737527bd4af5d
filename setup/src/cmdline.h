// Windows command lines: one string that the started program splits back into arguments.
// The quoting here is the inverse of the splitting every Windows program gets from its
// C runtime or from CommandLineToArgvW, so each argument arrives exactly as given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kz {

// One argument in the form that splits back to itself. An argument holding a blank, a tab,
// a line break or a double quote, or an empty one, goes inside double quotes; backslashes
// are doubled only where they come before a double quote (or the closing quote).
std::string quoteArg(std::string_view arg);

// The program's path followed by its arguments. The program name is split by simpler rules
// (no escapes), so it is quoted whole when it holds a blank or a tab; a Windows path cannot
// hold a double quote.
std::string commandLine(std::string_view program, const std::vector<std::string>& args);

// Splits a command line the way CommandLineToArgvW does (first element the program name).
std::vector<std::string> splitCommandLine(std::string_view line);

}  // namespace kz
