#pragma once
// Files with more than one name, by inode: a size seen through one name is
// every name's. Kept for those files only (the writer's alone; queries never
// read it), so a tree of single names costs nothing here.
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class LinkedFiles {
 public:
  struct Names {
    std::vector<uint32_t> ids;  // live entries last seen with this inode and more than one link
    uint32_t links = 0;         // the most links seen
    uint32_t looked_for = 0;    // every name in our folders was looked for at this link count
    uint32_t tried = 0;         // the nearest folders were looked in at this link count
  };

  // An entry seen with this inode and links > 1 (it leaves the inode it had).
  void Note(uint32_t id, uint64_t ino, uint32_t links);
  // An entry removed, or seen with one link.
  void Forget(uint32_t id);
  bool Has(uint32_t id) const { return inode_of_.count(id) != 0; }
  uint64_t InodeOf(uint32_t id) const { return inode_of_.at(id); }
  const Names* Find(uint64_t ino) const;
  // The names of ino were looked for at this link count: in every folder
  // (whole), or in the nearest ones.
  void LookedFor(uint64_t ino, uint32_t links, bool whole);
  // Whether the names of ino seen so far are fewer than its links, and not
  // looked for at that count (in every folder; nearest: in the nearest too).
  bool Missing(uint64_t ino, uint32_t links, bool nearest = false) const;

  // The index was compacted: entry id is now id_map[id] (kNone: gone).
  void Renumber(const std::vector<uint32_t>& id_map);
  // Entries appended at base (a staged index's).
  void Append(const LinkedFiles& staged, uint32_t base);
  const std::unordered_map<uint64_t, Names>& ByInode() const { return by_inode_; }

 private:
  std::unordered_map<uint64_t, Names> by_inode_;
  std::unordered_map<uint32_t, uint64_t> inode_of_;
};

}  // namespace engine
