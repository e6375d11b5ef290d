#pragma once
// Result order by sort id: 1/2 name, 3/4 path, 5/6 size, ascending/descending.
// Other ids sort by name ascending. Path order is the folder's place in the
// folders' path order, then the name; size order is the size, then the name.
#include <cstdint>
#include <vector>

#include "engine/index.h"
#include "engine/query.h"

namespace engine {

enum SortId : uint32_t {
  kNameAscending = 1,
  kNameDescending,
  kPathAscending,
  kPathDescending,
  kSizeAscending,
  kSizeDescending,
};

// The hits in the order asked for, at most max of them. Few hits are
// compared directly; many are taken from the presorted name order (a pass
// over it), then for the path and size orders put through a stable radix
// sort of their folder's place or their size.
std::vector<uint32_t> SortResults(const Index& index, const Hits& hits, uint32_t sort, uint32_t max);

}  // namespace engine
