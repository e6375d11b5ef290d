#include "chat/chatbot_client.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/inet/inet.h"
#include "tests/support/chatbot_peer.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_server.h"

namespace {

using chat::ChatbotClient;
using chat::ChatbotReply;

class ChatbotClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    client_.SetEndpoint(peer_.Endpoint());
    client_.SetKey("0123456789abcdef0123456789abcdef");
  }
  test_support::ChatbotPeer peer_;
  ChatbotClient client_;
};

TEST_F(ChatbotClientTest, BodyGoesByteForByteInUtf8) {
  ChatbotReply reply = client_.Ask("中 a&b=c%20", "host");
  auto requests = peer_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/openapi/api");
  EXPECT_EQ(requests[0].body,
            "&key=0123456789abcdef0123456789abcdef&info=\xE4\xB8\xAD a&b=c%20&userid=host&loc=");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(reply.Code, "100000");

  client_.Request("q", "", std::nullopt);
  client_.Request("q", "u", rt::Text("北京"));
  requests = peer_.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].body, "&key=0123456789abcdef0123456789abcdef&info=q&userid=");
  EXPECT_EQ(requests[2].body, "&key=0123456789abcdef0123456789abcdef&info=q&userid=u&loc=\xE5\x8C\x97\xE4\xBA\xAC");
}

TEST_F(ChatbotClientTest, RepliesByCode) {
  ChatbotReply text = client_.Ask("<b>你好</b>", "u");
  EXPECT_EQ(text.Code, "100000");
  EXPECT_EQ(text.Text, "你好！你说的是：<b>你好</b>");
  EXPECT_EQ(text.Url, "");
  EXPECT_EQ(text.NewsItems.size(), 1u);
  EXPECT_EQ(text.RecipeItems.size(), 1u);

  ChatbotReply link = client_.Ask("给我链接", "u");
  EXPECT_EQ(link.Code, "200000");
  EXPECT_EQ(link.Text, "为你找到以下链接");
  EXPECT_EQ(link.Url, "http://127.0.0.1/page?a=1&b=2");

  ChatbotReply recipes = client_.Ask("菜谱", "u");
  EXPECT_EQ(recipes.Code, "308000");
  ASSERT_EQ(recipes.RecipeItems.size(), 2u);
  EXPECT_EQ(recipes.RecipeItems[0].Name, "鱼香肉丝");
  EXPECT_EQ(recipes.RecipeItems[0].Info, "猪肉、木耳");
  EXPECT_EQ(recipes.RecipeItems[1].DetailUrl, "http://cook.example/2");
  EXPECT_EQ(recipes.RecipeItems[1].Icon, "");
  EXPECT_EQ(recipes.NewsItems.size(), 1u);
  EXPECT_EQ(recipes.NewsItems[0].Article, "");
}

TEST_F(ChatbotClientTest, NewsItemsByCountOfDetailUrl) {
  struct Case {
    const char* question;
    std::size_t items;
  } cases[] = {{"新闻0", 0}, {"新闻3", 3}, {"新闻30", 30}, {"多一个", 2}};
  for (const auto& c : cases) {
    ChatbotReply news = client_.Ask(c.question, "u");
    EXPECT_EQ(news.Code, "302000") << c.question;
    ASSERT_EQ(news.NewsItems.size(), c.items) << c.question;
    EXPECT_EQ(news.RecipeItems.size(), 1u);
    for (std::size_t i = 0; i < c.items && i < 2; ++i) {
      EXPECT_EQ(news.NewsItems[i].Article, "新闻标题" + std::to_string(i + 1));
      EXPECT_EQ(news.NewsItems[i].Source, "来源" + std::to_string(i + 1));
      EXPECT_EQ(news.NewsItems[i].DetailUrl, "http://news.example/" + std::to_string(i + 1));
      EXPECT_EQ(news.NewsItems[i].Icon, "http://127.0.0.1/i" + std::to_string(i + 1) + ".png");
    }
  }
  // The extra "detailurl" in the text adds no item beyond the list.
  ChatbotReply extra = client_.Ask("多一个", "u");
  ASSERT_EQ(extra.NewsItems.size(), 2u);
  EXPECT_EQ(extra.NewsItems[1].Article, "新闻标题2");
  EXPECT_EQ(client_.Ask("新闻30", "u").NewsItems[29].Article, "新闻标题30");
}

