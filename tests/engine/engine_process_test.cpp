// The engine program and its SDK together: started as the assistant starts
// them, on a generated tree, through the calls the assistant makes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "engine/database.h"
#include "engine/fold.h"
#include "engine/protocol.h"
#include "engine/sdk.h"
#include "engine/utf.h"
#include "tests/engine/engine_process.h"
#include "tests/engine/tree.h"

namespace {

using enginetest::Connect;
using enginetest::EngineProcess;
using enginetest::Eventually;
using enginetest::OracleEntry;

std::u16string U(const std::string& s) { return engine::Utf8ToUtf16(s); }

std::string FullPath(uint32_t i) {
  char16_t buf[4096];
  Everything_GetResultFullPathNameW(i, buf, 4096);
  return engine::Utf16ToUtf8(buf);
}

std::vector<std::string> Query(const std::string& text, uint32_t sort = EVERYTHING_SORT_PATH_ASCENDING) {
  Everything_SetSort(sort);
  Everything_SetMax(400000);
  std::u16string w = U(text);
  Everything_SetSearchW(w.c_str());
  Everything_SetRequestFlags(283);
  Everything_QueryW(1);
  std::vector<std::string> out;
  for (uint32_t i = 0; i < Everything_GetNumResults(); ++i) out.push_back(FullPath(i));
  return out;
}

std::set<std::string> OracleSet(const std::vector<OracleEntry>& oracle, const std::string& text) {
  std::string words;
  std::set<std::string> out;
  for (const OracleEntry& e : oracle) {
    std::string folded, want;
    engine::FoldName(e.name, folded);
    engine::FoldName(text, want);
    if (folded.find(want) != std::string::npos) out.insert(e.FullPath());
  }
  return out;
}

// Every entry under the root with its size, as the engine gives them, and as they are on disk.
std::map<std::string, uint64_t> Indexed() {
  std::map<std::string, uint64_t> out;
  std::vector<std::string> all = Query("");
  for (uint32_t i = 0; i < all.size(); ++i) {
    int64_t size = -1;
    Everything_GetResultSize(i, &size);
    out[all[i]] = uint64_t(size);
  }
  return out;
}

std::map<std::string, uint64_t> OnDisk(const std::string& root) {
  std::vector<OracleEntry> entries;
  enginetest::Walk(root, entries);
  std::map<std::string, uint64_t> out;
  for (const OracleEntry& e : entries) out[e.FullPath()] = e.size;
  return out;
}

void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = tree_.path + "/root";
    enginetest::MakeDir(root_);
    enginetest::MakeTree(root_);
    enginetest::Walk(root_, oracle_);
    socket_ = tree_.path + "/engine.sock";
    db_ = tree_.path + "/Everything.db";
    setenv("ASSISTANT_ENGINE_SOCKET", socket_.c_str(), 1);
  }
  std::unique_ptr<EngineProcess> Start(const std::string& watch = "") {
    auto p = std::make_unique<EngineProcess>(root_, socket_, db_, watch);
    EXPECT_TRUE(Eventually([] { return Everything_IsDBLoaded() != 0; }));
    return p;
  }

  enginetest::TempDir tree_;
  std::string root_, socket_, db_;
  std::vector<OracleEntry> oracle_;
};

TEST_F(EngineTest, QueriesAnswerWithPathsFoldersExtensionsAndSizes) {
  auto engine = Start();
  for (const char* q : {"photo", "报告", "CAFE", "line", "level", ""}) {
    std::vector<std::string> got = Query(q);
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), OracleSet(oracle_, q)) << q;
  }
  std::map<std::string, const OracleEntry*> by_path;
  for (const OracleEntry& e : oracle_) by_path[e.FullPath()] = &e;
  std::vector<std::string> all = Query("");
  ASSERT_EQ(all.size(), oracle_.size());
  for (uint32_t i = 0; i < all.size(); ++i) {
    const OracleEntry& e = *by_path.at(all[i]);
    int64_t size = -1;
    ASSERT_TRUE(Everything_GetResultSize(i, &size));
    EXPECT_EQ(uint64_t(size), e.size) << all[i];
    EXPECT_EQ(engine::Utf16ToUtf8(Everything_GetResultPathW(i)), e.folder);
    size_t dot = e.name.rfind('.');
    std::string ext = e.is_folder || dot == std::string::npos ? "" : e.name.substr(dot + 1);
    EXPECT_EQ(engine::Utf16ToUtf8(Everything_GetResultExtensionW(i)), ext) << all[i];
  }
  EXPECT_EQ(Everything_GetResultPathW(all.size()), nullptr);
  EXPECT_FALSE(Everything_GetResultSize(all.size(), nullptr));
}

