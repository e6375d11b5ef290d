// A chatbot service on 127.0.0.1 speaking the service's protocol: POST
// /openapi/api with the fields key, info, userid and loc unencoded in a UTF-8
// body, answered with UTF-8 JSON. The reply follows the question (UTF-8):
//   contains "链接"            -> 200000 with a url
//   contains "新闻" and a number n (default 3) -> 302000 with n news items
//   contains "多一个"          -> 302000 of 2 items whose text names "detailurl" once more
//   contains "菜谱"            -> 308000 with two recipes
//   contains "未知"            -> an unknown code
//   contains "出错"            -> an HTML error page (status 500)
//   anything else              -> 100000 echoing the question
#pragma once
#include <string>
#include <vector>

#include "tests/support/loopback_http_server.h"

namespace test_support {

class ChatbotPeer {
 public:
  // On a free port.
  ChatbotPeer();

  int Port() const { return server_.Port(); }
  // The endpoint address, "http://127.0.0.1:<port>/openapi/api".
  std::string Endpoint() const { return server_.Url("/openapi/api"); }
  std::vector<HttpRequest> Requests() const { return server_.Requests(); }

  // The reply body (UTF-8) for one question, as served.
  static std::string ReplyFor(const std::string& question);
  // The field `name` of a body ("&key=...&info=..."): up to the next known field.
  static std::string Field(const std::string& body, const std::string& name);

 private:
  LoopbackHttpServer server_;
};

}  // namespace test_support
