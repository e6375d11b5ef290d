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

// The buffers of a query besides its results, kept for the next query:
// allocated anew, large ones are mapped afresh and every page faulted in.
struct QueryBuffers {
  Hits hits;
  std::vector<std::vector<uint32_t>> name_runs;
  std::vector<std::vector<uint64_t>> key_runs;
  std::vector<uint64_t> items, spare;
};

// The hits in the order asked for, at most max of them, into ids. Few hits
// are compared directly; many are taken from the presorted name order (a
// pass over it), then for the path and size orders put through a stable
// radix sort of their folder's place or their size.
void SortResults(const Index& index, uint32_t sort, uint32_t max, QueryBuffers& buffers, std::vector<uint32_t>& ids);

}  // namespace engine
