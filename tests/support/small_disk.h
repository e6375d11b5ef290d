// A small file system of its own at a folder, for the cases of a disk that
// fills or turns read-only. Mounting needs root (as CI runs); a case that
// cannot mount skips and says why.
#pragma once
#include <cstddef>
#include <string>

namespace test_support {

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
  // Fills the disk with the file "filler" until `free` bytes are left; false
  // when fewer than that are left already.
  bool LeaveFree(std::size_t free);
  // Takes the filler away.
  void MakeRoom();

 private:
  std::string path_, error_;
  bool mounted_ = false;
};

}  // namespace test_support
