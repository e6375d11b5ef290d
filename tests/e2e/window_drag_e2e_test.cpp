// Dragging the borderless windows by their body: a left-button drag moves
// the window with the pointer; any other press leaves it where it is, also
// when the pointer moves on afterwards.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/e2e.h"

namespace {

// 小林 in GBK, as the program keeps its configuration.
const char kAccount[] = "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n[sign up]\r\nID=\xd0\xa1\xc1\xd6\r\n";

// The pointer wanders off in small steps, as a hand moves it.
void Wander(int x, int y, int buttonHeld) {
  e2e::Glide(x, y, 80, 50);
  if (buttonHeld) e2e::Run("xdotool mouseup " + std::to_string(buttonHeld));
}

class WindowDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveDisplay()) GTEST_SKIP() << "no display";
  }
};

TEST_F(WindowDrag, OnlyALeftDragMovesTheWindow) {
  struct Window {
    const char* name;
    const char* config;
    const char* title;
    int x, y;  // a point of the body that starts a drag
  };
  const Window windows[] = {
      {"login", "", "登录", 190, 20},
      {"main", kAccount, "澄翎助手", 640, 330},  // the home page's empty background
  };
  struct Press {
    const char* name;
    const char* xdotool;  // what the hand does at the point
    int heldButton;       // released after the wander, 0 when none
    bool moves;
  };
  const Press presses[] = {
      {"right click", "click 3", 0, false},
      {"middle click", "click 2", 0, false},
      {"very short left click", "click 1", 0, false},
      {"right button held", "mousedown 3", 3, false},
      {"left button held", "mousedown 1", 1, true},
  };
  for (const auto& w : windows) {
    e2e::Program program;
    program.Write("lvconfig.ini", w.config);
    program.Start();
    unsigned long window = program.WaitWindow(w.title);
    ASSERT_NE(window, 0u) << w.name;
    const e2e::Rect start = e2e::Geometry(window);
    ASSERT_FALSE(e2e::WaitSettled([&] {
      return e2e::WindowArea(window, {0, 0, start.width, start.height}, std::string("drag-") + w.name);
    }).empty()) << w.name << " paints";
    for (const auto& p : presses) {
      const std::string what = std::string(w.name) + ", " + p.name;
      const e2e::Rect before = e2e::Geometry(window);
      const int x = before.x + w.x, y = before.y + w.y;
      e2e::MoveTo(x, y);
      e2e::Run("xdotool " + std::string(p.xdotool));
      e2e::Pause(200);  // the hand rests, as in e2e::LeftDrag
      Wander(x, y, p.heldButton);
      const int afterX = before.x + (p.moves ? 80 : 0), afterY = before.y + (p.moves ? 50 : 0);
      if (p.moves) {
        EXPECT_TRUE(e2e::WaitAt(window, afterX, afterY)) << what;
      }
      if (std::string(p.name) == "right click") e2e::Screenshot(std::string("drag-") + w.name + "-after-right-click");
      // Nothing is stuck to the pointer afterwards either.
      e2e::MoveTo(afterX + w.x + 150, afterY + w.y + 100);
      // A left drag after all that moves the window by its own way alone:
      // had the press or the pointer moving on moved it, it ends elsewhere.
      const int dx = afterX <= start.x ? 40 : -40, dy = afterY <= start.y ? 30 : -30;
      e2e::LeftDrag(afterX + w.x, afterY + w.y, dx, dy);
      EXPECT_TRUE(e2e::WaitAt(window, afterX + dx, afterY + dy)) << what;
      const e2e::Rect later = e2e::Geometry(window);
      EXPECT_EQ(later.x, afterX + dx) << what;
      EXPECT_EQ(later.y, afterY + dy) << what;
    }
    e2e::Screenshot(std::string("drag-") + w.name + "-after-left-drag");
  }
}

}  // namespace
