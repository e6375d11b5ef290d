#include "ini.h"

#include <string_view>

#include "files.h"

namespace rt {
namespace {

// The profile functions read into a buffer of this size, zero byte included.
constexpr std::size_t kBufferSize = 10240;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view SkipControlCharacters(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) >= 1 && static_cast<unsigned char>(s.front()) <= 32)
    s.remove_prefix(1);
  return s;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// ASCII letters fold; a GBK double-byte character compares as it is, so its
// trail byte is never taken for a letter.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lead = static_cast<unsigned char>(a[i]);
    if (lead >= 0x81 && lead <= 0xFE && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

struct Line {
  std::size_t begin;  // first byte
  std::size_t end;    // just before the CR LF or LF
  std::size_t next;   // first byte of the following line
};

bool NextLine(std::string_view s, std::size_t& pos, Line& line) {
  if (pos >= s.size()) return false;
  auto lf = s.find('\n', pos);
  line.begin = pos;
  line.end = lf == std::string_view::npos ? s.size() : lf;
  line.next = lf == std::string_view::npos ? s.size() : lf + 1;
  if (line.end > line.begin && s[line.end - 1] == '\r') --line.end;
  pos = line.next;
  return true;
}

// Where a key stands in the first section of the given name.
struct Place {
  bool sectionFound = false;
  std::size_t sectionEnd = 0;  // after the section's last non-blank line
  bool sectionEndsLine = true;  // whether that line has its line end
  bool keyFound = false;
  std::size_t valueBegin = 0;  // just after the key's "="
  std::size_t lineEnd = 0;
  std::string_view value;  // trimmed
};

Place Find(std::string_view s, std::string_view section, std::string_view key) {
  Place at;
  std::size_t pos = 0;
  Line line;
  while (NextLine(s, pos, line)) {
    std::string_view text = Trim(s.substr(line.begin, line.end - line.begin));
    if (!text.empty() && text.front() == '[') {
      auto close = text.find(']');
      if (close != std::string_view::npos) {
        if (at.sectionFound) break;
        if (SameName(Trim(text.substr(1, close - 1)), section)) {
          at.sectionFound = true;
          at.sectionEnd = line.next;
          at.sectionEndsLine = line.next > line.end;
        }
        continue;
      }
    }
    if (!at.sectionFound || text.empty()) continue;
    at.sectionEnd = line.next;
    at.sectionEndsLine = line.next > line.end;
    auto eq = text.find('=');
    if (eq != std::string_view::npos && SameName(Trim(text.substr(0, eq)), key)) {
      at.keyFound = true;
      at.valueBegin = static_cast<std::size_t>(text.data() - s.data()) + eq + 1;
      at.lineEnd = line.end;
      at.value = Trim(text.substr(eq + 1));
      return at;
    }
  }
  return at;
}

// What the caller's buffer receives: a text up to its first zero byte, cut to fit.
Text Fit(std::string_view v) {
  v = v.substr(0, v.find('\0'));
  return Text(v.substr(0, kBufferSize - 1));
}

std::string_view Unquoted(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

bool EndsWithBlankLine(std::string_view s) {
  if (s.empty() || s.back() != '\n') return false;
  s.remove_suffix(1);
  auto lf = s.rfind('\n');
  return Trim(lf == std::string_view::npos ? s : s.substr(lf + 1)).empty();
}

}  // namespace

Text ReadIni(const Text& file, const Text& section, const Text& key, const Text& defaultValue) {
  std::string_view path = SkipControlCharacters(file);
  std::string_view name = Trim(SkipControlCharacters(section));
  std::string_view entry = Trim(SkipControlCharacters(key));
  if (path.empty() || name.empty() || entry.empty()) return {};
  // Trailing blanks of the default are dropped, as the profile functions do.
  std::string_view fallback = defaultValue;
  while (!fallback.empty() && IsBlank(fallback.back())) fallback.remove_suffix(1);
  Bytes data = ReadFile(Text(path));
  std::string_view s(reinterpret_cast<const char*>(data.data()), data.size());
  Place at = Find(s, name, entry);
  return Fit(at.keyFound ? Unquoted(at.value) : fallback);
}

bool WriteIni(const Text& file, const Text& section, const Text& key, const Text& value) {
  std::string_view name = Trim(section);
  std::string_view entry = Trim(key);
  if (file.empty() || name.empty() || entry.empty()) return false;
  // An existing file that cannot be read must not be replaced by one entry.
  auto data = TryReadFile(file);
  if (!data) return false;
  std::string_view s(reinterpret_cast<const char*>(data->data()), data->size());
  // A value is one line: a line break in it would add entries of its own.
  std::string_view v = value;
  v = v.substr(0, v.find_first_of(std::string_view("\r\n\0", 3)));

  Place at = Find(s, name, entry);
  std::string out;
  out.reserve(s.size() + name.size() + entry.size() + v.size() + 16);
  if (at.keyFound) {
    out.append(s.substr(0, at.valueBegin)).append(v).append(s.substr(at.lineEnd));
  } else if (at.sectionFound) {
    out.append(s.substr(0, at.sectionEnd));
    if (!at.sectionEndsLine) out.append("\r\n");
    out.append(entry).append("=").append(v).append("\r\n").append(s.substr(at.sectionEnd));
  } else {
    out.append(s);
    if (!out.empty()) {
      if (out.back() != '\n') out.append("\r\n");
      if (!EndsWithBlankLine(out)) out.append("\r\n");
    }
    out.append("[").append(name).append("]\r\n").append(entry).append("=").append(v).append("\r\n");
  }
  return WriteFile(file, ToBytes(out));
}

}  // namespace rt
