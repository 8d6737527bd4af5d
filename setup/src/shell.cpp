/*
 * Reaches user32, ole32, shell32 and advapi32 procedures without linking to them, and wraps them
 * in calls that take UTF-8 text. A wrapper asks proc() for its procedure; proc() has
 * loadSystemDll() load the library if needed, and both results stay in shared tables for later
 * calls. Text going to Windows passes through u16(), text coming back through fromWide(). A
 * procedure that cannot be found is handled like a failed call: the wrapper returns its failure
 * value or does nothing. The tables have no locking, so calls must stay on one thread.
 */
#include "shell.h"

#include "text.h"

namespace kz {
namespace {

// The values index kDllNames, gDlls and gDllTried, so a new library goes before kCount and its
// name at the same position in kDllNames.
enum class Dll { kUser32, kOle32, kShell32, kAdvapi32, kCount };

const wchar_t* const kDllNames[] = {L"user32.dll", L"ole32.dll", L"shell32.dll", L"advapi32.dll"};

enum class Proc {
  kMessageBoxW,
  kAllowSetForegroundWindow,
  kCoInitializeEx,
  kCoCreateInstance,
  kCoTaskMemFree,
  kSHGetKnownFolderPath,
  kSHChangeNotify,
  kRegCreateKeyExW,
  kRegSetValueExW,
  kRegCloseKey,
  kRegDeleteKeyW,
  kCount
};

struct ProcEntry {
  Dll dll;
  const char* name;
};

// Indexed by Proc, so entries must keep the order of that enum. The assertion below compares only
// the counts: two swapped entries would still build, and a call would then go through a pointer of
// the wrong type.
const ProcEntry kProcs[] = {
    {Dll::kUser32, "MessageBoxW"},      {Dll::kUser32, "AllowSetForegroundWindow"},
    {Dll::kOle32, "CoInitializeEx"},    {Dll::kOle32, "CoCreateInstance"},
    {Dll::kOle32, "CoTaskMemFree"},     {Dll::kShell32, "SHGetKnownFolderPath"},
    {Dll::kShell32, "SHChangeNotify"},  {Dll::kAdvapi32, "RegCreateKeyExW"},
    {Dll::kAdvapi32, "RegSetValueExW"}, {Dll::kAdvapi32, "RegCloseKey"},
    {Dll::kAdvapi32, "RegDeleteKeyW"},
};
static_assert(sizeof(kProcs) / sizeof(kProcs[0]) == static_cast<size_t>(Proc::kCount));

// Filled on first use from the program's only thread; kept for the life of the process.
HMODULE gDlls[static_cast<size_t>(Dll::kCount)];
// Kept apart from the pointers because null alone cannot tell "not tried yet" from "tried and
// missing". A failed lookup is thereby remembered and not repeated.
bool gDllTried[static_cast<size_t>(Dll::kCount)];
FARPROC gProcs[static_cast<size_t>(Proc::kCount)];
bool gProcTried[static_cast<size_t>(Proc::kCount)];

HMODULE loadSystemDll(Dll d) {
  const auto i = static_cast<size_t>(d);
  if (!gDllTried[i]) {
    gDllTried[i] = true;
    // Only from the system folder: a setup file is often run from a downloads folder, where
    // a planted DLL of the same name must not be picked up. Every system this program starts on
    // knows the flag: it comes with SetDefaultDllDirectories, which the program imports.
    gDlls[i] = LoadLibraryExW(kDllNames[i], nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  }
  return gDlls[i];
}

// The procedure, or null when its DLL or the procedure is missing; callers then behave as
// when the call itself failed.
template <class Fn>
Fn proc(Proc p) {
  const auto i = static_cast<size_t>(p);
  if (!gProcTried[i]) {
    gProcTried[i] = true;
    if (HMODULE m = loadSystemDll(kProcs[i].dll)) gProcs[i] = GetProcAddress(m, kProcs[i].name);
  }
  // The cast is unchecked: Fn must match the real signature and calling convention of the
  // procedure that `p` names.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(gProcs[i]));
}

using MessageBoxWFn = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);
using AllowSetForegroundWindowFn = BOOL(WINAPI*)(DWORD);
using CoInitializeExFn = HRESULT(WINAPI*)(void*, DWORD);
using CoTaskMemFreeFn = void(WINAPI*)(void*);
using SHGetKnownFolderPathFn = HRESULT(WINAPI*)(const guid*, DWORD, HANDLE, wchar_t**);
using SHChangeNotifyFn = void(WINAPI*)(LONG, UINT, const void*, const void*);
using RegCreateKeyExWFn = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM, void*, HKEY*,
                                        DWORD*);
using RegSetValueExWFn = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD);
using RegCloseKeyFn = LONG(WINAPI*)(HKEY);
using RegDeleteKeyWFn = LONG(WINAPI*)(HKEY, LPCWSTR);

