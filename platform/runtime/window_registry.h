// The runtime's own view of loaded windows (not for the program's code).
#pragma once
#include <cstddef>

#include "types.h"

namespace rt {

std::size_t LoadedWindowCount();

}  // namespace rt

namespace rt {
// Whether some caller registered a window message under this name.
bool IsRegisteredWindowMessage(const Text& name);
}  // namespace rt
