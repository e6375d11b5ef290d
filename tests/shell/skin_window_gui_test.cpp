// The skin window on the offscreen platform: the built-in skins, the saved
// skin at start (on a worker thread, as the program runs it), the custom
// picture through the open-file dialog, and the skin button.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>

#include "platform/gdiplus/startup.h"
#include "platform/runtime/app.h"
#include "platform/runtime/files.h"
#include "platform/runtime/picture_file.h"
#include "platform/runtime/window.h"
#include "resources/resources.h"
#include "shell/config.h"
#include "shell/globals.h"
#include "skins/skin_background.h"
#include "shell/skin_window.h"
#include "tests/support/gui_app.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unit_pictures.h"

namespace {

rt::Unit Skin(const char* unit) { return rt::Unit("SkinWindow", unit); }
rt::Unit Main(const char* unit) { return rt::Unit("MainWindow", unit); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const char* Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

test::DecodedPicture PageBackground() { return test_support::PaintUnitAlone(Utf8(u8"选择夹EX_主体")); }

test::DecodedPicture BuiltIn(const char* name) {
  const std::string_view bytes = res::Find(name);
  return test::DecodePicture(rt::Bytes(bytes.begin(), bytes.end()));
}

bool Same(const test::DecodedPicture& a, const test::DecodedPicture& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// The page shows `expected`, compared on a grid of points.
void ExpectPage(const test::DecodedPicture& expected) {
  const test::DecodedPicture page = PageBackground();
  ASSERT_EQ(page.width, 918);
  ASSERT_EQ(page.height, 527);
  ASSERT_EQ(expected.width, 918);
  ASSERT_EQ(expected.height, 527);
  for (int y = 0; y < 527; y += 17)
    for (int x = 0; x < 918; x += 23) ASSERT_EQ(page.At(x, y), expected.At(x, y)) << x << "," << y;
}

// The routine the worker runs, and whether it has finished.
void (*workerRoutine)() = nullptr;
std::atomic<bool> workerDone{false};

// Runs `routine` on its own thread while the main thread handles the calls it
// carries over, as the skin thread runs at start.
void OnWorker(void (*routine)()) {
  workerRoutine = routine;
  workerDone = false;
  rt::StartThread([] {
    workerRoutine();
    workerDone = true;
  });
  while (!workerDone) rt::WaitProcessing(5);
}

struct MarkState {
  long long left, top, visible;
  bool operator==(const MarkState&) const = default;
};
MarkState Mark() {
  const rt::Unit mark = Skin("图片框EX_选中");
  return {mark.Number(rt::Prop::Left), mark.Number(rt::Prop::Top), mark.Number(rt::Prop::Visible)};
}

class SkinWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = std::make_unique<test::TempDir>();
    setenv("ASSISTANT_PROGRAM_DIR", dir->Path().c_str(), 1);
    setenv("ASSISTANT_TRACE", dir->File("trace").c_str(), 1);
    test_support::EnsureGuiApplication();
    test_support::AnswerMessageBoxes();
    ASSERT_TRUE(gdiplus::Startup());
    RegisterSkinHandlers();
    // The main window's own handlers are not registered: only its units matter.
    ASSERT_TRUE(rt::LoadWindow("MainWindow"));
    ASSERT_TRUE(rt::LoadWindow("SkinWindow"));
  }
  static void TearDownTestSuite() { dir.reset(); }

  void SetUp() override { WriteConfig("[Lumvale helper]\r\nskin=skin_a\r\n"); }

  static void WriteConfig(const std::string& text) { std::ofstream(ConfigPath(), std::ios::binary) << text; }
  static std::string Config() { return ReadAll(ConfigPath()); }
  static std::string Trace() { return ReadAll(dir->File("trace")); }
  static std::string Picture(const char* name, const rt::Bytes& bytes) {
    const std::string path = dir->File(name);
    rt::WriteFile(path, bytes);
    return path;
  }

  static inline std::unique_ptr<test::TempDir> dir;
};

TEST_F(SkinWindowTest, TemplateGivesTheWindowItsUnitsHidden) {
  const rt::Unit window("SkinWindow");
  EXPECT_EQ(window.Number(rt::Prop::Width), 226);
  EXPECT_EQ(window.Number(rt::Prop::Height), 132);
  EXPECT_EQ(window.Number(rt::Prop::Visible), 0);
  EXPECT_EQ(Skin("图片框EX_night").Number(rt::Prop::Left), 140);
  EXPECT_EQ(Skin("图片框EX_night").Number(rt::Prop::Top), 44);
  EXPECT_EQ(Skin("通用对话框1").Caption(), "选择皮肤");
}

TEST_F(SkinWindowTest, FirstRunAppliesTheCityWithTheMarkOverItsThumbnail) {
  Skin("图片框EX_选中").SetVisible(false);
  OnWorker(ApplySavedSkinThread);
  EXPECT_EQ(SkinId, "skin_a");
  EXPECT_EQ(Mark(), (MarkState{31, 26, 1}));
  ExpectPage(BuiltIn("skin_a.png"));
  EXPECT_EQ(Config(), "[Lumvale helper]\r\nskin=skin_a\r\nskin1=\r\n");
  EXPECT_EQ(rt::Unit("SkinWindow").Number(rt::Prop::Visible), 0);
}

TEST_F(SkinWindowTest, EachThumbnailAppliesItsSkinAndClosesTheWindow) {
  struct Case {
    int (*handler)(const rt::EventArgs&);
    const char* id;
    const char* picture;
    long long left, top;
  };
  const Case cases[] = {
      {OnSkinNightClick, "skin_f", "skin_f.png", 171, 70}, {OnSkinCityClick, "skin_a", "skin_a.png", 31, 26},
      {OnSkinHummingbirdClick, "skin_b", "skin_b.png", 101, 26}, {OnSkinGemClick, "skin_c", "skin_c.png", 171, 26},
      {OnSkinAuroraClick, "skin_d", "skin_d.jpg", 31, 70}, {OnSkinDayClick, "skin_e", "skin_e.png", 101, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    WriteConfig("[Lumvale helper]\r\nskin=skin_a\r\nskin1=/some/picture.png\r\n");
    OnSkinButtonClick();
    ASSERT_EQ(rt::Unit("SkinWindow").Number(rt::Prop::Visible), 1);
    c.handler({});
    EXPECT_EQ(Mark(), (MarkState{c.left, c.top, 1}));
    ExpectPage(BuiltIn(c.picture));
    EXPECT_EQ(Config(), std::string("[Lumvale helper]\r\nskin=") + c.id + "\r\nskin1=\r\n");
    EXPECT_EQ(rt::Unit("SkinWindow").Number(rt::Prop::Visible), 0);
    EXPECT_EQ(Main("按钮EX_换肤").Number(rt::Prop::Highlight), 0);
  }
}

TEST_F(SkinWindowTest, SavedCustomPictureWinsOverTheSkinIdAndHidesTheMark) {
  const rt::Bytes bytes = test::EncodePicture(
      300, 200, [](int x, int y) { return 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x80; }, "JPEG");
  const std::string path = Picture("custom.jpg", bytes);
  const std::string config = "[Lumvale helper]\r\nskin=skin_c\r\nskin1=" + path + "\r\n";
  WriteConfig(config);
  ApplySkinB();
  WriteConfig(config);
  OnWorker(ApplySavedSkinThread);
  EXPECT_EQ(Mark().visible, 0);
  ExpectPage(test::DecodePicture(FitPictureToBox(918, 527, bytes, AverageColor(bytes))));
  EXPECT_EQ(Config(), config);
}

// So does a name that leads to no regular picture file: a pipe nobody writes
// to (opening it must not wait), a device without end, a folder, a file past
// the size bound.
TEST_F(SkinWindowTest, MissingOrEmptyCustomFileFallsBackToTheSkinAndForgetsIt) {
  const std::string pipe = dir->File("pipe.png"), huge = dir->File("huge.png");
  unlink(pipe.c_str());
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::ofstream(huge, std::ios::binary).close();
  ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(rt::kMaxPictureFileBytes) + 1), 0);
  for (const std::string& custom : {dir->File("deleted.png"), Picture("empty.png", {}), std::string(), pipe,
                                    std::string("/dev/zero"), dir->Path(), huge}) {
    SCOPED_TRACE(custom);
    WriteConfig("[Lumvale helper]\r\nskin=skin_e\r\nskin1=" + custom + "\r\n");
    Skin("图片框EX_选中").SetVisible(false);
    OnWorker(ApplySavedSkinThread);
    EXPECT_EQ(Mark(), (MarkState{101, 70, 1}));
    ExpectPage(BuiltIn("skin_e.png"));
    EXPECT_EQ(Config(), "[Lumvale helper]\r\nskin=skin_e\r\nskin1=\r\n");
  }
}

