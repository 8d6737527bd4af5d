// The Windows services the program needs beyond files and processes: message boxes, COM,
// known folders, shell links, per-user registry values and the shell change notification.
// user32, ole32, shell32 and advapi32 are loaded on first use rather than at start, so a
// bare start of the program touches as little of the system as possible.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "boxes.h"
#include "com.h"
#include "error.h"

namespace kz {

// HKEY_CURRENT_USER: everything this program keeps in the registry is per user.
inline const HKEY hkcu = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001));

// A NUL-terminated UTF-16 copy of a string for one Windows call. get() is null when the
// string held a NUL; the buffer lives as long as this object.
class Wide {
 public:
  explicit Wide(std::optional<std::u16string> s) : s_(std::move(s)) {}
  const wchar_t* get() const {
    return s_ ? reinterpret_cast<const wchar_t*>(s_->c_str()) : nullptr;
  }
  // Length in UTF-16 units, without the terminator.
  size_t size() const { return s_ ? s_->size() : 0; }

 private:
  std::optional<std::u16string> s_;
};
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows strings are UTF-16");

Wide u16(std::string_view s);

// UTF-16 from Windows back to UTF-8.
std::string fromWide(const wchar_t* s, size_t n);
std::string fromWide(const wchar_t* s);

// Shows a message box captioned "Kipra Zunto", brought to the front. Returns the button
// pressed (idYes for Yes), or 0 when no box could be shown.
int msg(std::string_view text, unsigned flags);

// Lets the process `pid` bring its windows to the front, which Windows otherwise refuses to a
// process the user has not just answered; silent.
void allowForeground(unsigned long pid);

// Apartment-threaded COM on the calling thread; never undone, the process is short-lived.
void coInit();

// The path of one of the current user's known folders, or "" when Windows cannot give it.
std::string knownFolder(const guid& id);

// Writes the shell link `lnk` that starts `target` with `args` in `workDir` and shows the
// first icon of `target`. coInit must have run on this thread.
Error shortcut(std::string_view lnk, std::string_view target, std::string_view args,
               std::string_view workDir);

// An open registry key, closed when it goes out of scope (or earlier by close()).
class RegKey {
 public:
  RegKey() = default;
  explicit RegKey(HKEY k) : k_(k) {}
  ~RegKey() { close(); }
  RegKey(RegKey&& o) noexcept : k_(o.k_) { o.k_ = nullptr; }
  RegKey& operator=(RegKey&& o) noexcept;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  HKEY get() const { return k_; }
  explicit operator bool() const { return k_ != nullptr; }
  void close();

 private:
  HKEY k_ = nullptr;
};

struct RegCreated {
  RegKey key;
  Error err;
  bool created = false;  // the key did not exist before
};

// Creates, or opens when it exists, the subkey `path` of HKEY_CURRENT_USER for writing.
// An existing key keeps the values that are not written again.
RegCreated regCreate(std::string_view path);

// Write one value under an open key; false when the system refused.
bool regStr(HKEY k, std::string_view name, std::string_view val);
bool regDword(HKEY k, std::string_view name, uint32_t v);

// Deletes the subkey `path` of HKEY_CURRENT_USER (it must have no subkeys); silent.
void regDeleteKey(std::string_view path);

// Tells the shell that file associations and icons changed, so desktops and the Start menu
// refresh; silent.
void notifyAssocChanged();

// The system's own text for an error code, without its trailing line break.
std::string systemErrorText(DWORD code);

// Closes a kernel handle on every way out.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { reset(); }
  Handle(Handle&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Handle& operator=(Handle&& o) noexcept;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return h_; }
  bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  void reset();

 private:
  HANDLE h_ = nullptr;
};

}  // namespace kz
