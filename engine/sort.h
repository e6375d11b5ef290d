#pragma once
// Result order by sort id: 1/2 name, 3/4 path, 5/6 size, ascending/descending.
// Other ids sort by name ascending.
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

// Sorts ids (live entries of a ranked index) and keeps at most max of them.
void SortResults(const Index& index, uint32_t sort, uint32_t max, std::vector<uint32_t>& ids);

}  // namespace engine
