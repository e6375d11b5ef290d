#pragma once
// Applying what a check found. What takes time (walking new folders,
// sorting their names, finding their places in both orders, making room in
// the arrays) is done before the exclusive lock is taken; under it the
// staged entries are appended, removed ones marked, sizes moved up their
// folders and the new orders swapped in.
#include <cstdint>
#include <shared_mutex>
#include <vector>

#include "engine/check.h"
#include "engine/index.h"
#include "engine/walk.h"

namespace engine {

struct Applied {
  uint32_t first_new_folder = 0;  // folders from here on were added
  std::vector<uint32_t> removed_folders;
  std::vector<LookFor> look_for;  // names added whose inode has names not known yet
  size_t entries = 0;             // entries added, removed or resized
  uint64_t hold_ns = 0;           // how long the exclusive lock was held
};

// New folders walked beside the index: their entries, and per top entry
// the folder of ours it goes under (kNone for the entries below them).
struct Staged {
  Index entries;
  std::vector<uint32_t> outer;
};

// Folders that appear while the engine runs are walked, and what is new
// sorted, by this many threads: all of them would keep queries from the
// processors they need.
constexpr size_t kLiveWalkThreads = 2;

// The new folders of a diff, to be walked.
struct NewFolders {
  std::vector<WalkTop> tops;
  std::vector<uint32_t> parents;  // per top, the folder of ours it goes under
  bool Empty() const { return tops.empty(); }
};

// Moves the new folders out of diff (by the writer, which may read the index).
NewFolders TakeNewFolders(const Index& index, Diff& diff);
// Walks them into staged; needs nothing of the index, so it may run aside.
void WalkNew(const NewFolders& folders, bool sizes, Staged& staged);

// Called by the index's only writer. What staged holds (walked before) is
// added with what the diff adds; the diff's new folders are walked here.
Applied Apply(Index& index, std::shared_mutex& lock, const Diff& diff, bool sizes, Staged staged = {});

}  // namespace engine
