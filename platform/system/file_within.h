// Reading a file only when it really lies inside a given folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/runtime/types.h"

namespace sys {

// The bytes of `path` (GBK) when it resolves, through every symbolic link,
// to a regular file inside `folder` of at most `maxBytes`; nothing otherwise.
std::optional<rt::Bytes> ReadFileWithin(const rt::Text& folder, const rt::Text& path, std::size_t maxBytes);
// The size of `path` when it resolves to a regular file inside `folder`, as
// ReadFileWithin would read it; nothing otherwise. Nothing is read.
std::optional<std::uint64_t> FileSizeWithin(const rt::Text& folder, const rt::Text& path);

}  // namespace sys
