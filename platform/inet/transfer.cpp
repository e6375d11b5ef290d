#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/inet/curl_global.h"
#include "platform/inet/inet.h"
#include "platform/inet/shared_cookies.h"

namespace inet {
namespace {

// A redirect loop ends here instead of blocking its caller for ever.
constexpr long kMaxRedirects = 30;

// Control bytes, spaces and DEL are sent percent-encoded, so a path can never
// break the request apart; other bytes (GBK text too) go out as they are,
// since the services read them so.
std::string EscapeTarget(const std::string& target) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : target) {
    if (c <= 0x20 || c == 0x7F) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// An empty header line "Name:" would tell libcurl to leave the header out.
std::string HeaderLine(std::string line) {
  const std::size_t colon = line.find(':');
  if (colon != std::string::npos && line.find_first_not_of(' ', colon + 1) == std::string::npos) {
    line.erase(colon);
    line += ';';
  }
  return line;
}

// Such a byte in a header value would end its line and start another.
bool HoldsLineBreakOrNul(const std::string& text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

std::string WithoutLineEnd(const char* data, std::size_t size) {
  while (size > 0 && (data[size - 1] == '\n' || data[size - 1] == '\r')) --size;
  return std::string(data, size);
}

int StatusOf(const std::string& head) {
  const std::size_t space = head.find(' ');
  return space == std::string::npos ? 0 : std::atoi(head.c_str() + space + 1);
}

// libcurl follows a Location of any 3xx reply.
bool IsRedirect(int status) { return status >= 300 && status <= 399; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// The first value of a header line of `head` (name without its colon) that
// is not blank, trimmed, as libcurl picks a Location; nothing when there is none.
std::optional<std::string> HeaderValue(const std::string& head, const char* name) {
  const std::string key = std::string("\r\n") + name + ":";
  for (const char* at = strcasestr(head.c_str(), key.c_str()); at; at = strcasestr(at + 1, key.c_str())) {
    std::size_t from = static_cast<std::size_t>(at - head.c_str()) + key.size();
    std::size_t to = head.find("\r\n", from);
    while (from < to && IsBlank(head[from])) ++from;
    while (to > from && IsBlank(head[to - 1])) --to;
    if (from < to) return head.substr(from, to - from);
  }
  return std::nullopt;
}

// Scheme, host (lower case) and port of a parsed address.
std::string OriginOf(CURLU* address) {
  std::string origin;
  for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
    char* value = nullptr;
    if (curl_url_get(address, part, &value, CURLU_DEFAULT_PORT) != CURLUE_OK) return {};
    for (const char* c = value; *c; ++c) origin += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    origin += '|';
    curl_free(value);
  }
  return origin;
}

}  // namespace

struct Transfer::State {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  CURLU* url = nullptr;
  curl_slist* headerList = nullptr;
  bool done = true;
  std::string pending;  // body bytes received and not yet read
  std::size_t pendingOffset = 0;
  std::size_t bodyRoom = 0;  // body bytes the settings still allow
  std::string headers;  // of the newest reply
  bool headersComplete = false;
  bool redirectsFollowed = false;
  bool sendsBody = false;
  std::string origin;  // of the request's own address
  std::size_t replyCap = 0;
  const std::atomic<bool>* stop = nullptr;
  std::size_t received = 0;  // body bytes of the final reply
  bool oversize = false;
  // A HEAD with a body goes out as a custom verb, for which libcurl would wait
  // for a reply body that never comes: the transfer ends after the headers.
  bool endAfterHeaders = false;

  ~State() {
    if (multi && easy) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    if (url) curl_url_cleanup(url);
    curl_slist_free_all(headerList);
  }

  // Past the body size of the settings the transfer fails after delivering
  // what fits.
  static std::size_t OnBody(char* data, std::size_t, std::size_t size, void* self) {
    auto* s = static_cast<State*>(self);
    s->received += size;
    if (s->replyCap != 0 && s->received > s->replyCap) {
      s->oversize = true;
      return CURL_WRITEFUNC_ERROR;
    }
    const std::size_t kept = std::min(size, s->bodyRoom);
    s->pending.append(data, kept);
    s->bodyRoom -= kept;
    return kept == size ? size : CURL_WRITEFUNC_ERROR;
  }

  // Every reply of a redirect chain starts with its status line; only the
  // newest is kept. Lines after its closing empty line are trailers.
  static std::size_t OnHeader(char* data, std::size_t, std::size_t size, void* self) {
    auto* s = static_cast<State*>(self);
    const std::string line = WithoutLineEnd(data, size);
    if (line.rfind("HTTP/", 0) == 0) {
      s->headers = line + "\r\n";
      s->headersComplete = false;
    } else if (!s->headersComplete && !s->headers.empty()) {
      s->headers += line + "\r\n";
      s->headersComplete = line.empty();
      if (s->headersComplete && !s->OnHead()) return 0;
    }
    return size;
  }

  // A reply's head is complete; false ends the transfer here.
  bool OnHead() {
    const std::optional<std::string> location = HeaderValue(headers, "Location");
    const bool followed = redirectsFollowed && IsRedirect(StatusOf(headers)) && location;
    if (followed) return !sendsBody || LeadsHome(*location);
    if (StatusOf(headers) < 200) return true;
    if (endAfterHeaders) return false;
    const std::optional<std::string> length = HeaderValue(headers, "Content-Length");
    if (replyCap != 0 && length && std::strtoull(length->c_str(), nullptr, 10) > replyCap) {
      oversize = true;
      return false;
    }
    return true;
  }

  // Called before each request of a redirect chain goes out, on the address
  // libcurl chose: whatever it read from a reply's head, a body and its header
  // lines go nowhere but the request's own origin.
  static int BeforeRequest(void* self, char*, char*, int, int) {
    return static_cast<const State*>(self)->LeadsHome("") ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
  }

  // Whether `location`, taken relative to the current address, stays at the
  // request's own origin; an empty one stands for the current address itself.
  bool LeadsHome(const std::string& location) const {
    const char* current = nullptr;
    CURLU* next = curl_url();
    const bool home = next && curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &current) == CURLE_OK && current &&
                      curl_url_set(next, CURLUPART_URL, current, 0) == CURLUE_OK &&
                      (location.empty() || curl_url_set(next, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK) &&
                      OriginOf(next) == origin;
    curl_url_cleanup(next);
    return home;
  }

  bool Configure(const Request& r) {
    const bool secure = (r.flags & kSecure) != 0;
    std::string path = r.path.substr(0, r.path.find('#'));
    std::string query;
    const std::size_t q = path.find('?');
    if (q != std::string::npos) {
      query = path.substr(q + 1);
      path.erase(q);
    }
    const std::string port = std::to_string(r.port);
    if (curl_url_set(url, CURLUPART_SCHEME, secure ? "https" : "http", 0) != CURLUE_OK ||
        curl_url_set(url, CURLUPART_HOST, r.host.c_str(), 0) != CURLUE_OK ||
        (r.port != 0 && curl_url_set(url, CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK) ||
        curl_url_set(url, CURLUPART_PATH, EscapeTarget(path).c_str(), 0) != CURLUE_OK ||
        (q != std::string::npos &&
         curl_url_set(url, CURLUPART_QUERY, EscapeTarget(query).c_str(), 0) != CURLUE_OK))
      return false;

    const Settings settings = CurrentSettings();
    bodyRoom = settings.maxBodyBytes;
    replyCap = r.replyCap;
    stop = r.stop;
    origin = OriginOf(url);
    curl_easy_setopt(easy, CURLOPT_CURLU, url);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings.connectTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.receiveTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(settings.deadlineSeconds));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.trustedCertificates.empty())
      curl_easy_setopt(easy, CURLOPT_CAINFO, settings.trustedCertificates.c_str());

    // An empty proxy also keeps the environment's proxy variables out.
    const std::string proxy = ProxyFor(r.proxy, secure ? "https" : "http");
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

    redirectsFollowed = !(r.flags & kNoAutoRedirect);
    if (redirectsFollowed) {
      curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
      // A secure request never falls back to plain http on a redirect.
      curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                       secure ? "https" : (r.flags & kIgnoreRedirectToHttps) ? "http,https" : "http");
    }
    if (!(r.flags & kNoCookies)) {
      curl_easy_setopt(easy, CURLOPT_SHARE, SharedCookies());
      curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    }

    if (HoldsLineBreakOrNul(r.agent)) return false;
    if (!r.agent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, r.agent.c_str());
    for (std::size_t pos = 0; pos < r.headers.size();) {
      std::size_t end = r.headers.find("\r\n", pos);
      if (end == std::string::npos) end = r.headers.size();
      const std::string line = r.headers.substr(pos, end - pos);
      if (HoldsLineBreakOrNul(line)) return false;
      if (!line.empty()) headerList = curl_slist_append(headerList, HeaderLine(line).c_str());
      pos = end + 2;
    }
    // The body goes at once, without waiting for a "100 Continue".
    headerList = curl_slist_append(headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);

    if (r.verb == "GET") {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (r.verb == "HEAD" && r.body.empty()) {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, r.body.data());
      if (r.verb != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.verb.c_str());
      endAfterHeaders = r.verb == "HEAD";
      sendsBody = true;
      curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, BeforeRequest);
      curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
    }

    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    return true;
  }

  // Runs the transfer until body bytes are waiting or it has ended.
  void Pump() {
    while (!done && pendingOffset == pending.size()) {
      if (Stopped()) {
        done = true;
        pending.clear();
        pendingOffset = 0;
        break;
      }
      int running = 0;
      if (curl_multi_perform(multi, &running) != CURLM_OK) {
        done = true;
        break;
      }
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg == CURLMSG_DONE) done = true;
      }
      // A transfer that may be stopped looks at its flag often.
      if (!done && pendingOffset == pending.size()) curl_multi_poll(multi, nullptr, 0, stop ? 50 : 1000, nullptr);
    }
  }

  bool Stopped() const { return stop && stop->load(); }
};

Transfer::Transfer(const Request& request) : state_(std::make_unique<State>()) {
  InitCurl();
  State& s = *state_;
  s.multi = curl_multi_init();
  s.easy = curl_easy_init();
  s.url = curl_url();
  if (!s.multi || !s.easy || !s.url || !s.Configure(request)) return;
  if (curl_multi_add_handle(s.multi, s.easy) != CURLM_OK) return;
  s.done = false;
  s.Pump();
}

Transfer::~Transfer() = default;

std::size_t Transfer::Read(char* buffer, std::size_t size) {
  State& s = *state_;
  s.Pump();
  const std::size_t n = std::min(size, s.pending.size() - s.pendingOffset);
  std::memcpy(buffer, s.pending.data() + s.pendingOffset, n);
  s.pendingOffset += n;
  if (s.pendingOffset == s.pending.size()) {
    s.pending.clear();
    s.pendingOffset = 0;
  }
  return n;
}

bool Transfer::Oversize() const { return state_->oversize; }

std::optional<std::string> Transfer::RawHeaders() const {
  if (!state_->headersComplete) return std::nullopt;
  return state_->headers;
}

}  // namespace inet
