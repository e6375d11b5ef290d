#pragma once
// Result order by sort id: 1/2 name, 3/4 path, 5/6 size, ascending/descending.
// Other ids sort by name ascending. Path order is the folder's place in the
// folders' path order, then the name; size order is the size, then the name.
#include <cstdint>
#include <vector>

#include "engine/index.h"

namespace engine {

enum SortId : uint32_t {
  kNameAscending = 1,
  kNameDescending,
  kPathAscending,
  kPathDescending,
  kSizeAscending,
  kSizeDescending,
};

// Sorts ids (live entries, in id order) and keeps at most max of them. Few
// ids are compared directly; many are taken from the presorted name order
// (a pass over it), then counted out by their folder's place in the path
// order, or put in size order by a stable radix sort.
void SortResults(const Index& index, uint32_t sort, uint32_t max, std::vector<uint32_t>& ids);

}  // namespace engine
