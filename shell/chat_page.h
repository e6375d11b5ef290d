// The AI assistant page: sending a question, showing the chatbot's answer as
// bubbles, and the Enter and Delete hot keys.
#pragma once
#include "platform/runtime/values.h"

// Registers the page's handlers by the names the main window's template uses.
void RegisterChatPageHandlers();

// Sends the input box's content and shows the question and the answer. When
// the transcript cannot take the question nothing is sent, and when it cannot
// take the answer the question stays in the box; one message says which.
void SendChatMessage();
// The hot-key event with the id of the key pressed (in `args.a`).
int OnHotKey(const rt::EventArgs& args);
// The host name when it fits the 16 bytes the service's user id allows; empty otherwise.
rt::Text GetChatUserId();
