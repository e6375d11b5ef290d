// A small HTTP(S) client that stands in for the platform's internet API: one
// request per `Transfer`, the reply body read in pieces, the reply's raw
// header text in CRLF form. Texts are passed through as bytes.
#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace inet {

// Request flags, with the platform's values.
enum Flag : unsigned {
  kReload = 0x80000000u,                  // always honoured: there is no cache
  kNeedFile = 0x10u,                      // always honoured: there is no cache file to ask for
  kNoCookies = 0x80000u,                  // neither send stored cookies nor store the reply's
  kNoAutoRedirect = 0x200000u,            // hand back a redirect reply as it is
  kSecure = 0x800000u,                    // TLS, certificate and host name verified
  kIgnoreRedirectToHttps = 0x4000u,       // a redirect from http to https is followed
};

struct Request {
  std::string agent;    // User-Agent, unless `headers` holds a line of its own
  // Proxy list: entries separated by spaces or ";", each "scheme=server" for
  // one scheme or "server" for every scheme. Empty: a direct connection.
  std::string proxy;
  std::string host;
  int port = 80;        // 0: the scheme's own port
  std::string verb;     // "GET", "POST", "HEAD"
  std::string path;     // object path with query
  // Redirects are followed unless kNoAutoRedirect is set; but a request that
  // sends a body follows one (of any 3xx status) only within its own scheme,
  // host and port, so the body and the header lines (the Referer too) never
  // reach another server.
  // A redirect elsewhere ends the transfer with its head and no body.
  unsigned flags = 0;
  // Header lines separated by "\r\n". A line, or the agent, that holds a CR,
  // LF or NUL of its own fails the request: it would add headers of its own.
  std::string headers;
  std::string body;     // sent with every verb but GET, also when empty
  // The largest reply body this caller reads; 0 leaves only the body size of
  // the settings. A longer reply is refused whole: the transfer ends as soon
  // as its length or its first byte past the cap shows it, and nothing of its
  // body is read.
  std::size_t replyCap = 0;
  // When given, the transfer ends as a failed one soon after this turns true
  // (another thread may set it while the request runs).
  const std::atomic<bool>* stop = nullptr;
};

// Process-wide settings; the defaults are the platform's.
// (Times in seconds: this header is also read by code compiled for GBK, which
// <chrono> does not survive.)
struct Settings {
  int connectTimeoutSeconds = 60;
  // The longest time without a byte received before the reply is given up.
  int receiveTimeoutSeconds = 30;
  // Bounds no real reply reaches, so that an endless or dripping reply ends
  // as a failed read: the whole request's time, and the body's size.
  int deadlineSeconds = 120;
  std::size_t maxBodyBytes = std::size_t{64} << 20;
  // Certificates that are trusted: the system's when empty, else this PEM file.
  std::string trustedCertificates;
};
void SetSettings(const Settings& settings);
Settings CurrentSettings();

// The server of `scheme` ("http" or "https") that a proxy list names; empty
// for a direct connection.
std::string ProxyFor(const std::string& proxyList, const std::string& scheme);

// One request. The constructor sends it and waits until the reply begins (or
// the request fails); nothing reports a failure but an empty read.
class Transfer {
 public:
  explicit Transfer(const Request& request);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Copies up to `size` bytes of the reply body; 0 at its end, after a failure,
  // after a time-out and past the deadline or the body size of the settings.
  std::size_t Read(char* buffer, std::size_t size);
  // Whether the reply was refused for its size (Request::replyCap).
  bool Oversize() const;
  // The final reply's status line and header lines, each ending in "\r\n",
  // and the closing empty line; nothing when no complete header arrived.
  std::optional<std::string> RawHeaders() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace inet
