#include "services/web_request.h"

#include "platform/inet/inet.h"
#include "services/cookie_list.h"
#include "services/text_helpers.h"
#include "services/text_search.h"
#include "services/url_parts.h"

namespace services {
namespace {

constexpr char kDefaultAgent[] = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

bool IsHttpsUrl(const rt::Text& url) {
  if (url.size() < 8) return false;
  rt::Text head = url.substr(0, 8);
  for (char& c : head) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return head == "https://";
}

rt::Text UserAgent(const rt::Text& headers) {
  if (FindText(headers, "User-Agent:", 0, true) == rt::Text::npos) return kDefaultAgent;
  const rt::Text agent = TrimSpaces(TextBetween(headers + "\r\n", "User-Agent:", "\r\n"));
  return agent.empty() ? ValueAfterColon(headers) : agent;
}

bool Contains(const rt::Text& text, const rt::Text& what) { return FindText(text, what, 0) != rt::Text::npos; }

rt::Text HeaderBlock(rt::Text block, const rt::Text& url, const std::optional<rt::Text>& cookies) {
  if (block.empty()) {
    block = "Accept: */*";
  } else if (!Contains(block, "Accept:")) {
    block += "\r\nAccept: */*";
  }
  if (!Contains(block, "Referer:")) block += "\r\nReferer: " + url;
  if (!Contains(block, "Accept-Language:")) block += "\r\nAccept-Language: zh-cn";
  if (!Contains(block, "Content-Type:")) block += "\r\nContent-Type: application/x-www-form-urlencoded";
  if (cookies && !cookies->empty()) block += (Contains(*cookies, "Cookie:") ? "\r\n" : "\r\nCookie: ") + *cookies;
  return block;
}

}  // namespace

rt::Bytes WebRequest(const rt::Text& url, int method, const rt::Text& postText,
                     const std::optional<rt::Text>& cookies, rt::Text* returnedCookies, const rt::Text& headers,
                     rt::Text* returnedHeaders, bool noRedirect, const rt::Bytes& postBytes, const rt::Text& proxy,
                     bool mergeCookies) {
  if (method < 0 || method > 2) method = 0;
  static const char* const verbs[] = {"GET", "POST", "HEAD"};
  const bool https = IsHttpsUrl(url);

  inet::Request request;
  request.agent = UserAgent(headers);
  if (!proxy.empty()) request.proxy = https ? proxy : "http=" + proxy;
  request.host = UrlHost(url);
  request.port = UrlPort(url);
  request.verb = verbs[method];
  request.path = UrlPath(url);
  request.flags = inet::kReload | inet::kNeedFile;
  if (cookies) request.flags |= inet::kNoCookies;
  if (noRedirect) request.flags |= inet::kNoAutoRedirect;
  request.flags |= https ? inet::kSecure : inet::kIgnoreRedirectToHttps;
  request.headers = HeaderBlock(headers, url, cookies);
  if (method != 0) request.body = postBytes.empty() ? postText : rt::Text(postBytes.begin(), postBytes.end());

  rt::Bytes body;
  rt::Text rawHeaders;
  {
    inet::Transfer transfer(request);
    char buffer[1024];
    while (const std::size_t n = transfer.Read(buffer, sizeof buffer)) body.insert(body.end(), buffer, buffer + n);
    // A reply without a complete header block leaves the header text empty.
    rawHeaders = NormalizeSetCookie(transfer.RawHeaders().value_or(""));
  }

  rt::Text collected = CookiesFromHeaders(rawHeaders);
  if (cookies && mergeCookies) collected = MergeCookies(*cookies, collected);
  if (returnedHeaders) *returnedHeaders = rawHeaders;
  if (returnedCookies) *returnedCookies = collected;
  return body;
}

rt::Bytes ChatbotWebRequest(const rt::Text& url, int method, const rt::Text& postText,
                            const std::optional<rt::Text>& cookies, rt::Text* returnedCookies, const rt::Text& headers,
                            rt::Text* returnedHeaders, bool noRedirect, const rt::Bytes& postBytes,
                            const rt::Text& proxy) {
  return WebRequest(url, method, postText, cookies, returnedCookies, headers, returnedHeaders, noRedirect, postBytes,
                    proxy, true);
}

}  // namespace services
