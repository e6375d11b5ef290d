// Searching and splitting GBK texts by character, as the program's text
// commands do.
#pragma once
#include <string_view>
#include <vector>

#include "platform/runtime/types.h"

namespace services {

// Byte offset (from 0) of the first `what` in `text` that begins on a
// character boundary at or after offset `from`; npos when none. An empty
// `what` is found at `from` itself. With `ignoreCase` only single-byte ASCII
// letters are folded.
std::size_t FindText(std::string_view text, std::string_view what, std::size_t from,
                     bool ignoreCase = false);
// FindText from `boundary`, a known character boundary: the text before it
// is not walked again (for searches that go on from their last hit).
std::size_t FindTextAt(std::string_view text, std::string_view what, std::size_t boundary,
                       bool ignoreCase = false);
// The first character boundary at or after `at`, walking from `boundary`.
std::size_t BoundaryAtOrAfter(std::string_view text, std::size_t boundary, std::size_t at);

// Every `what` replaced by `with`, searching by character in one walk; with
// `ignoreCase` as FindText folds.
rt::Text ReplaceAll(std::string_view text, std::string_view what, std::string_view with, bool ignoreCase = false);

// Pieces between separators; an empty piece before a leading or between two
// adjacent separators counts, none after a trailing one; an empty text has none.
std::vector<rt::Text> SplitText(std::string_view text, std::string_view separator);

// Leading and trailing ASCII and full-width spaces removed.
rt::Text TrimSpaces(std::string_view text);

}  // namespace services
