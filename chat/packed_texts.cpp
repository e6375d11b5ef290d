/*
 * Text helpers for packed records. FindAllBetween scans a subject for successive left and right
 * marker pairs and collects what lies between them. The other routines build a compact timestamp,
 * take a file name's extension by walking GBK characters, and strip markup with one regular
 * expression.
 */
#include "packed_texts.h"

#include <string_view>

#include "platform/codepage/codepage.h"
#include "platform/runtime/app.h"
#include "services/regex_matcher.h"
#include "services/text_search.h"

namespace chat {

int FindAllBetween(const rt::Text& subject, const rt::Text& left, const rt::Text& right, std::vector<rt::Text>& items,
                   const BetweenOptions& options) {
  items.clear();
  if (options.starts) options.starts->clear();
  if (left.empty()) return 0;
  const std::string_view text = subject;
  const bool ignoreCase = !options.caseSensitive;
  if (options.start > static_cast<int>(text.size()) + 1) return 0;
  std::size_t pos = services::BoundaryAtOrAfter(text, 0, options.start > 1 ? static_cast<std::size_t>(options.start - 1) : 0);
  for (;;) {
    std::size_t l = services::FindTextAt(text, left, pos, ignoreCase);
    if (l == std::string_view::npos) break;
    std::size_t afterLeft = services::BoundaryAtOrAfter(text, l, l + left.size());
    std::size_t r = services::FindTextAt(text, right, afterLeft, ignoreCase);
    if (r == std::string_view::npos) break;
    rt::Text item = options.prefix + services::TrimSpaces(text.substr(afterLeft, r - afterLeft)) + options.suffix;
    if (item.empty()) {
      pos = afterLeft;
    } else {
      if (options.includeLeft) item = left + item;
      if (options.includeRight) item += right;
      // The limit is checked after the prefix, suffix and markers are added, and it is strict:
      // with maxLength 5, a 5-byte item is dropped, yet the search still resumes at its right
      // marker.
      if (options.maxLength <= 0 || item.size() < static_cast<std::size_t>(options.maxLength)) {
        items.push_back(std::move(item));
        if (options.starts) options.starts->push_back(l);
      }
      // Resuming at the right marker, not after it, lets that marker also serve as the next left
      // marker when the two are the same text.
      pos = r;
    }
    rt::ProcessPendingMessages();
  }
  return static_cast<int>(items.size());
}

rt::Text TimestampText(const rt::DateTime& t) {
  // Without padding, minute 1 second 23 and minute 12 second 3 both end in "123", so two moments
  // can give the same text.
  return std::to_string(t.year) + std::to_string(t.month) + std::to_string(t.day) + std::to_string(t.hour) +
         std::to_string(t.minute) + std::to_string(t.second);
}

rt::Text TimestampText() { return TimestampText(rt::Now()); }

rt::Text FileExtension(const rt::Text& path) {
  std::size_t dot = rt::Text::npos;
  // Stepping by GBK character length keeps a trail byte equal to '/', '\\' or '.' from being read
  // as one. For "a.b/c", the slash clears the dot and the result is empty.
  for (std::size_t i = 0; i < path.size(); i += codepage::GbkCharLength(path, i)) {
    if (path[i] == '/' || path[i] == '\\') dot = rt::Text::npos;
    else if (path[i] == '.') dot = i;
  }
  return dot == rt::Text::npos ? rt::Text() : path.substr(dot);
}

rt::Text StripHtml(rt::Text& text) {
  services::RegexMatcher matcher;
  matcher.Match("<script[\\s\\S]*?</script>|<style[\\s\\S]*?</style>|<[^>]+>|&.{1,8};", text);
  text = matcher.Replace();
  return text;
}

}  // namespace chat
