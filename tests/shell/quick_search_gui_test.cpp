// The quick file search on the offscreen platform, against a stand-in for the
// engine's SDK library: the engine's start, the search page's set-up, the
// database steps with their status texts, the query and its status, the
// sort choice, the home search and the actions on a result.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/runtime/app.h"
#include "platform/runtime/window.h"
#include "platform/system/admin.h"
#include "platform/system/child_process.h"
#include "resources/resources.h"
#include "shell/globals.h"
#include "shell/main_window.h"
#include "shell/quick_search.h"
#include "shell/search_texts.h"
#include "tests/shell/sdk_stub.h"
#include "tests/support/gui_app.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unit_pictures.h"
#include "tests/support/wait.h"

namespace {

rt::Unit Main(const char* unit) { return rt::Unit("MainWindow", unit); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the page showed while one SDK call ran.
struct Seen {
  std::string call, status;
  bool boxEnabled = false;
};
std::vector<Seen> seen;

// This file's narrow literals are GBK; the file system's names are UTF-8.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The engine's id as the program held it while it asked the engine to exit.
int idWhileExiting = -1;
// An engine that answers "exit" ends (here, through a signal) when this is set.
bool endsOnExit = false;

// Reads of results, held (as an engine that does not answer holds them)
// until released. A read on the main thread is counted and never held: the
// windows would wait for it.
struct HeldReads {
  std::mutex lock;
  std::condition_variable changed;
  bool holding = false;
  int waiting = 0;
  int onMainThread = 0;

  void Hold(bool on) {
    std::lock_guard<std::mutex> guard(lock);
    holding = on;
    changed.notify_all();
  }
  void Read() {
    std::unique_lock<std::mutex> guard(lock);
    if (rt::IsMainThread()) {
      ++onMainThread;
      return;
    }
    ++waiting;
    changed.notify_all();
    changed.wait(guard, [&] { return !holding; });
    --waiting;
  }
  // Whether a read is held now, waiting up to 20 s for one.
  bool SomeHeld() {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(20), [&] { return waiting > 0; });
  }
  int OnMainThread() {
    std::lock_guard<std::mutex> guard(lock);
    return onMainThread;
  }
} held;

void Observe(const char* call) {
  std::string name = call;
  if (name == "Exit") {
    idWhileExiting = SearchEngineProcessId;
    if (endsOnExit && SearchEngineProcessId != 0) kill(SearchEngineProcessId, SIGTERM);
  }
  if (name.rfind("GetResult", 0) == 0) return held.Read();
  // Also read on the row thread, which must not wait for the main thread here.
  if (name == "GetNumResults") return;
  seen.push_back({name, Main("标签EX_搜索状态").Caption(), Main("编辑框EX_极速搜索").Number(rt::Prop::Enabled) != 0});
}

class QuickSearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = std::make_unique<test::TempDir>();
    setenv("ASSISTANT_PROGRAM_DIR", dir->Path().c_str(), 1);
    setenv("ASSISTANT_TRACE", dir->File("trace").c_str(), 1);
    test_support::UseRuntimeDirIn(dir->Path());
    // No file manager: showing a file in its folder opens the folder.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir->File("no-bus")).c_str(), 1);
    setenv("PATH", (dir->Path() + ":" + getenv("PATH")).c_str(), 1);
    std::ofstream(dir->File("lvconfig.ini"), std::ios::binary)
        << "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n[sign up]\r\nID=tester\r\n[search]\r\nhost=127.0.0.1:9\r\n";
    // An engine that keeps running (it ends with this test).
    std::ofstream(dir->File("main.dll")) << "#!/bin/sh\nexec sleep 600\n";
    chmod(dir->File("main.dll").c_str(), 0755);
    // The desktop's opener notes what it was given.
    std::ofstream(dir->File("xdg-open")) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << dir->File("opened") << "'\n";
    chmod(dir->File("xdg-open").c_str(), 0755);
    mkdir(dir->File("files").c_str(), 0755);
    std::ofstream(dir->File(Utf8(u8"files/报告.txt"))) << "x";
    std::ofstream(dir->File("files/notes.md")) << "x";
    symlink(SDK_STUB, dir->File("everything32.dll").c_str());
    // The same library the program binds by name.
    void* sdk = dlopen(dir->File("everything32.dll").c_str(), RTLD_NOW);
    ASSERT_NE(sdk, nullptr);
    stub = reinterpret_cast<SdkStubState* (*)()>(dlsym(sdk, "SdkStub"))();
    stub->observer = Observe;

