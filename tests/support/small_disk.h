// A small file system of the test's own, for what a full disk does: mounting
// it needs root (as CI runs); elsewhere Mounted() says no and why.
#pragma once
#include <cstddef>
#include <string>

namespace test {

// A tmpfs of `size` (as mount takes it: "4m") mounted at `path` while it lives.
class SmallDisk {
 public:
  SmallDisk(std::string path, const char* size);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }
  bool ReadOnly(bool on);
  // Fills the disk with the file "filler" until `free` bytes are left.
  void LeaveFree(std::size_t free);

 private:
  std::string path_, error_;
  bool mounted_ = false;
};

}  // namespace test
