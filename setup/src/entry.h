// The program's entry, apart from the Windows calls it makes: which role this run plays and in
// what order it does things. main.cpp hands it the real system; the native tests a stand-in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "error.h"

namespace kz {

// Everything the entry asks of the system, one call each.
class EntryHost {
 public:
  virtual ~EntryHost() = default;
  // Restricts where DLLs are loaded from to the system folder, for this process and every
  // DLL loaded into it later; false when the system refused.
  virtual bool lockDllSearch() = 0;
  virtual std::string localAppData() = 0;
  virtual int msg(std::string_view text, unsigned flags) = 0;
  virtual std::string selfPath() = 0;
  virtual std::string resolvedPath(std::string_view path) = 0;
  virtual bool exists(std::string_view path) = 0;
  virtual std::string findBrowser() = 0;
  virtual Error install(std::string_view self, std::string_view dir) = 0;
  virtual Error launch(std::string_view dir) = 0;
  virtual void uninstallAsk(std::string_view dir) = 0;
  virtual void uninstallFinish(std::string_view dir, bool all) = 0;
};

// Runs one command line (the arguments after the program's name) and returns the exit status.
int runEntry(const std::vector<std::string>& args, EntryHost& host);

}  // namespace kz
