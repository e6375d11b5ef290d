// The program's process-wide globals: created before the start-up routine,
// destroyed by the exit callback.
#pragma once
#include <atomic>

#include "chat/chat_view.h"
#include "chat/chatbot_client.h"
#include "platform/runtime/types.h"
#include "platform/runtime/window.h"
#include "tray.h"
#include "services/json_document.h"
#include "tween_animation.h"

extern int TrayIconAdded;
extern TrayIconData* TrayIcon;
extern TrayBinding* TrayOwner;
extern rt::WindowProc SavedWindowProc;
extern unsigned TrayRefreshMessage;
// Written by the engine thread, read by the main thread.
extern std::atomic<int> SearchEngineProcessId;
extern rt::Text UserNickname;
extern rt::Bytes UserAvatar;
extern rt::Text LastLookupReply;
extern TweenAnimation* Animator;
extern chat::ChatView* Transcript;
extern services::JsonDocument* LookupJson;
extern chat::ChatbotReply* LastChatbotReply;
extern chat::ChatbotClient* Chatbot;
extern int EnterHotKeyId;
extern int DeleteHotKeyId;
extern rt::Text SkinId;
extern rt::Text CustomSkinPath;

void InitAllGlobals();
void FreeAllGlobals();
void InitMainGlobals();
void FreeMainGlobals();
