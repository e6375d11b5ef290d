#include "services/web_request.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>

#include "platform/inet/inet.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_proxy.h"
#include "tests/support/test_ca.h"

namespace services {
namespace {

using namespace std::string_literals;

using test_support::Connection;
using test_support::HttpReply;
using test_support::HttpRequest;
using test_support::LoopbackHttpServer;
using test_support::LoopbackProxy;
using test_support::LoopbackServer;

constexpr char kDefaultAgent[] = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

std::string Text(const rt::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The request that reaches a server for `url` on `server`.
std::string ExpectedRequest(const std::string& verb, const std::string& target, int port,
                            const std::string& headerLines, const std::string& body = "") {
  std::string r = verb + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                  "\r\nUser-Agent: " + kDefaultAgent + "\r\n" + headerLines + "\r\n";
  if (verb != "GET" && !(verb == "HEAD" && body.empty())) r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return r + "\r\n" + body;
}

std::string DefaultBlock(const std::string& url) {
  return "Accept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded";
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Bytes that differ from their neighbours, so that a prefix shows where it was cut.
std::string Pattern(std::size_t from, std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((from + i) % 251);
  return bytes;
}

// A server on a raw socket that reads one request head and answers with `reply`.
std::unique_ptr<LoopbackServer> RawServer(std::string reply) {
  return std::make_unique<LoopbackServer>([reply](Connection& c) {
    std::string head;
    if (c.ReadUntil("\r\n\r\n", head)) c.Write(reply);
  });
}

// Records every byte a client sends on its connections, as it arrives: one
// request is answered with "Connection: close", so whatever the client sent
// after it is read until it closes.
class RecordingServer {
 public:
  RecordingServer()
      : server_(std::make_unique<LoopbackServer>([this](Connection& c) {
          std::string bytes;
          if (!c.ReadUntil("\r\n\r\n", bytes)) return;
          c.Write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
          for (std::string byte; c.ReadExactly(1, byte);) bytes += byte;
          std::lock_guard lock(mutex_);
          received_ += bytes;
        })) {}
  std::string Url(const std::string& path) const { return server_->Url(path); }
  // Stops the server, so every connection has been read to its end.
  std::string Received() {
    server_.reset();
    return received_;
  }

 private:
  std::mutex mutex_;
  std::string received_;
  std::unique_ptr<LoopbackServer> server_;
};

class WebRequestTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ca_ = new test_support::TestCertificateAuthority;
    identity_ = new test_support::TlsIdentity(ca_->Issue("IP:127.0.0.1"));
    inet::Settings settings;
    settings.trustedCertificates = ca_->CertificateFile();
    inet::SetSettings(settings);
  }
  static void TearDownTestSuite() {
    inet::SetSettings({});
    delete identity_;
    delete ca_;
  }
  void TearDown() override {
    inet::Settings settings;
    settings.trustedCertificates = ca_->CertificateFile();
    inet::SetSettings(settings);
  }
  static void ShortenReceiveTimeout() {
    inet::Settings settings = inet::CurrentSettings();
    settings.receiveTimeoutSeconds = 1;
    inet::SetSettings(settings);
  }
  static void SetLimits(int deadlineSeconds, std::size_t maxBodyBytes) {
    inet::Settings settings = inet::CurrentSettings();
    settings.deadlineSeconds = deadlineSeconds;
    settings.maxBodyBytes = maxBodyBytes;
    inet::SetSettings(settings);
  }

  static test_support::TestCertificateAuthority* ca_;
  static test_support::TlsIdentity* identity_;
};
test_support::TestCertificateAuthority* WebRequestTest::ca_ = nullptr;
test_support::TlsIdentity* WebRequestTest::identity_ = nullptr;

LoopbackHttpServer::Handler Answer(const std::string& body) {
  return [body](const HttpRequest& r) { return HttpReply(200, r.method == "HEAD" ? "" : body); };
}

TEST_F(WebRequestTest, DefaultRequestGoesOutByteForByte) {
  LoopbackHttpServer server(Answer("reply"));
  const std::string url = server.Url("/p/q?x=1&y=\xB2\xBB");
  rt::Text cookies = "untouched", headers = "untouched";
  EXPECT_EQ(Text(WebRequest(url, 0, {}, {}, &cookies, {}, &headers)), "reply");
  ASSERT_EQ(server.Requests().size(), 1u);
  // The GBK bytes of the query go out percent-encoded; the Referer keeps them.
  EXPECT_EQ(server.Requests()[0].raw, ExpectedRequest("GET", "/p/q?x=1&y=\xB2\xBB", server.Port(), DefaultBlock(url)));
  EXPECT_EQ(headers, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n");
  EXPECT_EQ(cookies, "");
}

TEST_F(WebRequestTest, MethodsAndBodies) {
  struct Case {
    const char* name;
    int method;
    const char* postText;
    rt::Bytes postBytes;
    const char* verb;
    std::string body;
  } cases[] = {
      {"omitted", 0, "", {}, "GET", ""},
      {"get ignores the body", 0, "a=1", {'b'}, "GET", ""},
      {"minus one", -1, "a=1", {}, "GET", ""},
      {"three", 3, "a=1", {}, "GET", ""},
      {"post text", 1, "a=1&b=\xB2\xBB", {}, "POST", "a=1&b=\xB2\xBB"},
      {"post bytes first", 1, "a=1", {'x', 0, 'y'}, "POST", std::string("x\0y", 3)},
      {"empty post", 1, "", {}, "POST", ""},
      {"head with a body", 2, "a=1", {}, "HEAD", "a=1"},
      {"plain head", 2, "", {}, "HEAD", ""},
  };
  for (const auto& c : cases) {
    LoopbackHttpServer server(Answer("ok"));
    const std::string url = server.Url("/m");
    const rt::Bytes reply = WebRequest(url, c.method, c.postText, {}, nullptr, {}, nullptr, false, c.postBytes);
    EXPECT_EQ(Text(reply), std::string(c.verb) == "HEAD" ? "" : "ok") << c.name;
    ASSERT_EQ(server.Requests().size(), 1u) << c.name;
    EXPECT_EQ(server.Requests()[0].raw, ExpectedRequest(c.verb, "/m", server.Port(), DefaultBlock(url), c.body))
        << c.name;
  }
}

TEST_F(WebRequestTest, HeaderBlock) {
  struct Case {
    const char* name;
    const char* headers;
    std::optional<rt::Text> cookies;
    std::string block;  // with "@" for the URL
  } cases[] = {
      {"cookies left out", "", std::nullopt,
       "Accept: */*\r\nReferer: @\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded"},
      {"own accept", "Accept: text/html", std::nullopt,
       "Accept: text/html\r\nReferer: @\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded"},
      {"all given", "Referer: r\r\nAccept-Language: en\r\nContent-Type: text/plain", std::nullopt,
       "Referer: r\r\nAccept-Language: en\r\nContent-Type: text/plain\r\nAccept: */*"},
      {"tests are case-sensitive", "accept: a", std::nullopt,
       "accept: a\r\nAccept: */*\r\nReferer: @\r\nAccept-Language: zh-cn\r\nContent-Type: "
       "application/x-www-form-urlencoded"},
      {"cookie", "", rt::Text("a=1"),
       "Accept: */*\r\nReferer: @\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded"
       "\r\nCookie: a=1"},
      {"cookie line", "", rt::Text("Cookie: a=1"),
       "Accept: */*\r\nReferer: @\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded"
       "\r\nCookie: a=1"},
      {"empty cookies", "", rt::Text(""),
       "Accept: */*\r\nReferer: @\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded"},
      {"empty header value", "X-Empty:", std::nullopt,
       "X-Empty:\r\nAccept: */*\r\nReferer: @\r\nAccept-Language: zh-cn\r\nContent-Type: "
       "application/x-www-form-urlencoded"},
  };
  for (const auto& c : cases) {
    LoopbackHttpServer server(Answer("ok"));
    const std::string url = server.Url("/h");
    WebRequest(url, 0, {}, c.cookies, nullptr, c.headers);
    std::string block = c.block;
    if (const std::size_t at = block.find('@'); at != std::string::npos) block.replace(at, 1, url);
    ASSERT_EQ(server.Requests().size(), 1u) << c.name;
    EXPECT_EQ(server.Requests()[0].raw, ExpectedRequest("GET", "/h", server.Port(), block)) << c.name;
  }
}

// Line breaks and NULs in the URL add no header and no request: the server
// sees one request, whose Referer carries them percent-encoded.
TEST_F(WebRequestTest, UrlCannotAddHeadersOrRequests) {
  struct Case {
    const char* name;
    int method;
    std::string path;
    std::string refererPath;
  } cases[] = {
      {"CR LF", 0, "/echo/a\r\nX-Injected: 1", "/echo/a%0D%0AX-Injected: 1"},
      {"bare LF", 0, "/echo/a\nX-Injected: 1", "/echo/a%0AX-Injected: 1"},
      {"lone CR", 0, "/echo/a\rX-Injected: 1", "/echo/a%0DX-Injected: 1"},
      {"NUL", 0, "/echo/a\0X-Injected: 1"s, "/echo/a%00X-Injected: 1"},
      {"POST that ends its head early", 1, "/s\r\nContent-Length: 0", "/s%0D%0AContent-Length: 0"},
      {"POST that smuggles a request", 1, "/s\r\nContent-Length: 0\r\n\r\nGET /x HTTP/1.1\r\nX-Injected: 1\r\n\r\n",
       "/s%0D%0AContent-Length: 0%0D%0A%0D%0AGET /x HTTP/1.1%0D%0AX-Injected: 1%0D%0A%0D%0A"},
  };
  for (const auto& c : cases) {
    RecordingServer server;
    const std::string referer = "\r\nReferer: " + server.Url(c.refererPath) + "\r\n";
    EXPECT_EQ(Text(WebRequest(server.Url(c.path), c.method, "a=1")), "ok") << c.name;
    const std::string received = server.Received();
    const std::size_t headEnd = received.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos) << c.name;
    EXPECT_EQ(received.substr(headEnd + 4), c.method == 1 ? "a=1" : "") << c.name;
    const std::string head = received.substr(0, headEnd + 2);
    EXPECT_EQ(Count(head, " HTTP/1.1\r\n"), 1) << c.name;
    EXPECT_EQ(Count(head, "\r\nContent-Length: "), c.method == 1 ? 1 : 0) << c.name;
    EXPECT_EQ(head.find("\nX-Injected"), std::string::npos) << c.name;
    EXPECT_NE(head.find(referer), std::string::npos) << c.name;
    // Lines end only in CR LF.
    EXPECT_EQ(Count(head, "\r"), Count(head, "\r\n")) << c.name;
    EXPECT_EQ(Count(head, "\n"), Count(head, "\r\n")) << c.name;
    EXPECT_EQ(head.find('\0'), std::string::npos) << c.name;
  }
}

// A caller's header line or cookie text that holds a line break or NUL fails
// the request as a failed request does: nothing reaches the server.
TEST_F(WebRequestTest, HeaderLinesWithLineBreaksFailTheRequest) {
  struct Case {
    const char* name;
    std::string headers;
    std::optional<rt::Text> cookies;
  } cases[] = {
      {"bare LF in a line", "X-A: 1\nX-Injected: 1", std::nullopt},
      {"lone CR in a line", "X-A: 1\rX-Injected: 1", std::nullopt},
      {"NUL in a line", "X-A: 1\0X-Injected: 1"s, std::nullopt},
      {"bare LF in the agent's line", "User-Agent: a\nX-Injected: 1", std::nullopt},
      {"line break in the cookies", "", rt::Text("a=1\r\nX-Injected: 1")},
      {"bare LF in the cookies", "", rt::Text("a=1\nX-Injected: 1")},
      {"cookie line with a line break", "", rt::Text("Cookie: a=1\r\n\r\nGET /x HTTP/1.1")},
  };
  for (const auto& c : cases) {
    LoopbackHttpServer server(Answer("must not arrive"));
    rt::Text headers = "before";
    EXPECT_TRUE(WebRequest(server.Url("/"), 1, "a=1", c.cookies, nullptr, c.headers, &headers).empty()) << c.name;
    EXPECT_EQ(headers, "") << c.name;
    EXPECT_TRUE(server.Requests().empty()) << c.name;
  }
}

// The agent shows in the proxy's CONNECT request; to the server itself a
// user-agent line of the caller's goes out as written.
TEST_F(WebRequestTest, UserAgent) {
  struct Case {
    const char* headers;
    const char* agent;
  } cases[] = {
      {"", kDefaultAgent},
      {"User-Agent: Probe/1.0", "Probe/1.0"},
      {"user-agent: Probe/1.0", "Probe/1.0"},
      {"X-A: 1\r\nUser-Agent:  Probe/2.0 \xA1\xA1\r\nX-B: 2", "Probe/2.0"},
      {"USER-AGENT:Probe/3.0", "Probe/3.0"},
      // The value after the first colon ends with its line.
      {"X-A: 1\r\nx-user-agent: Probe/4.0", "1"},
  };
  LoopbackHttpServer origin(Answer("secret"), identity_);
  for (const auto& c : cases) {
    LoopbackProxy proxy(Answer("unused"));
    EXPECT_EQ(Text(WebRequest(origin.Url("/a"), 0, {}, {}, nullptr, c.headers, nullptr, false, {}, proxy.Address())),
              "secret")
        << c.headers;
    ASSERT_EQ(proxy.Requests().size(), 1u) << c.headers;
    const HttpRequest connect = proxy.Requests()[0];
    EXPECT_EQ(connect.Header("User-Agent"), c.agent) << c.headers;
    int agentLines = 0;
    for (const auto& [name, value] : connect.headers) agentLines += Count(name, "Agent") + Count(name, "agent");
    EXPECT_EQ(agentLines, 1) << c.headers;
  }
}

TEST_F(WebRequestTest, ChatbotEntryPostsTheTextAsItIs) {
  LoopbackHttpServer server(Answer("{\"code\":100000}"));
  const std::string url = server.Url("/openapi/api");
  const std::string form = "&key=k&info=\xE4\xBD\xA0 \xE5\xA5\xBD&userid=u&loc=";
  EXPECT_EQ(Text(ChatbotWebRequest(url, 1, form)), "{\"code\":100000}");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].raw, ExpectedRequest("POST", "/openapi/api", server.Port(), DefaultBlock(url), form));
}

