#include "chat_view_globals.h"

namespace chat {

std::vector<WaitHandle>* WaitHandles = nullptr;
rt::Text EmoticonReplacement;

void InitChatViewGlobals() { WaitHandles = new std::vector<WaitHandle>; }

void FreeChatViewGlobals() {
  delete WaitHandles;
  WaitHandles = nullptr;
  EmoticonReplacement.clear();
}

}  // namespace chat
