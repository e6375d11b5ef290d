#include "toolkit.h"

#include "platform/gdiplus/startup.h"

namespace tk {

void Startup() { gdiplus::Startup(); }

void Shutdown() { gdiplus::Shutdown(); }

}  // namespace tk