TEST_F(WebRequestTest, BodiesArriveWhole) {
  std::string big(10 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1024}, std::size_t{1025}, big.size()}) {
    const std::string body = big.substr(0, size);
    for (const bool chunked : {false, true}) {
      LoopbackHttpServer server([&](const HttpRequest&) {
        return chunked ? test_support::ChunkedHttpReply(200, body, size > 5000 ? 65521 : 7) : HttpReply(200, body);
      });
      const rt::Bytes reply = WebRequest(server.Url("/b"));
      EXPECT_EQ(reply.size(), size) << size << " chunked " << chunked;
      EXPECT_TRUE(Text(reply) == body) << size << " chunked " << chunked;
    }
  }
}

TEST_F(WebRequestTest, Https) {
  LoopbackHttpServer server(Answer("over tls"), identity_);
  const std::string url = server.Url("/s");
  rt::Text headers;
  EXPECT_EQ(Text(WebRequest(url, 0, {}, {}, nullptr, {}, &headers)), "over tls");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].raw, ExpectedRequest("GET", "/s", server.Port(), DefaultBlock(url)));
  EXPECT_EQ(headers, "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n");
}

TEST_F(WebRequestTest, HttpsRefusesAServerItCannotVerify) {
  test_support::TestCertificateAuthority stranger;
  const test_support::TlsIdentity unknownIssuer = stranger.Issue("IP:127.0.0.1");
  const test_support::TlsIdentity wrongName = ca_->Issue("DNS:elsewhere.test");
  for (const auto* identity : {&unknownIssuer, &wrongName}) {
    LoopbackHttpServer server(Answer("must not arrive"), identity);
    rt::Text headers = "before";
    EXPECT_TRUE(WebRequest(server.Url("/"), 0, {}, {}, nullptr, {}, &headers).empty());
    EXPECT_EQ(headers, "");
    EXPECT_TRUE(server.Requests().empty());
  }
}

