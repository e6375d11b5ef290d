#include "chatbot_client.h"

#include <string>

#include "code_page_routines.h"
#include "services/web_request.h"

namespace chat {

const char kBuiltInChatbotEndpoint[] = "http://chat.lumvale.studio/openapi/api";
const char kBuiltInChatbotKey[] = "5b2e9f4c0d7a41e38c6f1a9b2d4e7c03";

rt::Text ChatbotClient::Request(const rt::Text& info, const rt::Text& userId,
                                const std::optional<rt::Text>& location) {
  // The service takes its fields unencoded: the text goes as it was typed.
  rt::Text body = "&key=" + ApiKey + "&info=" + info + "&userid=" + userId;
  if (location) body += "&loc=" + *location;
  rt::Bytes reply = services::ChatbotWebRequest(Endpoint, 1, GbkToUtf8(body));
  return Utf8ReplyToGbk(rt::ToText(reply));
}

rt::Text ChatbotClient::ParseReply(const rt::Text& reply, ChatbotReply& record) {
  rt::Text code = Reader.GetValue(reply, "code");
  auto item = [&](int k, const char* member) {
    return Reader.GetValue(reply, "list." + std::to_string(k) + "." + member);
  };
  if (code == "100000") {
    record.Code = code;
    record.Text = Reader.GetValue(reply, "text");
  } else if (code == "200000") {
    record.Code = code;
    record.Text = Reader.GetValue(reply, "text");
    record.Url = Reader.GetValue(reply, "url");
  } else if (code == "302000" || code == "308000") {
    record.Code = code;
    record.Text = Reader.GetValue(reply, "text");
    // The item count is how often "detailurl" occurs in the reply, which each
    // item carries once.
    int n = CountOccurrences(reply, "detailurl");
    if (code == "302000") {
      for (int k = 0; k < n; ++k)
        record.NewsItems.push_back({item(k, "article"), item(k, "icon"), item(k, "source"), item(k, "detailurl")});
      if (!record.NewsItems.empty()) record.NewsItems.erase(record.NewsItems.begin());
    } else {
      for (int k = 0; k < n; ++k)
        record.RecipeItems.push_back({item(k, "name"), item(k, "icon"), item(k, "info"), item(k, "detailurl")});
      if (!record.RecipeItems.empty()) record.RecipeItems.erase(record.RecipeItems.begin());
    }
  }
  return code;
}

bool ChatbotClient::SetKey(const rt::Text& key) {
  ApiKey = key;
  return true;
}

ChatbotReply ChatbotClient::Ask(const rt::Text& info, const rt::Text& userId, const rt::Text& location) {
  ChatbotReply record;
  ParseReply(Request(info, userId, location), record);
  return record;
}

}  // namespace chat
