// Splitting a request URL into the host, port and object path it is sent to.
#pragma once
#include "platform/runtime/types.h"

namespace services {

// Host name, lower-case; with `keepPort`, followed by ":" and the port when
// the URL names one.
rt::Text UrlHost(const rt::Text& url, bool keepPort = false);
// The URL's port, else 443 for "https" and 80 for anything else.
int UrlPort(const rt::Text& url);
// The object path with query, at least "/".
rt::Text UrlPath(const rt::Text& url);

}  // namespace services
