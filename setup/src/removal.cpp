#include "removal.h"

#include "layout.h"
#include "paths.h"
#include "text.h"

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

namespace {

// `path` is `dir` or lies inside it.
bool within(const std::string& path, const std::string& dir) {
  const std::string p = cleanPath(path);
  const std::string d = cleanPath(dir);
  return samePath(p, d) ||
         (p.size() > d.size() + 1 && p[d.size()] == '\\' && samePath(p.substr(0, d.size()), d));
}

// `path` is where the walk met the item; `expected` where it resolves when it is a real item of
// the folder the walk came from ("" when that folder's own place is unknown).
void walk(const std::string& path, const std::string& expected, const TreeFs& fs) {
  const ItemInfo it = fs.look(path);
  if (!it.exists) return;
  if (it.link) {
    fs.remove(path, it.folder);
    return;
  }
  // Deleting, clearing marks or entering are decided by where the item really is; where that is
  // cannot be known, or is elsewhere, the item stays.
  if (it.finalPath.empty() || expected.empty() || !samePath(it.finalPath, expected)) return;
  if (it.names <= 1) fs.clearProtection(path);
  if (!it.folder) {
    fs.remove(path, false);
    return;
  }
  for (const std::string& name : fs.children(path)) {
    if (name.empty() || name == "." || name == "..") continue;
    walk(path + "\\" + name, joinPath(it.finalPath, name), fs);
  }
  fs.remove(path, true);
}

// Where `path` lies when it is a real item: its folder's final path and its name; "" when the
// folder's place cannot be read.
std::string placeInFolder(const std::string& path, const TreeFs& fs) {
  const std::string parent = parentPath(path);
  if (parent.empty()) return {};
  const std::string folder = fs.look(parent).finalPath;
  if (folder.empty()) return {};
  return joinPath(folder, path.substr(path.rfind('\\') + 1));
}

}  // namespace

void removeTree(const std::string& path, const TreeFs& fs) {
  const std::string p = cleanPath(path);
  // Never a volume's root, nor a relative path that would depend on the current folder.
  const std::string parent = parentPath(p);
  if (parent.empty() || samePath(parent, p)) return;
  walk(p, placeInFolder(p, fs), fs);
}

InstallFolder lookAtInstallFolder(const std::string& dir, const TreeFs& fs) {
  const std::string d = cleanPath(dir);
  const ItemInfo it = fs.look(d);
  if (!it.exists) return {InstallFolder::kAbsent, d};
  if (it.link) return {InstallFolder::kLink, it.finalPath.empty() ? d : it.finalPath};
  const std::string expected = placeInFolder(d, fs);
  if (it.finalPath.empty() || expected.empty()) return {InstallFolder::kUnknown, d};
  if (!samePath(it.finalPath, expected)) return {InstallFolder::kLink, it.finalPath};
  return {InstallFolder::kReal, d};
}

RemovalNotice removalNotice(const std::vector<std::string>& left) {
  if (left.empty()) return {"Kipra Zunto kaldırıldı.", mbIconInfo};
  std::string text =
      "Kipra Zunto kaldırıldı, ancak bazı dosyaları silinemedi (kullanımda olabilirler). "
      "Bilgisayarı yeniden başlattıktan sonra ";
  if (left.size() > 1) {
    text += "bunları silebilirsiniz:\n";
    for (const std::string& place : left) text += "\n" + cleanPath(place);
    return {text, mbIconWarn};
  }
  const std::string place = cleanPath(left.front());
  const bool shortcut = place.size() > 4 && equalFold(place.substr(place.size() - 4), ".lnk");
  text += shortcut ? "bu kısayolu silebilirsiniz:\n\n" : "bu klasörü silebilirsiniz:\n\n";
  return {text + place, mbIconWarn};
}

RemovalNotice removeInstallation(const std::string& dirIn, bool all, const Shortcuts& links,
                                 const TreeFs& fs, const std::function<void(unsigned)>& sleep) {
  const std::string dir = cleanPath(dirIn);
  std::vector<std::string> targets;
  for (const std::string& s : {links.desktopLink, links.menuFolder}) {
    if (!s.empty()) targets.push_back(cleanPath(s));
  }
  std::vector<std::string> left;
  const InstallFolder folder = lookAtInstallFolder(dir, fs);
  switch (folder.kind) {
    case InstallFolder::kLink:
      // Whatever lies behind it is not this folder's to delete; the adult is told where it is.
      fs.remove(dir, true);
      left.push_back(folder.real);
      break;
    case InstallFolder::kUnknown:
      left.push_back(dir);
      break;
    case InstallFolder::kAbsent:
    case InstallFolder::kReal:
      for (const std::string& t : removalTargets(dir, all)) targets.push_back(t);
      break;
  }
  const RemovalOps ops{
      [&fs](const std::string& p) { removeTree(p, fs); },
      [&fs](const std::string& p) { return fs.look(p).exists; },
      sleep,
  };
  const std::vector<std::string> stayed = removeWithRetries(targets, ops);
  // The install folder first, then each shortcut that stayed.
  for (const std::string& t : stayed) {
    if (within(t, dir) && left.empty()) left.push_back(dir);
  }
  for (const std::string& t : stayed) {
    if (!within(t, dir)) left.push_back(t);
  }
  return removalNotice(left);
}

}  // namespace kz
