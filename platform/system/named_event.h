// Named events as far as the program uses them: a marker that exists for as
// long as the process that created it lives.
#pragma once
#include <cstdint>

#include "platform/runtime/types.h"

namespace sys {

// A handle (non-zero) when another living process holds the event `name`;
// 0 otherwise. When it gives 0, this process holds the name from now on, so
// the look-up and the creation that follows are one step.
std::intptr_t OpenNamedEvent(const rt::Text& name);
// Creates the event (or opens the one this process holds); the handle lives
// until the process ends, when the system releases it.
std::intptr_t CreateNamedEvent(const rt::Text& name);

}  // namespace sys
