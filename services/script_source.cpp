#include "services/script_source.h"

#include <cstdio>
#include <string_view>

#include "platform/codepage/codepage.h"

namespace services {
namespace {

bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A name as the dot notation takes it: ASCII letters, digits, "_", "$" and
// double-byte characters, not starting with a digit. Moves `i` past it.
std::optional<rt::Text> ReadName(std::string_view path, std::size_t& i) {
  std::size_t begin = i;
  while (i < path.size()) {
    std::size_t len = codepage::GbkCharLength(path, i);
    if (len == 1 && !IsNameByte(path[i])) break;
    i += len;
  }
  if (i == begin || IsDigit(path[begin])) return std::nullopt;
  return rt::Text(path.substr(begin, i - begin));
}

// One bracket part at path[i] == '[': an index, or a quoted name without its
// quote character, a backslash or a line break inside.
std::optional<rt::Text> ReadBracket(std::string_view path, std::size_t& i) {
  std::size_t begin = ++i;
  if (i < path.size() && (path[i] == '\'' || path[i] == '"')) {
    char quote = path[i++];
    std::size_t nameBegin = i;
    while (i < path.size() && path[i] != quote) {
      std::size_t len = codepage::GbkCharLength(path, i);
      if (len == 1 && (path[i] == '\\' || path[i] == '\n' || path[i] == '\r')) return std::nullopt;
      i += len;
    }
    if (i + 1 >= path.size() || path[i + 1] != ']') return std::nullopt;
    rt::Text name(path.substr(nameBegin, i - nameBegin));
    i += 2;
    return "[" + ScriptStringLiteral(name) + "]";
  }
  while (i < path.size() && IsDigit(path[i])) ++i;
  std::size_t digits = i - begin;
  if (digits == 0 || i >= path.size() || path[i] != ']') return std::nullopt;
  if (digits > 1 && path[begin] == '0') return std::nullopt;  // would read as octal
  ++i;
  return "[" + rt::Text(path.substr(begin, digits)) + "]";
}

}  // namespace

rt::Text ScriptStringLiteral(const rt::Text& text) {
  // Escaped from the decoded units, so the literal is plain ASCII: no byte
  // sequence, decodable or not, can end it early.
  rt::Text out = "\"";
  for (char16_t unit : codepage::GbkToUtf16(text)) {
    if (unit == u'"' || unit == u'\\') {
      out += '\\';
      out += static_cast<char>(unit);
    } else if (unit >= 0x20 && unit < 0x7F) {
      out += static_cast<char>(unit);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(unit));
      out += escape;
    }
  }
  return out + "\"";
}

std::optional<rt::Text> MemberExpression(const rt::Text& root, const rt::Text& path,
                                         PathRule rule) {
  if (path.empty()) {
    if (rule == PathRule::DotWithRoot) return root;
    return std::nullopt;
  }
  rt::Text out = root;
  std::size_t i = 0;
  if (!(rule == PathRule::Bracket && path[0] == '[')) {
    auto name = ReadName(path, i);
    if (!name) return std::nullopt;
    out += "[" + ScriptStringLiteral(*name) + "]";
  }
  while (i < path.size()) {
    std::optional<rt::Text> part;
    if (path[i] == '.') {
      ++i;
      auto name = ReadName(path, i);
      if (name) part = "[" + ScriptStringLiteral(*name) + "]";
    } else if (path[i] == '[') {
      part = ReadBracket(path, i);
    }
    if (!part) return std::nullopt;
    out += *part;
  }
  return out;
}

}  // namespace services
