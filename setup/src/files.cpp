#include "files.h"

#include <functional>
#include <vector>

#include "paths.h"
#include "shell.h"

namespace kz {
namespace {

Error lastError() { return Error::fail(systemErrorText(GetLastError())); }

// Files come back read-only or hidden from backups, sync tools and copies off a stick, and
// Windows then refuses to overwrite or delete them.
void clearProtection(const wchar_t* path, DWORD attr) {
  constexpr DWORD kBlocking =
      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  if (attr & kBlocking) SetFileAttributesW(path, (attr & ~kBlocking) | FILE_ATTRIBUTE_ARCHIVE);
}

// Files come back read-only or hidden from backups, sync tools and copies off a stick. Windows
// refuses to overwrite such a file (and a hidden one even when only re-created), which an update
// would report as "close the game and try again" with no game open: so the attributes go first.
void makeOverwritable(const wchar_t* path) {
  const DWORD attr = GetFileAttributesW(path);
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return;
  clearProtection(path, attr);
}

// The volume serial number of an open item; 0 when the system cannot say.
DWORD volumeOf(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION fi{};
  return GetFileInformationByHandle(h, &fi) ? fi.dwVolumeSerialNumber : 0;
}

// The final path of an open item without the "\\?\" prefix; "" when the system cannot say.
// `given` is the path it was opened by.
std::string finalPathOf(HANDLE h, std::string_view given) {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) break;
    if (n < buf.size()) return stripLongPrefix(fromWide(buf.data(), n));
    buf.resize(n + 1);
  }
  // Some systems cannot name an item past 260 characters (Wine among them), but still give its
  // path within its volume: that is its final path when the volume is the one the given path's
  // drive names.
  const std::string drive(pathVolume(stripLongPrefix(given)));
  if (drive.size() != 2) return {};
  std::vector<unsigned char> info(sizeof(FILE_NAME_INFO) + 65536);
  auto* name = reinterpret_cast<FILE_NAME_INFO*>(info.data());
  if (!GetFileInformationByHandleEx(h, FileNameInfo, name, static_cast<DWORD>(info.size()))) {
    return {};
  }
  const Wide root = u16(drive + "\\");
  const Handle rootHandle(CreateFileW(root.get(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  const DWORD volume = volumeOf(h);
  if (!rootHandle.valid() || volume == 0 || volume != volumeOf(rootHandle.get())) return {};
  const std::string within = fromWide(name->FileName, name->FileNameLength / sizeof(wchar_t));
  if (within.empty() || within[0] != '\\') return {};
  return drive + within;
}

// Opens an item for nothing but its name and identity: no data access is asked for, so another
// program holding it without sharing does not stop the look. Folders need the backup flag.
Handle openForLook(const wchar_t* path) {
  return Handle(CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

ItemInfo lookAt(const std::string& path) {
  ItemInfo info;
  const Wide w = u16(longPath(path));
  if (!w.get()) return info;
  const DWORD attr = GetFileAttributesW(w.get());
  if (attr == INVALID_FILE_ATTRIBUTES) return info;
  info.exists = true;
  info.folder = (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info.link = (attr & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const Handle h = openForLook(w.get());
  if (!h.valid()) return info;
  BY_HANDLE_FILE_INFORMATION fi{};
  // A folder has no hard links; Unix counts its sub-folders there.
  if (!info.folder && GetFileInformationByHandle(h.get(), &fi)) info.names = fi.nNumberOfLinks;
  info.finalPath = finalPathOf(h.get(), path);
  return info;
}

std::vector<std::string> childrenOf(const std::string& folder) {
  std::vector<std::string> names;
  const Wide pattern = u16(longPath(folder) + "\\*");
  if (!pattern.get()) return names;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(pattern.get(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = fromWide(fd.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return names;
}

}  // namespace

TreeFs windowsTree() {
  return TreeFs{
      lookAt,
      childrenOf,
      [](const std::string& path) {
        const Wide w = u16(longPath(path));
        if (!w.get()) return;
        const DWORD attr = GetFileAttributesW(w.get());
        if (attr != INVALID_FILE_ATTRIBUTES) clearProtection(w.get(), attr);
      },
      [](const std::string& path, bool folder) {
        const Wide w = u16(longPath(path));
        if (!w.get()) return;
        if (folder) {
          RemoveDirectoryW(w.get());
        } else {
          DeleteFileW(w.get());
        }
      },
  };
}

bool exists(std::string_view path) {
  const Wide w = u16(path);
  return w.get() && GetFileAttributesW(w.get()) != INVALID_FILE_ATTRIBUTES;
}

Error makeDirs(std::string_view path) {
  const std::string p = cleanPath(path);
  const Wide w = u16(p);
  if (!w.get()) return Error::fail(systemErrorText(ERROR_INVALID_NAME));
  const DWORD attr = GetFileAttributesW(w.get());
  if (attr != INVALID_FILE_ATTRIBUTES) {
    if (attr & FILE_ATTRIBUTE_DIRECTORY) return {};
    return Error::fail(systemErrorText(ERROR_ALREADY_EXISTS));
  }
  const size_t cut = p.rfind('\\');
  // Stop at the volume's root ("C:\" or a share), which cannot be created.
  if (cut != std::string::npos && cut >= pathVolume(p).size() && cut > 0) {
    std::string parent = p.substr(0, cut);
    if (parent.size() == pathVolume(p).size()) parent += '\\';
    if (parent != p) {
      if (Error err = makeDirs(parent)) return err;
    }
  }
  if (!CreateDirectoryW(w.get(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return lastError();
  }
  return {};
}

Error readFile(std::string_view path, std::string& out) {
  const Wide w = u16(path);
  if (!w.get()) return Error::fail(systemErrorText(ERROR_INVALID_NAME));
  Handle f(CreateFileW(w.get(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.valid()) return lastError();
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(f.get(), &size)) return lastError();
  // The program file is a few hundred KiB; anything near 2 GiB is not ours to copy.
  if (size.QuadPart < 0 || size.QuadPart > 0x7FFFFFFF) {
    return Error::fail(systemErrorText(ERROR_FILE_TOO_LARGE));
  }
  out.assign(static_cast<size_t>(size.QuadPart), '\0');
  size_t done = 0;
  while (done < out.size()) {
    DWORD n = 0;
    if (!ReadFile(f.get(), out.data() + done, static_cast<DWORD>(out.size() - done), &n, nullptr)) {
      return lastError();
    }
    if (n == 0) break;
    done += n;
  }
  // A file that shrank while it was read is not a whole copy.
  if (done != out.size()) return Error::fail(systemErrorText(ERROR_HANDLE_EOF));
  return {};
}

namespace {

// Writes all of `len` bytes to `f`; false with the last error set when the system refuses.
bool writeAll(HANDLE f, const uint8_t* data, size_t len) {
  while (len > 0) {
    const DWORD chunk = len > 0x10000000 ? 0x10000000 : static_cast<DWORD>(len);
    DWORD n = 0;
    if (!WriteFile(f, data, chunk, &n, nullptr) || n == 0) return false;
    data += n;
    len -= n;
  }
  return true;
}

// Writes a file's new content beside it, then renames it into place. Whatever stood at `path`
// is replaced as a name: a link or a hard link planted there is not written through (its target,
// or the file's other name, keeps its content), and a failed write leaves the old file whole.
// Marks that would make Windows refuse are cleared first, but only on a plain file with one
// name, since marks belong to the file and not to this name of it.
Error replaceFile(std::string_view path, const std::function<Error(HANDLE)>& fill) {
  const Wide w = u16(path);
  const Wide tmp = u16(std::string(path) + ".yeni");
  if (!w.get() || !tmp.get()) return Error::fail(systemErrorText(ERROR_INVALID_NAME));
  Handle f(CreateFileW(tmp.get(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr));
  if (!f.valid() && GetLastError() == ERROR_FILE_EXISTS) {
    // Left by an earlier run that was cut short.
    windowsTree().remove(fromWide(tmp.get(), tmp.size()), false);
    f = Handle(CreateFileW(tmp.get(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr));
  }
  if (!f.valid()) return lastError();
  Error err = fill(f.get());
  f.reset();
  if (err.ok()) {
    prepareToReplace(path);
    if (!MoveFileExW(tmp.get(), w.get(), MOVEFILE_REPLACE_EXISTING)) err = lastError();
  }
  if (!err.ok()) DeleteFileW(tmp.get());
  return err;
}

}  // namespace

void prepareToReplace(std::string_view path) {
  const ItemInfo it = lookAt(std::string(path));
  if (!it.exists || it.link || it.folder || it.names > 1) return;
  const Wide w = u16(path);
  if (w.get()) makeOverwritable(w.get());
}

Error makeRealDirs(std::string_view dir, std::string_view path) {
  const std::string base = cleanPath(dir);
  const std::string p = cleanPath(path);
  if (!samePath(p.substr(0, base.size()), base) ||
      (p.size() > base.size() && p[base.size()] != '\\')) {
    return Error::fail(systemErrorText(ERROR_INVALID_NAME));
  }
  std::string place = lookAt(base).finalPath;
  std::string at = base;
  size_t i = base.size() + 1;
  while (i < p.size() + 1 && !place.empty()) {
    size_t j = p.find('\\', i);
    if (j == std::string::npos) j = p.size();
    const std::string name = p.substr(i, j - i);
    at += "\\" + name;
    i = j + 1;
    const ItemInfo it = lookAt(at);
    if (!it.exists) break;
    const std::string expected = joinPath(place, name);
    if (it.link || !samePath(it.finalPath, expected)) {
      // Planted in the game's own folder: the link goes, and a real folder takes its place.
      const Wide w = u16(longPath(at));
      if (w.get() && !(it.folder ? RemoveDirectoryW(w.get()) : DeleteFileW(w.get()))) {
        return lastError();
      }
      if (lookAt(at).exists) return Error::fail(systemErrorText(ERROR_ACCESS_DENIED));
      break;
    }
    place = it.finalPath;
  }
  return makeDirs(p);
}

Error writeFile(std::string_view path, const std::string& bytes) {
  return replaceFile(path, [&bytes](HANDLE f) {
    return writeAll(f, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) ? Error()
                                                                                     : lastError();
  });
}

Error extract(const ZipArchive& zip, const ZipMember& m, std::string_view dst) {
  return replaceFile(dst, [&zip, &m](HANDLE f) {
    DWORD lastErr = 0;
    const Error err = zip.read(m, [&](const uint8_t* data, size_t len) {
      if (writeAll(f, data, len)) return true;
      lastErr = GetLastError();
      return false;
    });
    if (lastErr != 0) return Error::fail(systemErrorText(lastErr));
    return err;
  });
}

std::string selfPath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) return fromWide(buf.data(), n);
    if (buf.size() >= 32768) return {};
    buf.resize(buf.size() * 2);
  }
}

std::string resolvedPath(std::string_view path) {
  const Wide w = u16(path);
  if (!w.get()) return {};
  const Handle f = openForLook(w.get());
  return f.valid() ? finalPathOf(f.get(), path) : std::string();
}

}  // namespace kz
