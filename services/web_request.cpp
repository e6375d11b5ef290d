#include "services/web_request.h"

#include <atomic>
#include <string_view>

#include "platform/inet/inet.h"
#include "platform/runtime/app.h"
#include "services/cookie_list.h"
#include "services/text_helpers.h"
#include "services/text_search.h"
#include "services/url_parts.h"

namespace services {
namespace {

constexpr char kDefaultAgent[] = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
// Bytes that would end a header line and start another.
constexpr std::string_view kLineBreakOrNul("\r\n\0", 3);

bool IsHttpsUrl(const rt::Text& url) {
  if (url.size() < 8) return false;
  rt::Text head = url.substr(0, 8);
  for (char& c : head) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return head == "https://";
}

// The agent is one header value: a value taken from after a colon ends at
// the line's end.
rt::Text UserAgent(const rt::Text& headers) {
  if (FindText(headers, "User-Agent:", 0, true) == rt::Text::npos) return kDefaultAgent;
  const rt::Text agent = TrimSpaces(TextBetween(headers + "\r\n", "User-Agent:", "\r\n"));
  if (!agent.empty()) return agent;
  const rt::Text value = ValueAfterColon(headers);
  return TrimSpaces(value.substr(0, value.find_first_of(kLineBreakOrNul)));
}

bool Contains(const rt::Text& text, const rt::Text& what) { return FindText(text, what, 0) != rt::Text::npos; }

// The URL with its line breaks and NULs percent-encoded, as the request line
// has them: raw, they would end the Referer line and start headers of their own.
rt::Text RefererOf(const rt::Text& url) {
  static const char hex[] = "0123456789ABCDEF";
  rt::Text out;
  for (const char c : url) {
    if (kLineBreakOrNul.find(c) != std::string_view::npos) {
      out += '%';
      out += hex[(c >> 4) & 15];
      out += hex[c & 15];
    } else {
      out += c;
    }
  }
  return out;
}

rt::Text HeaderBlock(rt::Text block, const rt::Text& url, const std::optional<rt::Text>& cookies) {
  if (block.empty()) {
    block = "Accept: */*";
  } else if (!Contains(block, "Accept:")) {
    block += "\r\nAccept: */*";
  }
  if (!Contains(block, "Referer:")) block += "\r\nReferer: " + RefererOf(url);
  if (!Contains(block, "Accept-Language:")) block += "\r\nAccept-Language: zh-cn";
  if (!Contains(block, "Content-Type:")) block += "\r\nContent-Type: application/x-www-form-urlencoded";
  if (cookies && !cookies->empty()) block += (Contains(*cookies, "Cookie:") ? "\r\n" : "\r\nCookie: ") + *cookies;
  return block;
}

struct Reply {
  rt::Bytes body;
  rt::Text rawHeaders;  // empty when no complete header block came
};

Reply Fetch(const inet::Request& request) {
  Reply reply;
  inet::Transfer transfer(request);
  char buffer[1024];
  while (const std::size_t n = transfer.Read(buffer, sizeof buffer))
    reply.body.insert(reply.body.end(), buffer, buffer + n);
  if (transfer.Oversize()) reply.body = {};
  reply.rawHeaders = transfer.RawHeaders().value_or("");
  return reply;
}

// On the main thread the transfer runs on a thread of its own while the
// windows go on painting and answering; other threads simply wait for it.
// A program that ends meanwhile (its last window closed) lets it go at once.
Reply FetchProcessingMessages(inet::Request request) {
  Reply reply;
  std::atomic<bool> stop{false};
  request.stop = &stop;
  rt::RunWhileProcessing([&] { reply = Fetch(request); }, [&] { stop = true; });
  return reply;
}

}  // namespace

rt::Bytes WebRequest(const rt::Text& url, int method, const rt::Text& postText,
                     const std::optional<rt::Text>& cookies, rt::Text* returnedCookies, const rt::Text& headers,
                     rt::Text* returnedHeaders, bool noRedirect, const rt::Bytes& postBytes, const rt::Text& proxy,
                     bool mergeCookies, std::size_t replyCap) {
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
  request.replyCap = replyCap;
  if (method != 0) request.body = postBytes.empty() ? postText : rt::Text(postBytes.begin(), postBytes.end());

  // A cookie text is one header line: with a line break of its own it fails
  // the request, as the layer fails a caller's header line that holds one.
  Reply reply;
  if (!cookies || cookies->find_first_of(kLineBreakOrNul) == rt::Text::npos) reply = FetchProcessingMessages(request);
  const rt::Text rawHeaders = NormalizeSetCookie(reply.rawHeaders);

  rt::Text collected = CookiesFromHeaders(rawHeaders);
  if (cookies && mergeCookies) collected = MergeCookies(*cookies, collected);
  if (returnedHeaders) *returnedHeaders = rawHeaders;
  if (returnedCookies) *returnedCookies = collected;
  return reply.body;
}

rt::Bytes ChatbotWebRequest(const rt::Text& url, int method, const rt::Text& postText,
                            const std::optional<rt::Text>& cookies, rt::Text* returnedCookies, const rt::Text& headers,
                            rt::Text* returnedHeaders, bool noRedirect, const rt::Bytes& postBytes,
                            const rt::Text& proxy, std::size_t replyCap) {
  return WebRequest(url, method, postText, cookies, returnedCookies, headers, returnedHeaders, noRedirect, postBytes,
                    proxy, true, replyCap);
}

}  // namespace services
