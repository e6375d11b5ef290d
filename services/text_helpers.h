// Small routines on GBK texts shared by the web request and its callers.
// Positions count bytes from 1; a double-byte character is one unit, so a
// match never begins on its second byte.
#pragma once
#include <vector>

#include "platform/runtime/types.h"

namespace services {

// The text between the first `leftMarker` found at or after `start` and the
// first `rightMarker` after it; empty when either is missing. "#引号" in a
// marker stands for a double quote.
rt::Text TextBetween(const rt::Text& text, const rt::Text& leftMarker, const rt::Text& rightMarker,
                     int start = 0, bool ignoreCase = false);

// The trimmed text after the first ":"; empty when there is none.
rt::Text ValueAfterColon(const rt::Text& text);

// `text` split at `separator`, every repeat of an earlier item removed,
// joined again with `separator`.
rt::Text RemoveDuplicateItems(const rt::Text& text, const rt::Text& separator);

// 1-based index of the first item equal to `text`; -1 when none.
int FindInArray(const std::vector<rt::Text>& items, const rt::Text& text);

// UTF-8 bytes as a GBK text, up to the first zero byte.
rt::Text Utf8ToGbk(const rt::Bytes& bytes);

}  // namespace services