constexpr unsigned kSetForeground = 0x10000;
constexpr DWORD kApartmentThreaded = 2;
constexpr REGSAM kKeyWrite = 0x20006;
constexpr LONG kAssocChanged = 0x08000000;
constexpr UINT kIdList = 0;

// HRESULT_FROM_WIN32 of the last error, so a missing procedure still reports a code.
hresult lastErrorResult() {
  const DWORD e = GetLastError();
  // Keeps the low 16 bits of the Win32 code and sets the failure bit and the Win32 facility: error
  // 126 (0x7E) becomes 0x8007007E. Zero would otherwise turn into a code that carries no reason,
  // so it becomes E_FAIL.
  return e == 0 ? static_cast<hresult>(0x80004005) /* E_FAIL */
                : static_cast<hresult>((e & 0xFFFF) | 0x80070000);
}

// Has the shape of CoCreateInstance, so shortcut() can hand it to writeShortcut() as a plain
// function pointer while ole32 is still loaded only when an object is first requested.
hresult createInstance(const guid* clsid, void* outer, uint32_t ctx, const guid* iid, void** out) {
  using Fn = HRESULT(WINAPI*)(const guid*, void*, DWORD, const guid*, void**);
  auto fn = proc<Fn>(Proc::kCoCreateInstance);
  if (!fn) return lastErrorResult();
  return fn(clsid, outer, ctx, iid, out);
}

}  // namespace

Wide u16(std::string_view s) { return Wide(toWindowsString(s)); }

std::string fromWide(const wchar_t* s, size_t n) {
  return toUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(s), n));
}

// Null gives an empty string, since wcslen must not be called on it.
std::string fromWide(const wchar_t* s) { return s ? fromWide(s, wcslen(s)) : std::string(); }

int msg(std::string_view text, unsigned flags) {
  auto fn = proc<MessageBoxWFn>(Proc::kMessageBoxW);
  if (!fn) return 0;
  // A NUL inside would cut the message short; show what comes before it rather than nothing.
  const Wide wText = u16(text.substr(0, text.find('\0')));
  // Both Wide objects are named locals because get() points into their buffers, which have to
  // outlive the call below.
  const Wide wCaption = u16("Kipra Zunto");
  return fn(nullptr, wText.get(), wCaption.get(), flags | kSetForeground);
}

void allowForeground(unsigned long pid) {
  if (auto fn = proc<AllowSetForegroundWindowFn>(Proc::kAllowSetForegroundWindow)) fn(pid);
}

void coInit() {
  if (auto fn = proc<CoInitializeExFn>(Proc::kCoInitializeEx)) fn(nullptr, kApartmentThreaded);
}

std::string knownFolder(const guid& id) {
  auto get = proc<SHGetKnownFolderPathFn>(Proc::kSHGetKnownFolderPath);
  auto free = proc<CoTaskMemFreeFn>(Proc::kCoTaskMemFree);
  // Both procedures are needed before the call is made: without CoTaskMemFree the string Windows
  // allocates could not be released.
  if (!get || !free) return {};
  wchar_t* p = nullptr;
  const HRESULT hr = get(&id, 0, nullptr, &p);
  if (hr != 0 || p == nullptr) {
    // Windows sets the pointer to null on failure; free anything it left all the same.
    if (p) free(p);
    return {};
  }
  std::string out = fromWide(p);
  free(p);
  return out;
}

Error shortcut(std::string_view lnk, std::string_view target, std::string_view args,
               std::string_view workDir) {
  return writeShortcut(&createInstance, lnk, target, args, workDir);
}

