#pragma once
// The index without its dead entries, made beside the one in use (which
// stays readable) so that neither updates nor queries wait for a walk.
// Ids and folder numbers keep their order, so both orders stay sorted as
// they are and only have their numbers changed.
#include <cstdint>
#include <vector>

#include "engine/index.h"

namespace engine {

// folder_map gets each folder's new number, kNone for a dead one.
Index Compact(const Index& index, std::vector<uint32_t>& folder_map);

}  // namespace engine