    test_support::EnsureGuiApplication();
    test_support::AnswerMessageBoxes();
    InitAllGlobals();
    RegisterMainWindowHandlers();
    RegisterQuickSearchHandlers();
    ASSERT_TRUE(rt::LoadWindow("MainWindow"));
    // The engine's start and the list's set-up run on their own threads; the
    // set-up is done once shown rows ask for their texts.
    Main("选择夹EX_主体").SetNumber(rt::Prop::CurrentPage, 2);
    for (int i = 0; i < 500 && (SearchEngineProcessId == 0 || !RowsAskForTexts()); ++i) rt::WaitProcessing(10);
    Main("选择夹EX_主体").SetNumber(rt::Prop::CurrentPage, 1);
  }
  static void TearDownTestSuite() { dir.reset(); }

  static bool RowsAskForTexts() {
    SetResults(1);
    stub->ClearCalls();
    Search("probe");
    rt::WaitProcessing(10);
    return stub->Calls("GetResultFullPathNameW") > 0;
  }

  void SetUp() override {
    stub->ClearCalls();
    stub->found = 0;
    seen.clear();
    unlink(dir->File("Everything.db").c_str());
    unlink(dir->File("opened").c_str());
  }

  static void SetResults(std::uint32_t found) {
    stub->results = {
        {Wide(dir->File("files/")) + u"报告.txt", Wide(dir->File("files")), u"txt", 1536},
        {Wide(dir->File("files/notes.md")), Wide(dir->File("files")), u"md", 1234567},
    };
    stub->found = found;
  }
  static void Search(const rt::Text& text) {
    Main("编辑框EX_极速搜索").SetCaption(text);
    OnFastSearchClick();
  }
  // A search on the search page with more results than the query brings
  // rows for; from then on, reads of results are held. The reads made on the
  // main thread until then.
  static int SearchManyThenHoldReads();

  static inline std::unique_ptr<test::TempDir> dir;
  static SdkStubState* stub;
};
SdkStubState* QuickSearchTest::stub = nullptr;

TEST_F(QuickSearchTest, EngineStartWritesTheBuiltInConfigurationAndKeepsTheId) {
  EXPECT_NE(SearchEngineProcessId, 0);
  std::string_view builtIn = res::Find("Everything.ini");
  EXPECT_EQ(ReadAll(dir->File("Everything.ini")), builtIn);
  EXPECT_EQ(builtIn.substr(0, 74), "; Please make sure Everything is not running before modifying this file.\r\n");
  for (const char* line : {"\r\nrun_as_admin=1\r\n", "\r\nipc=1\r\n", "\r\nshow_tray_icon=0\r\n",
                           "\r\nauto_include_removable_volumes=0\r\n", "\r\nindex_size=1\r\n", "\r\nmatch_case=0\r\n"})
    EXPECT_NE(builtIn.find(line), std::string::npos) << line;
}

TEST_F(QuickSearchTest, SortChoicesInTheirOrderFirstCurrent) {
  rt::Unit sort = Main("组合框EX_极速搜索");
  EXPECT_EQ(sort.Number(rt::Prop::CurrentItem), 1);
  const char* items[] = {"名称升序", "名称降序", "路径升序", "路径降序", "大小升序", "大小降序"};
  for (int i = 1; i <= 6; ++i) {
    sort.SetNumber(rt::Prop::CurrentItem, i);
    EXPECT_EQ(sort.Caption(), items[i - 1]);
  }
  sort.SetNumber(rt::Prop::CurrentItem, 1);
}

