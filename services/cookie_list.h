// Cookie texts: items "name=value" joined by "; ".
#pragma once
#include <vector>

#include "platform/runtime/types.h"

namespace services {

// The reply's cookies (`newer`) first, then the older ones the reply did not
// set; spaces removed, "=deleted" items and exact repeats dropped.
rt::Text MergeCookies(const rt::Text& older, const rt::Text& newer);
// The text before the first "=", trimmed (the whole item when it has none).
rt::Text CookieName(const rt::Text& item);
bool HasCookieNamed(const std::vector<rt::Text>& items, const rt::Text& name);
// The name=value part of every "Set-Cookie" line of a raw header text.
rt::Text CookiesFromHeaders(const rt::Text& rawHeaders);
// Every "Set-Cookie" in a raw header text, in any mix of ASCII case, written
// as "Set-Cookie"; a match never begins on the second byte of a character.
rt::Text NormalizeSetCookie(const rt::Text& rawHeaders);

}  // namespace services
