// Reading a whole file whose name comes from outside: only a regular file of
// a bounded size is read, and opening it never waits.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "types.h"

namespace rt {

// The bytes of a regular file of at most maxBytes (file system path);
// nothing when it is missing, unreadable, of another kind, larger, or grew
// while it was read. `openFlags` are added to the open (O_NOFOLLOW, say).
std::optional<Bytes> ReadBoundedFileAt(const std::string& nativePath, std::size_t maxBytes, int openFlags = 0);

}  // namespace rt
