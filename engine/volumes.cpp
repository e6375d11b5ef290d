#include "engine/volumes.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace engine {
namespace {

const std::set<std::string> kDiskTypes = {"ext2", "ext3", "ext4",  "xfs",  "btrfs",   "f2fs", "jfs",      "reiserfs",
                                          "vfat", "exfat", "ntfs", "ntfs3", "fuseblk", "zfs", "bcachefs", "nilfs2",
                                          "hfsplus"};

// Mount points escape spaces and the like as \ooo.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool Removable(const std::string& majmin) {
  char real[PATH_MAX];
  std::string link = "/sys/dev/block/" + majmin;
  if (!realpath(link.c_str(), real)) return false;
  std::string dir = real;
  for (int up = 0; up < 2 && !dir.empty(); ++up) {
    std::ifstream f(dir + "/removable");
    int value;
    if (f >> value) return value == 1;
    dir = dir.substr(0, dir.rfind('/'));  // a partition: ask its disk
  }
  return false;
}

}  // namespace

std::vector<std::string> LocalVolumes(bool fixed, bool removable) {
  std::vector<std::string> roots;
  std::set<std::string> seen;  // a file system mounted twice is walked once
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream in(line);
    std::string id, parent, majmin, fs_root, point, field;
    in >> id >> parent >> majmin >> fs_root >> point;
    while (in >> field && field != "-") {
    }
    std::string type, source;
    in >> type >> source;
    if (!kDiskTypes.count(type) || source.rfind("/dev/", 0) != 0) continue;
    if (!seen.insert(majmin + " " + fs_root).second) continue;
    if (Removable(majmin) ? !removable : !fixed) continue;
    roots.push_back(Unescape(point));
  }
  return roots;
}

}  // namespace engine
