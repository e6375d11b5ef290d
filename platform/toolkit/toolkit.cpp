#include "toolkit.h"

#include "platform/gdiplus/startup.h"

namespace tk {

void Startup() { gdiplus::Startup(); }

}  // namespace tk
