#include "admin.h"

#include <grp.h>
#include <unistd.h>

#include <algorithm>

namespace sys {

bool IsAdministratorAccount(unsigned uid, const std::vector<std::string>& groups) {
  if (uid == 0) return true;
  return std::any_of(groups.begin(), groups.end(),
                     [](const std::string& g) { return g == "sudo" || g == "wheel" || g == "admin"; });
}

bool IsUserAnAdmin() {
  std::vector<gid_t> ids(1);
  ids[0] = getegid();
  int n = getgroups(0, nullptr);
  if (n > 0) {
    std::vector<gid_t> more(n);
    n = getgroups(n, more.data());
    if (n > 0) ids.insert(ids.end(), more.begin(), more.begin() + n);
  }
  std::vector<std::string> names;
  for (gid_t id : ids) {
    group entry{}, *found = nullptr;
    std::vector<char> buf(16384);
    if (getgrgid_r(id, &entry, buf.data(), buf.size(), &found) == 0 && found) names.emplace_back(found->gr_name);
  }
  return IsAdministratorAccount(geteuid(), names);
}

}  // namespace sys