TEST_F(SkinWindowTest, UnknownSkinIdShowsTheErrorAndChangesNothing) {
  ApplySkinC();
  const MarkState mark = Mark();
  const test::DecodedPicture page = PageBackground();
  const char* line = Utf8(u8"msgbox 信息： 未知错误");
  for (const char* config : {"[Lumvale helper]\r\nskin=Skin_a\r\n", "[Lumvale helper]\r\nskin=skin_g\r\n",
                             "[Lumvale helper]\r\nskin=\r\n", "[Lumvale helper]\r\n", ""}) {
    SCOPED_TRACE(config);
    WriteConfig(config);
    const std::size_t before = Trace().size();
    OnWorker(ApplySavedSkinThread);
    const std::string shown = Trace().substr(before);
    EXPECT_NE(shown.find(line), std::string::npos);
    EXPECT_EQ(shown.find(line), shown.rfind(line));  // once
    EXPECT_EQ(Mark(), mark);
    EXPECT_TRUE(Same(PageBackground(), page));
    EXPECT_EQ(Config(), config);
  }
}

TEST_F(SkinWindowTest, SkinButtonDropsTheWindowUnderItWhereverTheMainWindowIs) {
  const rt::Unit main("MainWindow"), window("SkinWindow");
  for (auto [left, top] : {std::pair{50, 50}, {300, 120}, {0, 0}}) {
    main.SetNumber(rt::Prop::Left, left);
    main.SetNumber(rt::Prop::Top, top);
    OnSkinButtonClick();
    EXPECT_EQ(window.Number(rt::Prop::Left), left + 678);
    EXPECT_EQ(window.Number(rt::Prop::Top), top + 40);
    EXPECT_EQ(window.Number(rt::Prop::Visible), 1);
    EXPECT_EQ(Main("按钮EX_换肤").Number(rt::Prop::Highlight), 1);
  }
  OnSkinButtonClick();  // again while shown: placed and shown again
  EXPECT_EQ(window.Number(rt::Prop::Visible), 1);
  OnSkinWindowLostFocus();
  EXPECT_EQ(window.Number(rt::Prop::Visible), 0);
  EXPECT_EQ(Main("按钮EX_换肤").Number(rt::Prop::Highlight), 0);
}

