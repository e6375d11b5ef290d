#pragma once
// A query: words separated by spaces, each a part of the name to find
// (folded like the names); an entry matches when every word is in its name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/index.h"

namespace engine {

// No folded name is longer: a name of 255 characters, each folded to at
// most 15 bytes.
constexpr size_t kLongestName = 4096;

// The query's folded words, each once and without those that another word
// contains (they add nothing), the longest first. False when no name can
// match: a zero byte, a word longer than any name, or more words (none
// holding another) than a name has bytes.
bool ParseQuery(std::string_view text, std::vector<std::string>& words);

// The live entries a query matched: one bit per entry id, and how many.
// The bits are kept from one query to the next (see QueryBuffers).
struct Hits {
  std::vector<uint64_t> bits;
  uint32_t count = 0;
  bool Has(uint32_t id) const { return bits[id / 64] >> (id % 64) & 1; }
  void Ids(std::vector<uint32_t>& out) const;  // in id order
};

// The live entries that match; no words matches all.
void Search(const Index& index, const std::vector<std::string>& given, Hits& hits);

// The vector instructions a scan uses: the best the processor has, or
// (for the tests of each) a lesser one.
enum class Simd { kSse2, kAvx2, kAvx512 };
Simd BestSimd();

// Position of needle in [begin, end), or end. Exposed for its tests.
const char* FindBytes(const char* begin, const char* end, std::string_view needle, Simd simd = BestSimd());

}  // namespace engine
