#pragma once
// UTF-8 <-> UTF-16 for the SDK's strings. File names are bytes: a byte that
// is not part of valid UTF-8 travels as the lone surrogate U+DC00 + byte, so
// every name converts back to the same bytes.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Decodes one code point at s[i]; returns its length, or 0 when the bytes
// there are not valid UTF-8.
int DecodeUtf8(std::string_view s, size_t i, char32_t& cp);
void AppendUtf8(char32_t cp, std::string& out);

std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

}  // namespace engine
