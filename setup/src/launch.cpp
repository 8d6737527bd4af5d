#include "launch.h"

#include "browser.h"
#include "cmdline.h"
#include "paths.h"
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

Error startDetached(std::string_view program, const std::vector<std::string>& args,
                    unsigned long* pid) {
  const Wide wProgram = u16(program);
  const Wide wLine = u16(commandLine(program, args));
  // Its own folder, not ours: a process keeps its working folder in use for as long as it
  // runs, and ours may be the install folder (removal could not delete it) or the downloads
  // folder the setup file was started from (the parent could not delete that).
  const Wide wFolder = u16(parentPath(program));
  if (!wProgram.get() || !wLine.get() || !wFolder.get() || wFolder.size() == 0) {
    return Error::fail(systemErrorText(ERROR_INVALID_PARAMETER));
  }
  // CreateProcessW may write into the command line, so it gets a copy of its own.
  std::wstring line(wLine.get(), wLine.size());

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle nulIn(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr));
  Handle nulOut(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            OPEN_EXISTING, 0, nullptr));
  if (!nulIn.valid() || !nulOut.valid()) return Error::fail(systemErrorText(GetLastError()));

  // Exactly these two handles are inherited, whatever inheritable handles this process was
  // itself given: a script that started setup and reads its output pipe must see the pipe
  // close when setup ends, not when the browser does hours later.
  HANDLE inherited[2] = {nulIn.get(), nulOut.get()};
  SIZE_T attrSize = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &attrSize);
  std::vector<unsigned char> attrBuf(attrSize);
  auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrBuf.data());
  if (attrSize == 0 || !InitializeProcThreadAttributeList(attrs, 1, 0, &attrSize)) {
    return Error::fail(systemErrorText(GetLastError()));
  }
  struct AttrListGuard {
    LPPROC_THREAD_ATTRIBUTE_LIST list;
    ~AttrListGuard() { DeleteProcThreadAttributeList(list); }
  } guard{attrs};
  if (!UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                 sizeof inherited, nullptr, nullptr)) {
    return Error::fail(systemErrorText(GetLastError()));
  }

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = nulIn.get();
  si.StartupInfo.hStdOutput = nulOut.get();
  si.StartupInfo.hStdError = nulOut.get();
  si.lpAttributeList = attrs;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(wProgram.get(), line.data(), nullptr, nullptr, TRUE,
                      EXTENDED_STARTUPINFO_PRESENT, nullptr, wFolder.get(), &si.StartupInfo, &pi)) {
    return Error::fail(systemErrorText(GetLastError()));
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (pid) *pid = pi.dwProcessId;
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
