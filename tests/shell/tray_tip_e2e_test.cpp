// A tip longer than its field reaches the notification area cut to 127 bytes:
// the icon shows as a status-notifier item on a private bus, whose tool tip
// is read back from outside.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <future>
#include <string>

#include "platform/runtime/app.h"
#include "platform/runtime/window.h"
#include "shell/globals.h"
#include "shell/tray.h"
#include "tests/support/gui_app.h"
#include "tests/support/sni_host.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs `fn` on another thread while this one keeps answering the bus.
template <typename Fn>
auto WhileProcessing(Fn fn) {
  auto result = std::async(std::launch::async, fn);
  while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) rt::WaitProcessing(20);
  return result.get();
}

TEST(TrayTip, TwoHundredBytesAreShownCutTo127) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  test_support::SniHost host;
  ASSERT_TRUE(host.Ok());
  test::TempDir dir;
  setenv("ASSISTANT_PROGRAM_DIR", dir.Path().c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", host.Address().c_str(), 1);
  test_support::EnsureGuiApplication();
  InitAllGlobals();
  ASSERT_TRUE(rt::LoadWindow("MainWindow"));

  std::string tip;
  for (int i = 0; i < 63; ++i) tip += "澄";  // 126 bytes
  tip += std::string(74, 'x');
  ASSERT_EQ(tip.size(), 200u);
  AddTrayIcon(rt::Unit("MainWindow"), {}, {}, tip, 0, "", 0, "", nullptr);
  EXPECT_EQ(std::strlen(TrayIcon->szTip), 127u);

  std::string item = WhileProcessing([&] { return host.WaitItem(); });
  ASSERT_FALSE(item.empty());
  std::string shown = WhileProcessing([&] { return host.ItemProperty(item, "ToolTip"); });
  std::string expected;
  for (int i = 0; i < 63; ++i) expected += reinterpret_cast<const char*>(u8"澄");
  EXPECT_NE(shown.find("'" + expected + "x'"), std::string::npos) << shown;
  RemoveTrayIcon();
}

}  // namespace
