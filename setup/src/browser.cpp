#include "browser.h"

#include "paths.h"
#include "url.h"

namespace kz {

std::vector<std::string> browserCandidates(const EnvReader& env) {
  static const char kEdge[] = "Microsoft\\Edge\\Application\\msedge.exe";
  static const char kChrome[] = "Google\\Chrome\\Application\\chrome.exe";
  struct Candidate {
    const char* base;
    const char* rel;
  };
  // Edge prefers the 32-bit Program Files (its usual home), Chrome the 64-bit one.
  static const Candidate kTable[] = {
      {"ProgramFiles(x86)", kEdge}, {"ProgramFiles", kEdge},        {"LOCALAPPDATA", kEdge},
      {"ProgramFiles", kChrome},    {"ProgramFiles(x86)", kChrome}, {"LOCALAPPDATA", kChrome},
  };
  std::vector<std::string> out;
  for (const auto& c : kTable) {
    const std::string base = env(c.base);
    if (base.empty()) continue;
    out.push_back(joinPath(base, c.rel));
  }
  return out;
}

std::string gamePagePath(std::string_view dir) { return joinPath(dir, "uygulama", "index.html"); }

std::string profilePath(std::string_view dir) { return joinPath(dir, "profil"); }

std::vector<std::string> browserArgs(std::string_view dir) {
  return {
      "--app=" + fileUrl(gamePagePath(dir)),
      "--user-data-dir=" + profilePath(dir),
      "--no-first-run",
      "--no-default-browser-check",
      "--start-maximized",
      "--autoplay-policy=no-user-gesture-required",
      "--disable-features=Translate",
  };
}

}  // namespace kz
