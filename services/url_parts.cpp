#include "services/url_parts.h"

#include "platform/codepage/codepage.h"
#include "services/text_helpers.h"
#include "services/text_search.h"

namespace services {
namespace {

// ASCII letters lower-cased; the bytes of double-byte characters stay.
rt::Text LowerAscii(const rt::Text& text) {
  rt::Text out = text;
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t len = codepage::GbkCharLength(out, i);
    if (len == 1 && out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
    i += len;
  }
  return out;
}

// The value of the leading digits (ASCII or full-width); 0 when there are none.
int LeadingNumber(const rt::Text& text) {
  long long value = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = codepage::GbkCharLength(text, i);
    int digit;
    if (len == 1 && text[i] >= '0' && text[i] <= '9') {
      digit = text[i] - '0';
    } else if (len == 2 && text[i] == '\xA3' && text[i + 1] >= '\xB0' && text[i + 1] <= '\xB9') {
      digit = text[i + 1] - '\xB0';
    } else {
      break;
    }
    // No port comes near this; it only keeps a long run of digits from overflowing.
    if (value < 1000000000) value = value * 10 + digit;
    i += len;
  }
  return static_cast<int>(value);
}

}  // namespace

rt::Text UrlHost(const rt::Text& url, bool keepPort) {
  rt::Text u = LowerAscii(url);
  if (u.empty() || u.back() != '/') u += '/';
  rt::Text host;
  if (u.rfind("https://", 0) == 0) {
    host = TextBetween(u, "https://", "/");
  } else {
    if (FindText(u, "http://", 0) == rt::Text::npos) u = "http://" + u;
    host = TextBetween(u, "http://", "/");
  }
  if (!keepPort) {
    const std::size_t colon = FindText(host, ":", 0);
    if (colon != rt::Text::npos) host.erase(colon);
  }
  return host;
}

int UrlPort(const rt::Text& url) {
  const rt::Text host = UrlHost(url, true);
  std::size_t last = rt::Text::npos;
  for (std::size_t at = FindText(host, ":", 0); at != rt::Text::npos; at = FindText(host, ":", at + 1)) last = at;
  if (last != rt::Text::npos) return LeadingNumber(host.substr(last + 1));
  return LowerAscii(url.substr(0, 5)) == "https" ? 443 : 80;
}

rt::Text UrlPath(const rt::Text& url) {
  // The host is looked for after the scheme, so that a host such as "h" is
  // not found inside "http" itself.
  const std::size_t scheme = FindText(url, "://", 0);
  const std::size_t host = FindText(url, UrlHost(url), scheme == rt::Text::npos ? 0 : scheme + 3, true);
  const std::size_t slash = FindText(url, "/", host == rt::Text::npos ? 0 : host);
  return slash == rt::Text::npos ? rt::Text("/") : url.substr(slash);
}

}  // namespace services
