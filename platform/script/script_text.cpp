#include "platform/script/script_text.h"

#include <cmath>
#include <cstdio>

#include "platform/codepage/codepage.h"

namespace script {
namespace {

// Decodes one UTF-8 sequence at s[i] leniently: a surrogate stays a single
// unit, so pairs that the engine keeps as two sequences join again in UTF-16.
char32_t DecodeAt(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  int extra = b < 0x80 ? 0 : b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  ++i;
  if (extra < 0 || extra > 3) return 0xFFFD;
  char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    ++i;
  }
  return cp;
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

// ASCII is the same in all three forms; the program's script source always
// is, so most calls skip the converter.
std::string ToEngineText(const rt::Text& gbk) { return IsAscii(gbk) ? gbk : codepage::GbkToUtf8(gbk); }

rt::Text FromEngineText(std::string_view engine) {
  if (IsAscii(engine)) return rt::Text(engine);
  std::u16string units;
  units.reserve(engine.size());
  for (std::size_t i = 0; i < engine.size();) {
    char32_t cp = DecodeAt(engine, i);
    if (cp > 0x10FFFF) cp = 0xFFFD;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(cp));
    }
  }
  return codepage::Utf16ToGbk(units);
}

rt::Text NumberText(double number) {
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
  if (number == 0) return "0";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15G", number);
  return buf;
}

}  // namespace script
