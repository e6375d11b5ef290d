// Hot keys on the test display: ids in registration order, a key that another
// client holds, and which presses reach the label's handler: those in the
// program's active window that no unit takes, none in another client's window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include "platform/system/hotkey.h"
// After gtest and Qt: the X headers define names they use.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <functional>
#include <string>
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

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Processes events until `done`, for at most 10 s.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  return done();
}

// Gives the X window the focus through the window manager.
bool Activate(unsigned long window) {
  Shell("xdotool windowactivate " + std::to_string(window) + " 2>/dev/null");
  return WaitFor([&] { return Shell("xdotool getactivewindow 2>/dev/null") == std::to_string(window); });
}

// Presses the keys, then Return in the program's window, and waits until
// `total` presses have reached the handler.
void Press(const std::string& keys, QWidget* window, std::size_t total) {
  if (!keys.empty()) Shell("xdotool key " + keys);
  ASSERT_TRUE(Activate(window->winId()));
  Shell("xdotool key Return");
  while (pressed.size() < total) {
    const std::size_t before = pressed.size();
    test_support::RunEventLoop(10000);
    if (pressed.size() == before) break;  // nothing more within the limit
  }
}

TEST(HotKey, IdsKeysHeldElsewhereAndWherePressesCount) {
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

  // The home page's search box, and the window it lies in.
  QLineEdit* box = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (!box) box = top->findChild<QLineEdit*>(QString::fromUtf8("编辑框EX_搜索"));
  ASSERT_NE(box, nullptr);
  QWidget* main = box->window();
  ASSERT_TRUE(WaitFor([&] { return main->isVisible(); }));

  // No unit has the focus: each key counts, the keypad's Enter as Enter.
  ASSERT_TRUE(Activate(main->winId()));
  main->setFocus();
  Press("Delete KP_Enter", main, 3);
  EXPECT_EQ(pressed, (std::vector<long long>{33001, 33002, 33002}));  // the last one is Return

  // A text box keeps Delete for itself; Enter it passes on.
  box->setFocus();
  box->setText("ab");
  box->setCursorPosition(0);
  pressed.clear();
  Press("Delete", main, 1);
  EXPECT_EQ(pressed, std::vector<long long>{33002});
  EXPECT_EQ(box->text(), "b");

  // Keys pressed in another client's window stay there.
  const Window elsewhere = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 200, 100, 0, 0, 0);
  XStoreName(other, elsewhere, "elsewhere");
  XMapWindow(other, elsewhere);
  XSync(other, False);
  ASSERT_TRUE(WaitFor([&] { return !Shell("xdotool search --onlyvisible --name '^elsewhere$'").empty(); }));
  ASSERT_TRUE(Activate(elsewhere));
  main->setFocus();
  pressed.clear();
  Press("Delete Return", main, 1);
  EXPECT_EQ(pressed, std::vector<long long>{33002});
  XCloseDisplay(other);
}

}  // namespace