TEST_F(WebRequestTest, ProxyPerScheme) {
  LoopbackHttpServer origin(Answer("from origin"));
  LoopbackHttpServer secureOrigin(Answer("from secure origin"), identity_);
  LoopbackProxy proxy(Answer("from proxy"));

  const std::string url = origin.Url("/plain?q=1");
  EXPECT_EQ(Text(WebRequest(url, 0, {}, {}, nullptr, {}, nullptr, false, {}, proxy.Address())), "from proxy");
  const std::string secureUrl = secureOrigin.Url("/secure");
  EXPECT_EQ(Text(WebRequest(secureUrl, 0, {}, {}, nullptr, {}, nullptr, false, {}, proxy.Address())),
            "from secure origin");

  const auto seen = proxy.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, url);
  for (const auto& line : {"Referer: " + url, std::string("Accept-Language: zh-cn")})
    EXPECT_NE(seen[0].raw.find("\r\n" + line + "\r\n"), std::string::npos) << line;
  EXPECT_EQ(seen[1].method, "CONNECT");
  EXPECT_EQ(seen[1].target, "127.0.0.1:" + std::to_string(secureOrigin.Port()));
  EXPECT_TRUE(origin.Requests().empty());
  ASSERT_EQ(secureOrigin.Requests().size(), 1u);
  EXPECT_EQ(secureOrigin.Requests()[0].raw, ExpectedRequest("GET", "/secure", secureOrigin.Port(), DefaultBlock(secureUrl)));
}