// Closes the key held so far before taking the other one, and empties the source so that only one
// object closes the handle. Without the self check, assigning a key to itself would close it and
// lose it.
RegKey& RegKey::operator=(RegKey&& o) noexcept {
  if (this != &o) {
    close();
    k_ = o.k_;
    o.k_ = nullptr;
  }
  return *this;
}

void RegKey::close() {
  if (k_) {
    if (auto fn = proc<RegCloseKeyFn>(Proc::kRegCloseKey)) fn(k_);
    // Cleared so that the destructor, or a second close(), does not close the same handle again.
    k_ = nullptr;
  }
}

RegCreated regCreate(std::string_view path) {
  RegCreated out;
  auto fn = proc<RegCreateKeyExWFn>(Proc::kRegCreateKeyExW);
  const Wide wPath = u16(path);
  HKEY k = nullptr;
  DWORD disposition = 0;
  // The path is null when it held a NUL. In each failing case the returned key is empty and
  // `created` stays false, so callers look at `err` first.
  if (!fn || !wPath.get() ||
      fn(hkcu, wPath.get(), 0, nullptr, 0, kKeyWrite, nullptr, &k, &disposition) != ERROR_SUCCESS) {
    out.err = Error::fail("kayıt anahtarı oluşturulamadı");
    return out;
  }
  out.key = RegKey(k);
  // The disposition tells a new key from an opened one, which lets a caller know whether the key
  // was there before.
  out.created = disposition == REG_CREATED_NEW_KEY;
  return out;
}

bool regStr(HKEY k, std::string_view name, std::string_view val) {
  auto fn = proc<RegSetValueExWFn>(Proc::kRegSetValueExW);
  const Wide wName = u16(name);
  const Wide wVal = u16(val);
  if (!fn || !k || !wName.get() || !wVal.get()) return false;
  // The registry counts bytes and expects the terminator of a REG_SZ to be included: "abc" gives
  // (3 + 1) * 2 = 8, and an empty value still writes 2.
  const auto bytes = static_cast<DWORD>((wVal.size() + 1) * sizeof(wchar_t));
  return fn(k, wName.get(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wVal.get()), bytes) ==
         ERROR_SUCCESS;
}

bool regDword(HKEY k, std::string_view name, uint32_t v) {
  auto fn = proc<RegSetValueExWFn>(Proc::kRegSetValueExW);
  const Wide wName = u16(name);
  if (!fn || !k || !wName.get()) return false;
  // REG_DWORD data is stored lowest byte first: 0x00000102 is written as 02 01 00 00.
  const BYTE le[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                      static_cast<BYTE>(v >> 24)};
  return fn(k, wName.get(), 0, REG_DWORD, le, sizeof le) == ERROR_SUCCESS;
}

void regDeleteKey(std::string_view path) {
  auto fn = proc<RegDeleteKeyWFn>(Proc::kRegDeleteKeyW);
  const Wide wPath = u16(path);
  // An empty path would name HKEY_CURRENT_USER itself.
  if (fn && wPath.get() && wPath.size() > 0) fn(hkcu, wPath.get());
}

void notifyAssocChanged() {
  if (auto fn = proc<SHChangeNotifyFn>(Proc::kSHChangeNotify)) {
    fn(kAssocChanged, kIdList, nullptr, nullptr);
  }
}

std::string systemErrorText(DWORD code) {
  wchar_t* buf = nullptr;
  // With ALLOCATE_BUFFER Windows allocates the text and stores its address through the buffer
  // argument, hence the cast of `&buf` and the LocalFree below. IGNORE_INSERTS leaves placeholders
  // such as %1 as they are, because no arguments are passed to fill them.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string text;
  if (n > 0 && buf) text = fromWide(buf, n);
  if (buf) LocalFree(buf);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  // Reached when the system has no text for the code, or only line breaks and spaces; the number
  // is then still shown.
  if (text.empty()) text = "Windows hatası " + std::to_string(code);
  return text;
}

Handle& Handle::operator=(Handle&& o) noexcept {
  if (this != &o) {
    reset();
    h_ = o.h_;
    o.h_ = nullptr;
  }
  return *this;
}

void Handle::reset() {
  // valid() rules out both null and INVALID_HANDLE_VALUE, the two values that Windows calls use
  // for "no handle". Clearing the member afterwards makes repeated resets harmless.
  if (valid()) CloseHandle(h_);
  h_ = nullptr;
}

}  // namespace kz
