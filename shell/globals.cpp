#include "globals.h"

int TrayIconAdded = 0;
TrayIconData* TrayIcon = nullptr;
TrayBinding* TrayOwner = nullptr;
rt::WindowProc SavedWindowProc = nullptr;
unsigned TrayRefreshMessage = 0;
int SearchEngineProcessId = 0;
rt::Text UserNickname;
rt::Bytes UserAvatar;
rt::Text LastLookupReply;
TweenAnimation* Animator = nullptr;
services::JsonDocument* LookupJson = nullptr;
int EnterHotKeyId = 0;
int DeleteHotKeyId = 0;
rt::Text SkinId;
rt::Text CustomSkinPath;

void InitAllGlobals() { InitMainGlobals(); }

void FreeAllGlobals() { FreeMainGlobals(); }

// Each global joins here in its place in the creation order.
void InitMainGlobals() {
  TrayIcon = new TrayIconData{};
  TrayOwner = new TrayBinding;
  Animator = new TweenAnimation;
  LookupJson = new services::JsonDocument;
}

void FreeMainGlobals() {
  delete TrayIcon;
  TrayIcon = nullptr;
  delete TrayOwner;
  TrayOwner = nullptr;
  UserNickname.clear();
  delete Animator;
  Animator = nullptr;
  UserAvatar.clear();
  LastLookupReply.clear();
  delete LookupJson;
  LookupJson = nullptr;
  SkinId.clear();
  CustomSkinPath.clear();
}
