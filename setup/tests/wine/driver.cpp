// Calls the program's Windows bindings one at a time for the Wine tests, and reads back
// through the Windows API what they did. Output: UTF-8 "key=value" lines on standard output;
// exit status 0 when the command ran, 1 when a check inside it failed, 2 on bad usage.
#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "cmdline.h"
#include "files.h"
#include "launch.h"
#include "shell.h"
#include "text.h"

namespace {

void out(const std::string& line) {
  std::string s = line + "\n";
  DWORD n = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), s.data(), static_cast<DWORD>(s.size()), &n, nullptr);
}

std::string arg(int argc, wchar_t** argv, int i) {
  return i < argc ? kz::fromWide(argv[i]) : std::string();
}

// "\n" and "\t" in an argument stand for the characters, so shells need not carry them.
std::string unescape(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == 't')) {
      r += s[i + 1] == 'n' ? '\n' : '\t';
      ++i;
    } else {
      r += s[i];
    }
  }
  return r;
}

std::string escape(const std::string& s) {
  std::string r;
  for (const char c : s) {
    if (c == '\n')
      r += "\\n";
    else if (c == '\t')
      r += "\\t";
    else if (c == '\r')
      r += "\\r";
    else
      r += c;
  }
  return r;
}

// Our quoting against the real CommandLineToArgvW.
int quoteRoundTrip() {
  const std::string program = "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe";
  std::vector<std::vector<std::string>> cases = {
      {"--app=file:///C:/Users/S%C4%B1n%C4%B1f%202/index.html",
       "--user-data-dir=C:\\Users\\Sınıf 2\\AppData\\Local\\KipraZunto\\profil", "--no-first-run"},
      {"", "a b", "tab\there", "\"", "\"quoted\"", "a\\", "a b\\", "a b\\\\", "\\\\srv\\x\\"},
      {"\\\"", "x\"\"y", "Şule Öğüt", "ıİğĞ\\ \"", "--kaldir-tamamla", "C:\\Kipra Zunto\\"},
  };
  const std::string alphabet[] = {"a", " ", "\t", "\"", "\\", "ş", "İ"};
  std::mt19937 rng(7);
  for (int i = 0; i < 500; ++i) {
    std::vector<std::string> args(1 + rng() % 3);
    for (auto& a : args) {
      const int len = rng() % 8;
      for (int k = 0; k < len; ++k) a += alphabet[rng() % 7];
    }
    cases.push_back(args);
  }
  int bad = 0;
  for (const auto& args : cases) {
    const std::string line = kz::commandLine(program, args);
    const kz::Wide w = kz::u16(line);
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(w.get(), &argc);
    std::vector<std::string> got;
    for (int i = 0; argv && i < argc; ++i) got.push_back(kz::fromWide(argv[i]));
    if (argv) LocalFree(argv);
    std::vector<std::string> want = args;
    want.insert(want.begin(), program);
    if (got != want) {
      ++bad;
      out("mismatch=" + escape(line));
    }
  }
  out("cases=" + std::to_string(cases.size()));
  out("mismatches=" + std::to_string(bad));
  return bad == 0 ? 0 : 1;
}

int readLink(const std::string& lnk) {
  kz::coInit();
  IShellLinkW* sl = nullptr;
  if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                       reinterpret_cast<void**>(&sl)) != S_OK) {
    out("error=create");
    return 1;
  }
  IPersistFile* pf = nullptr;
  int rc = 1;
  if (sl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf)) == S_OK) {
    const kz::Wide w = kz::u16(lnk);
    if (pf->Load(w.get(), STGM_READ) == S_OK) {
      wchar_t buf[MAX_PATH * 4];
      int icon = -1;
      if (sl->GetPath(buf, MAX_PATH * 4, nullptr, SLGP_RAWPATH) == S_OK)
        out("target=" + kz::fromWide(buf));
      if (sl->GetArguments(buf, MAX_PATH * 4) == S_OK) out("args=" + kz::fromWide(buf));
      if (sl->GetWorkingDirectory(buf, MAX_PATH * 4) == S_OK) out("workdir=" + kz::fromWide(buf));
      if (sl->GetIconLocation(buf, MAX_PATH * 4, &icon) == S_OK) {
        out("icon=" + kz::fromWide(buf) + "," + std::to_string(icon));
      }
      if (sl->GetDescription(buf, MAX_PATH * 4) == S_OK) out("description=" + kz::fromWide(buf));
      rc = 0;
    } else {
      out("error=load");
    }
    pf->Release();
  }
  sl->Release();
  return rc;
}

