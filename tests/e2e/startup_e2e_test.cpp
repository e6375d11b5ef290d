// Start-up as a person meets it: first start, the login or the main window,
// a second start, the page buttons, the settings message and a launcher.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/temp_dir.h"

namespace {

// The greeting asks a closed port on this machine, never the outside service.
const char kAccount[] = "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n[sign up]\r\nID=小林\r\n";

// The page's pixels once they have painted, show none of the pages `seen` and no
// longer change; empty when they do not come to that.
std::vector<test::Argb> NewPage(unsigned long main, const std::string& name,
                                const std::vector<std::vector<test::Argb>>& seen) {
  return e2e::SettledPage(main, name, [&](const std::vector<test::Argb>& page) {
    return std::find(seen.begin(), seen.end(), page) == seen.end();
  });
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveDisplay()) GTEST_SKIP() << "no display";
  }
  e2e::Program program;
};

TEST_F(Startup, FirstStartWritesHiddenConfigurationAndShowsLogin) {
  int pid = program.Start();
  ASSERT_NE(program.WaitWindow("登录"), 0u);
  EXPECT_EQ(program.Read("lvconfig.ini"), "[Lumvale helper]\r\nskin=skin_a\r\n");
  e2e::Screenshot("startup-login");
  EXPECT_TRUE(program.Running(pid));
  // Hidden is kept as an extended attribute; only a file system without
  // them excuses its absence.
  char attr[32] = {};
  ssize_t n = getxattr(program.File("lvconfig.ini").c_str(), "user.DOSATTRIB", attr, sizeof attr - 1);
  if (n < 0 && errno == ENOTSUP) GTEST_SKIP() << "no extended attributes on " << program.Dir();
  ASSERT_GE(n, 0) << "the configuration was not marked hidden: " << std::strerror(errno);
  EXPECT_EQ(std::string(attr, n), "0x2");
}

TEST_F(Startup, EmptyIdShowsLogin) {
  program.Write("lvconfig.ini", "[Lumvale helper]\r\nskin=skin_a\r\n[sign up]\r\nID=\r\n");
  program.Start();
  EXPECT_NE(program.WaitWindow("登录"), 0u);
  EXPECT_FALSE(e2e::WindowShown("澄翎助手"));
}

// The second start is refused whatever runtime folder its environment names,
// also when the program folder's lock file cannot be opened.
TEST_F(Startup, SecondStartIsRefusedAndTheFirstKeepsRunning) {
  test::TempDir otherRuntime;
  ASSERT_EQ(chmod(otherRuntime.Path().c_str(), 0700), 0);
  const struct {
    const char* what;
    std::vector<std::string> env;
    bool lockFileAFolder;
  } cases[] = {
      {"the same environment", {}, false},
      {"without a runtime folder", {"XDG_RUNTIME_DIR="}, false},
      {"with another runtime folder", {"XDG_RUNTIME_DIR=" + otherRuntime.Path()}, false},
      {"with another runtime folder, the lock file a folder", {"XDG_RUNTIME_DIR=" + otherRuntime.Path()}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::Program program;
    program.Write("lvconfig.ini", kAccount);
    if (c.lockFileAFolder) {
      ASSERT_EQ(mkdir(program.File(".rizezizivurad.lock").c_str(), 0700), 0);
    }
    int first = program.Start();
    ASSERT_NE(program.WaitWindow("澄翎助手"), 0u);
    const std::string engines = "pgrep -c -f -x '" + program.File("main.dll") + " -startup'";
    ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::Run(engines) == "1"; }, 20000)) << "the first start's engine";
    int second = program.Start(c.env);
    ASSERT_TRUE(program.WaitTrace("msgbox 信息： 不能重复运行"));
    unsigned long box = program.WaitWindow("信息：");
    ASSERT_NE(box, 0u);
    e2e::Screenshot("startup-second-instance-" + std::to_string(&c - cases));
    e2e::Run("xdotool windowactivate --sync " + std::to_string(box));
    e2e::Key("space");
    EXPECT_EQ(program.Wait(second, 10000), 0);
    EXPECT_TRUE(program.Running(first));
    EXPECT_EQ(e2e::Run(engines), "1") << "the refused start started no engine";
  }
}

TEST_F(Startup, PageButtonsSettingsAndLauncher) {
  program.Write("lvconfig.ini", kAccount);
  // A companion program that leaves a mark when it starts.
  program.Write("Include/music_lv.exe", "#!/bin/sh\ntouch \"$(dirname \"$0\")/music-started\"\n");
  chmod(program.File("Include/music_lv.exe").c_str(), 0755);
  program.Start();
  unsigned long main = program.WaitWindow("澄翎助手");
  ASSERT_NE(main, 0u);
  std::vector<std::vector<test::Argb>> pages{NewPage(main, "main-home", {})};
  ASSERT_FALSE(pages.back().empty()) << "the home page";
  // Each button shows a page unlike any shown before.
  const std::pair<int, const char*> buttons[] = {
      {194, "main-chat-page"},   // AI助手
      {744, "main-about-page"},  // 关于
      {378, "main-tools-page"},  // 工具箱
  };
  for (const auto& [left, name] : buttons) {
    e2e::Click(main, left + 92, 539 + 35);
    pages.push_back(NewPage(main, name, pages));
    ASSERT_FALSE(pages.back().empty()) << name;
  }

  e2e::Click(main, 10 + 115, 12 + 132 + 293 + 51);  // 随便听听
  EXPECT_TRUE(e2e::WaitUntil([&] { return access(program.File("Include/music-started").c_str(), F_OK) == 0; }, 5000));

  e2e::Click(main, 562 + 92, 539 + 35);  // 设置
  EXPECT_TRUE(program.WaitTrace("msgbox 信息： 暂不开放设置"));
  e2e::Screenshot("main-settings-message");
}

TEST_F(Startup, BrokenConfigurationFilesNeverCrash) {
  const std::string cases[] = {
      std::string("\x00\x01\xff\xfe[sign up]\x00ID=\xff\r\n", 18),
      "just some text without any section\n",
      std::string(50 * 1024 * 1024, 'x'),
  };
  for (const std::string& content : cases) {
    e2e::Program p;
    p.Write("lvconfig.ini", content);
    int pid = p.Start();
    EXPECT_NE(p.WaitWindow("登录"), 0u);
    EXPECT_TRUE(p.Running(pid));
  }
}

}  // namespace
