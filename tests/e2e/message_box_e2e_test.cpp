// A message box as a person sees it over the main window: a dialog whose
// title and text show whole, with no minimise or maximise, centred over the
// window it belongs to.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/e2e.h"

namespace {

const char kAccount[] = "[Lumvale helper]\r\nskin=skin_a\r\nquote=http://127.0.0.1:9/?encode=text\r\n\r\n[sign up]\r\nID=tester\r\n";

// The navigation bar's 设置 button, and the home page's 本地/网络 choice
// (page control at 10, 12).
constexpr int kNavSettingsX = 562 + 92, kNavY = 539 + 35;
constexpr int kChoiceX = 10 + 94 + 36, kChoiceY = 12 + 380 + 20;
// The box's own title strip: 12 pixels, "信息：" (three characters of about
// 13 pixels), 12 pixels and the 36 of its close button.
constexpr int kTitleRoom = 12 + 3 * 13 + 12 + 36;

std::string Property(unsigned long window, const std::string& name) {
  return e2e::Run("xprop -id " + std::to_string(window) + " " + name);
}

TEST(MessageBox, IsADialogWideEnoughForItsTitleCentredOverItsWindow) {
  if (!e2e::HaveDisplay()) FAIL() << "no display to test on";
  e2e::Program program;
  program.Write("lvconfig.ini", kAccount);
  program.Start();
  const unsigned long main = program.WaitWindow("澄翎助手");
  ASSERT_NE(main, 0u);

  // The choice on the home page, closed and open.
  ASSERT_FALSE(e2e::SettledPage(main, "message-box-0-home-choice").empty()) << "the home page paints";
  e2e::Click(main, kChoiceX, kChoiceY);
  e2e::Pause(500);
  e2e::Screenshot("message-box-0-home-choice-open");
  e2e::Key("Escape");

  e2e::Click(main, kNavSettingsX, kNavY);
  const unsigned long box = program.WaitWindow("信息：");
  ASSERT_NE(box, 0u);
  ASSERT_TRUE(program.WaitTrace("msgbox 信息： 暂不开放设置"));
  // Once the window manager manages the box it states the frame it gave:
  // none, so no minimise or maximise button; the box draws its own caption.
  std::string frame;
  ASSERT_TRUE(e2e::WaitUntil(
      [&] {
        frame = Property(box, "_NET_FRAME_EXTENTS");
        return frame.find(" = ") != std::string::npos;
      },
      10000))
      << frame;
  e2e::Pause(300);
  e2e::Screenshot("message-box-1-settings");
  EXPECT_NE(frame.find("= 0, 0, 0, 0"), std::string::npos) << frame;
  EXPECT_NE(Property(box, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos);
  EXPECT_NE(Property(box, "WM_TRANSIENT_FOR").find("window id"), std::string::npos);

  const e2e::Rect at = e2e::Geometry(box);
  const e2e::Rect owner = e2e::Geometry(main);
  EXPECT_GE(at.width, kTitleRoom);
  EXPECT_NEAR(at.x + at.width / 2, owner.x + owner.width / 2, 20);
  EXPECT_NEAR(at.y + at.height / 2, owner.y + owner.height / 2, 40);

  // Escape answers the box (Return and Space do too).
  e2e::Key("Escape");
  EXPECT_TRUE(e2e::WaitUntil([] { return !e2e::WindowShown("信息："); }, 10000));
}

}  // namespace
