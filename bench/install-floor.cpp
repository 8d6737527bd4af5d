// The floor of a first installation: the steps every installation of the game must take on
// Windows, each with the plainest call, and nothing else. The bench times it exactly as it
// times the real program (from the press of "Evet" on the question to the appearance of the
// done box), in the same Wine prefix, runs alternating, so the ratio of the two is the cost of
// the real program's own choices and not of the machine.
//
// Steps: unpack the game archive into %LOCALAPPDATA%\KipraZunto, write the program copy,
// three shortcuts, the uninstall entry, the shell notification, the done box. No browser
// check, no path cleaning, no error texts: a failure ends the program with a non-zero status.
//
// Usage: kz_install_floor.exe PAYLOAD.zip
#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const wchar_t kCaption[] = L"Kipra Zunto";

[[noreturn]] void die(int code) { ExitProcess(static_cast<UINT>(code)); }

std::wstring wide(const char* s, int n) {
  const int len = MultiByteToWideChar(CP_UTF8, 0, s, n, nullptr, 0);
  std::wstring w(static_cast<size_t>(len), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s, n, w.data(), len);
  return w;
}

std::vector<unsigned char> readAll(const wchar_t* path) {
  HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) die(2);
  std::vector<unsigned char> data(GetFileSize(f, nullptr));
  DWORD n = 0;
  if (!ReadFile(f, data.data(), static_cast<DWORD>(data.size()), &n, nullptr) || n != data.size()) die(2);
  CloseHandle(f);
  return data;
}

void makeParents(const std::wstring& path, bool file);

void writeAll(const std::wstring& path, const void* data, size_t size) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // The archive names its folders before their files; a folder it does not name is made
  // when the first file in it cannot be created.
  if (f == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PATH_NOT_FOUND) {
    makeParents(path, true);
    f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  }
  if (f == INVALID_HANDLE_VALUE) die(3);
  DWORD n = 0;
  if (size && (!WriteFile(f, data, static_cast<DWORD>(size), &n, nullptr) || n != size)) die(3);
  CloseHandle(f);
}

uint32_t le16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t le32(const unsigned char* p) { return le16(p) | le16(p + 2) << 16; }

// Every folder on the way to `path` (a file's path when `file`), created front to back.
void makeParents(const std::wstring& path, bool file) {
  for (size_t i = 3; i < path.size(); ++i) {
    if (path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
  }
  if (!file) CreateDirectoryW(path.c_str(), nullptr);
}

// The archive is ours and trusted here: its central directory is walked as it stands.
void unpack(const std::vector<unsigned char>& zip, const std::wstring& dir) {
  size_t end = zip.size() - 22;
  while (end > 0 && le32(&zip[end]) != 0x06054b50) --end;
  const uint32_t count = le16(&zip[end + 10]);
  size_t at = le32(&zip[end + 16]);
  std::vector<unsigned char> out;
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char* c = &zip[at];
    const uint32_t method = le16(c + 10), packed = le32(c + 20), size = le32(c + 24);
    const uint32_t nameLen = le16(c + 28), extra = le16(c + 30), comment = le16(c + 32);
    const unsigned char* local = &zip[le32(c + 42)];
    std::wstring name = wide(reinterpret_cast<const char*>(c + 46), static_cast<int>(nameLen));
    for (wchar_t& ch : name) {
      if (ch == L'/') ch = L'\\';
    }
    const std::wstring path = dir + L"\\" + name;
    at += 46 + nameLen + extra + comment;
    if (!name.empty() && name.back() == L'\\') {
      CreateDirectoryW(path.c_str(), nullptr);
      continue;
    }
    const unsigned char* data = local + 30 + le16(local + 26) + le16(local + 28);
    if (method == 0) {
      writeAll(path, data, size);
      continue;
    }
    out.resize(size);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) die(4);
    z.next_in = const_cast<unsigned char*>(data);
    z.avail_in = packed;
    z.next_out = out.data();
    z.avail_out = size;
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (rc != Z_STREAM_END || crc32(0, out.data(), size) != le32(c + 16)) die(4);
    writeAll(path, out.data(), size);
  }
}

std::wstring knownFolder(REFKNOWNFOLDERID id) {
  wchar_t* p = nullptr;
  if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, &p))) die(5);
  std::wstring s = p;
  CoTaskMemFree(p);
  return s;
}

void shortcut(const std::wstring& lnk, const std::wstring& target, const wchar_t* args,
              const std::wstring& dir) {
  IShellLinkW* sl = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&sl)))) {
    die(6);
  }
  sl->SetPath(target.c_str());
  sl->SetArguments(args);
  sl->SetWorkingDirectory(dir.c_str());
  sl->SetIconLocation(target.c_str(), 0);
  sl->SetDescription(L"Kipra Zunto - Tarvento");
  IPersistFile* pf = nullptr;
  if (FAILED(sl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf)))) die(6);
  if (FAILED(pf->Save(lnk.c_str(), TRUE))) die(6);
  pf->Release();
  sl->Release();
}

void regStr(HKEY key, const wchar_t* name, const std::wstring& value) {
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void regDword(HKEY key, const wchar_t* name, DWORD value) {
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 1;
  const std::vector<unsigned char> zip = readAll(argv[1]);
  wchar_t local[MAX_PATH];
  if (!GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH)) return 1;
  const std::wstring dir = std::wstring(local) + L"\\KipraZunto";

  // The same question the real program asks; the timed span starts at its answer.
  if (MessageBoxW(nullptr, L"Kipra Zunto kurulsun mu?", kCaption, MB_YESNO | MB_ICONQUESTION) !=
      IDYES) {
    return 0;
  }

  makeParents(dir, false);
  unpack(zip, dir);

  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring program = dir + L"\\KipraZunto.exe";
  const std::vector<unsigned char> me = readAll(self);
  writeAll(program, me.data(), me.size());

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::wstring menu = knownFolder(FOLDERID_Programs) + L"\\Kipra Zunto";
  CreateDirectoryW(menu.c_str(), nullptr);
  shortcut(knownFolder(FOLDERID_Desktop) + L"\\Kipra Zunto.lnk", program, L"", dir);
  shortcut(menu + L"\\Kipra Zunto.lnk", program, L"", dir);
  shortcut(menu + L"\\Kipra Zunto - Kald\u0131r.lnk", program, L"--kaldir", dir);

  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER,
                      L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KipraZunto", 0,
                      nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return 7;
  }
  // As many values as the real entry has, of the same kinds.
  regStr(key, L"DisplayName", L"Kipra Zunto");
  regStr(key, L"DisplayVersion", L"1.1.0");
  regStr(key, L"Publisher", L"Tarvento");
  regStr(key, L"DisplayIcon", program + L",0");
  regStr(key, L"InstallLocation", dir);
  regStr(key, L"UninstallString", L"\"" + program + L"\" --kaldir");
  regStr(key, L"QuietUninstallString", L"\"" + program + L"\" --kaldir");
  regStr(key, L"URLInfoAbout", L"https://example.invalid/");
  regStr(key, L"InstallDate", L"20261215");
  regDword(key, L"EstimatedSize", 650);
  regDword(key, L"NoModify", 1);
  regDword(key, L"NoRepair", 1);
  RegCloseKey(key);

  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);

  MessageBoxW(nullptr, L"Kipra Zunto kuruldu.", kCaption, MB_OK | MB_ICONINFORMATION);
  return 0;
}
