// The greeting and quotation lines of the home page, with a quotation service
// on 127.0.0.1.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>

#include "platform/runtime/app.h"
#include "platform/runtime/date_time.h"
#include "platform/runtime/window.h"
#include "shell/globals.h"
#include "shell/greeting.h"
#include "tests/support/gui_app.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::HttpReply;
using test_support::HttpRequest;
using test_support::LoopbackHttpServer;

// The service's reply is UTF-8; the program shows it as GBK.
const char* const kQuoteUtf8 = reinterpret_cast<const char*>(u8"山高月小，\r\n水落石出。\n—— 苏轼");
const char kQuoteGbk[] = "山高月小，\r\n水落石出。\n—— 苏轼";

rt::Unit Main(const char* unit) { return rt::Unit("MainWindow", unit); }

class GreetingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = std::make_unique<test::TempDir>();
    setenv("ASSISTANT_PROGRAM_DIR", dir->Path().c_str(), 1);
    test_support::EnsureGuiApplication();
    ASSERT_TRUE(rt::LoadWindow("MainWindow"));
  }
  static void TearDownTestSuite() { dir.reset(); }

  void SetUp() override {
    server = std::make_unique<LoopbackHttpServer>([](const HttpRequest&) {
      return HttpReply(200, kQuoteUtf8, {{"Content-Type", "text/plain; charset=utf-8"}});
    });
    UseQuotationService(server->Url("/?encode=text"));
    UserNickname = "小林";
  }

  static void UseQuotationService(const std::string& url) {
    std::ofstream(dir->File("lvconfig.ini"), std::ios::binary)
        << "[Lumvale helper]\r\nskin=skin_a\r\nquote=" << url << "\r\n";
  }

  // The phrase now; a run that crosses an hour may see the next one too.
  static bool IsPhraseNow(const rt::Text& greeting, const rt::Text& nickname) {
    return greeting == GreetingPhrase(rt::DateTimeText(rt::Now())) + nickname ||
           greeting == GreetingPhrase(rt::DateTimeText(before)) + nickname;
  }

  void RememberTime() { before = rt::Now(); }

  static inline std::unique_ptr<test::TempDir> dir;
  static inline rt::DateTime before;
  std::unique_ptr<LoopbackHttpServer> server;
};

TEST_F(GreetingTest, GreetsByTheHourAndShowsTheQuotationExactly) {
  RememberTime();
  EXPECT_EQ(UpdateGreeting(), 0);
  EXPECT_TRUE(IsPhraseNow(Main("标签EX_问候语").Caption(), "小林")) << Main("标签EX_问候语").Caption();
  EXPECT_EQ(Main("标签EX_问候语1").Caption(), kQuoteGbk);
  ASSERT_EQ(server->Requests().size(), 1u);
  EXPECT_EQ(server->Requests()[0].method, "GET");
  EXPECT_EQ(server->Requests()[0].target, "/?encode=text");
}

TEST_F(GreetingTest, EmptyNicknameLeavesThePhraseAlone) {
  UserNickname.clear();
  RememberTime();
  UpdateGreeting();
  EXPECT_TRUE(IsPhraseNow(Main("标签EX_问候语").Caption(), "")) << Main("标签EX_问候语").Caption();
}

TEST_F(GreetingTest, FailedRequestEmptiesOnlyTheQuotation) {
  std::string closed;
  {
    LoopbackHttpServer gone([](const HttpRequest&) { return HttpReply(200, "x"); });
    closed = gone.Url("/?encode=text");
  }
  UseQuotationService(closed);
  Main("标签EX_问候语").SetCaption("你好");
  Main("标签EX_问候语1").SetCaption("旧的一句");
  RememberTime();
  UpdateGreeting();
  EXPECT_TRUE(IsPhraseNow(Main("标签EX_问候语").Caption(), "小林"));
  EXPECT_EQ(Main("标签EX_问候语1").Caption(), "");
}

// Only a successful reply of plain text is a quotation; any other reply
// empties the line as a failed request does.
TEST_F(GreetingTest, OnlyASuccessfulPlainTextReplyIsAQuotation) {
  const std::string errorPage = "<html><body><h1>503 Service Unavailable</h1></body></html>";
  struct Case {
    const char* what;
    int status;
    test_support::HeaderList headers;
    std::string body;
    bool shown;
  } cases[] = {
      {"plain text", 200, {{"Content-Type", "text/plain; charset=utf-8"}}, kQuoteUtf8, true},
      {"type in other case", 200, {{"content-type", "Text/Plain;charset=UTF-8"}}, kQuoteUtf8, true},
      {"no type named", 200, {}, kQuoteUtf8, true},
      {"error page", 503, {{"Content-Type", "text/html"}}, errorPage, false},
      {"error as plain text", 500, {{"Content-Type", "text/plain"}}, "Internal Server Error", false},
      {"not found without a type", 404, {}, "Not Found", false},
      {"page of HTML", 200, {{"Content-Type", "text/html; charset=utf-8"}}, errorPage, false},
      {"JSON", 200, {{"Content-Type", "application/json"}}, "{\"hitokoto\":\"x\"}", false},
      {"type that only begins like text", 200, {{"Content-Type", "text/plainly"}}, "x", false},
  };
  for (const auto& c : cases) {
    LoopbackHttpServer peer([&c](const HttpRequest&) { return HttpReply(c.status, c.body, c.headers); });
    UseQuotationService(peer.Url("/?encode=text"));
    Main("标签EX_问候语1").SetCaption("旧的一句");
    UpdateGreeting();
    EXPECT_EQ(Main("标签EX_问候语1").Caption(), c.shown ? kQuoteGbk : "") << c.what;
  }
}

TEST_F(GreetingTest, TimerTickUpdatesFromAThreadOfItsOwn) {
  Main("标签EX_问候语").SetCaption("你好");
  Main("标签EX_问候语1").SetCaption("");
  RememberTime();
  OnGreetingTimer();  // returns at once; the thread writes through the main thread
  for (int i = 0; i < 200 && Main("标签EX_问候语1").Caption().empty(); ++i) rt::WaitProcessing(50);
  EXPECT_EQ(Main("标签EX_问候语1").Caption(), kQuoteGbk);
  EXPECT_TRUE(IsPhraseNow(Main("标签EX_问候语").Caption(), "小林"));
}

}  // namespace
