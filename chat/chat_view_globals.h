// The transcript view's module state, made at program start and freed by the
// exit clean-up.
#pragma once
#include <functional>
#include <vector>

namespace chat {

// Something the view can wait for before it scrolls: true once signalled.
using WaitHandle = std::function<bool()>;

// What ChatView::ScrollToBottom waits for, in order; nothing adds to it.
extern std::vector<WaitHandle>* WaitHandles;

void InitChatViewGlobals();
void FreeChatViewGlobals();

}  // namespace chat
