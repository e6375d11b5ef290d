#include "services/text_helpers.h"

#include <algorithm>

#include "platform/codepage/codepage.h"
#include "services/text_search.h"

namespace services {

rt::Text TextBetween(const rt::Text& text, const rt::Text& leftMarker, const rt::Text& rightMarker,
                     int start, bool ignoreCase) {
  const rt::Text left = ReplaceAll(leftMarker, "#引号", "\"");
  const rt::Text right = ReplaceAll(rightMarker, "#引号", "\"");
  if (start > static_cast<int>(text.size())) return {};
  std::size_t from = start > 1 ? static_cast<std::size_t>(start - 1) : 0;
  std::size_t l = FindText(text, left, from, ignoreCase);
  if (l == rt::Text::npos || right.empty()) return {};
  std::size_t after = l + left.size();
  std::size_t r = FindText(text, right, after, ignoreCase);
  if (r == rt::Text::npos) return {};
  return text.substr(after, r - after);
}

rt::Text ValueAfterColon(const rt::Text& text) {
  std::size_t colon = FindText(text, ":", 0);
  if (colon == rt::Text::npos) return {};
  return TrimSpaces(std::string_view(text).substr(colon + 1));
}

int FindInArray(const std::vector<rt::Text>& items, const rt::Text& text) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i] == text) return static_cast<int>(i) + 1;
  }
  return -1;
}

rt::Text RemoveDuplicateItems(const rt::Text& text, const rt::Text& separator) {
  std::vector<rt::Text> taken;
  rt::Text out;
  for (const rt::Text& piece : SplitText(text, separator)) {
    if (FindInArray(taken, piece) != -1) continue;
    taken.push_back(piece);
    out += piece;
    out += separator;
  }
  out.resize(out.size() - std::min(out.size(), separator.size()));
  return out;
}

rt::Text Utf8ToGbk(const rt::Bytes& bytes) {
  if (bytes.empty()) return {};
  rt::Text gbk = codepage::Utf8ToGbk(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::size_t zero = gbk.find('\0');
  if (zero != rt::Text::npos) gbk.resize(zero);
  return gbk;
}

}  // namespace services
