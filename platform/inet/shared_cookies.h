// The cookie store that every request without kNoCookies shares, as the
// platform keeps one per process.
#pragma once
#include <curl/curl.h>

namespace inet {

CURLSH* SharedCookies();

}  // namespace inet
