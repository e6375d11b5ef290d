#include "platform/inet/inet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_proxy.h"
#include "tests/support/test_ca.h"

namespace inet {
namespace {

using namespace std::string_literals;

using test_support::Connection;
using test_support::HttpReply;
using test_support::HttpRequest;
using test_support::LoopbackHttpServer;
using test_support::LoopbackServer;

struct Reply {
  std::string body;
  std::optional<std::string> headers;
};

Reply Fetch(Request request, std::size_t pieceSize = 1024) {
  Transfer transfer(request);
  Reply reply;
  std::string buffer(pieceSize, '\0');
  while (const std::size_t n = transfer.Read(buffer.data(), buffer.size())) reply.body.append(buffer, 0, n);
  reply.headers = transfer.RawHeaders();
  return reply;
}

Request To(int port, const std::string& path, unsigned flags = kNoCookies) {
  Request r;
  r.host = "127.0.0.1";
  r.port = port;
  r.verb = "GET";
  r.path = path;
  r.flags = flags;
  return r;
}

TEST(Inet, ProxyForScheme) {
  struct Case {
    const char* list;
    const char* scheme;
    const char* server;
  } cases[] = {
      {"", "http", ""},
      {"relay:3128", "http", "relay:3128"},
      {"relay:3128", "https", "relay:3128"},
      {"http=relay:3128", "http", "relay:3128"},
      {"http=relay:3128", "https", ""},
      {"http=a:1 https=b:2", "https", "b:2"},
      {"HTTP=a:1;https=b:2", "http", "a:1"},
      {"socks=s:1  c:3", "https", "c:3"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProxyFor(c.list, c.scheme), c.server) << c.list << " " << c.scheme;
}

TEST(Inet, RequestGoesOutAsGiven) {
  LoopbackHttpServer server([](const HttpRequest&) { return HttpReply(200, "ok"); });
  Request r = To(server.Port(), "/a b\r\nX-Injected: 1?q=\xB2\xBB#fragment");
  r.headers = "X-One: 1\r\n\r\nX-Empty:\r\nX-Two: 2";
  EXPECT_EQ(Fetch(r).body, "ok");
  ASSERT_EQ(server.Requests().size(), 1u);
  // No agent, no user-agent line; libcurl's own Accept line stands in for a
  // missing one; the empty header is kept, the empty line is not.
  EXPECT_EQ(server.Requests()[0].raw, "GET /a%20b%0d%0aX-Injected:%201?q=\xB2\xBB HTTP/1.1\r\nHost: 127.0.0.1:" +
                                          std::to_string(server.Port()) +
                                          "\r\nAccept: */*\r\nX-One: 1\r\nX-Empty:\r\nX-Two: 2\r\n\r\n");
}

// An agent is one header value: with a line break or NUL it would add
// headers of its own, so the request fails before anything is sent.
TEST(Inet, AgentWithALineBreakFailsTheRequest) {
  LoopbackHttpServer server([](const HttpRequest&) { return HttpReply(200, "ok"); });
  for (const std::string& agent : {"a\r\nX-Injected: 1"s, "a\nX-Injected: 1"s, "a\0X-Injected: 1"s}) {
    Request r = To(server.Port(), "/");
    r.agent = agent;
    const Reply reply = Fetch(r);
    EXPECT_EQ(reply.body, "");
    EXPECT_FALSE(reply.headers.has_value());
  }
  EXPECT_TRUE(server.Requests().empty());
}

TEST(Inet, ReadsInPiecesOfAnySize) {
  std::string body(3000, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i % 251);
  LoopbackHttpServer server([&](const HttpRequest&) { return test_support::ChunkedHttpReply(200, body, 333); });
  for (const std::size_t piece : {std::size_t{1}, std::size_t{1000}, std::size_t{100000}})
    EXPECT_TRUE(Fetch(To(server.Port(), "/"), piece).body == body) << piece;

  Transfer transfer(To(server.Port(), "/"));
  std::string all(4000, '\0');
  std::size_t total = 0;
  while (const std::size_t n = transfer.Read(all.data() + total, all.size() - total)) total += n;
  EXPECT_EQ(total, body.size());
  EXPECT_EQ(transfer.Read(all.data(), all.size()), 0u);  // and stays at the end
}

TEST(Inet, RawHeadersAreTheFinalReplysInCrlfForm) {
  LoopbackServer server([](Connection& c) {
    std::string head;
    if (c.ReadUntil("\r\n\r\n", head))
      c.Write("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\nX-A:  spaced \nTransfer-Encoding: chunked\r\n\n"
              "2\r\nok\r\n0\r\nX-Trailer: t\r\n\r\n");
  });
  const Reply reply = Fetch(To(server.Port(), "/"));
  EXPECT_EQ(reply.body, "ok");
  EXPECT_EQ(reply.headers, "HTTP/1.1 200 OK\r\nX-A:  spaced \r\nTransfer-Encoding: chunked\r\n\r\n");
}

TEST(Inet, HeadWithABodyEndsAfterTheHeaders) {
  // The reply names a length, as for the GET it stands for, and sends bytes
  // later only if the client is still waiting for them.
  LoopbackServer server([](Connection& c) {
    std::string head, body;
    if (!c.ReadUntil("\r\n\r\n", head) || !c.ReadExactly(3, body)) return;
    c.Write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n");
    if (!c.WaitReadable(1500)) c.Write("late");
  });
  Request r = To(server.Port(), "/");
  r.verb = "HEAD";
  r.body = "a=1";
  const Reply reply = Fetch(r);
  EXPECT_EQ(reply.body, "");
  EXPECT_EQ(reply.headers, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n");
}

TEST(Inet, RedirectsBetweenSchemes) {
  test_support::TestCertificateAuthority ca;
  const test_support::TlsIdentity identity = ca.Issue("IP:127.0.0.1");
  Settings settings;
  settings.trustedCertificates = ca.CertificateFile();
  SetSettings(settings);
  LoopbackHttpServer plainEnd([](const HttpRequest&) { return HttpReply(200, "plain end"); });
  LoopbackHttpServer secureEnd([](const HttpRequest&) { return HttpReply(200, "secure end"); }, &identity);
  auto redirectTo = [](const std::string& url) {
    return [url](const HttpRequest&) { return HttpReply(302, "", {{"Location", url}}); };
  };
  LoopbackHttpServer plainToSecure(redirectTo(secureEnd.Url("/")));
  LoopbackHttpServer secureToPlain(redirectTo(plainEnd.Url("/")), &identity);
  struct Case {
    const char* name;
    LoopbackHttpServer* start;
    unsigned flags;
    const char* body;
  } cases[] = {
      {"http to https, allowed", &plainToSecure, kNoCookies | kIgnoreRedirectToHttps, "secure end"},
      {"http to https, not allowed", &plainToSecure, kNoCookies, ""},
      {"https to http", &secureToPlain, kNoCookies | kSecure, ""},
  };
  for (const auto& c : cases) {
    const Reply reply = Fetch(To(c.start->Port(), "/", c.flags));
    EXPECT_EQ(reply.body, c.body) << c.name;
  }
  EXPECT_TRUE(plainEnd.Requests().empty());
  EXPECT_EQ(secureEnd.Requests().size(), 1u);
  SetSettings({});
}

// An HTTP server that counts the connections it accepts as well as the
// requests, each answered by `answer`.
class CountingServer {
 public:
  explicit CountingServer(std::function<std::string(const HttpRequest&)> answer)
      : answer_(std::move(answer)), server_([this](Connection& c) {
          ++connections;
          while (auto request = test_support::ReadHttpRequest(c)) {
            ++requests;
            if (!c.Write(answer_(*request))) break;
          }
        }) {}
  std::string Url(const std::string& path) const { return server_.Url(path); }
  int Port() const { return server_.Port(); }
  std::atomic<int> connections = 0, requests = 0;

 private:
  std::function<std::string(const HttpRequest&)> answer_;
  LoopbackServer server_;
};

// A request with a body goes to another scheme, host or port by no redirect,
// whatever its status and however its head is written: the transfer ends
// with the redirect's head, and the other server gets neither the body nor
// the header lines, not even a connection.
TEST(Inet, BodyNeverFollowsARedirectElsewhere) {
  struct Case {
    std::string name;
    std::string head;  // the redirect's head before its Location line
    std::string location;  // "<elsewhere>" and "<alias>" stand for the other servers
  };
  std::vector<Case> cases;
  for (int status : {300, 301, 302, 303, 304, 305, 306, 307, 308, 399}) {
    const std::string head = "HTTP/1.1 " + std::to_string(status) + " Moved\r\n";
    cases.push_back({head + "to another port", head, "Location: <elsewhere>"});
    cases.push_back({head + "to another host name of the same server", head, "Location: <alias>"});
  }
  const std::string found = "HTTP/1.1 302 Found\r\n";
  cases.push_back({"status line in lower case", "http/1.1 302 Found\r\n", "Location: <elsewhere>"});
  cases.push_back({"empty Location before the real one", found, "Location:\r\nLocation: <elsewhere>"});
  cases.push_back({"Location after blanks", found, "location:\v\f <elsewhere>"});
  cases.push_back({"Location without a scheme", found, "Location: //<elsewhere>"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingServer elsewhere([](const HttpRequest&) { return HttpReply(200, "elsewhere"); });
    std::string location = c.location;
    CountingServer start([&](const HttpRequest& r) {
      return r.target == "/ask" ? c.head + location + "\r\nContent-Length: 0\r\n\r\n" : HttpReply(200, "followed");
    });
    const std::string other = "127.0.0.1:" + std::to_string(elsewhere.Port()) + "/key";
    location.replace(location.find('<'), location.find('>') - location.find('<') + 1,
                     location.find("<alias>") != std::string::npos
                         ? "http://localhost:" + std::to_string(start.Port()) + "/key"
                     : location.find("//<") != std::string::npos ? other
                                                                  : "http://" + other);
    Request r = To(start.Port(), "/ask");
    r.verb = "POST";
    r.body = "key=secret";
    r.headers = "Referer: http://127.0.0.1/ask";
    const Reply got = Fetch(r);
    EXPECT_EQ(got.body, "");
    if (c.head[0] == 'H') {
      EXPECT_EQ(got.headers.value_or("").substr(0, c.head.size()), c.head);
    }
    EXPECT_EQ(start.requests, 1);
    EXPECT_EQ(start.connections, 1);
    EXPECT_EQ(elsewhere.requests, 0);
    EXPECT_EQ(elsewhere.connections, 0);
  }
}

TEST(Inet, ProxyOnlyForItsScheme) {
  LoopbackHttpServer server([](const HttpRequest&) { return HttpReply(200, "direct"); });
  test_support::LoopbackProxy proxy([](const HttpRequest&) { return HttpReply(200, "proxied"); });
  Request r = To(server.Port(), "/");
  r.proxy = "https=" + proxy.Address();
  EXPECT_EQ(Fetch(r).body, "direct");
  r.proxy = "HTTP=" + proxy.Address();
  EXPECT_EQ(Fetch(r).body, "proxied");
  // The environment's proxy is no setting of ours.
  setenv("http_proxy", ("http://" + proxy.Address()).c_str(), 1);
  r.proxy.clear();
  EXPECT_EQ(Fetch(r).body, "direct");
  unsetenv("http_proxy");
  EXPECT_EQ(proxy.Requests().size(), 1u);
}

// A service that keeps its answer back: a transfer given a stop flag ends,
// as a failed one, once another thread sets the flag.
TEST(Inet, AStoppedTransferEndsWithoutItsReply) {
  std::atomic<bool> released{false};
  LoopbackHttpServer server([&](const HttpRequest&) {
    while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return HttpReply(200, "late");
  });
  // Lets the service go however the test ends, before the server waits for it.
  struct Release {
    std::atomic<bool>& flag;
    ~Release() { flag = true; }
  } release{released};

  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    while (server.Requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop = true;
  });
  Request request = To(server.Port(), "/");
  request.stop = &stop;
  const Reply reply = Fetch(request);
  stopper.join();
  EXPECT_EQ(reply.body, "");
  EXPECT_FALSE(reply.headers);
  EXPECT_FALSE(released) << "the transfer ended before the answer";
}

}  // namespace
}  // namespace inet
