// libcurl's process-wide set-up, done once before the first handle.
#pragma once

namespace inet {

void InitCurl();

}  // namespace inet
