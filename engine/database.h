#pragma once
// The saved index: the index's arrays, a checksum over all of them, and a
// full check of the structure on load; a file that fails either is not used.
#include <string>

#include "engine/index.h"

namespace engine {

// The saved form of an index (read under the lock), and writing it to a
// new file readable by its owner only, then renamed over path (without the
// lock). False on any write error (the old file then stays).
std::string SerializeDatabase(const Index& index);
bool WriteDatabase(const std::string& bytes, const std::string& path);
bool SaveDatabase(const Index& index, const std::string& path);

// Removes what saves that were cut short left beside path: our own files
// named like path + ".XXXXXX" that hold the start of a database, or nothing.
void RemoveStaleSaves(const std::string& path);

// False when the file is missing, truncated, corrupt or not consistent.
bool LoadDatabase(const std::string& path, Index& index);

}  // namespace engine
