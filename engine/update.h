#pragma once
// Live updates: a changed folder is listed again and the difference (new,
// removed and resized entries, new subtrees) is applied to the index.
#include <cstdint>
#include <shared_mutex>
#include <vector>

#include "engine/index.h"

namespace engine {

struct RescanResult {
  bool changed = false;
  bool reshaped = false;                // entries were added or removed
  uint32_t first_new_folder = 0;        // folders from here on were added
  std::vector<uint32_t> removed_folders;
};

// Called by the index's only writer: reads without the lock, changes the
// index under the exclusive lock.
RescanResult Rescan(Index& index, std::shared_mutex& lock, const std::vector<uint32_t>& folders, bool sizes);

}  // namespace engine
