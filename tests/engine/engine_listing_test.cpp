// What a plain walk of the tree shows, the engine shows: folders it may not
// read, paths beyond the length the kernel takes at once, each name of a
// file with several, what changes in a folder moved in while it is walked;
// and the rows of a result stay readable while the index is built anew.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/watch.h"
#include "tests/engine/engine_process.h"
#include "tests/engine/tree.h"

namespace {

using enginetest::EngineProcess;
using enginetest::Eventually;
using enginetest::OnDisk;
using enginetest::RawClient;

void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// A new folder of empty files, named prefix and a number from 0 on.
void MakeFiles(const std::string& folder, const std::string& prefix, int count) {
  enginetest::MakeDir(folder);
  for (int i = 0; i < count; ++i)
    close(open((folder + "/" + prefix + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
}

// More files than the engine keeps removed entries of before it drops them.
void MakeBulk(const std::string& folder) { MakeFiles(folder, "bulk_", 100005); }

// Whether fanotify marks may be put here: else an engine asked for them
// falls back to inotify, and what only fanotify does goes untested.
bool FanotifyAllowed(const std::string& root) {
  engine::Watcher watcher("fanotify", {root});
  watcher.Start();
  return std::string(watcher.kind()) == "fanotify";
}

class ListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = tree_.path + "/root";
    enginetest::MakeDir(root_);
    // An engine run as another user keeps its socket and database here.
    if (geteuid() == 0) {
      ASSERT_EQ(chown(tree_.path.c_str(), enginetest::kNobody, enginetest::kNobody), 0);
    }
    ASSERT_EQ(chmod(tree_.path.c_str(), 0755), 0);
    ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  }
  // Starts an engine (each with a socket of its own) and waits until its index is there.
  std::unique_ptr<EngineProcess> Start(const std::string& watch, bool as_nobody = false) {
    socket_ = tree_.path + "/engine" + std::to_string(++started_) + ".sock";
    auto engine = std::make_unique<EngineProcess>(root_, socket_, tree_.path + "/engine.db", watch,
                                                  std::vector<std::string>{}, as_nobody, tree_.path);
    EXPECT_TRUE(engine->Started());
    // Two minutes: a loaded machine walks a big tree slowly.
    EXPECT_TRUE(Eventually([&] { return RawClient(socket_).Yes(engine::kOpLoaded); }, 120000))
        << "the engine did not start";
    return engine;
  }
  // Whether `watch` can be tested here. Without CAP_SYS_ADMIN an engine asked
  // for fanotify falls back to inotify: its cases are left out, and
  // SkipIfUntested() says so at the end.
  bool Testable(const std::string& watch) {
    if (watch != "fanotify" || FanotifyAllowed(root_)) return true;
    untested_ = true;
    return false;
  }
  void SkipIfUntested() {
    if (untested_) GTEST_SKIP() << "the fanotify cases need CAP_SYS_ADMIN (root): not tested";
  }
  std::map<std::string, uint64_t> Find(const std::string& text) { return RawClient(socket_).Find(text); }

  enginetest::TempDir tree_;
  std::string root_, socket_;
  int started_ = 0;
  bool untested_ = false;
};

// Root reads a folder of mode 000; another user does not: run as that user
// (dropped to from root), the engine must list the folder as a walk does
// and take in what it holds once it may.
TEST_F(ListingTest, AFolderThatCannotBeReadIsListedAndTakenInOnceItCanBe) {
  struct Case {
    const char* watch;
    bool as_nobody;
  } cases[] = {{"inotify", true}, {"inotify", false}, {"fanotify", false}};
  std::string locked = root_ + "/locked";
  for (const Case& c : cases) {
    if (!Testable(c.watch)) continue;
    SCOPED_TRACE(std::string(c.watch) + (c.as_nobody ? " as another user" : " as this user"));
    Shell("cd '" + root_ + "' && rm -rf locked && mkdir locked && echo 12 > locked/inner.txt && chmod 000 locked");
    auto engine = Start(c.watch, c.as_nobody);
    EXPECT_TRUE(Eventually([&] { return Find("locked").count(locked) == 1; }));
    bool reads = geteuid() == 0 && !c.as_nobody;
    EXPECT_EQ(Find("inner.txt").size(), reads ? 1u : 0u);
    ASSERT_EQ(chmod(locked.c_str(), 0755), 0);
    enginetest::WriteFile(locked + "/added_later", 3);
    EXPECT_TRUE(Eventually([&] {
      return Find("inner.txt").count(locked + "/inner.txt") == 1 && Find("added_later").count(locked + "/added_later") == 1;
    }));
  }
  SkipIfUntested();
}

// A folder that may be read but not searched (mode 644) lists its names,
// and nothing below them can be looked at: a walk shows the names, the
// subfolders too, and so must the engine (run as a user that is not root),
// also once the folder changed and was listed again; searchable again, what
// lies below is taken in, and out again when it no longer is.
TEST_F(ListingTest, AFolderThatCannotBeSearchedListsItsNamesAsAWalkDoes) {
  if (geteuid() != 0) GTEST_SKIP() << "changing a folder that cannot be searched needs root: not tested";
  std::string ro = root_ + "/ro";
  for (const char* watch : {"inotify", "poll"}) {
    SCOPED_TRACE(watch);
    Shell("cd '" + root_ + "' && rm -rf ro && mkdir -p ro/rsub/deep && echo 12 > ro/r0 && chmod 644 ro");
    auto engine = Start(watch, true);
    auto listed = [&](const std::string& name) { return Find(name).count(ro + "/" + name) == 1; };
    EXPECT_TRUE(Eventually([&] { return listed("r0") && listed("rsub"); }));
    // Made by root, which may search it: a new file and a new subfolder.
    Shell("cd '" + root_ + "' && echo 3 > ro/r1 && mkdir ro/rsub2");
    EXPECT_TRUE(Eventually([&] { return listed("r1") && listed("rsub2"); }));
    EXPECT_TRUE(listed("r0"));
    EXPECT_TRUE(listed("rsub"));
    EXPECT_TRUE(Find("deep").empty());
    Shell("chmod 755 '" + ro + "'");
    EXPECT_TRUE(Eventually([&] { return Find("deep").count(ro + "/rsub/deep") == 1; }));
    Shell("chmod 644 '" + ro + "'");
    EXPECT_TRUE(Eventually([&] { return Find("deep").empty() && listed("rsub") && listed("r0"); }));
    Shell("chmod 755 '" + ro + "'");
  }
}

// Thirty nested folders of 200-byte names: the deepest paths are over 6,000
// bytes, made and reached a folder at a time.
TEST_F(ListingTest, PathsLongerThanTheKernelTakesAtOnceAreWalkedAndWatched) {
  for (const char* watch : {"fanotify", "inotify", "poll"}) {
    if (!Testable(watch)) continue;
    SCOPED_TRACE(watch);
    Shell("rm -rf '" + root_ + "'/*");
    int dir = open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::string path = root_;
    for (int level = 0; level < 30; ++level) {
      std::string name = "nest" + std::to_string(100 + level) + std::string(193, 'n');
      ASSERT_EQ(mkdirat(dir, name.c_str(), 0755), 0);
      int next = openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      close(dir);
      ASSERT_GE(next, 0);
      dir = next;
      path += "/" + name;
    }
    ASSERT_GT(path.size(), 6000u);
    auto make = [&](const char* name) {
      int fd = openat(dir, name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      EXPECT_EQ(write(fd, "12345", 5), 5);
      close(fd);
    };
    make("bottom.txt");
    auto engine = Start(watch);
    EXPECT_TRUE(Eventually([&] { return Find("nest1").size() == 30 && Find("bottom.txt").count(path + "/bottom.txt"); }));
    make("made later.txt");
    EXPECT_TRUE(Eventually([&] { return Find("made later").count(path + "/made later.txt") == 1; }));
    EXPECT_EQ(Find("made later")[path + "/made later.txt"], 5u);
    close(dir);
  }
  SkipIfUntested();
}

// A file with two names in two folders, linked before the engine starts or
// while it runs: grown and then cut short through either name, both names
// and both folders show the new size. A link made while running is a new
// name of a file the engine already holds under its first name.
TEST_F(ListingTest, AFileResizedThroughEitherNameHasTheNewSizeUnderEveryName) {
  std::string one = root_ + "/first_dir/one", two = root_ + "/second_dir/two";
  for (const char* watch : {"fanotify", "inotify", "poll"}) {
    if (!Testable(watch)) continue;
    for (bool linked_before : {true, false}) {
      for (const std::string& through : {one, two}) {
        SCOPED_TRACE(std::string(watch) + (linked_before ? ", linked before the start" : ", linked while running") +
                     ", written through " + through.substr(through.rfind('/') + 1));
        Shell("cd '" + root_ + "' && rm -rf first_dir second_dir && mkdir first_dir second_dir && "
              "printf 0123456789 > first_dir/one");
        if (linked_before) {
          ASSERT_EQ(link(one.c_str(), two.c_str()), 0);
        }
        auto engine = Start(watch);
        if (!linked_before) {
          ASSERT_TRUE(Eventually([&] { return Find("one")[one] == 10; }));
          ASSERT_EQ(link(one.c_str(), two.c_str()), 0);
        }
        auto sizes_are = [&](uint64_t size) {
          return Eventually([&] {
            return Find("one")[one] == size && Find("two")[two] == size &&
                   Find("first_dir")[root_ + "/first_dir"] == size && Find("second_dir")[root_ + "/second_dir"] == size;
          });
        };
        std::ofstream(through, std::ios::app) << std::string(100, 'x');
        EXPECT_TRUE(sizes_are(110));
        ASSERT_EQ(truncate(through.c_str(), 4), 0);
        EXPECT_TRUE(sizes_are(4));
      }
    }
  }
  SkipIfUntested();
}

// Round after round a file is made, given a second name, grown through it
// and removed with both names: the file system hands the freed inode to the
// next round's file, which is another file all the same.
TEST_F(ListingTest, ANewFileOnAFreedInodeIsLinkedAnew) {
  Shell("cd '" + root_ + "' && mkdir first_dir second_dir");
  for (const char* watch : {"fanotify", "inotify"}) {
    if (!Testable(watch)) continue;
    SCOPED_TRACE(watch);
    auto engine = Start(watch);
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(round);
      std::string n = std::to_string(round), one = root_ + "/first_dir/one" + n, two = root_ + "/second_dir/two" + n;
      enginetest::WriteFile(one, 10);
      ASSERT_TRUE(Eventually([&] { return Find("one" + n)[one] == 10; }));
      ASSERT_EQ(link(one.c_str(), two.c_str()), 0);
      std::ofstream(two, std::ios::app) << std::string(100, 'x');
      EXPECT_TRUE(Eventually([&] { return Find("one" + n)[one] == 110 && Find("two" + n)[two] == 110; }));
      ASSERT_EQ(unlink(one.c_str()), 0);
      ASSERT_EQ(unlink(two.c_str()), 0);
      ASSERT_TRUE(Eventually([&] { return Find("one" + n).empty() && Find("two" + n).empty(); }));
    }
  }
  SkipIfUntested();
}

// A file with a name beside the root: resized through that name, the
// names inside show the new size. Only fanotify sees the whole file
// system; inotify sees folders it watches, so this is fanotify's alone.
TEST_F(ListingTest, AFileResizedThroughANameOutsideTheRootHasTheNewSizeInside) {
  if (!FanotifyAllowed(root_)) GTEST_SKIP() << "fanotify is not allowed here (it needs CAP_SYS_ADMIN)";
  std::string inside = root_ + "/in_dir/inside", outside = tree_.path + "/outside_name";  // on the root's file system
  for (bool linked_before : {true, false}) {
    SCOPED_TRACE(linked_before ? "linked before the start" : "linked while running");
    Shell("cd '" + root_ + "' && rm -rf in_dir && mkdir in_dir && printf 0123456789 > in_dir/inside && rm -f '" +
          outside + "'");
    if (linked_before) {
      ASSERT_EQ(link(inside.c_str(), outside.c_str()), 0);
    }
    auto engine = Start("fanotify");
    ASSERT_TRUE(Eventually([&] { return Find("inside")[inside] == 10; }));
    if (!linked_before) {
      ASSERT_EQ(link(inside.c_str(), outside.c_str()), 0);
    }
    std::ofstream(outside, std::ios::app) << std::string(100, 'x');
    EXPECT_TRUE(Eventually([&] { return Find("inside")[inside] == 110 && Find("in_dir")[root_ + "/in_dir"] == 110; }));
    ASSERT_EQ(truncate(outside.c_str(), 4), 0);
    EXPECT_TRUE(Eventually([&] { return Find("inside")[inside] == 4 && Find("in_dir")[root_ + "/in_dir"] == 4; }));
  }
}

// Files given a second name each, in a burst or one every 20 ms, then
// written through the new names: every first name shows the new size. The
// first names are in a folder made last, on a tree of more files than one
// look-up once took in (the names past that cut were never found); in one
// case they are linked as soon as made, beside 30,000 others, while their
// folder is still being taken in (its folder, compared often in one round,
// once left the names a look-up found for it uncompared).
TEST_F(ListingTest, EveryNameOfFilesLinkedAtAnyRateShowsTheSizeWrittenThroughTheNewOne) {
  constexpr int kFiles = 300;
  for (int f = 0; f < 160; ++f) MakeFiles(root_ + "/filler" + std::to_string(f), "filler_", 1000);
  std::string firsts = root_ + "/firsts", seconds = root_ + "/seconds";
  struct Case {
    const char* watch;
    int apart_ms;
    bool at_once;  // linked as soon as made, among many files
  } cases[] = {{"fanotify", 0, false}, {"inotify", 0, false}, {"poll", 0, false}, {"fanotify", 20, false},
               {"inotify", 20, false}, {"poll", 20, false}, {"fanotify", 0, true}, {"inotify", 0, true}};
  for (const Case& c : cases) {
    if (!Testable(c.watch)) continue;
    SCOPED_TRACE(std::string(c.watch) + (c.apart_ms ? ", 20 ms apart" : ", in a burst") +
                 (c.at_once ? ", as soon as made" : ""));
    Shell("rm -rf '" + firsts + "' '" + seconds + "'");
    auto engine = Start(c.watch);
    enginetest::MakeDir(firsts);
    enginetest::MakeDir(seconds);
    if (c.at_once)
      for (int i = 0; i < 30000; ++i) close(open((firsts + "/other_" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    for (int i = 0; i < kFiles; ++i) enginetest::WriteFile(firsts + "/first_" + std::to_string(i), 10);
    if (!c.at_once) {
      ASSERT_TRUE(Eventually([&] { return Find("first_").size() == kFiles; }, 60000));
    }
    for (int i = 0; i < kFiles; ++i) {
      std::string n = std::to_string(i);
      ASSERT_EQ(link((firsts + "/first_" + n).c_str(), (seconds + "/second_" + n).c_str()), 0);
      if (c.apart_ms) std::this_thread::sleep_for(std::chrono::milliseconds(c.apart_ms));
    }
    for (int i = 0; i < kFiles; ++i) std::ofstream(seconds + "/second_" + std::to_string(i), std::ios::app) << "1234567";
    auto stale = [&] {
      std::vector<std::string> out;
      for (const auto& [path, size] : Find("first_"))
        if (size != 17) out.push_back(path);
      return out;
    };
    // Poll mode sees a write that leaves its folder's time alone only as its
    // sizes are compared in turn: a longer wait.
    EXPECT_TRUE(Eventually([&] { return Find("first_").size() == kFiles && stale().empty(); },
                           c.watch == std::string("poll") ? 120000 : 20000))
        << stale().size() << " first names keep their old size";
    EXPECT_EQ(Find("firsts")[firsts], uint64_t(17 * kFiles));
  }
  SkipIfUntested();
}

// A folder copied as links inside the root, then written through the copy:
// the original names show the new size too, with every watcher.
TEST_F(ListingTest, AFolderCopiedAsLinksAndWrittenThroughTheCopyUpdatesTheOriginal) {
  for (const char* watch : {"fanotify", "inotify", "poll"}) {
    if (!Testable(watch)) continue;
    SCOPED_TRACE(watch);
    Shell("cd '" + root_ + "' && rm -rf orig copy && mkdir -p orig/inner && printf 0123456789 > orig/top.txt && "
          "printf 0123456789 > orig/inner/deep.txt");
    auto engine = Start(watch);
    ASSERT_TRUE(Eventually([&] { return Find("deep.txt").size() == 1; }));
    Shell("cd '" + root_ + "' && cp -al orig copy");
    ASSERT_TRUE(Eventually([&] { return Find("deep.txt").size() == 2; }));
    std::ofstream(root_ + "/copy/top.txt", std::ios::app) << std::string(5, 'x');
    std::ofstream(root_ + "/copy/inner/deep.txt", std::ios::app) << std::string(7, 'x');
    EXPECT_TRUE(Eventually([&] {
      return Find("top.txt")[root_ + "/orig/top.txt"] == 15 && Find("deep.txt")[root_ + "/orig/inner/deep.txt"] == 17 &&
             Find("orig")[root_ + "/orig"] == 32;
    }, 20000));
  }
  SkipIfUntested();
}

// A client reads the rows of its result while another asks for a rebuild,
// or while so many entries were removed that one starts by itself: the
// rows are those of its result until its next query.
TEST_F(ListingTest, RowsOfAResultStayReadableAcrossARebuild) {
  Shell("cd '" + root_ + "' && mkdir rows && cd rows && for i in $(seq 1000 1999); do : > row_$i; done");
  for (bool by_threshold : {false, true}) {
    SCOPED_TRACE(by_threshold ? "many entries removed" : "a rebuild asked for");
    if (by_threshold) MakeBulk(root_ + "/bulk");
    auto engine = Start("");
    RawClient reader(socket_);
    ASSERT_EQ(reader.Query("row_"), 1000);
    std::vector<RawClient::Row> before = reader.Rows(100, 1), also = reader.Rows(900, 1);
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(also.size(), 1u);
    EXPECT_EQ(before[0].path, root_ + "/rows/row_1100");
    if (by_threshold) {
      ASSERT_TRUE(Eventually([&] { return Find("bulk_100004").size() == 1; }));
      Shell("rm -rf '" + root_ + "/bulk'");
      // Once the removal is in, what it starts comes before anything later is taken in.
      EXPECT_TRUE(Eventually([&] { return Find("bulk_100004").empty(); }));
      enginetest::WriteFile(root_ + "/after the removal", 1);
      EXPECT_TRUE(Eventually([&] { return Find("after the removal").size() == 1; }));
    } else {
      EXPECT_TRUE(RawClient(socket_).Yes(engine::kOpRebuild));
    }
    EXPECT_EQ(reader.Rows(100, 1), before);
    EXPECT_EQ(reader.Rows(900, 1), also);
    EXPECT_EQ(reader.Query("row_"), 1000);
    EXPECT_EQ(reader.Rows(900, 1), also);
  }
}

// Once the removed entries are dropped (their folders renumbered), every
// kind of watcher still follows what changes.
TEST_F(ListingTest, AfterManyRemovalsTheIndexStillFollowsEveryChange) {
  const char* steps[] = {
      "printf 333 > keep/inner/new",
      "mv keep/inner keep/moved && rm keep/y",
      "mkdir keep/moved/deeper && printf 4444 > keep/moved/deeper/z && head -c 5000 /dev/zero >> keep/moved/x",
  };
  for (const char* watch : {"fanotify", "inotify", "poll"}) {
    if (!Testable(watch)) continue;
    SCOPED_TRACE(watch);
    Shell("cd '" + root_ + "' && rm -rf ./* && mkdir -p keep/inner && printf 1 > keep/inner/x && printf 22 > keep/y");
    MakeBulk(root_ + "/gone");
    auto engine = Start(watch);
    ASSERT_TRUE(Eventually([&] { return Find("bulk_100004").size() == 1; }));
    Shell("rm -rf '" + root_ + "/gone'");
    EXPECT_TRUE(Eventually([&] { return Find("bulk_").empty(); }));
    for (const char* step : steps) {
      SCOPED_TRACE(step);
      Shell("cd '" + root_ + "' && " + step);
      EXPECT_TRUE(Eventually([&] { return Find("") == OnDisk(root_); }));
    }
  }
  SkipIfUntested();
}

// Whether a process has the kernel drop the events of a folder: an ignore
// mask on the folder's inode in its fanotify descriptors, as /proc shows them.
bool Ignores(pid_t pid, const std::string& folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return false;
  char inode[32];
  std::snprintf(inode, sizeof inode, "fanotify ino:%lx ", static_cast<unsigned long>(st.st_ino));
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fdinfo")) {
    std::ifstream in(fd.path());
    for (std::string line; std::getline(in, line);)
      if (line.rfind(inode, 0) == 0 && line.find("ignored_mask:") != std::string::npos &&
          line.find("ignored_mask:0 ") == std::string::npos)
        return true;
  }
  return false;
}

// A folder beside the root sending many events has the kernel drop them;
// moved into the root, it is followed like any other folder.
TEST_F(ListingTest, ABusyFolderMovedInIsFollowedLikeAnyOther) {
  if (!FanotifyAllowed(root_)) GTEST_SKIP() << "fanotify is not allowed here (it needs CAP_SYS_ADMIN)";
  std::string busy = tree_.path + "/busy", moved = root_ + "/busy";  // beside the root: on its file system
  auto engine = Start("fanotify");
  MakeFiles(busy, "f_", 1000);
  ASSERT_TRUE(Eventually([&] { return Ignores(engine->pid(), busy); })) << "the engine kept reading the busy folder";
  Shell("mv '" + busy + "' '" + moved + "'");
  ASSERT_TRUE(Eventually([&] { return Find("f_").size() == 1000; }));
  Shell("cd '" + moved + "' && printf 12345 > after_move && rm f_1 && head -c 100 /dev/zero >> f_2 && "
        "mkdir sub && printf 1 > sub/inner");
  EXPECT_TRUE(Eventually([&] { return Find("") == OnDisk(root_); }));
  EXPECT_FALSE(Ignores(engine->pid(), moved));
}

// More events than the kernel queues for the engine (it is stopped while
// they come): it must still end up with what is on disk, also the size of
// a file that grew (which leaves its folder's time as it was).
TEST_F(ListingTest, WhatChangedWhileEventsWereLostIsFoundAgain) {
  int queued = 0;
  for (const char* limit : {"/proc/sys/fs/inotify/max_queued_events", "/proc/sys/fs/fanotify/max_queued_events"}) {
    int n = 16384;
    std::ifstream(limit) >> n;
    queued = std::max(queued, n);
  }
  for (const char* watch : {"fanotify", "inotify"}) {
    if (!Testable(watch)) continue;
    SCOPED_TRACE(watch);
    Shell("cd '" + root_ + "' && rm -rf ./* && mkdir -p keep/inner && printf 1 > keep/grows && printf 22 > keep/goes && "
          "printf 333 > keep/inner/renamed");
    auto engine = Start(watch);
    ASSERT_TRUE(Eventually([&] { return Find("") == OnDisk(root_); }));
    engine->Signal(SIGSTOP);
    MakeFiles(root_ + "/keep", "many_", queued + 2000);  // in a folder watched, also by inotify
    Shell("cd '" + root_ + "/keep' && head -c 5000 /dev/zero >> grows && rm goes && mv inner/renamed inner/new_name");
    engine->Signal(SIGCONT);
    EXPECT_TRUE(Eventually([&] { return Find("") == OnDisk(root_); }));
  }
  SkipIfUntested();
}

// A folder of 60,000 files moved in is walked aside while the engine goes
// on. Its files and folders are changed from the rename on, round after
// round, until the engine shows it: before its walk lists them, after, and
// while its listings wait to be merged. All of that shows in the end, and
// a file made beside it right after the rename shows no later than it.
TEST_F(ListingTest, ChangesInAFolderMovedInWhileItIsWalkedAllShow) {
  if (!FanotifyAllowed(root_)) GTEST_SKIP() << "fanotify is not allowed here (it needs CAP_SYS_ADMIN)";
  constexpr int kFolders = 4, kFiles = 15000;
  // Beside the root, on its file system: the move is a rename.
  std::string outside = tree_.path + "/outside", moved = root_ + "/moved";
  enginetest::MakeDir(outside);
  for (int s = 0; s < kFolders; ++s) MakeFiles(outside + "/sub" + std::to_string(s), "f", kFiles);
  enginetest::WriteFile(outside + "/top.txt", 10);
  auto engine = Start("fanotify");
  ASSERT_EQ(rename(outside.c_str(), moved.c_str()), 0);
  auto sub = [&](int round) { return moved + "/sub" + std::to_string(round % kFolders); };
  bool shown = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (int round = 0; round < kFiles && !shown && std::chrono::steady_clock::now() < deadline; ++round) {
    std::string n = std::to_string(round);
    enginetest::WriteFile(moved + "/made " + n, round);
    enginetest::WriteFile(sub(round) + "/made " + n, round);
    ASSERT_EQ(unlink((sub(round + 1) + "/f" + n).c_str()), 0);
    std::ofstream(sub(round + 2) + "/f" + std::to_string(kFiles - 1), std::ios::app) << "grown";
    enginetest::MakeDir(moved + "/fresh " + n);
    enginetest::WriteFile(moved + "/fresh " + n + "/inside", 3);
    if (round == 0) enginetest::WriteFile(root_ + "/beside the move", 4);
    shown = Find("top.txt").count(moved + "/top.txt") == 1;
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(Find("beside the move").count(root_ + "/beside the move"), 1u);
  EXPECT_TRUE(Eventually([&] { return Find("") == OnDisk(root_); }));
}

}  // namespace
