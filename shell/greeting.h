// The home page's greeting by the time of day and its quotation, written by a
// worker thread at start and at every tick of the greeting timer.
#pragma once
#include "platform/runtime/types.h"

void RegisterGreetingHandlers();

void OnGreetingTimer();
void GreetingThread();
int UpdateGreeting();

// The phrase for the hour that a runtime date-and-time text holds ("早上好,"
// for "...日8时..."); empty for a negative hour.
rt::Text GreetingPhrase(const rt::Text& dateTimeText);
// Whether a reply's raw header text is that of a quotation: a 2xx status and
// plain text (or no type named).
bool IsQuotationReply(const rt::Text& rawHeaders);
// [Lumvale helper] quote, or the built-in quotation service.
rt::Text QuotationUrl();
