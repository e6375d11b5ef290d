#include "code_page_routines.h"

#include "platform/codepage/codepage.h"

namespace chat {

namespace {

unsigned Resolve(unsigned codePage) { return codePage == kSystemCodePage ? codepage::kGbk : codePage; }

char Fold(char c, bool caseSensitive) {
  return !caseSensitive && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool MatchAt(const rt::Text& text, std::size_t at, const rt::Text& search, bool caseSensitive) {
  if (at + search.size() > text.size()) return false;
  for (std::size_t i = 0; i < search.size(); ++i)
    if (Fold(text[at + i], caseSensitive) != Fold(search[i], caseSensitive)) return false;
  return true;
}

}  // namespace

rt::Bytes CodePageToUtf16(const rt::Text& text, unsigned codePage) {
  std::u16string units = codepage::ToUtf16(Resolve(codePage), text);
  units.push_back(u'\0');
  rt::Bytes bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return bytes;
}

rt::Text Utf16ToCodePage(const rt::Bytes& units, unsigned codePage) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < units.size(); i += 2)
    text.push_back(static_cast<char16_t>(units[i] | (units[i + 1] << 8)));
  std::string out = codepage::FromUtf16(Resolve(codePage), text);
  return out.substr(0, out.find('\0'));
}

rt::Text GbkToUtf8(const rt::Text& gbk) { return Utf16ToCodePage(CodePageToUtf16(gbk, codepage::kGbk), codepage::kUtf8); }

rt::Text Utf8ReplyToGbk(const rt::Text& utf8) { return Utf16ToCodePage(CodePageToUtf16(utf8), codepage::kGbk); }

int CountOccurrences(const rt::Text& text, const rt::Text& search, bool caseSensitive) {
  if (text.empty() || search.empty()) return 0;
  int count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (MatchAt(text, i, search, caseSensitive)) {
      ++count;
      i += search.size();
    } else {
      i += codepage::GbkCharLength(text, i);
    }
  }
  return count;
}

}  // namespace chat
