#include "globals.h"

int SearchEngineProcessId = 0;
rt::Text UserNickname;
rt::Bytes UserAvatar;
rt::Text LastLookupReply;
int EnterHotKeyId = 0;
int DeleteHotKeyId = 0;
rt::Text SkinId;
rt::Text CustomSkinPath;

void InitAllGlobals() { InitMainGlobals(); }

void FreeAllGlobals() { FreeMainGlobals(); }

void InitMainGlobals() {}

void FreeMainGlobals() {
  UserNickname.clear();
  UserAvatar.clear();
  LastLookupReply.clear();
  SkinId.clear();
  CustomSkinPath.clear();
}
