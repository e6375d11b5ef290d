#include "chatbot_client.h"

#include <algorithm>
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
  rt::Bytes reply = services::ChatbotWebRequest(Endpoint, 1, GbkToUtf8(body), std::nullopt, nullptr, {}, nullptr,
                                                false, {}, {}, kMaxChatbotReplyBytes);
  return Utf8ReplyToGbk(rt::ToText(reply));
}

rt::Text ChatbotClient::ParseReply(const rt::Text& reply, ChatbotReply& record) {
  // The reply is parsed once and every field read from the parsed value.
  Reader.Load(reply);
  rt::Text code = Reader.GetLoadedValue("code");
  auto item = [&](int k, const char* member) {
    return Reader.GetLoadedValue("list." + std::to_string(k) + "." + member);
  };
  if (code == "100000") {
    record.Code = code;
    record.Text = Reader.GetLoadedValue("text");
  } else if (code == "200000") {
    record.Code = code;
    record.Text = Reader.GetLoadedValue("text");
    record.Url = Reader.GetLoadedValue("url");
  } else if (code == "302000" || code == "308000") {
    record.Code = code;
    record.Text = Reader.GetLoadedValue("text");
    // The item count is how often "detailurl" occurs in the reply, which each
    // item carries once; stray words elsewhere add no items beyond the list.
    int n = std::min(CountOccurrences(reply, "detailurl"), Reader.LoadedArrayLength("list"));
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
  Reader.Unload();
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
