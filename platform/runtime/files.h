// Whole-file operations and Windows file attributes on the program's paths (GBK).
#pragma once
#include <optional>

#include "types.h"

namespace rt {

// Windows attribute bits.
inline constexpr unsigned kAttrReadOnly = 0x1;
inline constexpr unsigned kAttrHidden = 0x2;
inline constexpr unsigned kAttrSystem = 0x4;
inline constexpr unsigned kAttrDirectory = 0x10;
inline constexpr unsigned kAttrArchive = 0x20;
inline constexpr unsigned kAttrNormal = 0x80;
inline constexpr unsigned kAttrInvalid = 0xFFFFFFFF;

bool FileExists(const Text& file);
// The whole file; empty when it is missing or unreadable.
Bytes ReadFile(const Text& file);
// The whole file; empty when it is missing, nothing when it exists but cannot be read.
std::optional<Bytes> TryReadFile(const Text& file);
// Replaces the file atomically (temporary file, fsync, rename), keeping its
// permissions and attributes. Refused for a read-only file. Nothing is left
// behind on failure.
bool WriteFile(const Text& file, const Bytes& data);
// Deletes the temporary files that WriteFile left beside `file` in a process
// that died during the write (its id no longer names a living process).
void RemoveStaleTemporaries(const Text& file);
// Refused for a directory or a read-only file.
bool DeleteFile(const Text& file);
// Read-only, hidden, system and archive are kept as the DOS attribute that
// file servers store with the file; other bits are ignored. Without extended
// attributes on the file system this succeeds and stores nothing.
bool SetFileAttributes(const Text& file, unsigned attributes);
// kAttrInvalid when missing; kAttrNormal when no other bit applies.
unsigned GetFileAttributes(const Text& file);

}  // namespace rt
