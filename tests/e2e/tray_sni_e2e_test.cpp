// The tray icon under a status-notifier host (the program's session bus has
// a watcher): the icon is an item there with its tip; a single activation
// does nothing, two in a row bring the window back, the context request opens
// the menu.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/e2e.h"
#include "tests/support/sni_host.h"

namespace {

const char kTitle[] = "澄翎助手";
// The greeting asks a closed port on this machine, never the outside service.
const char kAccount[] =
    "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n[sign up]\r\nID=\xD0\xA1\xC1\xD6\r\n";

bool WaitShown(bool shown, int ms = 10000) {
  return e2e::WaitUntil([shown] { return e2e::WindowShown(kTitle) == shown; }, ms);
}

// A shown window of the program (the main window being hidden: its menu);
// 0 when none.
unsigned long ShownProgramWindow() {
  const std::string ids = e2e::Run("xdotool search --onlyvisible --class '^assistant$' 2>/dev/null");
  return ids.empty() ? 0 : std::stoul(ids.substr(0, ids.find('\n')));
}

TEST(TrayStatusNotifier, ItemWithTipMenuAndDoubleActivation) {
  if (!e2e::HaveDisplay()) GTEST_SKIP() << "no display";
  test_support::SniHost host;
  ASSERT_TRUE(host.Ok());
  e2e::Program program;
  program.Write("lvconfig.ini", kAccount);
  program.Start({"DBUS_SESSION_BUS_ADDRESS=" + host.Address()});
  unsigned long main = program.WaitWindow(kTitle);
  ASSERT_NE(main, 0u);
  e2e::Pause(1000);

  e2e::Click(main, 906 + 5, 23 + 5);
  ASSERT_TRUE(WaitShown(false));
  std::string item = host.WaitItem();
  ASSERT_FALSE(item.empty());
  EXPECT_NE(host.ItemProperty(item, "ToolTip").find(kTitle), std::string::npos) << host.ItemProperty(item, "ToolTip");

  // A single activation is handled (the call is answered and the menu asked
  // for after it opens) and leaves the window hidden.
  ASSERT_TRUE(host.ItemCall(item, "Activate"));
  ASSERT_TRUE(host.ItemCall(item, "ContextMenu"));
  ASSERT_TRUE(e2e::WaitUntil([] { return ShownProgramWindow() != 0; }, 10000)) << "the menu opens";
  e2e::Screenshot("tray-sni-menu");
  EXPECT_FALSE(e2e::WindowShown(kTitle));
  e2e::Key("Escape");
  EXPECT_TRUE(e2e::WaitUntil([] { return ShownProgramWindow() == 0; }, 10000)) << "the menu closes";

  ASSERT_TRUE(host.ItemCall(item, "Activate", 2));
  EXPECT_TRUE(WaitShown(true));
  EXPECT_TRUE(e2e::WaitUntil([&] { return !host.HasOwner(item); }, 5000));
}

}  // namespace
