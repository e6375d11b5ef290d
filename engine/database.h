#pragma once
// The saved index: the index's arrays, a checksum over all of them, and a
// full check of the structure on load; a file that fails either is not used.
#include <string>

#include "engine/index.h"

namespace engine {

// Writes the index to a new file readable by its owner only, then renames
// it over path. False on any write error (the old file then stays).
bool SaveDatabase(const Index& index, const std::string& path);

// False when the file is missing, truncated, corrupt or not consistent.
bool LoadDatabase(const std::string& path, Index& index);

}  // namespace engine
