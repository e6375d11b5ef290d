// The engine program and its SDK together: started as the assistant starts
// them, on a generated tree, through the calls the assistant makes.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "engine/database.h"
#include "engine/fold.h"
#include "engine/protocol.h"
#include "engine/sdk.h"
#include "engine/utf.h"
#include "tests/engine/tree.h"

extern char** environ;

namespace {

using enginetest::OracleEntry;

std::string ProgramDir() {
  const char* dir = std::getenv("ASSISTANT_PROGRAM_DIR");
  return dir ? dir : "bin";
}

class EngineProcess {
 public:
  EngineProcess(const std::string& root, const std::string& socket, const std::string& db, const std::string& watch) {
    std::vector<std::string> env = {"ASSISTANT_ENGINE_ROOT=" + root, "ASSISTANT_ENGINE_SOCKET=" + socket,
                                    "ASSISTANT_ENGINE_DB=" + db, "ASSISTANT_ENGINE_WATCH=" + watch};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = ProgramDir() + "/main.dll";
    std::string arg0 = exe, arg1 = "-startup";
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    if (posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) pid_ = -1;
  }
  ~EngineProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }
  // Exit status, or -1 when it did not end normally.
  int Wait() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool Alive() const { return pid_ > 0 && kill(pid_, 0) == 0; }

 private:
  pid_t pid_ = -1;
};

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

// Polls until the engine's answer satisfies done (or gives up after a while).
template <typename Done>
bool Eventually(Done done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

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

int Connect(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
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

INSTANTIATE_TEST_SUITE_P(Watchers, LiveTest, ::testing::Values("fanotify", "inotify", "poll"));

}  // namespace
