// Cookies of the web request: collected from the reply, merged with given
// ones, and the process's cookie store when none are given. (A test file of
// its own: the store lives as long as the process.)
#include <gtest/gtest.h>

#include "services/web_request.h"
#include "tests/support/loopback_http_server.h"

namespace services {
namespace {

using test_support::HeaderList;
using test_support::HttpReply;
using test_support::HttpRequest;
using test_support::LoopbackHttpServer;

LoopbackHttpServer::Handler Setting(HeaderList cookies) {
  return [cookies](const HttpRequest&) { return HttpReply(200, "ok", cookies); };
}

TEST(WebRequestCookies, CollectedFromTheReply) {
  LoopbackHttpServer server(
      Setting({{"Set-Cookie", "a=1; path=/jar"}, {"set-cookie", "b=2"}, {"Set-Cookie", "c=3"}, {"X-Other", "1"}}));
  rt::Text cookies = "before", headers;
  WebRequest(server.Url("/jar/x"), 0, {}, {}, &cookies, {}, &headers);
  EXPECT_EQ(cookies, "a=1; b=2; c=3");
  EXPECT_EQ(headers,
            "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/jar\r\nSet-Cookie: b=2\r\nSet-Cookie: c=3\r\nX-Other: 1\r\n"
            "Content-Length: 2\r\n\r\n");

  LoopbackHttpServer none(Setting({}));
  WebRequest(none.Url("/"), 0, {}, {}, &cookies);
  EXPECT_EQ(cookies, "");
}

TEST(WebRequestCookies, MergedWithGivenCookies) {
  struct Case {
    const char* name;
    const char* given;
    HeaderList reply;
    bool merge;
    const char* result;
  } cases[] = {
      {"reply first, then the old ones", "a=1; b=2", {{"Set-Cookie", "b=3"}, {"Set-Cookie", "c=deleted"}}, true,
       "b=3; a=1"},
      {"empty given text still merges", "",
       {{"Set-Cookie", "x = 1 ; path=/"}, {"Set-Cookie", "y=deleted"}, {"Set-Cookie", "z=1"}, {"Set-Cookie", "z=1"}},
       true, "x=1; z=1"},
      {"merge switched off", "a=1", {{"Set-Cookie", "b = 2"}, {"Set-Cookie", "b = 2"}}, false, "b = 2; b = 2"},
  };
  for (const auto& c : cases) {
    LoopbackHttpServer server(Setting(c.reply));
    rt::Text cookies;
    WebRequest(server.Url("/"), 0, {}, rt::Text(c.given), &cookies, {}, nullptr, false, {}, {}, c.merge);
    EXPECT_EQ(cookies, c.result) << c.name;
  }
  // The chatbot's entry always merges.
  LoopbackHttpServer server(Setting({{"Set-Cookie", "b=3"}}));
  rt::Text cookies;
  ChatbotWebRequest(server.Url("/"), 1, "q", rt::Text("a=1"), &cookies);
  EXPECT_EQ(cookies, "b=3; a=1");
}

TEST(WebRequestCookies, StoreOfTheProcessServesOnlyRequestsWithoutCookies) {
  LoopbackHttpServer server([](const HttpRequest& r) {
    if (r.target == "/store/set") return HttpReply(200, "", {{"Set-Cookie", "kept=1; path=/store"}});
    if (r.target == "/store/given") return HttpReply(200, "", {{"Set-Cookie", "ignored=1; path=/store"}});
    return HttpReply(200, "");
  });
  WebRequest(server.Url("/store/set"));
  WebRequest(server.Url("/store/given"), 0, {}, rt::Text(""));
  WebRequest(server.Url("/store/read"));
  WebRequest(server.Url("/store/read"), 0, {}, rt::Text("own=2"));
  const auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].Header("Cookie"), "");
  EXPECT_EQ(seen[2].Header("Cookie"), "kept=1");
  EXPECT_EQ(seen[3].Header("Cookie"), "own=2");
  EXPECT_EQ(seen[3].raw.find("kept"), std::string::npos);
}

}  // namespace
}  // namespace services
