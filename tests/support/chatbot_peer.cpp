#include "chatbot_peer.h"

#include <cctype>
#include <cstdio>

namespace test_support {

namespace {

// JSON string literal of UTF-8 text.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string News(int n) {
  std::string list;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) list += ",";
    list += "{\"article\":" + Quote("新闻标题" + std::to_string(i)) + ",\"icon\":\"http://127.0.0.1/i" +
            std::to_string(i) + ".png\",\"source\":" + Quote("来源" + std::to_string(i)) +
            ",\"detailurl\":\"http://news.example/" + std::to_string(i) + "\"}";
  }
  return list;
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
bool Has(const std::string& text, const char* chinese, const char* english) {
  return Has(text, chinese) || Has(text, english);
}

}  // namespace

ChatbotPeer::ChatbotPeer()
    : server_([](const HttpRequest& r) {
        if (r.method != "POST" || r.target != "/openapi/api") return HttpReply(404, "no such service");
        const std::string question = Field(r.body, "info");
        if (Has(question, "出错", "error"))
          return HttpReply(500, "<html><body><h1>500 Internal Server Error</h1></body></html>",
                           {{"Content-Type", "text/html"}});
        return HttpReply(200, ReplyFor(question), {{"Content-Type", "application/json; charset=utf-8"}});
      }) {}

std::string ChatbotPeer::Field(const std::string& body, const std::string& name) {
  static const char* const kFields[] = {"&key=", "&info=", "&userid=", "&loc="};
  std::size_t at = body.find("&" + name + "=");
  if (at == std::string::npos) return {};
  at += name.size() + 2;
  std::size_t end = body.size();
  for (const char* f : kFields) {
    std::size_t next = body.find(f, at);
    if (next != std::string::npos && next < end) end = next;
  }
  return body.substr(at, end - at);
}

std::string ChatbotPeer::ReplyFor(const std::string& question) {
  if (Has(question, "链接", "link"))
    return "{\"code\":200000,\"text\":" + Quote("为你找到以下链接") + ",\"url\":\"http://127.0.0.1/page?a=1&b=2\"}";
  if (Has(question, "多一个", "more"))
    return "{\"code\":302000,\"text\":" + Quote("这是新闻，另见detailurl") + ",\"list\":[" + News(2) + "]}";
  if (Has(question, "新闻", "news")) {
    int n = 3;
    std::string digits;
    for (char c : question)
      if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    if (!digits.empty()) n = std::stoi(digits.substr(0, 5));
    return "{\"code\":\"302000\",\"text\":" + Quote("亲，已帮你找到相关新闻") + ",\"list\":[" + News(n) + "]}";
  }
  if (Has(question, "菜谱", "recipe"))
    return "{\"code\":308000,\"text\":" + Quote("亲，已帮你找到菜谱信息") +
           ",\"list\":[{\"name\":" + Quote("鱼香肉丝") + ",\"icon\":\"http://127.0.0.1/a.png\",\"info\":" +
           Quote("猪肉、木耳") + ",\"detailurl\":\"http://cook.example/1\"},{\"name\":" + Quote("宫保鸡丁") +
           ",\"icon\":\"\",\"info\":" + Quote("鸡肉、花生") + ",\"detailurl\":\"http://cook.example/2\"}]}";
  if (Has(question, "未知", "unknown")) return "{\"code\":40004,\"text\":\"limit\"}";
  return "{\"code\":100000,\"text\":" + Quote("你好！你说的是：" + question) + "}";
}

}  // namespace test_support
