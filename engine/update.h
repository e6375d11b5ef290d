#pragma once
// Applying what a check found. What takes time (walking new folders,
// sorting their names, finding their places in both orders, making room in
// the arrays) is done before the exclusive lock is taken; under it the
// staged entries are appended, removed ones marked, sizes moved up their
// folders and the new orders swapped in.
#include <cstdint>
#include <shared_mutex>
#include <vector>

#include "engine/check.h"
#include "engine/index.h"

namespace engine {

struct Applied {
  uint32_t first_new_folder = 0;  // folders from here on were added
  std::vector<uint32_t> removed_folders;
  size_t entries = 0;             // entries added, removed or resized
  uint64_t hold_ns = 0;           // how long the exclusive lock was held
};

// Called by the index's only writer.
Applied Apply(Index& index, std::shared_mutex& lock, const Diff& diff, bool sizes);

}  // namespace engine
