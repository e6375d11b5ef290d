// The quick file search as a person uses it, with the real engine over a
// small generated tree: a home search that lands on the search page, a sort
// change, opening a result and showing it in the file manager; and a program
// directory without its engine.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/admin.h"
#include "tests/support/e2e.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

// The greeting asks a closed port on this machine, never the outside service.
const char kAccount[] = "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n[sign up]\r\nID=tester\r\n";

// Window coordinates of the units (page control at 10, 12; page 2's group at 0, 132).
constexpr int kHomeBoxX = 10 + 166 + 100, kHomeY = 12 + 380 + 20, kHomeButtonX = 10 + 734 + 44;
constexpr int kSortX = 10 + 510 + 52, kSortY = 12 + 132 + 16;
constexpr int kRowX = 10 + 100, kFirstRowY = 12 + 132 + 40 + 48, kRowHeight = 26;
// The sort choices open over the box, one line of 29 pixels each; the context
// menu opens 3 pixels right of and below the pointer, 27 pixels a line.
constexpr int kChoiceHeight = 29, kMenuX = 50, kMenuFirstY = 18, kMenuLine = 27;

const char kForAdministrators[] = "the home search is for administrators (root, or in group sudo, wheel or admin)";

void ChooseFromMenu(unsigned long window, int x, int y, int item) {
  e2e::Click(window, x, y, 3);
  ASSERT_TRUE(e2e::WaitUntil(e2e::MenuShown, 10000)) << "the context menu shows";
  e2e::Click(window, x + kMenuX, y + kMenuFirstY + (item - 1) * kMenuLine);
}

void WriteFile(const std::string& path, std::size_t size) { std::ofstream(path, std::ios::binary) << std::string(size, 'x'); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WaitFor(const std::string& path, const std::string& text, int ms = 10000) {
  return e2e::WaitUntil([&] { return access(path.c_str(), F_OK) == 0 && ReadFile(path).find(text) != std::string::npos; },
                        ms);
}

// The result list's first three rows, their pixels.
std::vector<test::Argb> Rows(unsigned long window, const std::string& name) {
  return e2e::WindowArea(window, {kRowX - 90, kFirstRowY - kRowHeight / 2, 480, 3 * kRowHeight}, name);
}

// Each of the first `count` rows shows something (more than one colour).
bool RowsFilled(const std::vector<test::Argb>& rows, int count) {
  const std::size_t row = rows.size() / 3;
  for (int i = 0; i < count; ++i) {
    const auto begin = rows.begin() + static_cast<std::ptrdiff_t>(i * row);
    if (std::all_of(begin, begin + static_cast<std::ptrdiff_t>(row), [&](test::Argb p) { return p == *begin; }))
      return false;
  }
  return true;
}

// The rows once `count` of them show, unlike `before`, and have settled;
// empty when they do not come to that.
std::vector<test::Argb> WaitRows(unsigned long window, const std::string& name, int count,
                                 const std::vector<test::Argb>& before = {}) {
  return e2e::WaitSettled([&] { return Rows(window, name); },
                          [&](const std::vector<test::Argb>& rows) { return rows != before && RowsFilled(rows, count); });
}

class QuickSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveDisplay()) GTEST_SKIP() << "no display";
    mkdir(tree.File("sub").c_str(), 0755);
    mkdir(tree.File("reports").c_str(), 0755);
    WriteFile(tree.File("report_alpha.txt"), 1536);
    WriteFile(tree.File("sub/report 报告.md"), 1234567);
    WriteFile(tree.File("notes.txt"), 500);
    // The desktop's opener, as the program calls it, notes what it was given.
    std::ofstream(tools.File("xdg-open")) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << tools.File("opened") << "'\n";
    chmod(tools.File("xdg-open").c_str(), 0755);
    program.Write("lvconfig.ini", kAccount);
  }
  void TearDown() override {
    if (fileManager > 0) {
      kill(fileManager, SIGTERM);
      waitpid(fileManager, nullptr, 0);
    }
  }

  int Start() {
    return program.Start({"ASSISTANT_ENGINE_ROOT=" + tree.Path(), "PATH=" + tools.Path() + ":" + std::getenv("PATH")});
  }

  // Starts the program and searches `text` (ASCII) from the home page; the
  // main window, 0 when it does not show.
  unsigned long StartAndSearchFromHome(const std::string& text) {
    Start();
    const unsigned long main = program.WaitWindow("澄翎助手");
    if (main == 0 || e2e::SettledPage(main, "quick-search-home").empty()) return 0;
    e2e::Click(main, kHomeBoxX, kHomeY);
    e2e::Type(text);
    e2e::Click(main, kHomeButtonX, kHomeY);
    return main;
  }

  void StartFileManager() {
    std::string exe = e2e::Run("dirname \"$(readlink /proc/" + std::to_string(getpid()) + "/exe)\"") +
                      "/file_manager_stub";
    std::string log = tools.File("shown");
    char* argv[] = {exe.data(), log.data(), nullptr};
    ASSERT_EQ(posix_spawn(&fileManager, exe.c_str(), nullptr, nullptr, argv, environ), 0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return access(log.c_str(), F_OK) == 0; }, 5000, 50))
        << "the file manager did not take its name on the bus";
  }

  test::TempDir tree, tools;
  e2e::Program program;
  pid_t fileManager = 0;
};

