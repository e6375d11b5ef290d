#include <gtest/gtest.h>

#include "services/cookie_list.h"
#include "services/url_parts.h"

namespace services {
namespace {

TEST(UrlParts, Host) {
  struct Case {
    const char* url;
    bool keepPort;
    const char* host;
  } cases[] = {
      {"HTTP://MyServer:8080/x", false, "myserver"},
      {"HTTP://MyServer:8080/x", true, "myserver:8080"},
      {"myserver/a", false, "myserver"},
      {"https://Secure.Example/p?q", false, "secure.example"},
      {"http://h", false, "h"},
      {"http://h?x=1", false, "h?x=1"},  // no "/" before the query: the query sticks to the host
      {"see http://h:81/", true, "h:81"},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlHost(c.url, c.keepPort), c.host) << c.url << " " << c.keepPort;
}

TEST(UrlParts, Port) {
  struct Case {
    const char* url;
    int port;
  } cases[] = {
      {"http://h:8080/", 8080}, {"https://h/", 443},  {"http://h/", 80},          {"h/x", 80},
      {"HTTPS://h/", 443},      {"http://h:x/", 0},   {"http://h:\xA3\xB8\xA3\xB1/", 81},  // full-width digits
      {"http://h:81a/", 81},    {"https://h:1:2/", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlPort(c.url), c.port) << c.url;
}

TEST(UrlParts, Path) {
  struct Case {
    const char* url;
    const char* path;
  } cases[] = {
      {"http://myserver", "/"},
      {"http://MyServer/A/b?c=1", "/A/b?c=1"},
      {"http://myserver:81/p", "/p"},
      {"myserver/a#f", "/a#f"},
      {"https://h/\xB2\xBB?q=\xB2\xBB", "/\xB2\xBB?q=\xB2\xBB"},  // "h" is not looked for in "https"
      {"http://tp/x", "/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlPath(c.url), c.path) << c.url;
}

TEST(CookieList, Merge) {
  struct Case {
    const char* older;
    const char* newer;
    const char* merged;
  } cases[] = {
      {"a=1; b=2", "b=3; c=deleted", "b=3; a=1"},
      {"x=1", "", "x=1"},
      {"a=1; a=2", "", "a=1"},
      {"", "", ""},
      {"", "n = 1 ;m=\xA1\xA1" "2", "n=1; m=2"},  // spaces, also full-width ones, go
      {"a=1", "b=1; b=2; b=1", "b=1; b=2; a=1"},  // same name twice stays; exact repeats go
      {"a=deleted", "", ""},
      {"a=1;b=2", "a=deleted", "b=2"},  // the reply's deletion hides the old value too
  };
  for (const auto& c : cases) EXPECT_EQ(MergeCookies(c.older, c.newer), c.merged) << c.older << " | " << c.newer;
}

TEST(CookieList, NameAndLookUp) {
  EXPECT_EQ(CookieName(" sid =abc=d"), "sid");
  EXPECT_EQ(CookieName(" flag "), "flag");
  EXPECT_TRUE(HasCookieNamed({"a=1", "sid=2"}, "sid"));
  EXPECT_FALSE(HasCookieNamed({"a=1", "SID=2"}, "sid"));
  EXPECT_FALSE(HasCookieNamed({}, ""));
}

TEST(CookieList, FromHeaders) {
  struct Case {
    const char* headers;
    const char* cookies;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\nSet-Cookie:  c=3 \r\n\r\n", "a=1; b=2; c=3"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", ""},
      {"", ""},
      {"HTTP/1.1 200 OK\r\nSet-Cookie: ; path=/\r\n\r\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CookiesFromHeaders(c.headers), c.cookies) << c.headers;
}

TEST(CookieList, NormalizeSetCookie) {
  struct Case {
    const char* headers;
    const char* normalized;
  } cases[] = {
      {"set-cookie: a=1\r\nSET-COOKIE: b=2\r\nSet-Cookie: c=3", "Set-Cookie: a=1\r\nSet-Cookie: b=2\r\nSet-Cookie: c=3"},
      {"X-Set-cookie-Note: sEt-CoOkIe", "X-Set-Cookie-Note: Set-Cookie"},
      {"set-cookieset-cookie", "Set-CookieSet-Cookie"},
      {"set-cookie", "Set-Cookie"},
      {"set-cooki", "set-cooki"},
      {"", ""},
      // After a lead byte, "s" is the second byte of a character: no match
      // begins there, and the walk goes on behind the character.
      {"\x81set-cookie", "\x81set-cookie"},
      {"\x81\x81set-cookie", "\x81\x81Set-Cookie"},
      {"\xD6\xD0set-cookie\xB9\xFA", "\xD6\xD0Set-Cookie\xB9\xFA"},
      {"\x81 set-cookie", "\x81 Set-Cookie"},  // a lead byte without a trail byte is one character
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeSetCookie(c.headers), c.normalized) << c.headers;

  // A header block as large as a transfer allows, every line a cookie.
  rt::Text block, expected;
  while (block.size() < 300 * 1024) {
    block += "sET-cOOKIE: k=v\r\n";
    expected += "Set-Cookie: k=v\r\n";
  }
  EXPECT_EQ(NormalizeSetCookie(block), expected);
}

}  // namespace
}  // namespace services
