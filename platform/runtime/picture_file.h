// Reading a picture file that a setting names or the user chose. Such a name
// can lead anywhere (a pipe nobody writes to, a device without end, a huge
// file), so only a regular file of a bounded size is read, and opening it
// never waits.
#pragma once
#include <cstddef>
#include <string>

#include "types.h"

namespace rt {

// Larger than any avatar or background picture a person uses.
inline constexpr std::size_t kMaxPictureFileBytes = std::size_t{64} << 20;

// The whole file; empty when it is missing or unreadable, not a regular file,
// or larger than kMaxPictureFileBytes.
Bytes ReadPictureFile(const Text& file);
// The same for a file system (UTF-8) path.
Bytes ReadPictureFileAt(const std::string& nativePath);

}  // namespace rt
