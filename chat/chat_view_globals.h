// The transcript view's module state, made at program start and freed by the
// exit clean-up.
#pragma once
#include <functional>
#include <vector>

#include "platform/runtime/types.h"

namespace chat {

// Something the view can wait for before it scrolls: true once signalled.
using WaitHandle = std::function<bool()>;

// What ChatView::ScrollToBottom waits for, in order; nothing adds to it.
extern std::vector<WaitHandle>* WaitHandles;

// What decoding puts in place of each emoticon id; nothing sets it.
extern rt::Text EmoticonReplacement;

void InitChatViewGlobals();
void FreeChatViewGlobals();

}  // namespace chat
