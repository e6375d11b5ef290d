// Byte pairs that begin with a GBK lead byte but do not decode as one GBK
// character: where a decoder and a byte-wise escaper can disagree about a
// following quote or backslash. (Header only: the tests that use it link the
// code-page layer themselves.)
#pragma once
#include <string>
#include <vector>

#include "platform/codepage/codepage.h"

namespace test_support {

inline std::vector<std::string> UndecodableGbkPairs() {
  std::vector<std::string> pairs;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0; trail <= 0xFF; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string units = codepage::GbkToUtf16(pair);
      if (units.size() != 1 || units[0] == 0xFFFD) pairs.push_back(pair);
    }
  }
  return pairs;
}

// `pair` followed by a quote that closes a literal when the pair swallows the
// escape before it, then `tail`: "X" A1 5C " tail, or "X" 81 " tail.
inline std::string BreakoutAfter(const std::string& pair, const std::string& tail) {
  return "X" + pair + (pair[1] == '"' ? "" : "\"") + tail;
}

}  // namespace test_support
