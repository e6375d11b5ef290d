#include "tag.h"

#include "bounds.h"

namespace markup {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

Tag ReadTag(std::string_view s, std::size_t i) {
  Tag tag;
  const std::size_t n = s.size();
  while (i < n && !IsSpace(s[i]) && s[i] != '/' && s[i] != '>') tag.name += Lower(s[i++]);
  std::size_t attributes = 0;
  for (;;) {
    while (i < n && (IsSpace(s[i]) || (s[i] == '/' && !(i + 1 < n && s[i + 1] == '>')))) ++i;
    if (i >= n) return tag;
    if (s[i] == '/' || s[i] == '>') {
      tag.end = i + (s[i] == '/' ? 2 : 1);
      return tag;
    }
    if (attributes++ == kMaxAttributes) tag.kept = i;
    ++i;  // a name's first character may be anything, '=' too
    while (i < n && !IsSpace(s[i]) && s[i] != '/' && s[i] != '>' && s[i] != '=') ++i;
    while (i < n && IsSpace(s[i])) ++i;
    if (i >= n || s[i] != '=') continue;
    ++i;
    while (i < n && IsSpace(s[i])) ++i;
    if (i >= n) return tag;
    if (s[i] == '"' || s[i] == '\'') {
      const std::size_t close = s.find(s[i], i + 1);
      if (close == std::string_view::npos) return tag;
      i = close + 1;
    } else {
      while (i < n && !IsSpace(s[i]) && s[i] != '>') ++i;
    }
  }
}

}  // namespace markup
