// What the chatbot answered to one question.
#pragma once
#include <vector>

#include "platform/runtime/types.h"

namespace chat {

struct ChatbotNewsItem {
  rt::Text Article;
  rt::Text Icon;
  rt::Text Source;
  rt::Text DetailUrl;
};

struct ChatbotRecipeItem {
  rt::Text Name;
  rt::Text Icon;
  rt::Text Info;
  rt::Text DetailUrl;
};

// A new record holds one empty item in each list; the list that a reply fills
// holds exactly the items read.
struct ChatbotReply {
  rt::Text Code;  // "100000", "200000", "302000" or "308000"; empty for any other
  rt::Text Text;
  rt::Text Url;
  std::vector<ChatbotNewsItem> NewsItems{1};
  std::vector<ChatbotRecipeItem> RecipeItems{1};
};

}  // namespace chat
