#include "globals.h"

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
  Animator = new TweenAnimation;
  LookupJson = new services::JsonDocument;
}

void FreeMainGlobals() {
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
