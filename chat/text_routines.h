// Text and folder routines shared by the transcript view and the bubble
// builder.
#pragma once
#include <initializer_list>

#include "platform/runtime/types.h"

namespace chat {

// One find text and its replacement; an empty find text changes nothing.
struct TextPair {
  rt::Text find;
  rt::Text replacement;
};

// Applies up to five pairs one after the other, each to the result of the one
// before, from the 1-based `start` on (0 counts as 1). `count` 0 replaces
// every occurrence, otherwise at most that many per pair. Matches begin only
// on GBK character boundaries; ASCII letters match without regard to case
// unless `caseSensitive`.
rt::Text ReplaceTextPairs(const rt::Text& text, int count, int start, bool caseSensitive,
                          std::initializer_list<TextPair> pairs);

// ReplaceTextPairs with every occurrence, from the start, without regard to case.
inline rt::Text ReplaceTextPairs(const rt::Text& text, std::initializer_list<TextPair> pairs) {
  return ReplaceTextPairs(text, 0, 1, false, pairs);
}

// Every backslash of `text` as a slash (character-wise over GBK).
inline rt::Text Slashes(const rt::Text& text) { return ReplaceTextPairs(text, {{"\\", "/"}}); }

// The special folder of number 1 to 43 with a trailing "/"; 35 is the
// temporary folder, 43 the program's own folder. A folder this system does
// not have gives a lone "/".
rt::Text SpecialFolderPath(int number);

// Appends "/" to `path` when it does not end in one, then creates every
// missing folder of it.
void EnsureFolder(rt::Text& path);

// A GBK text as UTF-16 little-endian bytes with its terminating zero, or
// without it when `dropZero`; empty for an empty text.
rt::Bytes ChatViewTextToUtf16(const rt::Text& text, bool dropZero = false);

}  // namespace chat
