#include "greeting.h"

#include <cstdlib>

#include "config.h"
#include "entry.h"
#include "globals.h"
#include "platform/runtime/date_time.h"
#include "platform/runtime/ini.h"
#include "platform/runtime/window.h"
#include "services/text_helpers.h"
#include "services/text_search.h"
#include "services/web_request.h"

namespace {

const char kDefaultQuotationUrl[] = "https://v1.hitokoto.cn/?encode=text";
// A quotation is one line of text; a longer reply is refused unread.
constexpr std::size_t kMaxQuotationBytes = std::size_t{16} << 10;

rt::Unit Main(const char* unit) { return rt::Unit("MainWindow", unit); }

}  // namespace

void RegisterGreetingHandlers() { rt::RegisterHandlers({{"OnGreetingTimer", OnGreetingTimer}}); }

void OnGreetingTimer() { StartThread(GreetingThread); }

void GreetingThread() { UpdateGreeting(); }

int UpdateGreeting() {
  rt::Text phrase = GreetingPhrase(rt::DateTimeText(rt::Now()));
  if (!phrase.empty()) Main("标签EX_问候语").SetCaption(phrase + UserNickname);
  rt::Text headers;
  rt::Bytes reply = services::WebRequest(QuotationUrl(), 0, {}, std::nullopt, nullptr, {}, &headers, false, {}, {},
                                         true, kMaxQuotationBytes);
  // Anything else, an error page above all, is treated as a failed request.
  if (!IsQuotationReply(headers)) reply.clear();
  Main("标签EX_问候语1").SetCaption(services::Utf8ToGbk(reply));
  return 0;
}

bool IsQuotationReply(const rt::Text& rawHeaders) {
  const std::size_t space = rawHeaders.find(' ');
  const long status = space == rt::Text::npos ? 0 : std::strtol(rawHeaders.c_str() + space + 1, nullptr, 10);
  if (status < 200 || status > 299) return false;
  const rt::Text value = services::TextBetween(rawHeaders, "\r\nContent-Type:", "\r\n", 0, true);
  const rt::Text type = services::TrimSpaces(value.substr(0, value.find(';')));
  const rt::Text plain = "text/plain";
  return type.empty() || (type.size() == plain.size() && services::FindText(type, plain, 0, true) == 0);
}

rt::Text GreetingPhrase(const rt::Text& dateTimeText) {
  long hour = std::strtol(services::TextBetween(dateTimeText, "日", "时", 0, true).c_str(), nullptr, 10);
  if (hour >= 23) return "深夜了,";
  if (hour >= 17) return "晚上好,";
  if (hour >= 13) return "下午好,";
  if (hour >= 11) return "中午好,";
  if (hour >= 6) return "早上好,";
  if (hour >= 0) return "凌晨了,";
  return {};
}

rt::Text QuotationUrl() { return rt::ReadIni(ConfigPath(), "Lumvale helper", "quote", kDefaultQuotationUrl); }
