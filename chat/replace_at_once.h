// Many find/replacement pairs applied in one walk over a text, so that
// pointing a record's HTML at its files costs time in proportion to the HTML
// and the find texts, not to their product.
#pragma once
#include <vector>

#include "text_routines.h"

namespace chat {

// The bytes of the distinct find texts (ASCII letters folded): what matching
// them costs in memory.
std::size_t FindTextBytes(const std::vector<TextPair>& pairs);

// Walks `text` by character from the start; where find texts begin (ASCII
// letters without regard to case) the longest of them is replaced (of equal
// ones, by the first pair's replacement) and the walk goes on after it, so a
// replacement is never searched again and a short find text cannot cut into a
// longer one. Empty find texts change nothing. False, with `out` of no use,
// when the result would pass `maxSize` bytes.
bool ReplaceAtOnce(const rt::Text& text, const std::vector<TextPair>& pairs, std::size_t maxSize, rt::Text& out);

}  // namespace chat
