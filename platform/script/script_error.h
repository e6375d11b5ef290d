// The calling thread's error state of script calls (inside the layer).
#pragma once
#include "platform/runtime/types.h"

namespace script {

void SetLastError(const rt::Text& text);

}  // namespace script