int regRead(const std::string& path, const std::string& name) {
  HKEY k = nullptr;
  const kz::Wide wPath = kz::u16(path), wName = kz::u16(name);
  if (RegOpenKeyExW(HKEY_CURRENT_USER, wPath.get(), 0, KEY_READ, &k) != ERROR_SUCCESS) {
    out("error=open");
    return 1;
  }
  DWORD type = 0, size = 0;
  BYTE data[4096];
  size = sizeof data;
  const LONG r = RegQueryValueExW(k, wName.get(), nullptr, &type, data, &size);
  RegCloseKey(k);
  if (r != ERROR_SUCCESS) {
    out("error=missing");
    return 1;
  }
  out("type=" + std::to_string(type));
  out("size=" + std::to_string(size));
  if (type == REG_DWORD && size == 4) {
    out("dword=" + std::to_string(data[0] | data[1] << 8 | data[2] << 16 |
                                  static_cast<uint32_t>(data[3]) << 24));
  } else if (type == REG_SZ && size >= 2) {
    const auto* w = reinterpret_cast<const wchar_t*>(data);
    const size_t units = size / 2;
    const bool terminated = w[units - 1] == L'\0';
    out(std::string("terminated=") + (terminated ? "yes" : "no"));
    out("sz=" + kz::fromWide(w, terminated ? units - 1 : units));
  }
  return 0;
}

// The text of a message box: its last static control with text.
std::string boxText(HWND w) {
  wchar_t buf[4096];
  std::string text;
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    wchar_t cls[64];
    GetClassNameW(c, cls, 64);
    if (lstrcmpiW(cls, L"Static") == 0 && GetWindowTextW(c, buf, 4096) > 0)
      text = kz::fromWide(buf);
  }
  return text;
}

const struct {
  int id;
  const char* name;
} kButtons[] = {{IDOK, "ok"}, {IDCANCEL, "cancel"}, {IDYES, "yes"}, {IDNO, "no"}};

