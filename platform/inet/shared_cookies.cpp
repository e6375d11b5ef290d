#include "platform/inet/shared_cookies.h"

#include <mutex>

#include "platform/inet/curl_global.h"

namespace inet {
namespace {

std::mutex locks[CURL_LOCK_DATA_LAST];

void Lock(CURL*, curl_lock_data data, curl_lock_access, void*) { locks[data].lock(); }
void Unlock(CURL*, curl_lock_data data, void*) { locks[data].unlock(); }

}  // namespace

CURLSH* SharedCookies() {
  static CURLSH* const share = [] {
    InitCurl();
    CURLSH* s = curl_share_init();
    curl_share_setopt(s, CURLSHOPT_LOCKFUNC, Lock);
    curl_share_setopt(s, CURLSHOPT_UNLOCKFUNC, Unlock);
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    return s;
  }();
  return share;
}

}  // namespace inet
