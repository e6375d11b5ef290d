#include "services/cookie_list.h"

#include "platform/codepage/codepage.h"
#include "services/text_helpers.h"
#include "services/text_search.h"

namespace services {
namespace {

constexpr char kFullWidthSpace[] = "\xA1\xA1";

rt::Text WithoutSpaces(const rt::Text& text) { return ReplaceAll(ReplaceAll(text, " ", ""), kFullWidthSpace, ""); }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
    if (LowerAscii(text[i]) != lowerPrefix[i]) return false;
  }
  return true;
}

// Items joined by "; ".
rt::Text JoinItems(const std::vector<rt::Text>& items) {
  rt::Text out;
  for (const auto& item : items) out += item + "; ";
  if (!out.empty()) out.resize(out.size() - 2);
  return out;
}

}  // namespace

rt::Text MergeCookies(const rt::Text& older, const rt::Text& newer) {
  std::vector<rt::Text> merged = SplitText(WithoutSpaces(newer), ";");
  for (const auto& item : SplitText(WithoutSpaces(older), ";")) {
    if (!HasCookieNamed(merged, CookieName(item))) merged.push_back(item);
  }
  std::vector<rt::Text> kept;
  const rt::Text deleted = "=deleted";
  for (const auto& item : merged) {
    if (!item.ends_with(deleted)) kept.push_back(item);
  }
  return RemoveDuplicateItems(JoinItems(kept), "; ");
}

rt::Text CookieName(const rt::Text& item) {
  const std::size_t equals = FindText(item, "=", 0);
  return TrimSpaces(equals == rt::Text::npos ? item : item.substr(0, equals));
}

bool HasCookieNamed(const std::vector<rt::Text>& items, const rt::Text& name) {
  for (const auto& item : items) {
    if (CookieName(item) == name) return true;
  }
  return false;
}

rt::Text CookiesFromHeaders(const rt::Text& rawHeaders) {
  std::vector<rt::Text> values;
  for (const auto& line : SplitText(rawHeaders, "\r\n")) {
    if (FindText(line, "Set-Cookie", 0) == rt::Text::npos) continue;
    values.push_back(FindText(line, ";", 0) == rt::Text::npos
                         ? TrimSpaces(ReplaceAll(line, "Set-Cookie:", ""))
                         : TrimSpaces(TextBetween(line, "Set-Cookie:", ";")));
  }
  return JoinItems(values);
}

rt::Text NormalizeSetCookie(const rt::Text& rawHeaders) {
  const std::string_view name = "Set-Cookie";
  const std::string_view lowerName = "set-cookie";
  const std::string_view text = rawHeaders;
  rt::Text out;
  out.reserve(text.size());
  // One walk by character; after a match the walk goes on behind it.
  for (std::size_t i = 0; i < text.size();) {
    if (StartsWithNoCase(text.substr(i), lowerName)) {
      out += name;
      i += name.size();
    } else {
      std::size_t length = codepage::GbkCharLength(text, i);
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace services
