#pragma once
// The local file systems to index, from the mount table: block-device file
// systems only (no pseudo or network ones), fixed and/or removable disks.
#include <string>
#include <vector>

namespace engine {

std::vector<std::string> LocalVolumes(bool fixed, bool removable);

}  // namespace engine
