// Code pages the program speaks: 936 (GBK, the program's own text), 65001
// (UTF-8) and UTF-16. Conversions behave as the Windows ones without
// MB_ERR_INVALID_CHARS: a byte sequence that cannot be decoded becomes U+FFFD,
// a character that cannot be encoded becomes '?'.
#pragma once
#include <string>
#include <string_view>

namespace codepage {

constexpr unsigned kGbk = 936;
constexpr unsigned kUtf8 = 65001;

// Bytes in a code page to UTF-16.
std::u16string ToUtf16(unsigned codePage, std::string_view bytes);
// UTF-16 to bytes in a code page.
std::string FromUtf16(unsigned codePage, std::u16string_view text);

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
std::u16string GbkToUtf16(std::string_view gbk);
std::string Utf16ToGbk(std::u16string_view text);

// Length in bytes of the GBK character that starts at s[i]: 2 for a lead
// byte followed by a valid trail byte, else 1.
inline std::size_t GbkCharLength(std::string_view s, std::size_t i) {
  auto lead = static_cast<unsigned char>(s[i]);
  if (lead >= 0x81 && lead <= 0xFE && i + 1 < s.size()) {
    auto trail = static_cast<unsigned char>(s[i + 1]);
    if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) return 2;
  }
  return 1;
}

}  // namespace codepage
