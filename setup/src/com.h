// COM by hand: GUIDs in their in-memory layout, calls through an interface's function table,
// and the shell-link writing sequence. No Windows header here, so the sequence is tested on
// Linux against stand-in objects; on Windows the same code drives the real shell-link object.
#pragma once

#include <cstdint>
#include <string_view>

#include "error.h"
#include "product.h"

#if defined(_WIN32) && !defined(_WIN64)
#error "The COM calls here assume the single x86-64 calling convention."
#endif

namespace kz {

// A Windows GUID as it lies in memory; passed to Windows by address.
struct guid {
  uint32_t d1;
  uint16_t d2;
  uint16_t d3;
  uint8_t d4[8];
};
static_assert(sizeof(guid) == 16, "guid must match the Windows layout");

inline constexpr guid folderDesktop = {
    0xB4BFCC3A, 0xDB2C, 0x424C, {0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41}};
inline constexpr guid folderPrograms = {
    0xA77F5D77, 0x2E2B, 0x44C3, {0xA6, 0xA2, 0xAB, 0xA6, 0x01, 0x05, 0x4A, 0x51}};
inline constexpr guid clsidShellLink = {
    0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr guid iidShellLinkW = {
    0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr guid iidPersistFile = {
    0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

using hresult = int32_t;

// Calls slot `idx` of the interface's function table with the interface itself first.
template <class... Args>
hresult vcall(void* obj, int idx, Args... args) {
  using Method = hresult (*)(void*, Args...);
  void** table = *static_cast<void***>(obj);
  return reinterpret_cast<Method>(table[idx])(obj, args...);
}

// Slots of the published interfaces.
namespace slot {
constexpr int kQueryInterface = 0;
constexpr int kRelease = 2;
constexpr int kSetDescription = 7;  // IShellLinkW
constexpr int kSetWorkingDirectory = 9;
constexpr int kSetArguments = 11;
constexpr int kSetIconLocation = 17;
constexpr int kSetPath = 20;
constexpr int kSave = 6;  // IPersistFile
}  // namespace slot

// CoCreateInstance's shape: class, outer object, context, interface, out pointer.
using CreateInstanceFn = hresult (*)(const guid*, void*, uint32_t, const guid*, void**);

inline constexpr std::string_view kShortcutDescription = "Kipra Zunto - " KZ_MAKER;

// Writes the shell link `lnk` starting `target` with `args` in `workDir`, showing target's
// first icon. `create` makes the shell-link object (CoCreateInstance on Windows).
Error writeShortcut(CreateInstanceFn create, std::string_view lnk, std::string_view target,
                    std::string_view args, std::string_view workDir);

}  // namespace kz
