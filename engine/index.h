#pragma once
// The in-memory index: every file and folder name with its folder, size and
// kind, held in flat arrays so that a query is one pass over one buffer.
//
// Entry ids only grow: a new entry is appended after its folder, a removed
// one is marked dead and stays until the next rebuild, so an id taken by a
// query stays readable. Folders also have a folder number (the order in which
// they were added), which is what an entry names as its parent.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

constexpr uint32_t kNone = 0xFFFFFFFFu;

enum EntryFlag : uint8_t {
  kFolder = 1,
  kDead = 2,
  kRoot = 4,     // an indexed root; its name is its whole path; never a result
  kRawName = 8,  // the shown name differs from the folded one (see Add)
};

struct Index {
  // Per entry: the folded name, a zero byte, and for kRawName entries how
  // the shown name differs: 1 and the positions of upper-case ASCII
  // letters, or 2 and the whole shown name.
  std::string folded;
  std::vector<uint32_t> fold_off;  // entry i starts here; one extra at the end
  std::vector<uint32_t> parent;    // folder number, kNone for a root
  std::vector<uint64_t> size;      // a folder's size is the sum of the files under it
  std::vector<uint8_t> flags;
  std::vector<uint32_t> name_rank; // place in name order; kNone when not live

  // Per folder.
  std::vector<uint32_t> folder_entry;  // the folder's entry id (increasing)
  std::vector<int64_t> folder_mtime;   // modification time in ns when last listed
  std::vector<uint64_t> folder_ino;
  std::vector<uint32_t> folder_rank;   // place of its path in path order

  uint32_t ranked = 0;             // entries below this id have their rank

  uint32_t Count() const { return static_cast<uint32_t>(flags.size()); }
  bool Live(uint32_t id) const { return !(flags[id] & (kDead | kRoot)); }
  std::string_view Folded(uint32_t id) const {
    const char* p = folded.data() + fold_off[id];
    return {p, (flags[id] & kRawName) ? std::strlen(p) : fold_off[id + 1] - fold_off[id] - 1};
  }
  std::string Name(uint32_t id) const;
  uint32_t FolderOf(uint32_t entry) const;  // folder number of a folder entry, kNone if none
  std::string FolderPath(uint32_t folder) const;
  std::string FullPath(uint32_t id) const;

  // Appends an entry; returns its id, and for a folder its folder number in *folder.
  uint32_t Add(std::string_view name, std::string_view folded_name, uint32_t parent_folder, uint64_t size,
               uint8_t flags, int64_t mtime = 0, uint64_t ino = 0, uint32_t* folder = nullptr);
  void Reserve(size_t entries, size_t name_bytes, size_t folders);
  void ShrinkToFit();

  // Brings name_rank and folder_rank up to date with the entries
  // added and removed since the last call.
  void Rank();
  // Sums file sizes into their folders (after a whole build).
  void SumFolderSizes();
  // Marks dead every entry (from first_id on) whose folder is dead, and
  // adds the folder numbers of the folders among them to buried.
  void BuryOrphans(uint32_t first_id, std::vector<uint32_t>& buried);
  // Adds delta to the size of every folder from `folder` up to its root.
  void AddToFolders(uint32_t folder, int64_t delta);
};

// Name order: folded name, then shown name, then id.
bool NameLess(const Index& index, uint32_t a, uint32_t b);

}  // namespace engine