// The button of box `w` that Enter or Space presses, or "none".
std::string defaultButton(HWND w) {
  for (const auto& b : kButtons) {
    const HWND btn = GetDlgItem(w, b.id);
    if (btn && (GetWindowLongW(btn, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) return b.name;
  }
  return "none";
}

// The box is listed as soon as it is created, before it has its buttons, its text and its
// default button; it is shown once it has them all (on a loaded machine that takes a while).
// An answered box is hidden at once and taken down a moment later. So only a shown box with its
// default button is ready to be read and pressed.
bool boxReady(HWND w) { return IsWindowVisible(w) && defaultButton(w) != "none"; }

struct BoxSearch {
  std::string prefix;
  HWND found = nullptr;    // a box ready to be read
  HWND pending = nullptr;  // one of ours that is not ready
};

BOOL CALLBACK findBox(HWND w, LPARAM lp) {
  auto* s = reinterpret_cast<BoxSearch*>(lp);
  wchar_t cls[64], title[64];
  GetClassNameW(w, cls, 64);
  GetWindowTextW(w, title, 64);
  if (lstrcmpW(cls, L"#32770") != 0 || lstrcmpW(title, L"Kipra Zunto") != 0) return TRUE;
  if (boxText(w).compare(0, s->prefix.size(), s->prefix) != 0) return TRUE;
  if (!boxReady(w)) {
    s->pending = w;
    return TRUE;
  }
  s->found = w;
  return FALSE;
}

// Waits for our message box (the one whose text begins with `prefix`, when given), reports its
// caption, text, buttons and default button, and presses one. A box that is there but never
// gets ready is reported as it stands when the time is up.
int box(const std::string& click, int timeoutMs, const std::string& prefix) {
  BoxSearch search{prefix};
  for (int waited = 0;; waited += 50) {
    search = BoxSearch{prefix};
    EnumWindows(findBox, reinterpret_cast<LPARAM>(&search));
    if (search.found || waited >= timeoutMs) break;
    Sleep(50);
  }
  const HWND w = search.found ? search.found : search.pending;
  if (!w || !IsWindow(w)) {
    out("error=nobox");
    return 1;
  }
  wchar_t buf[4096];
  GetWindowTextW(w, buf, 4096);
  out("caption=" + kz::fromWide(buf));
  out("text=" + escape(boxText(w)));
  std::string buttons;
  for (const auto& b : kButtons) {
    if (GetDlgItem(w, b.id)) buttons += std::string(buttons.empty() ? "" : ",") + b.name;
  }
  out("buttons=" + buttons);
  out("default=" + defaultButton(w));
  for (const auto& b : kButtons) {
    if (click == b.name) {
      if (HWND btn = GetDlgItem(w, b.id)) SendMessageW(btn, BM_CLICK, 0, 0);
    }
  }
  return 0;
}

// Starts `exe` with `args` (handing down the inheritable handles when `inherit`); on failure
// prints the error and returns false.
bool start(const std::string& exe, const std::vector<std::string>& args, STARTUPINFOW& si,
           BOOL inherit, PROCESS_INFORMATION& pi) {
  const kz::Wide wExe = kz::u16(exe);
  const kz::Wide wLine = kz::u16(kz::commandLine(exe, args));
  std::wstring line(wLine.get(), wLine.size());
  si.cb = sizeof si;
  if (CreateProcessW(wExe.get(), line.data(), nullptr, nullptr, inherit, 0, nullptr, nullptr, &si,
                     &pi))
    return true;
  out("error=" + kz::systemErrorText(GetLastError()));
  return false;
}

// Waits for a started program, prints "exit=N" and returns N.
int finish(PROCESS_INFORMATION& pi) {
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  out("exit=" + std::to_string(code));
  return static_cast<int>(code);
}

// Starts a program with the given arguments, waits for it and returns its exit status, so a
// test can run it with an environment set up by --env.
int run(const std::string& exe, const std::vector<std::string>& args) {
  STARTUPINFOW si{};
  PROCESS_INFORMATION pi{};
  if (!start(exe, args, si, FALSE, pi)) return 125;
  return finish(pi);
}

// Starts a program as a script would that reads its output: standard output and error are an
// inheritable pipe, and one more inheritable handle (an event, its value in KZ_PROBE_HANDLE)
// stands for whatever else a starter may hand down. After the program's exit, reports whether
// the pipe closed within `pipeMs`: it stays open while any process that inherited it runs.
int runProbe(const std::string& exe, const std::vector<std::string>& args, int pipeMs) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    out("error=pipe");
    return 125;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  HANDLE probe = CreateEventW(&inherit, TRUE, FALSE, nullptr);
  SetEnvironmentVariableW(L"KZ_PROBE_HANDLE",
                          std::to_wstring(reinterpret_cast<uintptr_t>(probe)).c_str());
  STARTUPINFOW si{};
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = writeEnd;
  si.hStdOutput = writeEnd;
  si.hStdError = writeEnd;
  PROCESS_INFORMATION pi{};
  if (!start(exe, args, si, TRUE, pi)) return 125;
  CloseHandle(writeEnd);
  CloseHandle(probe);
  const int code = finish(pi);
  bool closed = false;
  for (int waited = 0; waited <= pipeMs; waited += 50) {
    char buf[512];
    DWORD avail = 0, n = 0;
    if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &avail, nullptr)) {
      closed = GetLastError() == ERROR_BROKEN_PIPE;
      break;
    }
    if (avail > 0) {
      ReadFile(readEnd, buf, sizeof buf, &n, nullptr);
      continue;
    }
    Sleep(50);
  }
  out(std::string("pipe=") + (closed ? "closed" : "open"));
  CloseHandle(readEnd);
  return code;
}