TEST_F(QuickSearchTest, MissingDatabaseIsRebuiltAndSavedBeforeTheQuery) {
  SetResults(3);
  Search("报告");
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0].call, "RebuildDB");
  EXPECT_EQ(seen[0].status, "正在创建数据库...");
  EXPECT_EQ(seen[1].call, "SaveDB");
  EXPECT_EQ(seen[1].status, "正在生成数据库文件...");
  EXPECT_FALSE(seen[1].boxEnabled);
  for (std::size_t i = 2; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].status, "正在搜索...") << seen[i].call;
    EXPECT_FALSE(seen[i].boxEnabled) << seen[i].call;
  }
  EXPECT_EQ(stub->sort, 1u);
  EXPECT_EQ(stub->max, 400000u);
  EXPECT_EQ(stub->flags, 283u);
  EXPECT_EQ(stub->search, u"报告");

  rt::Text status = Main("标签EX_搜索状态").Caption();
  const rt::Text head = "共3个对象\r\n搜索耗时：";
  ASSERT_EQ(status.substr(0, head.size()), head);
  ASSERT_GE(status.size(), head.size() + 3);
  EXPECT_EQ(status.substr(status.size() - 2), "ms");
  std::string ms = status.substr(head.size(), status.size() - head.size() - 2);
  EXPECT_EQ(ms.find_first_not_of("0123456789"), std::string::npos) << ms;
  EXPECT_EQ(rt::AsNumber(Main("超级列表框EX_搜索").Call("RowCount")), 3);
  for (const char* unit : {"编辑框EX_极速搜索", "按钮EX_极速搜索", "组合框EX_极速搜索"})
    EXPECT_EQ(Main(unit).Number(rt::Prop::Enabled), 1) << unit;
}

TEST_F(QuickSearchTest, ExistingDatabaseSkipsBothStepsAndNothingFoundEmptiesTheList) {
  SetResults(2);
  Search("a");
  std::ofstream(dir->File("Everything.db")) << "db";
  stub->ClearCalls();
  SetResults(0);
  Search("nothing");
  EXPECT_EQ(stub->Calls("RebuildDB") + stub->Calls("SaveDB"), 0u);
  EXPECT_EQ(stub->Calls("QueryW"), 1u);
  EXPECT_EQ(rt::AsNumber(Main("超级列表框EX_搜索").Call("RowCount")), 0);
  const rt::Text head = "共0个对象\r\n搜索耗时：";
  EXPECT_EQ(Main("标签EX_搜索状态").Caption().substr(0, head.size()), head);
}

TEST_F(QuickSearchTest, EmptyBoxAsksForTextAndSortChangeSearchesOnlyWithText) {
  Main("编辑框EX_极速搜索").SetCaption("");
  OnFastSearchClick();
  EXPECT_NE(ReadAll(dir->File("trace")).find(Utf8(u8"msgbox 信息： 请输入内容")), std::string::npos);
  OnSortChange();
  EXPECT_EQ(stub->Calls("QueryW"), 0u);

  Main("编辑框EX_极速搜索").SetCaption("notes");
  Main("组合框EX_极速搜索").SetNumber(rt::Prop::CurrentItem, 6);
  OnSortChange();
  EXPECT_EQ(stub->Calls("QueryW"), 1u);
  EXPECT_EQ(stub->sort, 6u);
  Main("组合框EX_极速搜索").SetNumber(rt::Prop::CurrentItem, 1);
}

TEST_F(QuickSearchTest, EnterInTheBoxSearchesOtherKeysDoNot) {
  Main("编辑框EX_极速搜索").SetCaption("notes");
  OnFastSearchKey({65, 0, 0});
  EXPECT_EQ(stub->Calls("QueryW"), 0u);
  OnFastSearchKey({13, 0, 0});
  EXPECT_EQ(stub->Calls("QueryW"), 1u);
}

