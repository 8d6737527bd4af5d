#include "com.h"

#include <optional>
#include <string>

#include "text.h"

namespace kz {
namespace {

constexpr uint32_t kInprocServer = 1;
constexpr int kTrue = 1;

// Releases the interface on every way out of the scope that holds it.
class Released {
 public:
  explicit Released(void* obj) : obj_(obj) {}
  ~Released() {
    if (obj_) vcall(obj_, slot::kRelease);
  }
  Released(const Released&) = delete;
  Released& operator=(const Released&) = delete;

 private:
  void* obj_;
};

}  // namespace

Error writeShortcut(CreateInstanceFn create, std::string_view lnk, std::string_view target,
                    std::string_view args, std::string_view workDir) {
  const auto wLnk = toWindowsString(lnk);
  const auto wTarget = toWindowsString(target);
  const auto wArgs = toWindowsString(args);
  const auto wDir = toWindowsString(workDir);
  const auto wDesc = toWindowsString(kShortcutDescription);
  // A NUL would make Windows write a link to a different, shortened name or target.
  if (!wLnk || !wTarget || !wArgs || !wDir) {
    return Error::fail("kısayol dosyası yazılamadı");
  }

  void* sl = nullptr;
  const hresult hr = create(&clsidShellLink, nullptr, kInprocServer, &iidShellLinkW, &sl);
  if (hr != 0 || sl == nullptr) {
    return Error::fail("kısayol hizmeti açılamadı (" + hexCode(static_cast<uint32_t>(hr)) + ")");
  }
  Released slGuard(sl);

  vcall(sl, slot::kSetPath, wTarget->c_str());
  vcall(sl, slot::kSetArguments, wArgs->c_str());
  vcall(sl, slot::kSetWorkingDirectory, wDir->c_str());
  vcall(sl, slot::kSetIconLocation, wTarget->c_str(), 0);
  vcall(sl, slot::kSetDescription, wDesc->c_str());

  void* pf = nullptr;
  if (vcall(sl, slot::kQueryInterface, &iidPersistFile, &pf) != 0 || pf == nullptr) {
    return Error::fail("kısayol kaydedilemedi");
  }
  Released pfGuard(pf);  // declared after slGuard, so released first

  if (vcall(pf, slot::kSave, wLnk->c_str(), kTrue) != 0) {
    return Error::fail("kısayol dosyası yazılamadı");
  }
  return {};
}

}  // namespace kz
