// Code-page conversions and counting as the chatbot client makes them.
#pragma once
#include "platform/runtime/types.h"

namespace chat {

constexpr unsigned kSystemCodePage = 0;  // the system's ANSI code page: GBK

// The whole text and its terminating zero as UTF-16 little-endian units.
rt::Bytes CodePageToUtf16(const rt::Text& text, unsigned codePage = 65001);
// UTF-16 little-endian units to a text in the code page, ending at the first
// zero byte; a character the code page cannot hold becomes '?'.
rt::Text Utf16ToCodePage(const rt::Bytes& units, unsigned codePage = kSystemCodePage);

rt::Text GbkToUtf8(const rt::Text& gbk);
rt::Text Utf8ReplyToGbk(const rt::Text& utf8);

// How often `search` occurs in `text`, each search resuming just after the
// occurrence before; ASCII letters match without regard to case unless
// `caseSensitive`. 0 when either text is empty.
int CountOccurrences(const rt::Text& text, const rt::Text& search, bool caseSensitive = false);

}  // namespace chat