TEST_F(QuickSearchTest, HomeSearchGoesToTheSearchPageOrTheWebPage) {
  if (!sys::IsUserAnAdmin()) GTEST_SKIP() << "the home search is for administrators";
  Main("选择夹EX_主体").SetNumber(rt::Prop::CurrentPage, 1);
  Main("编辑框EX_搜索").SetCaption("");
  OnHomeSearchClick();
  EXPECT_EQ(Main("选择夹EX_主体").Number(rt::Prop::CurrentPage), 1);
  EXPECT_EQ(stub->Calls("QueryW"), 0u);

  Main("组合框EX1").SetNumber(rt::Prop::CurrentItem, 1);  // 本地
  Main("编辑框EX_搜索").SetCaption("报告");
  OnHomeSearchClick();
  EXPECT_EQ(Main("选择夹EX_主体").Number(rt::Prop::CurrentPage), 2);
  EXPECT_EQ(Main("编辑框EX_极速搜索").Caption(), "报告");
  EXPECT_EQ(stub->Calls("QueryW"), 1u);
  EXPECT_EQ(stub->search, u"报告");

  Main("组合框EX1").SetNumber(rt::Prop::CurrentItem, 2);  // 网络
  Main("编辑框EX_搜索").SetCaption("C# 天气");
  OnHomeSearchClick();
  std::string expected = "https://127.0.0.1:9/s?wd=C%23%20" + Utf8(u8"天气") + "\n";
  for (int i = 0; i < 100 && ReadAll(dir->File("opened")) != expected; ++i) rt::WaitProcessing(20);
  EXPECT_EQ(ReadAll(dir->File("opened")), expected);
  EXPECT_EQ(stub->Calls("QueryW"), 1u);
  Main("组合框EX1").SetNumber(rt::Prop::CurrentItem, 1);
}

TEST_F(QuickSearchTest, ResultActionsOpenTheFileAndItsFolder) {
  SetResults(2);
  Search("x");
  rt::Unit list = Main("超级列表框EX_搜索");
  list.SetNumber(rt::Prop::CurrentItem, 1);
  OnResultListActivate();
  list.SetNumber(rt::Prop::CurrentItem, 2);
  OnMenuOpenFile();
  OnMenuOpenPath();
  // The openers run side by side: compare what they were given, in any order.
  std::multiset<std::string> expected = {dir->File(Utf8(u8"files/报告.txt")), dir->File("files/notes.md"),
                                         dir->File("files")};
  std::multiset<std::string> opened;
  for (int i = 0; i < 100 && opened != expected; ++i) {
    rt::WaitProcessing(20);
    std::istringstream lines(ReadAll(dir->File("opened")));
    opened.clear();
    for (std::string line; std::getline(lines, line);) opened.insert(line);
  }
  EXPECT_EQ(opened, expected);
}

TEST_F(QuickSearchTest, OpenFolderAndSelectTrimsAndNeedsAnExistingItem) {
  EXPECT_FALSE(OpenFolderAndSelect(dir->File("files/missing.txt")));
  EXPECT_FALSE(OpenFolderAndSelect(""));
  EXPECT_TRUE(OpenFolderAndSelect("  " + dir->File("files/notes.md") + "\xA1\xA1"));
}

TEST_F(QuickSearchTest, OnlyShownRowsAskForTheirTexts) {
  SetResults(400000);
  Main("选择夹EX_主体").SetNumber(rt::Prop::CurrentPage, 2);
  Search("x");
  rt::WaitProcessing(100);
  EXPECT_EQ(rt::AsNumber(Main("超级列表框EX_搜索").Call("RowCount")), 400000);
  std::size_t asked = stub->Calls("GetResultFullPathNameW");
  EXPECT_GT(asked, 0u);
  EXPECT_LT(asked, 100u);
}