TEST_F(WebRequestTest, Redirects) {
  LoopbackHttpServer server([](const HttpRequest& r) {
    if (r.target == "/start") return HttpReply(302, "moved", {{"Location", "/middle"}});
    if (r.target == "/middle") return HttpReply(301, "", {{"Location", "/end"}});
    return HttpReply(200, "end of " + r.method);
  });
  rt::Text headers;
  EXPECT_EQ(Text(WebRequest(server.Url("/start"), 1, "a=1", {}, nullptr, {}, &headers)), "end of GET");
  EXPECT_EQ(headers, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n");
  const auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].method + seen[0].body, "POSTa=1");
  EXPECT_EQ(seen[2].target, "/end");

  EXPECT_EQ(Text(WebRequest(server.Url("/start"), 0, {}, {}, nullptr, {}, &headers, true)), "moved");
  EXPECT_EQ(headers, "HTTP/1.1 302 Found\r\nLocation: /middle\r\nContent-Length: 5\r\n\r\n");
  EXPECT_EQ(server.Requests().size(), 4u);

  // A redirect loop ends.
  LoopbackHttpServer loop([](const HttpRequest&) { return HttpReply(302, "", {{"Location", "/again"}}); });
  EXPECT_TRUE(WebRequest(loop.Url("/")).empty());
}

