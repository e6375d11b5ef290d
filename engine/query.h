#pragma once
// A query: words separated by spaces, each a part of the name to find
// (folded like the names); an entry matches when every word is in its name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/index.h"

namespace engine {

std::vector<std::string> ParseQuery(std::string_view text);

// Ids of the live entries that match, in id order; no words matches all.
std::vector<uint32_t> Search(const Index& index, const std::vector<std::string>& given);

// Position of needle in [begin, end), or end. Exposed for its tests.
const char* FindBytes(const char* begin, const char* end, std::string_view needle);

}  // namespace engine
