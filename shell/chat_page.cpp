#include "chat_page.h"

#include <algorithm>
#include <vector>

#include "built_in.h"
#include "chat/chat_bubble.h"
#include "chat/chat_time.h"
#include "globals.h"
#include "platform/runtime/app.h"
#include "platform/runtime/msgbox.h"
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

// Said when the transcript's page cannot be written (a full disk, a page
// file that is no file, a folder that may not be written): the view shows
// only what the page holds, so the question stays in the input to be sent
// again.
const char kQuestionNotSent[] = "聊天记录无法保存，问题未发送（磁盘已满或不可写）";
const char kAnswerNotShown[] = "聊天记录无法保存，回答未能显示（磁盘已满或不可写）";
constexpr unsigned kWarningIcon = 48;

rt::Text BotBubble(const rt::Text& text) { return chat::BuildChatBubble("1", 1, "", "pic_tl.png", kBotNick, text, -1); }

// The answer's bubbles in one page write; false when the page could not
// take them. Bubbles are built, and their long texts rewritten, while the
// window goes on answering.
bool AppendAnswer(const chat::ChatbotReply& reply) {
  std::vector<rt::Text> texts;
  if (reply.Code == "100000") {
    texts.push_back(reply.Text);
  } else if (reply.Code == "200000") {
    texts.push_back("[链接]" + reply.Url);
  } else if (reply.Code == "302000") {
    for (std::size_t i = 0; i < std::min(reply.NewsItems.size(), kShownNewsItems); ++i) {
      const chat::ChatbotNewsItem item = reply.NewsItems[i];
      texts.push_back(item.Article + "\r\n链接：" + item.DetailUrl + "\r\n来自：" + item.Source + "\r\n");
    }
  }
  if (texts.empty()) return true;
  std::vector<rt::Text> bubbles(texts.size());
  rt::RunWhileProcessing([&] {
    for (std::size_t i = 0; i < texts.size(); ++i) bubbles[i] = BotBubble(texts[i]);
  });
  return Transcript->AppendHtmlList(bubbles);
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
  const rt::Text typed = Main(kInput).Caption();
  rt::Text question;
  rt::RunWhileProcessing([&] {
    question = chat::BuildChatBubble("0", 2, chat::ChatTimeText(now.hour, now.minute), "pic_ai.png", kUserNick, typed, -1);
  });
  // A question the transcript cannot show is not sent.
  if (!Transcript->AppendHtml(question)) {
    rt::MessageBox(kQuestionNotSent, kWarningIcon);
    sending = false;
    return;
  }
  rt::WaitProcessing(120);
  Transcript->ScrollToBottom();

  rt::Text userId = GetChatUserId();
  rt::Text info = Main(kInput).Caption();  // what was typed during the wait goes too
  *LastChatbotReply = Chatbot->Ask(info, userId);
  rt::ProcessPendingMessages();

  // An answer the transcript cannot show leaves the question to be asked again.
  if (AppendAnswer(*LastChatbotReply)) ClearSent(info);
  else rt::MessageBox(kAnswerNotShown, kWarningIcon);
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
