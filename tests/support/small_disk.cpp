#include "tests/support/small_disk.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "tests/support/temp_dir.h"

namespace test {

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

void SmallDisk::LeaveFree(std::size_t free) {
  struct statvfs st {};
  statvfs(path_.c_str(), &st);
  const std::size_t available = st.f_bavail * st.f_frsize;
  ASSERT_GT(available, free);
  Put(path_ + "/filler", std::string(available - free, 'f'));
}

}  // namespace test
