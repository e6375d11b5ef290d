// The runtime's own view of loaded windows (not for the program's code).
#pragma once
#include <cstddef>

#include "types.h"

namespace rt {

std::size_t LoadedWindowCount();
// Destroys every loaded window's native objects at exit, without events.
void ReleaseRuntime();

}  // namespace rt

namespace rt {
// Whether some caller registered a window message under this name.
bool IsRegisteredWindowMessage(const Text& name);
}  // namespace rt
