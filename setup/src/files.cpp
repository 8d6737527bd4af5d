#include "files.h"

#include "paths.h"
#include "shell.h"

namespace kz {
namespace {

Error lastError() { return Error::fail(systemErrorText(GetLastError())); }

// Files come back read-only or hidden from backups, sync tools and copies off a stick. Windows
// refuses to overwrite such a file (and a hidden one even when only re-created), which an update
// would report as "close the game and try again" with no game open: so the attributes go first.
void makeOverwritable(const wchar_t* path) {
  const DWORD attr = GetFileAttributesW(path);
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) return;
  clearProtection(path, attr);
}

// Opens `path` for writing, creating it or truncating it.
Error createFile(std::string_view path, Handle& f) {
  const Wide w = u16(path);
  if (!w.get()) return Error::fail(systemErrorText(ERROR_INVALID_NAME));
  makeOverwritable(w.get());
  f = Handle(CreateFileW(w.get(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.valid()) return lastError();
  return {};
}

}  // namespace

void clearProtection(const wchar_t* path, unsigned long attr) {
  constexpr DWORD kBlocking =
      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  if (attr & kBlocking) SetFileAttributesW(path, (attr & ~kBlocking) | FILE_ATTRIBUTE_ARCHIVE);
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

Error writeFile(std::string_view path, const std::string& bytes) {
  Handle f;
  if (Error err = createFile(path, f)) return err;
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    if (!WriteFile(f.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n,
                   nullptr) ||
        n == 0) {
      return lastError();
    }
    done += n;
  }
  return {};
}

Error extract(const ZipArchive& zip, const ZipMember& m, std::string_view dst) {
  Handle f;
  if (Error err = createFile(dst, f)) return err;
  DWORD lastErr = 0;
  const Error err = zip.read(m, [&](const uint8_t* data, size_t len) {
    while (len > 0) {
      const DWORD chunk = len > 0x10000000 ? 0x10000000 : static_cast<DWORD>(len);
      DWORD n = 0;
      if (!WriteFile(f.get(), data, chunk, &n, nullptr) || n == 0) {
        lastErr = GetLastError();
        return false;
      }
      data += n;
      len -= n;
    }
    return true;
  });
  if (lastErr != 0) return Error::fail(systemErrorText(lastErr));
  return err;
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
  // No access rights are asked for: only the name is wanted. Folders need the backup flag.
  Handle f(CreateFileW(w.get(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!f.valid()) return {};
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(f.get(), buf.data(), static_cast<DWORD>(buf.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < buf.size()) return stripLongPrefix(fromWide(buf.data(), n));
    buf.resize(n + 1);
  }
}

}  // namespace kz
