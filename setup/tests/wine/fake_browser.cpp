// Stands in for the browser in the Wine tests: records how it was started and, when asked,
// lingers so a test can tell that its starter did not wait for it.
//
// The record goes to the file named by KZ_BROWSER_LOG (inherited from the starter), one
// "key=value" line each, UTF-8: the raw command line, every argument as CommandLineToArgvW
// splits it, the current folder and the kind of each standard handle.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>

namespace {

std::string utf8(const wchar_t* s) {
  if (!s || !*s) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, s, -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::string env(const wchar_t* name) {
  wchar_t buf[4096];
  const DWORD n = GetEnvironmentVariableW(name, buf, 4096);
  return (n > 0 && n < 4096) ? utf8(buf) : std::string();
}

const char* handleKind(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return "none";
  switch (GetFileType(h)) {
    case FILE_TYPE_CHAR:
      return "char";
    case FILE_TYPE_DISK:
      return "disk";
    case FILE_TYPE_PIPE:
      return "pipe";
    default:
      return "unknown";
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  wchar_t logName[4096];
  const DWORD n = GetEnvironmentVariableW(L"KZ_BROWSER_LOG", logName, 4096);
  if (n == 0 || n >= 4096) return 2;

  std::string rec;
  const wchar_t* line = GetCommandLineW();
  rec += "cmdline=" + utf8(line) + "\n";
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(line, &argc);
  rec += "argc=" + std::to_string(argc) + "\n";
  for (int i = 0; argv && i < argc; ++i)
    rec += "arg" + std::to_string(i) + "=" + utf8(argv[i]) + "\n";
  if (argv) LocalFree(argv);
  wchar_t cwd[4096];
  if (GetCurrentDirectoryW(4096, cwd)) rec += "cwd=" + utf8(cwd) + "\n";
  rec += std::string("stdin=") + handleKind(STD_INPUT_HANDLE) + "\n";
  rec += std::string("stdout=") + handleKind(STD_OUTPUT_HANDLE) + "\n";
  rec += std::string("stderr=") + handleKind(STD_ERROR_HANDLE) + "\n";
  rec += "marker=" + env(L"KZ_MARKER") + "\n";
  // A handle the starter's own starter made inheritable: listed only when it came through.
  const std::string probe = env(L"KZ_PROBE_HANDLE");
  if (!probe.empty()) {
    DWORD flags = 0;
    const auto h = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::stoull(probe)));
    rec +=
        std::string("probe=") + (GetHandleInformation(h, &flags) ? "inherited" : "absent") + "\n";
  }

  HANDLE f = CreateFileW(logName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  WriteFile(f, rec.data(), static_cast<DWORD>(rec.size()), &written, nullptr);
  CloseHandle(f);

  // On request, stay alive well after the starter has returned, then say so: a test can
  // tell that the starter did not wait for its browser.
  const std::string linger = env(L"KZ_BROWSER_LINGER_MS");
  if (linger.empty()) return 0;
  Sleep(static_cast<DWORD>(std::stoul(linger)));
  f = CreateFileW(logName, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    const char done[] = "ended=1\n";
    WriteFile(f, done, sizeof done - 1, &written, nullptr);
    CloseHandle(f);
  }
  return 0;
}
