#pragma once
// The plain way to answer a query, that the engine's results are checked
// against (by the tests and by the benchmark on its large trees): every live
// entry whose folded name holds every word, sorted by comparing.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/index.h"
#include "engine/sort.h"

namespace enginetest {

// In the order a sort id asks for; the name order breaks ties, ids last.
inline std::vector<uint32_t> PlainResults(const engine::Index& index, const std::vector<std::string>& words,
                                          uint32_t sort) {
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < index.Count(); ++id) {
    if (!index.Live(id)) continue;
    bool all = true;
    for (const std::string& w : words) all = all && index.Folded(id).find(w) != std::string_view::npos;
    if (all) ids.push_back(id);
  }
  auto key = [&](uint32_t id) -> uint64_t {
    if (sort == engine::kPathAscending || sort == engine::kPathDescending) return index.folder_pos[index.parent[id]];
    if (sort == engine::kSizeAscending || sort == engine::kSizeDescending) return index.Size(id);
    return 0;
  };
  std::sort(ids.begin(), ids.end(), [&](uint32_t a, uint32_t b) {
    uint64_t ka = key(a), kb = key(b);
    return ka != kb ? ka < kb : engine::NameLess(index, a, b);
  });
  if (sort % 2 == 0) std::reverse(ids.begin(), ids.end());
  return ids;
}

}  // namespace enginetest