// A request with a body (the chatbot's key travels in it) is redirected only
// within its own server: elsewhere neither the body nor its header lines go,
// whatever the status; a GET still follows a redirect anywhere.
TEST_F(WebRequestTest, BodyAndRefererStayWithTheirServer) {
  LoopbackHttpServer elsewhere(Answer("elsewhere"));
  struct Case {
    const char* name;
    int method;
    int status;
    bool sameServer;
    std::string reply;
    std::size_t requestsElsewhere;
  } cases[] = {
      {"307 elsewhere", 1, 307, false, "", 0},
      {"308 elsewhere", 1, 308, false, "", 0},
      {"302 elsewhere", 1, 302, false, "", 0},
      {"303 elsewhere", 1, 303, false, "", 0},
      {"HEAD with a body, 307 elsewhere", 2, 307, false, "", 0},
      {"307 at home", 1, 307, true, "home got POST key=secret", 0},
      {"GET, 302 elsewhere", 0, 302, false, "elsewhere", 1},
  };
  std::size_t before = 0;
  for (const auto& c : cases) {
    LoopbackHttpServer start([&](const HttpRequest& r) {
      if (r.target == "/end") return HttpReply(200, "home got " + r.method + " " + r.body);
      const std::string target = c.sameServer ? "/end" : elsewhere.Url("/key");
      return HttpReply(c.status, "moved", {{"Location", target}});
    });
    rt::Text headers;
    const std::string body = Text(WebRequest(start.Url("/ask"), c.method, "key=secret", {}, nullptr, {}, &headers));
    EXPECT_EQ(body, c.reply) << c.name;
    if (!c.sameServer && c.method != 0) {
      EXPECT_EQ(headers.find("HTTP/1.1 " + std::to_string(c.status)), 0u) << c.name;
    }
    const auto seen = elsewhere.Requests();
    ASSERT_EQ(seen.size(), before + c.requestsElsewhere) << c.name;
    for (std::size_t i = before; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].body, "") << c.name;
      EXPECT_EQ(seen[i].raw.find("secret"), std::string::npos) << c.name;
    }
    before = seen.size();
  }
}

