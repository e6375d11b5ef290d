#pragma once
// Folder numbers by a 64-bit key (an inode, a watch number), as two sorted
// arrays: a quarter of the memory of a node-based map, for the hundred
// thousands of folders a watcher follows. Removed keys are marked and swept
// out once they are many.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class FolderMap {
 public:
  static constexpr uint32_t kAbsent = 0xFFFFFFFFu;

  void Clear();
  // Sets many at once (a later pair wins over an earlier one with its key).
  void Set(std::vector<std::pair<uint64_t, uint32_t>> pairs);
  // Sets one; cheap when the key is larger than all others.
  void Set(uint64_t key, uint32_t folder);
  uint32_t Find(uint64_t key) const;  // kAbsent when not there
  void Erase(uint64_t key);
  size_t size() const { return keys_.size() - removed_; }
  template <typename F>
  void ForEach(F f) const {
    for (size_t k = 0; k < keys_.size(); ++k)
      if (folders_[k] != kAbsent) f(keys_[k], folders_[k]);
  }

 private:
  std::vector<uint64_t> keys_;
  std::vector<uint32_t> folders_;
  size_t removed_ = 0;
};

}  // namespace engine
