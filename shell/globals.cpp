#include "globals.h"

#include "chat/chat_view_globals.h"

int TrayIconAdded = 0;
TrayIconData* TrayIcon = nullptr;
TrayBinding* TrayOwner = nullptr;
rt::WindowProc SavedWindowProc = nullptr;
unsigned TrayRefreshMessage = 0;
std::atomic<int> SearchEngineProcessId{0};
rt::Text UserNickname;
rt::Bytes UserAvatar;
rt::Text LastLookupReply;
TweenAnimation* Animator = nullptr;
chat::ChatView* Transcript = nullptr;
services::JsonDocument* LookupJson = nullptr;
chat::ChatbotReply* LastChatbotReply = nullptr;
chat::ChatbotClient* Chatbot = nullptr;
int EnterHotKeyId = 0;
int DeleteHotKeyId = 0;
rt::Text SkinId;
rt::Text CustomSkinPath;

void InitAllGlobals() {
  InitMainGlobals();
  chat::InitChatViewGlobals();
}

void FreeAllGlobals() {
  FreeMainGlobals();
  chat::FreeChatViewGlobals();
}

// Each global joins here in its place in the creation order.
void InitMainGlobals() {
  TrayIcon = new TrayIconData{};
  TrayOwner = new TrayBinding;
  Animator = new TweenAnimation;
  Transcript = new chat::ChatView;
  LookupJson = new services::JsonDocument;
  LastChatbotReply = new chat::ChatbotReply;
  Chatbot = new chat::ChatbotClient;
}

void FreeMainGlobals() {
  delete TrayIcon;
  TrayIcon = nullptr;
  delete TrayOwner;
  TrayOwner = nullptr;
  UserNickname.clear();
  delete Animator;
  Animator = nullptr;
  delete Transcript;
  Transcript = nullptr;
  UserAvatar.clear();
  LastLookupReply.clear();
  delete LookupJson;
  LookupJson = nullptr;
  delete LastChatbotReply;
  LastChatbotReply = nullptr;
  delete Chatbot;
  Chatbot = nullptr;
  SkinId.clear();
  CustomSkinPath.clear();
}