TEST_F(QuickSearch, HomeSearchSortOpenFileAndOpenPath) {
  StartFileManager();
  Start();
  unsigned long main = program.WaitWindow("澄翎助手");
  ASSERT_NE(main, 0u);
  ASSERT_FALSE(e2e::SettledPage(main, "quick-search-home").empty()) << "the home page paints";
  const std::string head = "; Please make sure Everything is not running before modifying this file.";
  EXPECT_TRUE(e2e::WaitUntil([&] { return program.Read("Everything.ini").substr(0, head.size()) == head; }, 10000))
      << program.Read("Everything.ini").substr(0, head.size());

  // 本地 is the home choice at start; the search needs the database built first.
  ASSERT_NE(access(program.File("Everything.db").c_str(), F_OK), 0);
  e2e::Click(main, kHomeBoxX, kHomeY);
  e2e::Type("report");
  e2e::Click(main, kHomeButtonX, kHomeY);
  if (!sys::IsUserAnAdmin()) {
    // Anyone else is told so, and cannot reach the rest.
    EXPECT_TRUE(program.WaitTrace("本功能需管理员权限"));
    GTEST_SKIP() << kForAdministrators;
  }
  EXPECT_TRUE(e2e::WaitUntil([&] { return access(program.File("Everything.db").c_str(), F_OK) == 0; }, 10000));
  const std::vector<test::Argb> byName = WaitRows(main, "quick-search-results", 3);
  ASSERT_FALSE(byName.empty()) << "three results show";

  // Name ascending: "report 报告.md", "report_alpha.txt", "reports".
  e2e::DoubleClick(main, kRowX, kFirstRowY);
  EXPECT_TRUE(WaitFor(tools.File("opened"), tree.File("sub/report 报告.md") + "\n"));

  // 名称降序 is the second choice; the new order comes at once.
  e2e::Click(main, kSortX, kSortY);
  ASSERT_TRUE(e2e::WaitUntil(e2e::MenuShown, 10000)) << "the choices show";
  e2e::Screenshot("quick-search-sort-choices");
  e2e::Click(main, kSortX, kSortY + kChoiceHeight);
  ASSERT_FALSE(WaitRows(main, "quick-search-sorted", 3, byName).empty()) << "the rows change their order";
  e2e::DoubleClick(main, kRowX, kFirstRowY);
  EXPECT_TRUE(WaitFor(tools.File("opened"), tree.File("reports") + "\n"));

  // The context menu on "report_alpha.txt", now the second row.
  e2e::Click(main, kRowX, kFirstRowY + kRowHeight, 3);
  ASSERT_TRUE(e2e::WaitUntil(e2e::MenuShown, 10000)) << "the context menu shows";
  e2e::Screenshot("quick-search-menu");
  e2e::Key("Escape");
  ASSERT_TRUE(e2e::WaitUntil([] { return !e2e::MenuShown(); }, 10000)) << "the context menu goes";
  ChooseFromMenu(main, kRowX, kFirstRowY + kRowHeight, 1);  // 打开文件
  EXPECT_TRUE(WaitFor(tools.File("opened"), tree.File("report_alpha.txt") + "\n"));

  ChooseFromMenu(main, kRowX, kFirstRowY + kRowHeight, 2);  // 打开路径
  EXPECT_TRUE(WaitFor(tools.File("shown"), "file://" + tree.File("report_alpha.txt") + "\n"));
}