TEST_F(EngineTest, OnlyRequestedFieldsAreGiven) {
  auto engine = Start();
  ASSERT_FALSE(Query("photo").empty());
  Everything_SetRequestFlags(EVERYTHING_REQUEST_FILE_NAME);
  int64_t size;
  char16_t buf[64] = u"x";
  EXPECT_FALSE(Everything_GetResultSize(0, &size));
  EXPECT_EQ(Everything_GetResultPathW(0), nullptr);
  EXPECT_EQ(Everything_GetResultExtensionW(0), nullptr);
  EXPECT_EQ(Everything_GetResultFullPathNameW(0, buf, 64), 0u);
  EXPECT_EQ(buf[0], 0);
}

TEST_F(EngineTest, SeveralThreadsShareTheSdk) {
  auto engine = Start();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 20; ++i) {
        Everything_SetSort(1 + (t + i) % 6);
        std::u16string q = t % 2 ? u"photo" : u"报告";
        Everything_SetSearchW(q.c_str());
        Everything_QueryW(1);
        char16_t buf[512];
        for (uint32_t r = 0; r < 5; ++r) {
          Everything_GetResultFullPathNameW(r, buf, 512);
          Everything_GetResultPathW(r);
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_FALSE(Query("photo").empty());
}

TEST_F(EngineTest, FullPathIsCutToTheBufferAndAlwaysTerminated) {
  auto engine = Start();
  std::vector<std::string> got = Query("deep file");
  ASSERT_EQ(got.size(), 1u);
  std::u16string full = U(got[0]);
  ASSERT_GT(full.size(), 511u);
  EXPECT_EQ(Everything_GetResultFullPathNameW(0, nullptr, 0), full.size());
  for (uint32_t size : {1u, 2u, 10u, 512u}) {
    std::vector<char16_t> buf(size + 1, u'#');
    EXPECT_EQ(Everything_GetResultFullPathNameW(0, buf.data(), size), size - 1);
    EXPECT_EQ(std::u16string(buf.data()), full.substr(0, size - 1));
    EXPECT_EQ(buf[size], u'#');
  }
}

TEST_F(EngineTest, EverySortOrderComesBack) {
  auto engine = Start();
  for (uint32_t sort = 1; sort <= 6; ++sort) {
    std::vector<std::string> got = Query("a", sort);
    ASSERT_FALSE(got.empty());
    // Name: folded name; path: folded folder parts, then name; size: size, then name.
    std::vector<std::tuple<uint64_t, std::vector<std::string>, std::string>> keys;
    for (uint32_t i = 0; i < got.size(); ++i) {
      int64_t size;
      Everything_GetResultSize(i, &size);
      auto fold = [](const std::string& s) {
        std::string f;
        engine::FoldName(s, f);
        return f;
      };
      std::vector<std::string> parts;
      ASSERT_NE(Everything_GetResultPathW(i), nullptr) << i;
      if (sort == 3 || sort == 4) {
        std::string folder = engine::Utf16ToUtf8(Everything_GetResultPathW(i));
        for (size_t a = 0, b; a <= folder.size(); a = b + 1) {
          b = folder.find('/', a);
          if (b == std::string::npos) b = folder.size();
          parts.push_back(fold(folder.substr(a, b - a)));
        }
      }
      keys.push_back({sort >= 5 ? uint64_t(size) : 0, parts, fold(got[i].substr(got[i].rfind('/') + 1))});
    }
    for (size_t k = 1; k < keys.size(); ++k) {
      if (sort % 2 == 1) EXPECT_FALSE(keys[k] < keys[k - 1]) << sort << " " << got[k];
      else EXPECT_FALSE(keys[k - 1] < keys[k]) << sort << " " << got[k];
    }
  }
}

TEST_F(EngineTest, MissingDatabaseIsRebuiltSavedOwnerOnlyAndLoadedNextTime) {
  {
    auto engine = Start();
    EXPECT_NE(access(db_.c_str(), F_OK), 0);
    EXPECT_TRUE(Everything_RebuildDB());
    EXPECT_TRUE(Everything_SaveDB());
    struct stat st;
    ASSERT_EQ(stat(db_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(Everything_Exit());
    EXPECT_EQ(engine->Wait(), 0);
  }
  enginetest::WriteFile(root_ + "/while stopped.txt", 5);
  auto engine = Start();
  EXPECT_EQ(Query("photo").size(), OracleSet(oracle_, "photo").size());
  // What changed while the engine was stopped shows up after the start.
  EXPECT_TRUE(Eventually([] { return Query("while stopped").size() == 1; }));
}

TEST_F(EngineTest, CorruptDatabaseIsRebuiltNotTrusted) {
  std::ofstream(db_, std::ios::binary) << "ASTIDX02" << std::string(5000, '\x7f');
  auto engine = Start();
  std::vector<std::string> got = Query("photo");
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), OracleSet(oracle_, "photo"));
  engine::Index index;
  EXPECT_TRUE(Eventually([&] { return engine::LoadDatabase(db_, index); }));
}

TEST_F(EngineTest, SecondEngineIsRefusedAndExitEndsTheFirst) {
  auto first = Start();
  EngineProcess second(root_, socket_, db_, "");
  EXPECT_EQ(second.Wait(), 1);
  EXPECT_FALSE(Query("photo").empty());
  struct stat st;
  ASSERT_EQ(stat(socket_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(Everything_Exit());
  EXPECT_EQ(first->Wait(), 0);
  Everything_QueryW(1);
  EXPECT_EQ(Everything_GetNumResults(), 0u);
}

// One request on a connection of its own; the reply's bytes, empty when none came.
std::string RawRequest(const std::string& socket, const std::string& request) {
  int fd = Connect(socket);
  if (fd < 0) return "";
  std::string reply;
  if (!engine::SendMessage(fd, request) || !engine::ReceiveMessage(fd, 1 << 20, reply)) reply.clear();
  close(fd);
  return reply;
}

TEST_F(EngineTest, GarbageOversizeAndTruncatedRequestsNeverCrashTheEngine) {
  auto engine = Start();
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<char*>(&v), 4); };
  std::vector<std::string> requests = {
      u32(0xFFFFFFFFu),                              // oversize
      u32(engine::kMaxRequest + 1) + "x",            // oversize
      u32(100) + "abc",                              // truncated
      u32(0),                                        // empty request
      u32(1) + "\x63",                               // unknown operation
      u32(3) + std::string("\x01\x01\x00", 3),       // query cut short
      u32(9) + "\x02" + u32(0) + u32(100000),        // too many rows
      u32(9) + "\x02" + u32(0xFFFFFFF0u) + u32(200), // rows past any result
      u32(2) + "\x05\x00",                           // exit with a tail
      "\x01",                                        // a length cut short
  };
  std::mt19937 rng(3);
  for (int i = 0; i < 200; ++i) {
    std::string r = u32(rng() % 40);
    for (int k = rng() % 40; k > 0; --k) r += static_cast<char>(rng());
    requests.push_back(r);
  }
  for (const std::string& r : requests) {
    int fd = Connect(socket_);
    ASSERT_GE(fd, 0);
    send(fd, r.data(), r.size(), MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
    char buf[256];
    while (recv(fd, buf, sizeof buf, 0) > 0) {
    }
    close(fd);
    ASSERT_TRUE(engine->Alive());
  }
  EXPECT_FALSE(Query("photo").empty());
}

class LiveTest : public EngineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LiveTest, CreatedDeletedAndRenamedFilesAppear) {
  if (std::string(GetParam()) == "fanotify" && geteuid() != 0) GTEST_SKIP() << "fanotify needs root";
  auto engine = Start(GetParam());
  auto count = [](const char* q) { return Query(q).size(); };
  enginetest::WriteFile(root_ + "/Live Created 文件.txt", 7);
  EXPECT_TRUE(Eventually([&] { return count("live created 文件") == 1; }));
  std::string folder;
  for (const OracleEntry& e : oracle_)
    if (e.is_folder && e.name.find("level 3") == 0) folder = e.FullPath();
  enginetest::MakeDir(folder + "/live sub");
  enginetest::WriteFile(folder + "/live sub/inner live.md", 3);
  EXPECT_TRUE(Eventually([&] { return count("inner live") == 1 && count("live sub") == 1; }));
  ASSERT_EQ(rename((root_ + "/Live Created 文件.txt").c_str(), (root_ + "/live renamed.txt").c_str()), 0);
  EXPECT_TRUE(Eventually([&] { return count("live created") == 0 && count("live renamed") == 1; }));
  ASSERT_EQ(unlink((root_ + "/live renamed.txt").c_str()), 0);
  ASSERT_EQ(std::system(("rm -rf '" + folder + "/live sub'").c_str()), 0);
  EXPECT_TRUE(Eventually([&] { return count("live") == 0; }));
}

// What a user does to folders and files, each seen as it is on disk (names,
// kinds, sizes) by every kind of watcher: fanotify, inotify, inotify with
// most folders beyond its watch budget, and polling.
TEST_P(LiveTest, TheIndexFollowsReplacedSwappedResizedAndRemadeFolders) {
  if (std::string(GetParam()) == "fanotify" && geteuid() != 0) GTEST_SKIP() << "fanotify needs root";
  Shell("cd '" + root_ + "' && mkdir -p build left/l1 right && printf 1234 > build/old.o && printf 1 > left/a && "
        "printf 22 > left/l1/b && printf 333 > right/c && printf 12345 > grow.txt");
  auto engine = Start(GetParam());
  const char* steps[] = {
      // a folder replaced by a new one of the same name, round after round
      "mv build build.old1 && mkdir build && touch build/new_1.0.o build/new_1.1.o",
      "mv build build.old2 && mkdir build && touch build/new_2.0.o build/new_2.1.o && printf 12 > build/new_2.2.o",
      "mv build build.old3 && mkdir build && printf 123 > build/new_3.0.o",
      // two folders swapped
      "mv left swap && mv right left && mv swap right",
      // a file grown, then shrunk; a file in a subfolder grown
      "head -c 70000 /dev/zero > grow.txt && printf 1234567 >> right/l1/b",
      ": > grow.txt",
      // deleted and made again within one batch of events
      "rm -rf left && mkdir left && printf 4444 > left/again",
      "rm -rf build && mkdir -p build/sub && printf 55555 > build/sub/x && rm -rf build.old1 build.old2",
  };
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    Shell("cd '" + root_ + "' && " + step);
    EXPECT_TRUE(Eventually([&] { return Indexed() == OnDisk(root_); }));
    if (HasFailure()) {
      std::map<std::string, uint64_t> got = Indexed(), want = OnDisk(root_);
      for (const auto& [path, size] : want)
        if (!got.count(path) || got[path] != size) ADD_FAILURE() << "on disk: " << path << " " << size;
      for (const auto& [path, size] : got)
        if (!want.count(path) || want[path] != size) ADD_FAILURE() << "indexed: " << path << " " << size;
      return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Watchers, LiveTest, ::testing::Values("fanotify", "inotify", "inotify:1", "poll"));

TEST_F(EngineTest, WhatChangedWhileStoppedIsThereAfterALoad) {
  Shell("cd '" + root_ + "' && mkdir -p kept/inner && printf 12 > kept/grows && printf 1 > kept/inner/x");
  {
    auto engine = Start();
    EXPECT_TRUE(Everything_SaveDB());
    EXPECT_TRUE(Everything_Exit());
    EXPECT_EQ(engine->Wait(), 0);
  }
  // Grown in place (its folder's time stays), a folder made anew, a file gone.
  Shell("cd '" + root_ + "' && head -c 9000 /dev/zero >> kept/grows && rm -rf kept/inner && mkdir kept/inner && "
        "printf 123 > kept/inner/y && rm '" + oracle_.front().FullPath() + "'");
  auto engine = Start();
  EXPECT_TRUE(Eventually([&] { return Indexed() == OnDisk(root_); }));
}

TEST_F(EngineTest, AZeroByteInAQueryMatchesNothing) {
  auto engine = Start();
  for (std::string text : {std::string("\0", 1), std::string("e\0", 2), std::string("\0e", 2), std::string("t\0p", 3)}) {
    std::string request = "\x01" + std::string("\x01\0\0\0\xff\xff\xff\xff", 8) + text;
    std::string reply = RawRequest(socket_, request);
    ASSERT_EQ(reply.size(), 4u);
    uint32_t count;
    std::memcpy(&count, reply.data(), 4);
    EXPECT_EQ(count, 0u) << text.size();
  }
  EXPECT_FALSE(Query("e").empty());
}

// Long queries are searched as written: seventy words, all in one file's
// name; the same words repeated to 5,000 bytes; a 5,000-byte word no name
// holds. A query beyond what a request carries fails; none is an empty
// success.
TEST_F(EngineTest, LongQueriesAreSearchedAsWrittenOrFail) {
  std::string name, words;
  for (int i = 0; i < 70; ++i) {
    std::string word = std::string(1, char('a' + i % 26)) + char('a' + i / 26);  // seventy two-letter words
    name += word;
    words += word + " ";
  }
  std::string file = root_ + "/" + name + ".txt";
  enginetest::WriteFile(file, 1);
  std::string repeated = words;
  while (repeated.size() < 5000) repeated += words;
  auto engine = Start();
  struct Case {
    const char* what;
    std::string text;
    int query_result;
    std::vector<std::string> results;
  } cases[] = {
      {"seventy words", words, 1, {file}},
      {"5,000 bytes of them", repeated, 1, {file}},
      {"a 5,000-byte word", std::string(5000, 'a'), 1, {}},
      {"more than a request carries", std::string(70000, 'a'), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::u16string w = U(c.text);
    Everything_SetSearchW(w.c_str());
    EXPECT_EQ(Everything_QueryW(1), c.query_result);
    std::vector<std::string> got;
    for (uint32_t i = 0; i < Everything_GetNumResults(); ++i) got.push_back(FullPath(i));
    EXPECT_EQ(got, c.results);
  }
}

TEST_F(EngineTest, IdleHalfSentAndOversizeRequestsDoNotLockOthersOut) {
  auto engine = Start();
  size_t e_hits = Query("e").size();
  ASSERT_GT(e_hits, 0u);
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<char*>(&v), 4); };
  struct Case {
    const char* what;
    std::string sent;  // by each of 600 connections, which then stay open
  } cases[] = {
      {"connections that send nothing", ""},
      {"requests cut off after a few bytes", u32(100).substr(0, 2)},
      {"requests cut off in their body", u32(100) + "\x01" "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A query whose rows are read only after a crowd larger than the engine
    // keeps came: the SDK's connection, idle the longest, made room for them,
    // and the results the engine kept with it went along. Its rows read as
    // empty; asking again could not be told from asking an engine that died.
    Everything_SetSort(EVERYTHING_SORT_SIZE_DESCENDING);
    Everything_SetSearchW(u"e");
    ASSERT_TRUE(Everything_QueryW(1));
    std::vector<int> held;
    for (int i = 0; i < 600; ++i) {
      int fd = Connect(socket_);
      ASSERT_GE(fd, 0);
      if (!c.sent.empty()) send(fd, c.sent.data(), c.sent.size(), MSG_NOSIGNAL);
      held.push_back(fd);
    }
    // A newcomer answered: the engine has taken every one of the crowd.
    EXPECT_EQ(enginetest::RawClient(socket_).Query("e"), static_cast<int64_t>(e_hits));
    std::vector<std::string> rows;
    for (uint32_t i = 0; i < Everything_GetNumResults(); ++i) rows.push_back(FullPath(i));
    EXPECT_EQ(rows, std::vector<std::string>(e_hits));
    EXPECT_EQ(Query("e").size(), e_hits);
    for (int fd : held) close(fd);
  }
  // One word thirty thousand times, or two thousand, is the word once.
  std::string oversize, folded;
  for (int i = 0; i < 30000; ++i) oversize += "e ";
  for (int i = 0; i < 2000; ++i) folded += "e ";
  std::string head = "\x01" + u32(1) + u32(400000);
  for (const auto& [text, want] : {std::make_pair(oversize, e_hits), std::make_pair(folded, e_hits)}) {
    std::string reply = RawRequest(socket_, head + text);
    ASSERT_EQ(reply.size(), 4u);
    uint32_t count;
    std::memcpy(&count, reply.data(), 4);
    EXPECT_EQ(count, want) << text.size();
  }
  EXPECT_EQ(Query("e").size(), e_hits);
  EXPECT_TRUE(engine->Alive());
}

// Three hundred clients connected and idle: none is closed to make room
// (closing one after another held a newcomer back on a busy machine), and a
// new client's first query is answered within the SDK's deadline.
TEST_F(EngineTest, ANewClientIsAnsweredWhileThreeHundredIdleConnectionsStayOpen) {
  auto engine = Start();
  size_t hits = Query("e").size();
  ASSERT_GT(hits, 0u);
  std::vector<std::unique_ptr<enginetest::RawClient>> idle;
  for (int i = 0; i < 300; ++i) {
    idle.push_back(std::make_unique<enginetest::RawClient>(socket_));
    ASSERT_TRUE(idle.back()->Yes(engine::kOpLoaded)) << "connection " << i;
  }
  EXPECT_EQ(Query("e").size(), hits);
  int closed = 0;
  for (auto& client : idle) closed += !client->Yes(engine::kOpLoaded);
  EXPECT_EQ(closed, 0) << "idle connections were closed to make room";
}

TEST_F(EngineTest, AnEndRemovesTheSocketAndItsLockFile) {
  for (bool by_signal : {false, true}) {
    auto engine = Start();
    ASSERT_EQ(access((socket_ + ".lock").c_str(), F_OK), 0);
    if (by_signal)
      engine->Signal(SIGTERM);
    else
      EXPECT_TRUE(Everything_Exit());
    EXPECT_EQ(engine->Wait(), 0);
    EXPECT_NE(access(socket_.c_str(), F_OK), 0) << by_signal;
    EXPECT_NE(access((socket_ + ".lock").c_str(), F_OK), 0) << by_signal;
  }
}

TEST_F(EngineTest, SavesCutShortAreClearedAtStart) {
  std::string stale = db_ + ".k1Ll3d";
  std::ofstream(stale, std::ios::binary) << "ASTIDX03" << std::string(4096, '\x7f');
  chmod(stale.c_str(), 0600);
  std::string users = db_ + ".backup";
  std::ofstream(users, std::ios::binary) << "the user's own copy";
  chmod(users.c_str(), 0600);
  auto engine = Start();
  EXPECT_NE(access(stale.c_str(), F_OK), 0);
  EXPECT_EQ(access(users.c_str(), F_OK), 0);
}

// Without a socket named for it, the engine and the SDK find the same
// folder, also when the usual one is not safe to use.
TEST_F(EngineTest, AnUnsafeSocketFolderIsPassedOverByBothSides) {
  enginetest::TempDir runtime;
  mkdir((runtime.path + "/assistant-engine").c_str(), 0755);
  unsetenv("ASSISTANT_ENGINE_SOCKET");
  setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);
  EngineProcess engine(root_, "", db_, "", {"XDG_RUNTIME_DIR=" + runtime.path});
  EXPECT_TRUE(Eventually([] { return Everything_IsDBLoaded() != 0; }));
  EXPECT_EQ(Query("photo").size(), OracleSet(oracle_, "photo").size());
  EXPECT_TRUE(engine.Alive());
  struct stat st;
  ASSERT_EQ(stat((runtime.path + "/assistant-engine").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);  // left as it was
  EXPECT_TRUE(Everything_Exit());
  EXPECT_EQ(engine.Wait(), 0);
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
