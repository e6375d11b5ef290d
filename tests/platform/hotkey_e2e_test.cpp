// System-wide hot keys on the test display: ids in registration order, a key
// that another client holds, and presses reaching the label's handler.
#include <gtest/gtest.h>

#include "platform/system/hotkey.h"
// After gtest: the X headers define names it uses.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <vector>

#include "platform/runtime/app.h"
#include "tests/support/event_loop.h"
#include "tests/support/gui_app.h"

namespace {

std::vector<long long> pressed;

int OnFeedback(const rt::EventArgs& args) {
  pressed.push_back(args.a);
  test_support::QuitEventLoop();
  return 0;
}

TEST(HotKey, IdsPressesAndKeysHeldElsewhere) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  test_support::EnsureGuiApplication();
  rt::RegisterHandlers({{"OnHotKey", OnFeedback}});
  ASSERT_TRUE(rt::LoadWindow("MainWindow"));
  // Unit names are GBK text: "标签2".
  rt::Unit window("MainWindow"), label("MainWindow", "\xB1\xEA\xC7\xA9" "2");

  EXPECT_EQ(sys::RegisterHotKey(window, 0, 0x2E, label), 33001);
  EXPECT_EQ(sys::RegisterHotKey(window, 0, 0x0D, label), 33002);

  // Another client holds F9 before we ask for it.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XGrabKey(other, XKeysymToKeycode(other, XK_F9), 0, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
  XSync(other, False);
  EXPECT_EQ(sys::RegisterHotKey(window, 0, 0x78, label), 0);

  for (const char* key : {"Delete", "Return", "KP_Enter"}) {
    std::system((std::string("xdotool key ") + key).c_str());
    test_support::RunEventLoop(5000);
  }
  EXPECT_EQ(pressed, (std::vector<long long>{33001, 33002, 33002}));
  XCloseDisplay(other);
}

}  // namespace
