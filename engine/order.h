#pragma once
// Building the presorted orders from scratch: all names sorted in parallel,
// and the folders' path order as a walk of the tree with each folder's
// subfolders taken in name order.
#include <cstdint>
#include <vector>

#include "engine/index.h"

namespace engine {

// The entries that are not dead and not roots, in name order.
// At most `threads` at a time sort (0: as many as the pool has).
std::vector<uint32_t> SortedByName(const Index& index, size_t threads = 0);

// The folders under and including each of tops, in path order (tops in the
// order given, each followed by its tree); by_name is SortedByName's order.
std::vector<uint32_t> FolderPreorder(const Index& index, const std::vector<uint32_t>& by_name,
                                     const std::vector<uint32_t>& tops);

// folder_pos from folder_order.
void PlaceFolders(const std::vector<uint32_t>& order, size_t folders, std::vector<uint32_t>& pos);

}  // namespace engine