// Holds a file open without any sharing for `ms`, as a scanner or a running program would;
// prints "held=1" once it holds it.
int hold(const std::string& path, int ms) {
  const kz::Wide w = kz::u16(path);
  HANDLE f = CreateFileW(w.get(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    out("error=" + kz::systemErrorText(GetLastError()));
    return 1;
  }
  out("held=1");
  Sleep(static_cast<DWORD>(ms));
  CloseHandle(f);
  out("released=1");
  return 0;
}

// Replaces a key of HKEY_CURRENT_USER, with everything below it, by an empty volatile one,
// under which Windows refuses to create the ordinary keys that setup writes.
int regVolatile(const std::string& path) {
  const kz::Wide w = kz::u16(path);
  RegDeleteTreeW(HKEY_CURRENT_USER, w.get());
  RegDeleteKeyW(HKEY_CURRENT_USER, w.get());
  HKEY k = nullptr;
  DWORD disposition = 0;
  const LONG r = RegCreateKeyExW(HKEY_CURRENT_USER, w.get(), 0, nullptr, REG_OPTION_VOLATILE,
                                 KEY_WRITE, nullptr, &k, &disposition);
  if (r != ERROR_SUCCESS) {
    out("error=" + std::to_string(r));
    return 1;
  }
  RegCloseKey(k);
  // An old key that could not be deleted would be opened as it is, not volatile.
  if (disposition != REG_CREATED_NEW_KEY) {
    out("error=existing");
    return 1;
  }
  out("result=ok");
  return 0;
}

// What Windows says about a path: attributes, resolved name, file identity.
int fileInfo(const std::string& path) {
  const kz::Wide w = kz::u16(path);
  out("attr=" + std::to_string(GetFileAttributesW(w.get())));
  HANDLE h =
      CreateFileW(w.get(), 0, 7, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    out("error=open");
    return 1;
  }
  wchar_t buf[4096];
  for (DWORD flags : {0u, 8u, 2u}) {
    const DWORD n = GetFinalPathNameByHandleW(h, buf, 4096, flags);
    out("final" + std::to_string(flags) + "=" + (n ? kz::fromWide(buf, n) : std::string("-")));
  }
  alignas(8) unsigned char nameBuf[sizeof(FILE_NAME_INFO) + 65536];
  auto* ni = reinterpret_cast<FILE_NAME_INFO*>(nameBuf);
  if (GetFileInformationByHandleEx(h, FileNameInfo, ni, sizeof nameBuf)) {
    out("name=" + kz::fromWide(ni->FileName, ni->FileNameLength / sizeof(wchar_t)));
  } else {
    out("name=- " + std::to_string(GetLastError()));
  }
  BY_HANDLE_FILE_INFORMATION fi{};
  if (GetFileInformationByHandle(h, &fi)) {
    out("id=" + std::to_string(fi.dwVolumeSerialNumber) + ":" + std::to_string(fi.nFileIndexHigh) +
        ":" + std::to_string(fi.nFileIndexLow) + " links=" + std::to_string(fi.nNumberOfLinks) +
        " attr=" + std::to_string(fi.dwFileAttributes));
  }
  CloseHandle(h);
  return 0;
}

// Keeps this prefix's desktop open for as long as it runs: Wine closes a desktop about a second
// after the last program using it ends and stops its explorer, and a program that starts while
// that happens waits for the old desktop to go and a new one to come up, which under load takes
// seconds and has let a message box never appear at all.
int keepDesktop() {
  const HWND w = CreateWindowExW(0, L"Static", L"kz-masaustu", WS_OVERLAPPED, 0, 0, 1, 1, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!w) {
    out("error=" + kz::systemErrorText(GetLastError()));
    return 1;
  }
  out("desktop=kept");
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
  return 0;
}

int usage() {
  out("usage: driver quote-roundtrip | shortcut LNK TARGET ARGS DIR | readlnk LNK |"
      " reg-str PATH NAME VALUE | reg-dword PATH NAME N | reg-read PATH NAME |"
      " known desktop|programs|none | msg TEXT FLAGS | find | launch DIR |"
      " box [yes|no|ok|-] [TIMEOUT_MS [TEXT_PREFIX]] | run EXE ARGS... | run-probe PIPE_MS EXE "
      "ARGS... |"
      " hold PATH MS | reg-volatile PATH | keep-desktop | look PATH | serve;"
      " each may follow --env NAME=VALUE (repeatable, empty VALUE unsets)");
  return 2;
}

// One command, argv[1] on (argv[0] is not read).
int command(int argc, wchar_t** argv) {
  const std::string cmd = arg(argc, argv, 1);
  if (cmd == "quote-roundtrip") return quoteRoundTrip();
  if (cmd == "shortcut" && argc == 6) {
    kz::coInit();
    const kz::Error err = kz::shortcut(arg(argc, argv, 2), arg(argc, argv, 3), arg(argc, argv, 4),
                                       arg(argc, argv, 5));
    out(err.ok() ? "result=ok" : "error=" + err.text());
    return 0;
  }
  if (cmd == "readlnk" && argc == 3) return readLink(arg(argc, argv, 2));
  if ((cmd == "reg-str" || cmd == "reg-dword") && argc == 5) {
    kz::RegCreated r = kz::regCreate(arg(argc, argv, 2));
    if (!r.err.ok()) {
      out("error=" + r.err.text());
      return 0;
    }
    if (cmd == "reg-str") {
      kz::regStr(r.key.get(), arg(argc, argv, 3), arg(argc, argv, 4));
    } else {
      kz::regDword(r.key.get(), arg(argc, argv, 3),
                   static_cast<uint32_t>(std::stoul(arg(argc, argv, 4))));
    }
    r.key.close();
    out("result=ok");
    return 0;
  }
  if (cmd == "reg-read" && argc == 4) return regRead(arg(argc, argv, 2), arg(argc, argv, 3));
  if (cmd == "known" && argc == 3) {
    const std::string which = arg(argc, argv, 2);
    static const kz::guid kNowhere = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    kz::coInit();
    const std::string p = kz::knownFolder(which == "desktop"    ? kz::folderDesktop
                                          : which == "programs" ? kz::folderPrograms
                                                                : kNowhere);
    out("path=" + p);
    return 0;
  }
  if (cmd == "msg" && argc == 4) {
    out("result=" + std::to_string(kz::msg(unescape(arg(argc, argv, 2)),
                                           static_cast<unsigned>(std::stoul(arg(argc, argv, 3))))));
    return 0;
  }
  if (cmd == "find") {
    out("browser=" + kz::findBrowser());
    return 0;
  }
  if (cmd == "launch" && argc == 3) {
    const kz::Error err = kz::launch(arg(argc, argv, 2));
    out(err.ok() ? "result=ok" : "error=" + err.text());
    return 0;
  }
  if (cmd == "box") {
    const std::string t = arg(argc, argv, 3);
    return box(arg(argc, argv, 2), t.empty() ? 10000 : std::stoi(t), unescape(arg(argc, argv, 4)));
  }
  if (cmd == "run-probe" && argc >= 4) {
    std::vector<std::string> args;
    for (int i = 4; i < argc; ++i) args.push_back(arg(argc, argv, i));
    return runProbe(arg(argc, argv, 3), args, std::stoi(arg(argc, argv, 2)));
  }
  if (cmd == "info" && argc == 3) return fileInfo(arg(argc, argv, 2));
  if (cmd == "hold" && argc == 4) return hold(arg(argc, argv, 2), std::stoi(arg(argc, argv, 3)));
  if (cmd == "reg-volatile" && argc == 3) return regVolatile(arg(argc, argv, 2));
  if (cmd == "keep-desktop") return keepDesktop();
  if (cmd == "look" && argc == 3) {
    const kz::ItemInfo it = kz::windowsTree().look(arg(argc, argv, 2));
    out("exists=" + std::to_string(it.exists) + " folder=" + std::to_string(it.folder) +
        " link=" + std::to_string(it.link) + " names=" + std::to_string(it.names));
    out("final=" + it.finalPath);
    return 0;
  }
  if (cmd == "run" && argc >= 3) {
    std::vector<std::string> args;
    for (int i = 3; i < argc; ++i) args.push_back(arg(argc, argv, i));
    return run(arg(argc, argv, 2), args);
  }
  return usage();
}

// The commands that only read or write through the API and end by themselves: a driver that
// stays running can take them one after another. The others start or hold programs, change
// the environment or wait on a person, and keep a process of their own.
bool servable(const std::string& cmd) {
  static const char* const kServed[] = {"box",   "reg-read", "reg-str", "reg-dword", "readlnk",
                                        "known", "shortcut", "info",    "look"};
  for (const char* c : kServed) {
    if (cmd == c) return true;
  }
  return false;
}

// Takes commands from standard input until it ends, one per line: a tag chosen by the caller,
// then the command and its arguments, separated by tabs. Answers each with its output and then
// "kz-end=TAG STATUS", so a caller that gave up on an answer cannot take it for the next one.
// Every Wine process start costs a tenth of a CPU-second and more of the server's time, and a
// run asks a few hundred quick questions.
int serve() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  std::string pending;
  for (;;) {
    size_t nl;
    while ((nl = pending.find('\n')) == std::string::npos) {
      char chunk[4096];
      DWORD n = 0;
      if (!ReadFile(in, chunk, sizeof chunk, &n, nullptr) || n == 0) return 0;
      pending.append(chunk, n);
    }
    std::string line = pending.substr(0, nl);
    pending.erase(0, nl + 1);
    const size_t tagEnd = line.find('\t');
    const std::string tag = line.substr(0, tagEnd);
    std::vector<std::wstring> words{L"driver"};
    for (size_t at = tagEnd == std::string::npos ? line.size() : tagEnd + 1;;) {
      const size_t tab = line.find('\t', at);
      const kz::Wide w = kz::u16(line.substr(at, tab == std::string::npos ? tab : tab - at));
      words.push_back(w.get() ? std::wstring(w.get(), w.size()) : std::wstring());
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    std::vector<wchar_t*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    int status = 2;
    if (servable(arg(argc, argv.data(), 1))) {
      try {
        status = command(argc, argv.data());
      } catch (const std::exception& e) {
        out(std::string("error=") + e.what());
      }
    } else {
      out("error=not-served");
    }
    out("kz-end=" + tag + " " + std::to_string(status));
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Wine builds the Windows environment itself, so tests set variables here.
  while (argc >= 3 && arg(argc, argv, 1) == "--env") {
    const std::string kv = arg(argc, argv, 2);
    const size_t eq = kv.find('=');
    if (eq == std::string::npos || eq == 0) return usage();
    const kz::Wide name = kz::u16(kv.substr(0, eq));
    const kz::Wide value = kz::u16(kv.substr(eq + 1));
    SetEnvironmentVariableW(name.get(), eq + 1 == kv.size() ? nullptr : value.get());
    argc -= 2;
    argv += 2;
  }
  if (arg(argc, argv, 1) == "serve") return serve();
  return command(argc, argv);
}