// Replies whose word count and list disagree: the items are the list's,
// never more, and never more than the words.
TEST_F(ChatbotClientTest, ItemCountIsBoundByTheList) {
  auto repeat = [](const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
  };
  const std::string two = "[{\"article\":\"a1\",\"detailurl\":\"u1\"},{\"article\":\"a2\",\"detailurl\":\"u2\"}]";
  const std::string many = "[" + repeat("{\"article\":\"a\",\"detailurl\":\"u\"},", 19999) +
                           "{\"article\":\"last\",\"detailurl\":\"u\"}]";
  const struct {
    const char* name;
    std::string reply;
    std::size_t news, recipes;
  } cases[] = {
      {"1000 stray words", "{\"code\":302000,\"text\":\"" + repeat("detailurl ", 1000) + "\",\"list\":" + two + "}",
       2, 1},
      {"stray words, no list", "{\"code\":302000,\"text\":\"" + repeat("DetailUrl", 1000) + "\"}", 0, 1},
      {"words as member names", "{\"code\":302000," + repeat("\"detailurl\":1,", 500) + "\"list\":[]}", 0, 1},
      {"list that is an object", "{\"code\":302000,\"list\":{\"0\":{\"detailurl\":\"u\"}}}", 0, 1},
      {"an item without the word", "{\"code\":302000,\"list\":[{\"article\":\"x\"}," + two.substr(1) + "}", 2, 1},
      {"recipes with stray words", "{\"code\":308000,\"text\":\"" + repeat("detailurl", 1000) + "\",\"list\":" + two + "}",
       1, 2},
      {"20000 real items", "{\"code\":302000,\"list\":" + many + "}", 20000, 1},
  };
  for (const auto& c : cases) {
    ChatbotReply record;
    client_.ParseReply(c.reply, record);
    EXPECT_EQ(record.NewsItems.size(), c.news) << c.name;
    EXPECT_EQ(record.RecipeItems.size(), c.recipes) << c.name;
  }
  ChatbotReply record;
  client_.ParseReply(cases[0].reply, record);
  ASSERT_EQ(record.NewsItems.size(), 2u);
  EXPECT_EQ(record.NewsItems[1].Article, "a2");
  EXPECT_EQ(record.NewsItems[1].DetailUrl, "u2");
  ChatbotReply many20000;
  client_.ParseReply(cases[6].reply, many20000);
  EXPECT_EQ(many20000.NewsItems.back().Article, "last");
}

TEST_F(ChatbotClientTest, FailuresGiveAnEmptyRecord) {
  for (const char* question : {"未知", "出错"}) {
    ChatbotReply reply = client_.Ask(question, "u");
    EXPECT_EQ(reply.Code, "") << question;
    EXPECT_EQ(reply.Text, "") << question;
    EXPECT_EQ(reply.NewsItems.size(), 1u);
  }
  ChatbotReply record;
  EXPECT_EQ(client_.ParseReply("{\"code\":40004}", record), "40004");
  EXPECT_EQ(record.Code, "");
}

// A reply past the client's cap is refused before it is parsed; one at the
// cap is read.
TEST_F(ChatbotClientTest, OversizeReplyIsRefusedUnparsed) {
  const std::string head = "{\"code\":100000,\"text\":\"";
  const std::string tail = "\"}";
  auto replyOf = [&](std::size_t size) { return head + std::string(size - head.size() - tail.size(), 'x') + tail; };
  const struct {
    const char* name;
    std::size_t size;
    bool chunked;
    const char* code;
  } cases[] = {
      {"at the cap", chat::kMaxChatbotReplyBytes, false, "100000"},
      {"one byte past the cap", chat::kMaxChatbotReplyBytes + 1, false, ""},
      {"far past the cap, chunked", chat::kMaxChatbotReplyBytes * 8, true, ""},
  };
  for (const auto& c : cases) {
    test_support::LoopbackHttpServer server([&](const test_support::HttpRequest&) {
      return c.chunked ? test_support::ChunkedHttpReply(200, replyOf(c.size), 65536)
                       : test_support::HttpReply(200, replyOf(c.size));
    });
    client_.SetEndpoint(server.Url("/openapi/api"));
    const ChatbotReply reply = client_.Ask("q", "u");
    EXPECT_EQ(reply.Code, c.code) << c.name;
    EXPECT_EQ(reply.Text.size(), *c.code ? c.size - head.size() - tail.size() : 0u) << c.name;
  }
}

// The key goes in the body: a redirect to another server is not followed.
TEST_F(ChatbotClientTest, RedirectElsewhereNeverReceivesTheKey) {
  test_support::ChatbotPeer elsewhere;
  test_support::LoopbackHttpServer endpoint([&](const test_support::HttpRequest&) {
    return test_support::HttpReply(307, "", {{"Location", elsewhere.Endpoint()}});
  });
  client_.SetEndpoint(endpoint.Url("/openapi/api"));
  EXPECT_EQ(client_.Ask("q", "u").Code, "");
  ASSERT_EQ(endpoint.Requests().size(), 1u);
  EXPECT_NE(endpoint.Requests()[0].body.find("0123456789abcdef"), std::string::npos);
  EXPECT_TRUE(elsewhere.Requests().empty());
}

TEST_F(ChatbotClientTest, RefusedConnection) {
  std::string endpoint;
  {
    test_support::ChatbotPeer gone;
    endpoint = gone.Endpoint();
  }
  client_.SetEndpoint(endpoint);
  EXPECT_EQ(client_.Request("q", "u"), "");
  EXPECT_EQ(client_.Ask("q", "u").Code, "");
}

TEST_F(ChatbotClientTest, ReplyThatNeverComes) {
  inet::Settings settings = inet::CurrentSettings();
  inet::Settings shorter = settings;
  shorter.receiveTimeoutSeconds = 1;
  inet::SetSettings(shorter);
  test_support::LoopbackServer silent([](test_support::Connection& c) { c.DrainUntilClosed(); });
  client_.SetEndpoint(silent.Url("/openapi/api"));
  EXPECT_EQ(client_.Ask("q", "u").Code, "");
  inet::SetSettings(settings);
}

}  // namespace
