// Asks the chatbot web service one question and reads its JSON reply.
#pragma once
#include <cstddef>
#include <optional>

#include "chatbot_reply.h"
#include "services/script_json_reader.h"

namespace chat {

// The service's address and key when the configuration names none.
extern const char kBuiltInChatbotEndpoint[];
extern const char kBuiltInChatbotKey[];
// An answer is a few kilobytes and a news list a few hundred items; a longer
// reply is refused before anything parses it.
inline constexpr std::size_t kMaxChatbotReplyBytes = std::size_t{4} << 20;

class ChatbotClient {
 public:
  // The reply text (GBK) of one POST; empty on any failure. A location that
  // is given, even empty, is sent as the field loc.
  rt::Text Request(const rt::Text& info, const rt::Text& userId,
                   const std::optional<rt::Text>& location = std::nullopt);
  // Fills `reply` for the codes it knows; the reply's code text.
  rt::Text ParseReply(const rt::Text& reply, ChatbotReply& record);
  bool SetKey(const rt::Text& key);
  void SetEndpoint(const rt::Text& endpoint) { Endpoint = endpoint; }
  // Request (always with the location field), then ParseReply into a new record.
  ChatbotReply Ask(const rt::Text& info, const rt::Text& userId, const rt::Text& location = {});

 private:
  rt::Text ApiKey;
  services::ScriptJsonReader Reader;
  rt::Text Endpoint = kBuiltInChatbotEndpoint;
};

}  // namespace chat
