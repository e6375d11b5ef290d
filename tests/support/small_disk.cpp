#include "tests/support/small_disk.h"

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

namespace test_support {

SmallDisk::SmallDisk(std::string path, const char* size) : path_(std::move(path)) {
  std::filesystem::create_directories(path_);
  const std::string options = std::string("size=") + size + ",mode=0700";
  if (mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0) mounted_ = true;
  else error_ = std::strerror(errno);
}

SmallDisk::~SmallDisk() {
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
}

bool SmallDisk::ReadOnly(bool on) {
  return mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | (on ? MS_RDONLY : 0), nullptr) == 0;
}

bool SmallDisk::LeaveFree(std::size_t free) {
  struct statvfs st {};
  if (statvfs(path_.c_str(), &st) != 0) return false;
  const std::size_t available = st.f_bavail * st.f_frsize;
  if (available < free) return false;
  std::ofstream(path_ + "/filler", std::ios::binary) << std::string(available - free, 'f');
  return true;
}

void SmallDisk::MakeRoom() { std::filesystem::remove(path_ + "/filler"); }

}  // namespace test_support
