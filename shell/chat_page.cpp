#include "chat_page.h"

#include <algorithm>
#include <vector>

#include "built_in.h"
#include "chat/chat_bubble.h"
#include "chat/chat_time.h"
#include "globals.h"
#include "platform/runtime/app.h"
#include "platform/runtime/window.h"
#include "platform/system/clock.h"
#include "platform/system/folders.h"

namespace {

const char kMain[] = "MainWindow";
const char kInput[] = "编辑框EX_输入";
const char kUserNick[] = "<FONT color=FFFFFF> 澄翎 </FONT>";
const char kBotNick[] = "<FONT color=FFFFFF></FONT>";

// The window goes on processing messages while a question waits for its
// answer; a further send in that time (发送 or Enter) is ignored.
bool sending = false;

rt::Unit Main(const char* unit) { return rt::Unit(kMain, unit); }

void SetBarPicture(const char* box, const char* picture) { Main(box).SetPicture(BuiltIn(picture)); }

// A news reply shows its first items only: a long list would bury the
// conversation and cost the page its time.
const std::size_t kShownNewsItems = 10;

rt::Text BotBubble(const rt::Text& text) { return chat::BuildChatBubble("1", 1, "", "pic_tl.png", kBotNick, text, -1); }

void AppendBotBubble(const rt::Text& text) {
  rt::Text html = BotBubble(text);
  Transcript->AppendHtml(html);
}

// Empties the input of the question sent: what was typed after it while the
// answer was awaited stays. An input edited elsewhere stays whole.
void ClearSent(const rt::Text& sent) {
  const rt::Text now = Main(kInput).Caption();
  if (now.compare(0, sent.size(), sent) == 0) Main(kInput).SetCaption(now.substr(sent.size()));
}

void OnSendClick() {
  if (!Main(kInput).Caption().empty()) SendChatMessage();
}

void OnClearClick() { Transcript->Clear(); }

void OnSendButtonHoverIn() { SetBarPicture("图片框EX_fs", "chat_send_hover.png"); }
void OnSendButtonHoverOut() { SetBarPicture("图片框EX_fs", "chat_send.png"); }
void OnClearButtonHoverIn() { SetBarPicture("图片框EX_qk", "chat_clear_hover.png"); }
void OnClearButtonHoverOut() { SetBarPicture("图片框EX_qk", "chat_clear.png"); }
void OnTranscriptViewEvent() {}

}  // namespace

void RegisterChatPageHandlers() {
  rt::RegisterHandlers({
      {"OnSendClick", OnSendClick},
      {"OnSendButtonHoverIn", OnSendButtonHoverIn},
      {"OnSendButtonHoverOut", OnSendButtonHoverOut},
      {"OnClearClick", OnClearClick},
      {"OnClearButtonHoverIn", OnClearButtonHoverIn},
      {"OnClearButtonHoverOut", OnClearButtonHoverOut},
      {"OnTranscriptViewEvent", OnTranscriptViewEvent},
      {"OnHotKey", OnHotKey},
  });
}

void SendChatMessage() {
  if (sending) return;
  sending = true;
  sys::LocalTime now = sys::Now();
  rt::Text question = chat::BuildChatBubble("0", 2, chat::ChatTimeText(now.hour, now.minute), "pic_ai.png", kUserNick,
                                      Main(kInput).Caption(), -1);
  Transcript->AppendHtml(question);
  rt::WaitProcessing(120);
  Transcript->ScrollToBottom();

  rt::Text userId = GetChatUserId();
  rt::Text info = Main(kInput).Caption();  // what was typed during the wait goes too
  *LastChatbotReply = Chatbot->Ask(info, userId);
  rt::ProcessPendingMessages();

  if (LastChatbotReply->Code == "100000") {
    AppendBotBubble(LastChatbotReply->Text);
  } else if (LastChatbotReply->Code == "200000") {
    AppendBotBubble("[链接]" + LastChatbotReply->Url);
  } else if (LastChatbotReply->Code == "302000") {
    std::vector<rt::Text> bubbles;
    for (std::size_t i = 0; i < std::min(LastChatbotReply->NewsItems.size(), kShownNewsItems); ++i) {
      const chat::ChatbotNewsItem item = LastChatbotReply->NewsItems[i];
      bubbles.push_back(BotBubble(item.Article + "\r\n链接：" + item.DetailUrl + "\r\n来自：" + item.Source + "\r\n"));
    }
    Transcript->AppendHtmlList(bubbles);
  }
  ClearSent(info);
  rt::WaitProcessing(120);
  Transcript->ScrollToBottom();
  sending = false;
}

int OnHotKey(const rt::EventArgs& args) {
  if (args.a == EnterHotKeyId && Main("选择夹EX_主体").Number(rt::Prop::CurrentPage) == 5) {
    OnSendClick();
  } else if (args.a == DeleteHotKeyId) {
    OnClearClick();
  }
  return 0;
}

rt::Text GetChatUserId() {
  rt::Text name = sys::HostName();
  return name.size() < 16 ? name : rt::Text();
}
