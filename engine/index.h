#pragma once
// The in-memory index: every file and folder name with its folder, size and
// kind, held in flat arrays so that a query is one pass over one buffer,
// and the two presorted orders that queries take their hits in.
//
// Entry ids only grow: a new entry is appended, a removed one is marked dead
// and stays until the next rebuild, so an id taken by a query stays
// readable. Folders also have a folder number (the order in which they were
// added), which is what an entry names as its parent.
//
// Queries read under the engine's shared lock. The one writer changes what
// queries read only under the exclusive lock; what only it reads (the child
// lists) it changes freely.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/linked.h"
#include "engine/name_order.h"

namespace engine {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kBigSize = 0xFFFFFFFFu;

enum EntryFlag : uint8_t {
  kFolder = 1,
  kDead = 2,
  kRoot = 4,     // an indexed root; its name is its whole path; never a result
  kRawName = 8,  // the shown name differs from the folded one (see Add)
};

struct Index;

// Per block of kGramBlock entries, the byte triples their folded names
// hold, each hashed to one of kGramWords * 64 bits: a query passes over
// the blocks that lack a triple of its words. A block is two words of a
// query's hit bits.
constexpr uint32_t kGramBlock = 128;
constexpr uint32_t kGramWords = 32;
inline uint32_t GramBit(uint8_t a, uint8_t b, uint8_t c) {
  return ((uint32_t(a) << 16 | uint32_t(b) << 8 | c) * 0x9E3779B1u) >> 21;  // 2048 bits
}
// Sets the bits of the triples of one folded name in a block's words.
inline void AddGrams(std::string_view folded, uint64_t* block) {
  for (size_t i = 0; i + 2 < folded.size(); ++i) {
    uint32_t bit = GramBit(folded[i], folded[i + 1], folded[i + 2]);
    block[bit / 64] |= uint64_t(1) << (bit % 64);
  }
}

// Spare room for the arrays queries read, made (by copying) outside the
// lock, so that appending under it never copies the index.
struct Growth {
  bool any = false;
  std::string folded;
  std::vector<uint32_t> fold_off, parent, size, folder_entry;
  std::vector<uint64_t> folder_ino, grams;
  std::vector<uint8_t> flags;
  std::vector<int64_t> folder_mtime;
};

struct Index {
  // Per entry: the folded name, a zero byte, and for kRawName entries how
  // the shown name differs: 1 and the positions (plus one) of upper-case
  // ASCII letters, or 2 and the whole shown name. That zero is the entry's
  // only one: a scan counts the entries it passes by the zeros.
  std::string folded;
  std::vector<uint32_t> fold_off{0};  // entry i starts here; one extra at the end
  std::vector<uint32_t> parent;       // folder number, kNone for a root
  // A folder's size is the sum of the files under it. Sizes of 4 GiB or
  // more (most of them folders') are kBigSize here and whole in big_size.
  std::vector<uint32_t> size;
  std::unordered_map<uint32_t, uint64_t> big_size;
  std::vector<uint8_t> flags;
  // kGramWords per block of entries; empty or short when not made (a query
  // then looks at every name).
  std::vector<uint64_t> grams;

  // Per folder.
  std::vector<uint32_t> folder_entry;  // the folder's entry id (increasing)
  std::vector<int64_t> folder_mtime;   // modification time in ns when last listed
  std::vector<uint64_t> folder_ino;

  // The orders: live entries by name, live folders by path (a folder, then
  // its subfolders' trees in name order) with each folder's place in it.
  NameOrder by_name;
  std::vector<uint32_t> folder_order;
  std::vector<uint32_t> folder_pos;  // kNone when dead

  // Writer only. The children a walk appended together are the ids
  // child_first .. child_first + child_count - 1; those added one by one
  // later are in more_children.
  std::vector<uint32_t> child_first, child_count;
  std::unordered_map<uint32_t, std::vector<uint32_t>> more_children;
  uint32_t dead = 0;  // entries marked dead
  // Not saved: a loaded index learns them again as its folders are compared.
  LinkedFiles linked;

  uint32_t Count() const { return static_cast<uint32_t>(flags.size()); }
  uint32_t Folders() const { return static_cast<uint32_t>(folder_entry.size()); }
  bool Live(uint32_t id) const { return !(flags[id] & (kDead | kRoot)); }
  bool LiveFolder(uint32_t folder) const { return !(flags[folder_entry[folder]] & kDead); }
  std::string_view Folded(uint32_t id) const {
    const char* p = folded.data() + fold_off[id];
    return {p, (flags[id] & kRawName) ? std::strlen(p) : fold_off[id + 1] - fold_off[id] - 1};
  }
  uint64_t Size(uint32_t id) const { return size[id] != kBigSize ? size[id] : big_size.at(id); }
  void SetSize(uint32_t id, uint64_t value);
  std::string Name(uint32_t id) const;
  uint32_t FolderOf(uint32_t entry) const;  // folder number of a folder entry, kNone if none
  std::string FolderPath(uint32_t folder) const;
  std::string FullPath(uint32_t id) const;
  uint32_t RootOf(uint32_t folder) const;
  // The live children of a folder (not in any order).
  void Children(uint32_t folder, std::vector<uint32_t>& out) const;

  // Appends an entry; returns its id, and for a folder its folder number in *folder.
  uint32_t Add(std::string_view name, std::string_view folded_name, uint32_t parent_folder, uint64_t size,
               uint8_t flags, int64_t mtime = 0, uint64_t ino = 0, uint32_t* folder = nullptr);
  // Appends a staged index whose top entries (parent kNone) go under the
  // folders outer_parent names; the staged folder numbers follow ours.
  void Append(const Index& staged, const std::vector<uint32_t>& outer_parent);
  Growth Grow(size_t entries, size_t name_bytes, size_t folders) const;
  // Has the system back the room that appending so much will write (in the
  // grown arrays, if any), so that doing it under the lock takes no page
  // faults. Reads and writes no element.
  void Prefault(const Growth& growth, size_t entries, size_t name_bytes, size_t folders) const;
  void Use(Growth& growth);  // swaps the grown arrays in; growth then holds the old ones
  void Reserve(size_t entries, size_t name_bytes, size_t folders);
  void ShrinkToFit();

  // Builds both orders and the blocks' triples from scratch (after a walk).
  void Order();
  // The triples of every block from first_block on (after a load or a
  // compaction); those before are kept.
  void MakeGrams(size_t first_block = 0);
  bool HasGrams() const { return grams.size() == size_t(Count() + kGramBlock - 1) / kGramBlock * kGramWords; }
  // The child lists and the dead count, from the entries (after a load).
  void CountChildren();
  // Adds delta to the size of every folder from `folder` up to its root.
  void AddToFolders(uint32_t folder, int64_t delta);

 private:
  void NoteChild(uint32_t folder, uint32_t id);
};

// Compares the folded names, then the shown names (ids are the last key of
// the name order; callers add them).
int CompareNames(const Index& a, uint32_t ia, const Index& b, uint32_t ib);
// Name order: folded name, then shown name, then id.
bool NameLess(const Index& index, uint32_t a, uint32_t b);

}  // namespace engine
