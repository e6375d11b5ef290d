#pragma once
// The names in our folders of files known only by inode (a file given a new
// name: no event names the ones it had). Folders are listed in the order of
// how near their own inode is to a wanted one, because file systems give a
// new file an inode near its folder's: the folder holding a name is most
// often among the first few hundred listed, out of any number.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/index.h"

namespace engine {

struct WantedInode {
  uint64_t ino;
  uint64_t dev;       // the file system it is on; only folders on it are listed
  uint32_t need;      // names of it not known yet
  bool bounded;       // looked for in the nearest kBoundedFolders folders only
};

// A change seen outside our folders (which may concern no name of ours)
// costs a look-up, never a walk.
constexpr size_t kBoundedFolders = 4096;

// Lists folders until every wanted inode has had `need` names found (found
// returns whether a name counts: one not known yet), or every folder on its
// file system was listed (bounded ones: the nearest kBoundedFolders).
// root_device gives the file system of an index root. Returns the folders listed.
size_t FindNames(const Index& index, const std::function<uint64_t(uint32_t root)>& root_device,
                 std::vector<WantedInode>& wanted,
                 const std::function<bool(uint64_t ino, uint32_t folder, const std::string& name)>& found);

}  // namespace engine
