#include "services/cookie_list.h"

#include "services/text_helpers.h"
#include "services/text_search.h"

namespace services {
namespace {

constexpr char kFullWidthSpace[] = "\xA1\xA1";

rt::Text WithoutSpaces(const rt::Text& text) { return ReplaceAll(ReplaceAll(text, " ", ""), kFullWidthSpace, ""); }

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
  return ReplaceAll(rawHeaders, "Set-Cookie", "Set-Cookie", true);
}

}  // namespace services
