#include "removal.h"

#include "layout.h"
#include "paths.h"

namespace kz {

std::vector<std::string> removalTargets(std::string_view dir, bool all) {
  std::vector<std::string> t = {joinPath(dir, kAppFolder), joinPath(dir, kProgramFile),
                                joinPath(dir, kStrayScript)};
  if (all) t.push_back(cleanPath(dir));
  return t;
}

std::vector<std::string> removeWithRetries(const std::vector<std::string>& targets,
                                           const RemovalOps& ops, unsigned passes,
                                           unsigned pauseMs) {
  std::vector<std::string> left = targets;
  for (unsigned pass = 0; pass < passes && !left.empty(); ++pass) {
    if (pass > 0) ops.sleep(pauseMs);
    for (const std::string& t : left) ops.remove(t);
    std::vector<std::string> still;
    for (const std::string& t : left) {
      if (ops.exists(t)) still.push_back(t);
    }
    left = std::move(still);
  }
  return left;
}

RemovalNotice removalNotice(std::string_view dir, bool complete) {
  if (complete) return {"Kipra Zunto kaldırıldı.", mbIconInfo};
  return {
      "Kipra Zunto kaldırıldı, ancak bazı dosyaları silinemedi (kullanımda olabilirler). "
      "Bilgisayarı yeniden başlattıktan sonra bu klasörü silebilirsiniz:\n\n" +
          cleanPath(dir),
      mbIconWarn};
}

}  // namespace kz
