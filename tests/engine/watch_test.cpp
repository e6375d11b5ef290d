// The fanotify watcher while new folders are walked aside: events in folders
// the index does not hold yet are kept, and once those folders are merged and
// tracked they become changes for them; past the bound they count as lost.
// And beside the root: a copy made of links there asks nothing of the file
// system. fanotify needs CAP_SYS_ADMIN (the tests run as root in CI).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <shared_mutex>
#include <string>

#include "engine/check.h"
#include "engine/update.h"
#include "engine/walk.h"
#include "engine/watch.h"
#include "tests/engine/engine_process.h"
#include "tests/engine/tree.h"

namespace engine {
namespace {

using Named = std::set<std::pair<std::string, std::string>>;  // (folder path, entry name)

Named NamedPaths(const Index& index, const Changes& changes) {
  Named out;
  for (const auto& [folder, name] : changes.named) out.insert({index.FolderPath(folder), name});
  return out;
}

// Every live entry by path, with its size, to compare with a walk of the disk.
std::map<std::string, uint64_t> Listing(const Index& index) {
  std::map<std::string, uint64_t> out;
  for (uint32_t id = 0; id < index.Count(); ++id)
    if (index.Live(id)) out[index.FullPath(id)] = index.Size(id);
  return out;
}

void Append(const std::string& path, size_t bytes) { std::ofstream(path, std::ios::app) << std::string(bytes, 'x'); }

// An indexed root, empty at first, and a fanotify watcher tracking it.
class HeldEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    enginetest::MakeDir(root_);
    WalkInto(index_, {{root_, root_, true}}, true);
    index_.Order();
    watcher_.Start();
    if (std::string(watcher_.kind()) != "fanotify")
      GTEST_SKIP() << "fanotify is not allowed here (it needs CAP_SYS_ADMIN): its cases are untested";
    watcher_.Track(index_, 0);
  }

  // Makes a file in the root and reads events until its own has come: the
  // queue is in order, so every event before it has been read too.
  void ReadThrough(const std::string& marker, Changes& changes, bool& lost) {
    enginetest::WriteFile(root_ + "/" + marker, 0);
    EXPECT_TRUE(enginetest::Eventually([&] {
      watcher_.Read(index_, changes, lost);
      return NamedPaths(index_, changes).count({root_, marker}) == 1;
    })) << "no event for " << marker;
  }

  // The new folders a check of changes finds, walked aside as the engine
  // walks them; Merge puts them in, tracks them and replays what was held.
  struct Aside {
    Diff diff;
    Staged staged;
  };
  Aside WalkAside(const Changes& changes) {
    Aside aside;
    aside.diff = Check(index_, changes, true);
    NewFolders folders = TakeNewFolders(index_, aside.diff);
    EXPECT_FALSE(folders.Empty());
    WalkNew(folders, true, aside.staged);
    return aside;
  }
  Changes Merge(Aside aside, bool& lost) {
    Applied applied = Apply(index_, lock_, aside.diff, true, std::move(aside.staged));
    watcher_.Track(index_, applied.first_new_folder);
    Changes replayed;
    watcher_.Replay(index_, replayed, lost);
    return replayed;
  }
  void Update(const Changes& changes) { Apply(index_, lock_, Check(index_, changes, true), true); }

  enginetest::TempDir dir_;
  std::string root_ = dir_.path + "/root";
  Index index_;
  std::shared_mutex lock_;
  Watcher watcher_{"fanotify", {root_}};
};