TEST_F(WebRequestTest, RedirectFromHttpToHttpsIsFollowed) {
  LoopbackHttpServer secure(Answer("secure end"), identity_);
  LoopbackHttpServer plain([&](const HttpRequest&) { return HttpReply(302, "", {{"Location", secure.Url("/x")}}); });
  EXPECT_EQ(Text(WebRequest(plain.Url("/"))), "secure end");
}

TEST_F(WebRequestTest, RefusedConnection) {
  const std::string url = "http://127.0.0.1:" + std::to_string(test_support::ClosedPort()) + "/";
  rt::Text cookies = "before", headers = "before";
  EXPECT_TRUE(WebRequest(url, 0, {}, {}, &cookies, {}, &headers).empty());
  EXPECT_EQ(cookies, "");
  EXPECT_EQ(headers, "");
  // Given cookies come back in merged form.
  EXPECT_TRUE(WebRequest(url, 0, {}, rt::Text("b=1; a = 2"), &cookies, {}, &headers).empty());
  EXPECT_EQ(cookies, "b=1; a=2");
}

TEST_F(WebRequestTest, ServerThatNeverAnswers) {
  ShortenReceiveTimeout();
  LoopbackServer silent([](Connection& c) { c.DrainUntilClosed(); });
  rt::Text headers = "before";
  EXPECT_TRUE(WebRequest(silent.Url("/"), 0, {}, {}, nullptr, {}, &headers).empty());
  EXPECT_EQ(headers, "");
}

TEST_F(WebRequestTest, HttpsServerThatNeverAnswers) {
  ShortenReceiveTimeout();
  inet::Settings settings = inet::CurrentSettings();
  settings.connectTimeoutSeconds = 1;
  inet::SetSettings(settings);
  LoopbackServer silent([](Connection& c) { c.DrainUntilClosed(); });
  EXPECT_TRUE(WebRequest("https://127.0.0.1:" + std::to_string(silent.Port()) + "/").empty());
}