// Stopping the engine keeps its id until it is gone (an end that cannot
// wait still finds it meanwhile) and ends it when it does not leave.
TEST_F(QuickSearchTest, StoppingTheEngineKeepsItsIdUntilItIsGone) {
  const struct {
    const char* what;
    int answer;
    bool ends;
  } cases[] = {
      {"the engine answers and leaves", 1, true},
      {"the exit request fails", 0, false},
      {"the engine answers but stays", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (SearchEngineProcessId == 0) StartSearchEngine();
    const int engine = SearchEngineProcessId;
    ASSERT_TRUE(sys::ChildRunning(engine));
    stub->exitAnswer = c.answer;
    endsOnExit = c.ends;
    idWhileExiting = -1;
    StopSearchEngine();
    EXPECT_EQ(idWhileExiting, engine) << "the id was kept while the engine was asked";
    EXPECT_TRUE(sys::WaitChildEnded(engine, 20000)) << "the engine was left running";
    EXPECT_EQ(SearchEngineProcessId, 0);
    EXPECT_NE(access(dir->File("Everything.ini").c_str(), F_OK), 0);
  }
  stub->exitAnswer = 1;
  endsOnExit = false;
  StartSearchEngine();
}

// How many pixels are as dark as the list's text is (smoothed).
int Ink(const std::vector<test::Argb>& pixels) {
  int ink = 0;
  for (test::Argb p : pixels) ink += (((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114) / 1000 < 150;
  return ink;
}

// The result list's rows below its header, as painted now.
std::vector<test::Argb> ListRows() {
  test::DecodedPicture list = test_support::PaintUnit(Utf8(u8"超级列表框EX_搜索"));
  const std::size_t header = static_cast<std::size_t>(list.width) * 40;
  if (list.pixels.size() <= header) return {};
  return std::vector<test::Argb>(list.pixels.begin() + static_cast<std::ptrdiff_t>(header), list.pixels.end());
}

int QuickSearchTest::SearchManyThenHoldReads() {
  SetResults(400000);
  Main("选择夹EX_主体").SetNumber(rt::Prop::CurrentPage, 2);
  Search("x");
  rt::ProcessPendingMessages();  // the list lays its rows out
  const int before = held.OnMainThread();
  held.Hold(true);
  return before;
}

// Paints the list until its rows differ from `before`, for up to 20 s.
bool RowsChangeFrom(const std::vector<test::Argb>& before) {
  return test::WaitUntil([&] { return ListRows() != before; }, 20000, 20, rt::WaitProcessing);
}

// Rows further down than the query brought are read on a thread of their
// own: while the engine keeps them, the list paints them empty (the window
// does not wait), and it shows them once they come.
TEST_F(QuickSearchTest, RowsFurtherDownShowWhenTheyComeAndPaintingNeverWaits) {
  const int before = SearchManyThenHoldReads();
  // Scrolled to row 1000, which is then not selected (its colour is no text).
  Main("超级列表框EX_搜索").SetNumber(rt::Prop::CurrentItem, 1000);
  Main("超级列表框EX_搜索").SetNumber(rt::Prop::CurrentItem, -1);
  const std::vector<test::Argb> empty = ListRows();
  EXPECT_TRUE(held.SomeHeld()) << "the rows were asked for off the main thread";
  EXPECT_EQ(ListRows(), empty) << "the rows stay empty while the engine keeps them";
  held.Hold(false);
  EXPECT_TRUE(RowsChangeFrom(empty)) << "the rows show once they come";
  EXPECT_GT(Ink(ListRows()), 10 * Ink(empty) + 1000) << "the rows show text";
  EXPECT_EQ(held.OnMainThread(), before) << "painting read the engine on the main thread";
}

// Opening a row that the query did not bring waits for the engine while the
// windows answer, and opens that row's file.
TEST_F(QuickSearchTest, OpeningARowReadsItsPathOffTheMainThread) {
  const int before = SearchManyThenHoldReads();
  const std::vector<test::Argb> shown = ListRows();
  Main("超级列表框EX_搜索").SetNumber(rt::Prop::CurrentItem, 2000);
  bool heldRead = false;
  std::thread release([&] {
    heldRead = held.SomeHeld();
    held.Hold(false);
  });
  OnResultListActivate();
  release.join();
  EXPECT_TRUE(heldRead) << "the path was read off the main thread";
  EXPECT_EQ(held.OnMainThread(), before) << "the path was read on the main thread";
  EXPECT_TRUE(RowsChangeFrom(shown)) << "the rows scrolled to came too";
  test::WaitUntil([&] { return !ReadAll(dir->File("opened")).empty(); }, 2000, 20, rt::WaitProcessing);
  EXPECT_EQ(ReadAll(dir->File("opened")), dir->File("files/notes.md") + "\n") << "row 2000 is result 1999";
}

}  // namespace
