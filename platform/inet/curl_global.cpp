#include "platform/inet/curl_global.h"

#include <curl/curl.h>

namespace inet {

void InitCurl() {
  static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)done;
}

}  // namespace inet