// The skin window stays loaded for the whole run: a close request (Alt+F4,
// the window manager's) or Escape folds it away as losing the focus does, and
// the skin button opens it again.
TEST_F(SkinWindowTest, CloseRequestAndEscapeFoldTheWindowAwayAndTheButtonOpensItAgain) {
  const rt::Unit window("SkinWindow");
  const struct {
    const char* name;
    bool (*send)(const std::string& utf8Window);
  } cases[] = {{"close request", test_support::RequestClose}, {"Escape", test_support::PressEscape}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OnSkinButtonClick();
    ASSERT_EQ(window.Number(rt::Prop::Visible), 1);
    ASSERT_TRUE(c.send(Utf8(u8"换肤")));
    EXPECT_TRUE(rt::IsWindowLoaded("SkinWindow"));
    EXPECT_EQ(window.Number(rt::Prop::Visible), 0);
    EXPECT_EQ(Main("按钮EX_换肤").Number(rt::Prop::Highlight), 0);
    OnSkinButtonClick();
    EXPECT_EQ(window.Number(rt::Prop::Visible), 1);
    OnSkinWindowLostFocus();
  }
  EXPECT_EQ(Trace().find("unloaded SkinWindow"), std::string::npos);
}

// Windows whose template binds no close handler keep their ways: Escape does
// nothing to them, and a close request unloads the login window.
TEST_F(SkinWindowTest, OtherWindowsAreUnloadedByACloseRequestAndIgnoreEscape) {
  ASSERT_TRUE(rt::LoadWindow("LoginWindow"));
  for (const char8_t* caption : {u8"澄翎助手", u8"登录"}) ASSERT_TRUE(test_support::PressEscape(Utf8(caption)));
  EXPECT_TRUE(rt::IsWindowLoaded("MainWindow"));
  EXPECT_TRUE(rt::IsWindowLoaded("LoginWindow"));
  ASSERT_TRUE(test_support::RequestClose(Utf8(u8"登录")));
  EXPECT_FALSE(rt::IsWindowLoaded("LoginWindow"));
  EXPECT_NE(Trace().find("unloaded LoginWindow"), std::string::npos);
}