TEST_F(WebRequestTest, ServerThatAnswersEndlesslySlowly) {
  ShortenReceiveTimeout();
  LoopbackServer slow([](Connection& c) {
    std::string head;
    if (!c.ReadUntil("\r\n\r\n", head) || !c.Write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n")) return;
    while (c.Write("x") && !c.WaitReadable(1500)) {
    }
  });
  rt::Text headers;
  const std::string body = Text(WebRequest(slow.Url("/"), 0, {}, {}, nullptr, {}, &headers));
  EXPECT_FALSE(body.empty());
  EXPECT_LT(body.size(), 1000u);
  EXPECT_EQ(body.find_first_not_of('x'), std::string::npos);
  EXPECT_EQ(headers, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
}

// Past the body size of the settings the reply ends as after a failed read,
// holding what fitted.
TEST_F(WebRequestTest, BodyEndsAtTheSizeOfTheSettings) {
  constexpr std::size_t kCap = 100000;
  SetLimits(120, kCap);
  struct Case {
    const char* name;
    std::string head;
    bool chunked;
    std::size_t sent;  // 0: without end
    std::size_t expected;
  } cases[] = {
      {"endless, until close", "HTTP/1.1 200 OK\r\n\r\n", false, 0, kCap},
      {"endless, chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", true, 0, kCap},
      {"endless under a length that fits", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n", false, 0, 5000},
      {"one byte too many", "HTTP/1.1 200 OK\r\nContent-Length: 100001\r\n\r\n", false, kCap + 1, kCap},
      {"exactly the size", "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", false, kCap, kCap},
  };
  for (const auto& c : cases) {
    LoopbackServer server([&c](Connection& conn) {
      std::string request;
      if (!conn.ReadUntil("\r\n\r\n", request) || !conn.Write(c.head)) return;
      for (std::size_t at = 0; c.sent == 0 || at < c.sent;) {
        const std::size_t piece = c.sent == 0 ? 16384 : std::min<std::size_t>(16384, c.sent - at);
        std::string bytes = Pattern(at, piece);
        if (c.chunked) bytes = "4000\r\n" + bytes + "\r\n";
        if (!conn.Write(bytes)) return;
        at += piece;
      }
      conn.DrainUntilClosed();
    });
    rt::Text headers;
    const rt::Bytes body = WebRequest(server.Url("/"), 0, {}, {}, nullptr, {}, &headers);
    EXPECT_EQ(body.size(), c.expected) << c.name;
    EXPECT_TRUE(Text(body) == Pattern(0, c.expected)) << c.name;
    EXPECT_EQ(headers, c.head) << c.name;
  }
}

// A caller's cap refuses a longer reply whole, however it is framed, and
// the transfer ends without reading on.
TEST_F(WebRequestTest, ReplyPastTheCallersCapComesBackEmpty) {
  constexpr std::size_t kCap = 50000;
  struct Case {
    const char* name;
    std::string head;
    std::size_t sent;  // 0: without end
    bool whole;
  } cases[] = {
      {"length past the cap, body never sent", "HTTP/1.1 200 OK\r\nContent-Length: 50001\r\n\r\n", 0, false},
      {"no length, endless", "HTTP/1.1 200 OK\r\n\r\n", 0, false},
      {"chunked, endless", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", 0, false},
      {"no length, one byte too many", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", kCap + 1, false},
      {"exactly the cap", "HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n", kCap, true},
  };
  for (const auto& c : cases) {
    const bool chunked = c.head.find("chunked") != std::string::npos;
    LoopbackServer server([&c, chunked](Connection& conn) {
      std::string request;
      if (!conn.ReadUntil("\r\n\r\n", request) || !conn.Write(c.head)) return;
      if (c.head.find("50001") != std::string::npos) return conn.DrainUntilClosed();
      for (std::size_t at = 0; c.sent == 0 || at < c.sent;) {
        const std::size_t piece = c.sent == 0 ? 1000 : std::min<std::size_t>(1000, c.sent - at);
        std::string bytes = Pattern(at, piece);
        if (chunked) bytes = "3e8\r\n" + bytes + "\r\n";
        if (!conn.Write(bytes)) return;
        at += piece;
      }
      conn.DrainUntilClosed();
    });
    const rt::Bytes body = WebRequest(server.Url("/"), 0, {}, {}, nullptr, {}, nullptr, false, {}, {}, true, kCap);
    EXPECT_EQ(body.size(), c.whole ? kCap : 0u) << c.name;
    if (c.whole) {
      EXPECT_TRUE(Text(body) == Pattern(0, kCap)) << c.name;
    }
  }
}

// Past the deadline of the settings the reply ends as after a failed read,
// also while bytes keep coming faster than the receive time-out allows.
TEST_F(WebRequestTest, DeadlineEndsADripAndASilence) {
  SetLimits(2, inet::Settings().maxBodyBytes);
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n";
  struct Case {
    const char* name;
    bool answers;
    int bytesPerSecond;
  } cases[] = {
      {"two bytes a second", true, 2},
      {"head, then nothing", true, 0},
      {"no answer at all", false, 0},
  };
  for (const auto& c : cases) {
    LoopbackServer server([&](Connection& conn) {
      std::string request;
      if (!conn.ReadUntil("\r\n\r\n", request) || !c.answers || !conn.Write(head)) return conn.DrainUntilClosed();
      while ((c.bytesPerSecond == 0 || conn.Write(std::string(c.bytesPerSecond, 'x'))) && !conn.WaitReadable(1000)) {
      }
    });
    rt::Text headers;
    const std::string body = Text(WebRequest(server.Url("/"), 0, {}, {}, nullptr, {}, &headers));
    EXPECT_LT(body.size(), 1000u) << c.name;
    EXPECT_EQ(body, std::string(body.size(), 'x')) << c.name;
    EXPECT_EQ(body.empty(), c.bytesPerSecond == 0) << c.name;
    EXPECT_EQ(headers, c.answers ? head : "") << c.name;
  }
}

TEST_F(WebRequestTest, MalformedReplies) {
  struct Case {
    const char* name;
    std::string reply;
    std::string body;
    std::string headers;
    std::string cookies;
  } cases[] = {
      {"not http", "HELLO WORLD\r\n\r\n", "", "", ""},
      {"nothing at all", "", "", "", ""},
      {"head cut short", "HTTP/1.1 200 OK\r\nContent-Len", "", "", ""},
      {"bare line feeds", "HTTP/1.1 200 OK\nSet-Cookie: a=1\nContent-Length: 2\n\nok", "ok",
       "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nContent-Length: 2\r\n\r\n", "a=1"},
      {"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", "abc",
       "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", ""},
      {"broken chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nzz\r\n", "abc",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", ""},
      {"zero byte in a header", std::string("HTTP/1.1 200 OK\r\nX-A: a\0b\r\nContent-Length: 2\r\n\r\nok", 50), "",
       "", ""},
      {"no length, ends at close", "HTTP/1.1 200 OK\r\nSET-COOKIE: s=1\r\n\r\nuntil close", "until close",
       "HTTP/1.1 200 OK\r\nSet-Cookie: s=1\r\n\r\n", "s=1"},
  };
  for (const auto& c : cases) {
    auto server = RawServer(c.reply);
    rt::Text cookies = "before", headers = "before";
    EXPECT_EQ(Text(WebRequest(server->Url("/"), 0, {}, rt::Text(), &cookies, {}, &headers)), c.body) << c.name;
    EXPECT_EQ(headers, c.headers) << c.name;
    EXPECT_EQ(cookies, c.cookies) << c.name;
  }
}

TEST_F(WebRequestTest, OversizeHeaderBlocks) {
  // Far beyond 5000 bytes: the whole header text comes back and its cookies count.
  std::string filler;
  test_support::HeaderList many;
  for (int i = 0; i < 200; ++i) many.emplace_back("X-Filler-" + std::to_string(i), std::string(100, 'f'));
  many.emplace_back("Set-Cookie", "late=1; path=/");
  LoopbackHttpServer large([&](const HttpRequest&) { return HttpReply(200, "big head", many); });
  rt::Text cookies, headers;
  EXPECT_EQ(Text(WebRequest(large.Url("/"), 0, {}, rt::Text(), &cookies, {}, &headers)), "big head");
  EXPECT_GT(headers.size(), 20000u);
  EXPECT_TRUE(headers.ends_with("\r\nSet-Cookie: late=1; path=/\r\nContent-Length: 8\r\n\r\n"));
  EXPECT_EQ(cookies, "late=1");

  // A single header line too long for the layer is a failed reply.
  auto huge = RawServer("HTTP/1.1 200 OK\r\nX-Huge: " + std::string(300 * 1024, 'h') +
                        "\r\nContent-Length: 2\r\n\r\nok");
  EXPECT_TRUE(WebRequest(huge->Url("/"), 0, {}, rt::Text(), &cookies, {}, &headers).empty());
  EXPECT_EQ(headers, "");
}

TEST_F(WebRequestTest, SixteenRequestsAtOnce) {
  auto bodyFor = [](const std::string& target) {
    std::string body;
    while (body.size() < 200000) body += target;
    return body;
  };
  LoopbackHttpServer plain([&](const HttpRequest& r) { return HttpReply(200, bodyFor(r.target + r.body)); });
  LoopbackHttpServer secure([&](const HttpRequest& r) { return HttpReply(200, bodyFor(r.target + r.body)); },
                            identity_);
  std::vector<std::string> replies(16);
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&, i] {
      const auto& server = i % 2 ? secure : plain;
      replies[i] = Text(WebRequest(server.Url("/n/" + std::to_string(i)), 1, "#" + std::to_string(i)));
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(replies[i] == bodyFor("/n/" + std::to_string(i) + "#" + std::to_string(i))) << i;
  EXPECT_EQ(plain.Requests().size() + secure.Requests().size(), 16u);
}

}  // namespace
}  // namespace services