// A folder made in the root, with files in it and in a subfolder; then,
// after the walk listed them, more files made and one grown. Only held
// events tell of the later ones: their folders were unknown when read.
TEST_F(HeldEvents, EventsInFoldersWalkedAsideAreReplayedOnceTracked) {
  struct Case {
    const char* what;
    bool hold;
  } cases[] = {{"held", true}, {"not held", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string top = root_ + "/new " + c.what, sub = top + "/sub";
    if (c.hold) watcher_.Hold();
    enginetest::MakeDir(top);
    enginetest::WriteFile(top + "/a", 1);
    enginetest::WriteFile(top + "/b", 2);
    enginetest::MakeDir(sub);
    enginetest::WriteFile(sub + "/c", 3);
    Changes changes;
    bool lost = false;
    ReadThrough(std::string("walk ") + c.what, changes, lost);
    ASSERT_EQ(NamedPaths(index_, changes).count({root_, "new " + std::string(c.what)}), 1u);
    Aside aside = WalkAside(changes);

    // Made while the walk's listings wait to be merged.
    enginetest::WriteFile(top + "/late", 4);
    enginetest::WriteFile(sub + "/later", 5);
    Append(top + "/a", 100);
    Changes during;
    ReadThrough(std::string("merge ") + c.what, during, lost);
    ASSERT_FALSE(lost) << "the queue overflowed";
    Update(during);
    Changes replayed = Merge(std::move(aside), lost);
    EXPECT_FALSE(lost);

    Named made = {{top, "a"}, {top, "b"}, {top, "sub"}, {sub, "c"}, {top, "late"}, {sub, "later"}};
    Named got = NamedPaths(index_, replayed);
    for (const auto& entry : made) EXPECT_EQ(got.count(entry), c.hold ? 1u : 0u) << entry.first << "/" << entry.second;

    Update(replayed);
    std::map<std::string, uint64_t> listed = Listing(index_);
    if (c.hold) {
      EXPECT_EQ(listed, enginetest::OnDisk(root_));
    } else {  // dropped when read: the index keeps what the walk saw
      EXPECT_EQ(listed.count(top + "/late"), 0u);
      EXPECT_EQ(listed[top + "/a"], 1u);
    }
  }
}

// Past the bound, held events are dropped and the replay says so (the
// engine then compares every folder). Events are read often while files
// are made, as the engine reads them: the kernel's queue is smaller than
// the bound.
TEST_F(HeldEvents, MoreEventsThanTheBoundAreLost) {
  constexpr int kFiles = 66000;  // one event each, beyond the 65,536 held
  constexpr int kBatch = 100;    // the file system is marked whole: other programs' events come too
  std::string top = root_ + "/many";
  watcher_.Hold();
  enginetest::MakeDir(top);
  Changes changes;
  bool lost = false;
  ReadThrough("walk", changes, lost);
  Aside aside = WalkAside(changes);
  for (int i = 0; i < kFiles; ++i) {
    close(open((top + "/f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    if (i % kBatch == kBatch - 1) watcher_.Read(index_, changes, lost);
  }
  ReadThrough("merge", changes, lost);
  ASSERT_FALSE(lost) << "the queue overflowed";
  Merge(std::move(aside), lost);
  EXPECT_TRUE(lost);
}

using BesideTheRoot = HeldEvents;

// A folder of the root copied as links to a folder beside it, as backup
// tools make snapshots: its new names there change no size here, so none is
// taken as a change and no folder is listed to find names; a file made in
// the root after it is seen.
TEST_F(BesideTheRoot, ACopyMadeOfLinksCostsNoLookUp) {
  std::string top = root_ + "/top", snapshot = dir_.path + "/snapshot";
  enginetest::MakeDir(top);
  for (int f = 0; f < 20; ++f) {
    std::string folder = top + "/folder " + std::to_string(f);
    enginetest::MakeDir(folder);
    for (int i = 0; i < 100; ++i) enginetest::WriteFile(folder + "/file " + std::to_string(i), i % 10);
  }
  Changes made;
  bool lost = false;
  ReadThrough("made", made, lost);
  Aside aside = WalkAside(made);
  Merge(std::move(aside), lost);
  ASSERT_EQ(Listing(index_), enginetest::OnDisk(root_));

  ASSERT_EQ(std::system(("cp -al '" + top + "' '" + snapshot + "'").c_str()), 0);
  Changes changes;
  ReadThrough("after the copy", changes, lost);
  ASSERT_FALSE(lost) << "the queue overflowed";
  EXPECT_TRUE(changes.outside.empty()) << changes.outside.size() << " files beside the root to look at";
  Diff diff = Check(index_, changes, true);
  EXPECT_EQ(diff.folders_listed, 0u);
  EXPECT_EQ(diff.added.size(), 1u);  // the file made after it
}

}  // namespace
}  // namespace engine
