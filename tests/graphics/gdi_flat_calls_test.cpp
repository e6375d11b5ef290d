// The flat calls the wrappers make, as a stand-in libgdiplus records them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/gdiplus/flat.h"
#include "graphics/gdi_bitmap.h"
#include "graphics/gdi_brush.h"
#include "graphics/gdi_graphics.h"
#include "graphics/gdi_region.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_dir.h"

namespace {

// Binds every flat function in the stand-in: the runtime looks a library up
// in the program directory first.
class SpyEnvironment : public ::testing::Environment {
 public:
  // The overwrite flag 1 replaces any value already in the environment. Google Test runs a global
  // environment's SetUp before any test, so the variable is in place before the first flat call
  // binds the library.
  void SetUp() override { setenv("ASSISTANT_PROGRAM_DIR", GDIPLUS_SPY_DIR, 1); }
};
::testing::Environment* const kSpy = ::testing::AddGlobalTestEnvironment(new SpyEnvironment);

// SpyLog returns the calls recorded since the last SpyReset, each as a name with its arguments,
// separated by single spaces. New objects in the spy get handles counting up from 101, as the
// expected logs show.
rt::DllFunction<const char*()> SpyLog{gdiplus::kLibrary, "SpyLog"};
rt::DllFunction<void()> SpyReset{gdiplus::kLibrary, "SpyReset"};

// The integer becomes the handle value itself, so the spy prints it back as the same number in the
// log.
GdiHandle Fake(std::uintptr_t n) { return reinterpret_cast<GdiHandle>(n); }

// An object of the given class holding a made-up handle.
template <typename T>
std::unique_ptr<T> Holding(std::uintptr_t n) {
  // Only the handle is set and no create call is made, so the log holds just the calls under test.
  auto object = std::make_unique<T>();
  object->SetNativeHandle(Fake(n));
  return object;
}

// The one-argument FromHDC maps to GdipCreateFromHDC and the two-argument form to
// GdipCreateFromHDC2. The first object the spy makes is numbered 101.
TEST(GdiFlatCalls, DeviceContextChoosesTheFunction) {
  SpyReset();
  GdiGraphics a, b;
  a.FromHDC(Fake(5));
  b.FromHDC(Fake(5), nullptr);
  EXPECT_STREQ(SpyLog(), "GdipCreateFromHDC(5) GdipCreateFromHDC2(5,0)");
  EXPECT_EQ(a.GetNativeHandle(), Fake(101));
  EXPECT_EQ(a.GraphicsHandle(), Fake(101));
}

TEST(GdiFlatCalls, DrawingArguments) {
  auto g = Holding<GdiGraphics>(1);
  auto image = Holding<GdiImage>(2);
  auto brush = Holding<GdiSolidBrush>(3);
  GdiObject pen, font, format;
  pen.SetNativeHandle(Fake(4));
  font.SetNativeHandle(Fake(5));
  format.SetNativeHandle(Fake(6));
  // Each case pairs an action with the exact log it must leave. In the first case, the source
  // rectangle 0,0,7,5 comes from the width and height queried just before, and the omitted unit is
  // passed as 2. In the scale cases, the order argument decides which translation comes first:
  // prepend (0) translates to the centre first, while append (1) starts with the negative
  // translation.
  const struct {
    const char* name;
    std::function<void()> act;
    const char* calls;
  } cases[] = {
      {"image into a rectangle, unit omitted", [&] { g->DrawImageRect(*image, 1, 2, 30, 40); },
       "GdipGetImageWidth(2) GdipGetImageHeight(2) GdipDrawImageRectRect(1,2,1,2,30,40,0,0,7,5,2,0,0,0)"},
      {"rectangle record as four values", [&] { g->FillRectangleRect(*brush, GdiRectF{1.5f, 2, 3, 4}); },
       "GdipFillRectangle(1,3,1.5,2,3,4)"},
      {"empty array", [&] { g->DrawLines(pen, {}); }, "GdipDrawLines(1,4,0,0)"},
      {"empty UTF-16 text", [&] { g->DrawStringW({}, font, *brush, GdiRectF{8, 0, 1, 1}, format); },
       "GdipDrawString(1,0,0,5,8,6,3)"},
      {"container unit omitted", [&] { g->BeginContainer(GdiRectF{0, 0, 20, 1}, GdiRectF{0, 0, 10, 1}); },
       "GdipBeginContainer(1,20,10,0)"},
      {"scale about a centre, prepend", [&] { g->ScaleWorldTransformAt(2, 3, GdiPointF{10, 20}); },
       "GdipTranslateWorldTransform(1,10,20,0) GdipScaleWorldTransform(1,2,3,0) "
       "GdipTranslateWorldTransform(1,-10,-20,0)"},
      {"scale about a centre, append", [&] { g->ScaleWorldTransformAt(2, 3, GdiPointF{10, 20}, 1); },
       "GdipTranslateWorldTransform(1,-10,-20,1) GdipScaleWorldTransform(1,2,3,1) "
       "GdipTranslateWorldTransform(1,10,20,1)"},
  };
  // The spy is reset before each case, so the comparison sees only that case's calls.
  for (const auto& c : cases) {
    SpyReset();
    c.act();
    EXPECT_STREQ(SpyLog(), c.calls) << c.name;
  }
  // A text goes with its length in UTF-16 units.
  SpyReset();
  // The three bytes of text become two UTF-16 units. So the length argument is 2, not the byte
  // count 3, followed by the font 5, the rectangle's x 8, the format 6 and the brush 3.
  g->DrawString("a\xD6\xD0", font, *brush, GdiRectF{8, 0, 1, 1}, format);
  EXPECT_NE(std::string(SpyLog()).find(",2,5,8,6,3)"), std::string::npos) << SpyLog();
}

// The three regions are created before the measure call and get handles 101 to 103. The log shows
// the count 3 with the first and last of them.
TEST(GdiFlatCalls, MeasureCharacterRangesMakesOneRegionPerRange) {
  auto g = Holding<GdiGraphics>(1);
  GdiObject font, format;
  font.SetNativeHandle(Fake(5));
  format.SetNativeHandle(Fake(6));
  std::vector<std::unique_ptr<GdiRegion>> regions;
  SpyReset();
  ASSERT_TRUE(g->MeasureCharacterRanges("abc", font, GdiRectF{}, format, 3, regions));
  EXPECT_STREQ(SpyLog(),
               "GdipCreateRegion() GdipCreateRegion() GdipCreateRegion() "
               "GdipMeasureCharacterRanges(1,3,5,6,3,101,103)");
  ASSERT_EQ(regions.size(), 3u);
  EXPECT_EQ(regions[2]->GetNativeHandle(), Fake(103));
  SpyReset();
  // Clearing the vector destroys each region in order, which deletes every native region once.
  regions.clear();
  EXPECT_STREQ(SpyLog(), "GdipDeleteRegion(101) GdipDeleteRegion(102) GdipDeleteRegion(103)");
}

TEST(GdiFlatCalls, LineBrushArguments) {
  GdiLineBrush brush;
  const struct {
    const char* name;
    std::function<void()> act;
    const char* calls;
  } cases[] = {
      {"points, tiled", [&] { brush.Create(GdiPointF{1, 2}, GdiPointF{3, 4}, 10, 20); },
       "GdipCreateLineBrush(1,2,3,4,10,20,0)"},
      {"rectangle, mode omitted", [&] { brush.CreateFromRect(GdiRectF{0, 0, 9, 1}, 10, 20); },
       "GdipCreateLineBrushFromRect(9,10,20,0,0)"},
      {"angle, scalable omitted", [&] { brush.CreateFromRectWithAngle(GdiRectF{0, 0, 9, 1}, 10, 20, 30); },
       "GdipCreateLineBrushFromRectWithAngle(9,10,20,30,0,0)"},
      {"blend count from the factors", [&] { brush.SetBlend({0, 0.2f, 0.6f, 1}, {0, 0.5f, 0.7f, 0.9f}); },
       "GdipSetLineBlend(103,1,0.9,4)"},
      {"rotate about a centre", [&] { brush.RotateTransformAt(45, GdiPointF{5, 6}); },
       "GdipTranslateLineTransform(103,5,6,0) GdipRotateLineTransform(103,45,0) "
       "GdipTranslateLineTransform(103,-5,-6,0)"},
      {"delete only the last", [&] { brush.Delete(); }, "GdipDeleteBrush(103)"},
  };
  // The brush lives across all cases and the log is not reset between them, so each case compares
  // only the tail added after the previous log plus its separating space. The three create cases
  // make handles 101, 102 and 103, and the later cases act on 103. The blend case passes 4 as the
  // count, which is the size of the vectors.
  SpyReset();
  for (const auto& c : cases) {
    std::string before = SpyLog();
    c.act();
    std::string after = SpyLog();
    EXPECT_EQ(after.substr(before.empty() ? 0 : before.size() + 1), c.calls) << c.name;
  }
}

TEST(GdiFlatCalls, RegionArguments) {
  auto region = Holding<GdiRegion>(7);
  GdiRegion made;
  SpyReset();
  region->CombineRect(GdiRectF{4, 0, 1, 1});
  made.CreateFromRgnData({9, 8, 7}, 10);
  region->GetData(0);
  // GetData with a zero size passes zeros for the buffer and size arguments.
  EXPECT_STREQ(SpyLog(), "GdipCombineRegionRect(7,4,1) GdipCreateRegionRgnData(9,10) GdipGetRegionData(7,0,0,0)");
}

// The rectangle is filled in the colour 0xFF0000FF, which the log prints in decimal. The size
// 7.07107 is truncated to 7 for the new bitmap. The matrix turns about the square's centre,
// 7.07107 / 2 = 3.53553, using the exact angle 45.7. It then shifts by (7.07107 - 7) / 2 =
// 0.0355339 and (7.07107 - 5) / 2 = 1.03553, which centres the 7 x 5 source in the square.
TEST(GdiFlatCalls, RotateToNewBitmapSteps) {
  auto source = Holding<GdiBitmap>(50);
  GdiBitmap out;
  SpyReset();
  ASSERT_TRUE(source->RotateToNewBitmap(45.7f, out, 0xFF0000FFu, 2));
  // 7 x 5 at 45 whole degrees: corners (-3, 2) .. (3, -2) turned give 7.07 x 7.07.
  EXPECT_STREQ(SpyLog(),
               "GdipGetImageWidth(50) GdipGetImageHeight(50) GdipCreateBitmapFromScan0(7,7,0,2498570,0) "
               "GdipGetImageHorizontalResolution(50) GdipGetImageVerticalResolution(50) "
               "GdipBitmapSetResolution(101,96,72) GdipGetImageGraphicsContext(101) "
               "GdipCreateSolidFill(4278190335) GdipFillRectangle(102,103,0,0,7.07107,7.07107) "
               "GdipDeleteBrush(103) GdipSetInterpolationMode(102,2) GdipCreateMatrix() "
               "GdipTranslateMatrix(104,3.53553,3.53553,0) GdipRotateMatrix(104,45.7,0) "
               "GdipTranslateMatrix(104,-3.53553,-3.53553,0) GdipTranslateMatrix(104,0.0355339,1.03553,0) "
               "GdipSetWorldTransform(102,104) GdipDrawImage(102,50,0,0) GdipResetWorldTransform(102) "
               "GdipDeleteMatrix(104) GdipDeleteGraphics(102)");
  // The output object takes the new bitmap's handle. The surface, brush and matrix made along the
  // way are deleted in the log.
  EXPECT_EQ(out.GetNativeHandle(), Fake(101));
}

// A picture reaches the library only once the image library's header check
// accepts it; from a file, only a regular file within the size bound.
TEST(GdiFlatCalls, OnlyPicturesThatPassTheHeaderCheckReachTheLibrary) {
  const test::TempDir dir;
  const rt::Bytes png = test::SolidPicture(6, 4, 0xFF112233);
  const rt::Bytes oversize = test::OversizePictures().front().bytes;
  // Writes the bytes to a file in the temporary folder and returns the file's path.
  auto file = [&](const char* name, const rt::Bytes& bytes) {
    std::ofstream(dir.File(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return dir.File(name);
  };
  const std::string picture = file("picture.png", png), huge = file("huge.jpg", oversize);
  const std::string pipe = dir.File("pipe");
  // Opening a FIFO for reading blocks until a writer appears. The loader must turn it down by its
  // file type without reading it.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  auto fromBytes = [](const rt::Bytes& bytes) { return [bytes] { GdiImage i; i.LoadFromBytes(bytes); }; };
  auto bitmapFromBytes = [](const rt::Bytes& bytes) { return [bytes] { GdiBitmap b; b.LoadFromBytes(bytes); }; };
  auto fromFile = [](const std::string& path) { return [path] { GdiImage i; i.LoadFromFile(path); }; };
  auto bitmapFromFile = [](const std::string& path) { return [path] { GdiBitmap b; b.LoadFromFile(path); }; };
  struct Case {
    std::string name;
    std::function<void()> load;
    bool reaches;
  };
  std::vector<Case> cases = {
      {"a picture", fromBytes(png), true},
      {"a bitmap from a picture", bitmapFromBytes(png), true},
      {"a picture file", fromFile(picture), true},
      {"a bitmap from a picture file", bitmapFromFile(picture), true},
      {"bytes that are no picture", fromBytes(rt::ToBytes("<html>no picture</html>")), false},
      {"no bytes", fromBytes({}), false},
      {"a pipe", fromFile(pipe), false},
      {"a device without end", bitmapFromFile("/dev/zero"), false},
      {"a folder", fromFile(dir.Path()), false},
      {"a missing file", fromFile(dir.File("missing.png")), false},
      {"a file of an oversize picture", fromFile(huge), false},
  };
  // Every oversize picture is tried both as an image and as a bitmap. Each one must stop before
  // the library is reached.
  for (const test::NamedPicture& p : test::OversizePictures()) {
    cases.push_back({p.name, fromBytes(p.bytes), false});
    cases.push_back({p.name + " as a bitmap", bitmapFromBytes(p.bytes), false});
  }
  // A load reaches the library exactly when the log contains the delegate load call. Whether the
  // load itself succeeds is not checked here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpyReset();
    c.load();
    EXPECT_EQ(std::strstr(SpyLog(), "GdipLoadImageFromDelegate_linux") != nullptr, c.reaches) << SpyLog();
  }
}

}  // namespace