TEST_F(QuickSearch, OpenPathWithoutAFileManagerOpensTheFolder) {
  if (!sys::IsUserAnAdmin()) GTEST_SKIP() << kForAdministrators;
  const unsigned long main = StartAndSearchFromHome("notes");
  ASSERT_NE(main, 0u);
  ASSERT_FALSE(WaitRows(main, "quick-search-notes", 1).empty()) << "the result shows";
  ChooseFromMenu(main, kRowX, kFirstRowY, 2);  // 打开路径
  EXPECT_TRUE(WaitFor(tools.File("opened"), tree.Path() + "\n"));
}

// The engine's process for this program directory, 0 when none runs.
int EngineProcess(const e2e::Program& program) {
  std::string pid = e2e::Run("pgrep -f -x '" + program.File("main.dll") + " -startup' | head -1");
  return pid.empty() ? 0 : std::stoi(pid);
}

TEST_F(QuickSearch, ClosingTheMainWindowStopsTheEngineAndDeletesItsConfiguration) {
  int pid = Start();
  unsigned long main = program.WaitWindow("澄翎助手");
  ASSERT_NE(main, 0u);
  ASSERT_TRUE(e2e::WaitUntil([&] { return EngineProcess(program) != 0; }, 10000));
  EXPECT_EQ(access(program.File("Everything.ini").c_str(), F_OK), 0);
  e2e::Run("xdotool windowactivate --sync " + std::to_string(main));
  e2e::Key("alt+F4");
  EXPECT_EQ(program.Wait(pid, 10000), 0);
  EXPECT_EQ(EngineProcess(program), 0);
  EXPECT_NE(access(program.File("Everything.ini").c_str(), F_OK), 0);
}

TEST_F(QuickSearch, AProgramDirectoryWithoutItsEngineEndsTheProgram) {
  unlink(program.File("main.dll").c_str());
  int pid = Start();
  ASSERT_TRUE(program.WaitTrace("msgbox 错误 搜索服务创建失败"));
  unsigned long box = program.WaitWindow("错误");
  ASSERT_NE(box, 0u);
  e2e::Screenshot("quick-search-engine-failed");
  e2e::Run("xdotool windowactivate --sync " + std::to_string(box));
  e2e::Key("space");
  EXPECT_EQ(program.Wait(pid, 10000), 0);
}

// The search box on the search page keeps the keys typed into it: Delete
// deletes a character and Enter searches.
TEST_F(QuickSearch, DeleteEditsTheSearchBoxAndEnterSearches) {
  if (!sys::IsUserAnAdmin()) GTEST_SKIP() << kForAdministrators;
  constexpr int kSearchBoxX = 10 + 255, kSearchBoxY = kSortY;
  const unsigned long main = StartAndSearchFromHome("notes");
  ASSERT_NE(main, 0u);
  const std::vector<test::Argb> notes = WaitRows(main, "quick-search-keys-notes", 1);
  ASSERT_FALSE(notes.empty()) << "the result shows";

  e2e::Click(main, kSearchBoxX, kSearchBoxY);
  e2e::Key("ctrl+a");
  e2e::Type("xreport");
  e2e::Key("Home");
  e2e::Key("Delete");
  e2e::Key("Return");
  // "report" finds three entries; "xreport", or no search, would leave one row.
  EXPECT_FALSE(WaitRows(main, "quick-search-keys-report", 3, notes).empty()) << "three results show";
}

}  // namespace