TEST_F(SkinWindowTest, CustomPictureIsChosenInTheDialogComposedAndSaved) {
  ApplySkinD();
  const rt::Bytes bytes = test::EncodePicture(
      1200, 500, [](int x, int y) { return 0xFF000000u | (x / 5 & 0xFF) << 16 | 0x3000 | (y & 0xFF); }, "PNG");
  const std::string path = Picture("wide.png", bytes);
  auto seen = test_support::AnswerNextFileDialog(path);
  OnCustomSkinClick();
  EXPECT_EQ(seen->title, Utf8(u8"选择皮肤"));
  // The dialog shows the filter's name without its leading space.
  EXPECT_EQ(seen->filters, Utf8(u8"图片文件 (*.png *.jpg)"));
  EXPECT_EQ(CustomSkinPath, path);
  EXPECT_EQ(Mark().visible, 0);
  ExpectPage(test::DecodePicture(FitPictureToBox(918, 527, bytes, AverageColor(bytes))));
  EXPECT_EQ(Config(), "[Lumvale helper]\r\nskin=skin_d\r\nskin1=" + path + "\r\n");

  // Cancelling afterwards changes nothing.
  const test::DecodedPicture page = PageBackground();
  seen = test_support::AnswerNextFileDialog("");
  OnCustomSkinClick();
  EXPECT_TRUE(seen->shown);
  EXPECT_EQ(CustomSkinPath, path);
  EXPECT_EQ(Mark().visible, 0);
  EXPECT_TRUE(Same(PageBackground(), page));
  EXPECT_EQ(Config(), "[Lumvale helper]\r\nskin=skin_d\r\nskin1=" + path + "\r\n");
}

TEST_F(SkinWindowTest, CancellingTheDialogLeavesABuiltInSkinAsItWas) {
  ApplySkinF();
  const std::string config = Config();
  const MarkState mark = Mark();
  auto seen = test_support::AnswerNextFileDialog("");
  OnCustomSkinClick();
  EXPECT_TRUE(seen->shown);
  EXPECT_EQ(Mark(), mark);
  ExpectPage(BuiltIn("skin_f.png"));
  EXPECT_EQ(Config(), config);
}

// As does a picture that claims more than the image library takes.
TEST_F(SkinWindowTest, AFileThatIsNoPictureStillBecomesABlackBackgroundAndIsSaved) {
  for (const auto& [name, bytes] : {std::pair{"notes.png", rt::ToBytes("just some text")},
                                    std::pair{"huge.jpg", test::OversizePictures().front().bytes}}) {
    SCOPED_TRACE(name);
    ApplySkinA();
    const std::string path = Picture(name, bytes);
    auto seen = test_support::AnswerNextFileDialog(path);
    OnCustomSkinClick();
    EXPECT_TRUE(seen->shown);
    ExpectPage({918, 527, std::vector<test::Argb>(918 * 527, 0xFF000000)});
    EXPECT_EQ(Config(), "[Lumvale helper]\r\nskin=skin_a\r\nskin1=" + path + "\r\n");
  }
}

// A saved picture far larger than the window: a JPEG is shown from a copy
// decoded scaled down, a picture of another kind past the bound for shown
// pictures is composed as no picture (a black ground). Either way the custom
// choice stays saved.
TEST_F(SkinWindowTest, SavedPictureFarLargerThanTheWindowShowsWithinTheBound) {
  const test::ByteVector png = test::GreyPng(16384, 0x80);
  // 8192 x 4200, red growing to the right, green downward, blue 128: drawn
  // 918 wide and 470 high from row 28.
  const test::ByteVector jpeg = test::Jpeg(8192, 4200, false);
  const std::string pngPath = Picture("huge_grey.png", rt::Bytes(png.begin(), png.end()));
  const std::string jpegPath = Picture("huge_photo.jpg", rt::Bytes(jpeg.begin(), jpeg.end()));

  WriteConfig("[Lumvale helper]\r\nskin=skin_a\r\nskin1=" + pngPath + "\r\n");
  OnWorker(ApplySavedSkinThread);
  ExpectPage({918, 527, std::vector<test::Argb>(918 * 527, 0xFF000000)});
  EXPECT_EQ(Config(), "[Lumvale helper]\r\nskin=skin_a\r\nskin1=" + pngPath + "\r\n");

  WriteConfig("[Lumvale helper]\r\nskin=skin_a\r\nskin1=" + jpegPath + "\r\n");
  OnWorker(ApplySavedSkinThread);
  const test::DecodedPicture page = PageBackground();
  ASSERT_EQ(page.width, 918);
  auto near = [](test::Argb colour, int red, int green, int blue) {
    const int r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
    return std::abs(r - red) <= 12 && std::abs(g - green) <= 12 && std::abs(b - blue) <= 12;
  };
  EXPECT_TRUE(near(page.At(459, 263), 127, 127, 128)) << std::hex << page.At(459, 263);
  EXPECT_TRUE(near(page.At(800, 150), 222, 66, 128)) << std::hex << page.At(800, 150);
  EXPECT_TRUE(near(page.At(100, 400), 28, 202, 128)) << std::hex << page.At(100, 400);
  EXPECT_EQ(Config(), "[Lumvale helper]\r\nskin=skin_a\r\nskin1=" + jpegPath + "\r\n");
}

}  // namespace
