// The quick file search's texts: result cells, sizes, the status line and
// the UTF-16 conversions the engine's SDK speaks.
#pragma once
#include <cstdint>

#include "platform/runtime/types.h"

// The name after the last path separator, without its last extension.
rt::Text FileTitleWithoutExtension(const rt::Text& path);
// The size in the unit that SizeUnitText names.
double ScaledSizeValue(std::int64_t size);
// "GB", "MB", "KB" or "Bytes".
rt::Text SizeUnitText(std::int64_t size);
// The 大小 cell: «1.177 MB».
rt::Text SizeText(std::int64_t size);
// The status after a query: count and milliseconds on two lines.
rt::Text SearchStatusText(unsigned count, unsigned milliseconds);

// `text` for a web address's query: ASCII characters other than letters,
// digits and "-._~" percent-encoded, so that "&", "#" or "+" stay part of it.
rt::Text QueryEscape(const rt::Text& text);

// UTF-16 (little-endian bytes) to GBK; the text ends at the first zero byte.
rt::Text Utf16ToGbk(const rt::Bytes& utf16);
// A terminated UTF-16 string to GBK; the empty text for a null address.
rt::Text WideStringToText(const char16_t* text);
// GBK to UTF-16 bytes with the terminator, or without it when asked; no
// bytes for the empty text.
rt::Bytes TextToUtf16Bytes(const rt::Text& text, bool dropTerminator = false);
