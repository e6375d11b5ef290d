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
  for (int waited = 0; waited < ms; waited += 100, e2e::Pause(100))
    if (e2e::WindowShown(kTitle) == shown) return true;
  return false;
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

  host.ItemCall(item, "ContextMenu");
  e2e::Pause(500);
  e2e::Screenshot("tray-sni-menu");
  e2e::Key("Escape");

  host.ItemCall(item, "Activate");
  e2e::Pause(1000);  // longer than a double click takes
  EXPECT_FALSE(e2e::WindowShown(kTitle));

  host.ItemCall(item, "Activate");
  host.ItemCall(item, "Activate");
  EXPECT_TRUE(WaitShown(true));
  for (int i = 0; i < 50 && host.HasOwner(item); ++i) e2e::Pause(100);
  EXPECT_FALSE(host.HasOwner(item));
}

}  // namespace
