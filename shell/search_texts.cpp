#include "search_texts.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/codepage/codepage.h"
#include "platform/codepage/compose.h"

namespace {
constexpr std::int64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
}

rt::Text FileTitleWithoutExtension(const rt::Text& path) {
  std::size_t slash = path.rfind('/');
  rt::Text name = slash == rt::Text::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  return dot == rt::Text::npos ? name : name.substr(0, dot);
}

double ScaledSizeValue(std::int64_t size) {
  if (size >= kGB) return static_cast<double>(size) / kGB;
  if (size >= kMB) return static_cast<double>(size) / kMB;
  if (size >= kKB) return static_cast<double>(size) / kKB;
  return static_cast<double>(size);
}

rt::Text SizeUnitText(std::int64_t size) {
  if (size >= kGB) return "GB";
  if (size >= kMB) return "MB";
  if (size >= kKB) return "KB";
  return "Bytes";
}

rt::Text SizeText(std::int64_t size) {
  // Three decimals, halves away from zero, then as "%.13g" writes it.
  double value = std::round(ScaledSizeValue(size) * 1000) / 1000;
  char number[32];
  std::snprintf(number, sizeof number, "%.13g", value);
  return rt::Text(number) + " " + SizeUnitText(size);
}

rt::Text SearchStatusText(unsigned count, unsigned milliseconds) {
  return "共" + std::to_string(count) + "个对象\r\n搜索耗时：" + std::to_string(milliseconds) + "ms";
}

rt::Text QueryEscape(const rt::Text& text) {
  static const char kHex[] = "0123456789ABCDEF";
  rt::Text out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = codepage::GbkCharLength(text, i);
    auto c = static_cast<unsigned char>(text[i]);
    bool plain = n == 2 || c >= 0x80 || std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out.append(text, i, n);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    i += n;
  }
  return out;
}

rt::Text Utf16ToGbk(const rt::Bytes& utf16) {
  std::u16string wide(utf16.size() / 2, u'\0');
  if (!wide.empty()) std::memcpy(wide.data(), utf16.data(), wide.size() * 2);
  // A base letter and its combining mark become the one GBK character.
  return rt::ToText(rt::ToBytes(codepage::Utf16ToGbk(codepage::Compose(wide))));
}

rt::Text WideStringToText(const char16_t* text) {
  if (!text) return {};
  std::u16string_view wide(text);
  rt::Bytes bytes(wide.size() * 2);
  if (!bytes.empty()) std::memcpy(bytes.data(), wide.data(), bytes.size());
  return Utf16ToGbk(bytes);
}

rt::Bytes TextToUtf16Bytes(const rt::Text& text, bool dropTerminator) {
  if (text.empty()) return {};
  // The conversion runs over the text's terminator too.
  std::u16string wide = codepage::GbkToUtf16(std::string_view(text.c_str(), text.size() + 1));
  rt::Bytes bytes(wide.size() * 2);
  std::memcpy(bytes.data(), wide.data(), bytes.size());
  if (dropTerminator) bytes.resize(bytes.size() - 2);
  return bytes;
}
