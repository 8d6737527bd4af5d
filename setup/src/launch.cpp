#include "launch.h"

#include "browser.h"
#include "cmdline.h"
#include "shell.h"

namespace kz {

std::string envVar(std::string_view name) {
  const Wide wName = u16(name);
  if (!wName.get()) return {};
  std::wstring buf(256, L'\0');
  for (;;) {
    const DWORD n =
        GetEnvironmentVariableW(wName.get(), buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) return fromWide(buf.data(), n);
    buf.resize(n);  // n counts the terminator when the buffer was too small
  }
}

bool isFile(std::string_view path) {
  const Wide w = u16(path);
  if (!w.get()) return false;
  const DWORD attr = GetFileAttributesW(w.get());
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string findBrowser() {
  for (const auto& candidate : browserCandidates(envVar)) {
    if (isFile(candidate)) return candidate;
  }
  return {};
}

Error startDetached(std::string_view program, const std::vector<std::string>& args) {
  const Wide wProgram = u16(program);
  const Wide wLine = u16(commandLine(program, args));
  if (!wProgram.get() || !wLine.get()) return Error::fail(systemErrorText(ERROR_INVALID_PARAMETER));
  // CreateProcessW may write into the command line, so it gets a copy of its own.
  std::wstring line(wLine.get(), wLine.size());

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle nulIn(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr));
  Handle nulOut(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            OPEN_EXISTING, 0, nullptr));
  if (!nulIn.valid() || !nulOut.valid()) return Error::fail(systemErrorText(GetLastError()));

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = nulIn.get();
  si.hStdOutput = nulOut.get();
  si.hStdError = nulOut.get();
  PROCESS_INFORMATION pi{};
  // Only the two null-device handles are inheritable in this program, so nothing else
  // leaks into the browser.
  if (!CreateProcessW(wProgram.get(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                      &pi)) {
    return Error::fail(systemErrorText(GetLastError()));
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return {};
}

Error launch(std::string_view dir) {
  const std::string browser = findBrowser();
  if (browser.empty()) return Error::fail("Microsoft Edge bulunamadı");
  const Wide page = u16(gamePagePath(dir));
  if (!page.get() || GetFileAttributesW(page.get()) == INVALID_FILE_ATTRIBUTES) {
    return Error::fail("oyun dosyaları bulunamadı; kurulumu tekrar çalıştırın");
  }
  return startDetached(browser, browserArgs(dir));
}

}  // namespace kz
