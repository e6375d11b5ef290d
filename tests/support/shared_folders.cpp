#include "tests/support/shared_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace test {
namespace {

const char kShared[] = "/tmp";

// The names in `dir`; none when it cannot be read.
std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
}

std::vector<std::string> PrivateFolders() {
  const std::string base = "assistant-" + std::to_string(geteuid());
  std::vector<std::string> found;
  for (const std::string& name : NamesIn(kShared))
    if (name == base || name.rfind(base + "-", 0) == 0) found.push_back(name);
  return found;
}

// The inodes of the files some process holds a lock on (the kernel's list:
// "<n>: <kind> <mode> <access> <pid> <major>:<minor>:<inode> <start> <end>").
std::set<ino_t> LockedInodes() {
  std::set<ino_t> inodes;
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string field;
    for (int i = 0; i < 6 && fields >> field; ++i) {
    }
    if (const auto at = field.rfind(':'); at != std::string::npos)
      inodes.insert(static_cast<ino_t>(std::stoull(field.substr(at + 1))));
  }
  return inodes;
}

}  // namespace

SharedPrivateFolders::SharedPrivateFolders(std::string ownPrefix)
    : ownPrefix_(std::move(ownPrefix)), before_(PrivateFolders()) {}

SharedPrivateFolders::~SharedPrivateFolders() {
  const std::set<ino_t> locked = LockedInodes();
  for (const std::string& name : PrivateFolders()) {
    if (std::find(before_.begin(), before_.end(), name) != before_.end()) continue;
    const std::string dir = std::string(kShared) + "/" + name;
    for (const std::string& file : NamesIn(dir)) {
      const std::string path = dir + "/" + file;
      struct stat st;
      if (lstat(path.c_str(), &st) != 0) continue;
      const bool own = !ownPrefix_.empty() && file.rfind(ownPrefix_, 0) == 0;
      if (own || (S_ISREG(st.st_mode) && !locked.count(st.st_ino))) unlink(path.c_str());
    }
    rmdir(dir.c_str());
  }
}

}  // namespace test
