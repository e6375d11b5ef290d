#include "gdi_environment.h"
#include "gdi_natives.h"
#include "graphics/gdi_bitmap.h"
#include "graphics/gdi_brush.h"
#include "graphics/gdi_graphics.h"
#include "graphics/gdi_region.h"

// Fontconfig keeps the fonts that text layout loaded until its end, which
// never comes in a program that keeps GDI+ running; only its own allocations
// are excused.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

::testing::Environment* const kGdi = ::testing::AddGlobalTestEnvironment(new GdiEnvironment(false));

TEST(GdiText, MeasureCharacterRanges) {
  GdiBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(200, 50));
  GdiGraphics graphics;
  ASSERT_TRUE(graphics.FromImage(bitmap));
  natives::Font font(natives::NewFont());
  ASSERT_NE(font.GetNativeHandle(), nullptr);
  natives::StringFormat format(natives::NewStringFormat({{0, 1}, {1, 2}, {3, 1}}));
  const GdiRectF layout{0, 0, 200, 50};

  std::vector<std::unique_ptr<GdiRegion>> regions;
  regions.push_back(std::make_unique<GdiRegion>());
  GdiRegion* before = regions[0].get();
  EXPECT_FALSE(graphics.MeasureCharacterRanges("abcd", font, layout, format, 0, regions));
  EXPECT_EQ(LastGdipStatus.load(), gdiplus::kInvalidParameter);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].get(), before);

  // GDI+ refuses to measure on no surface: the array stays as it was.
  GdiGraphics none;
  EXPECT_FALSE(none.MeasureCharacterRanges("abcd", font, layout, format, 2, regions));
  EXPECT_EQ(LastGdipStatus.load(), gdiplus::kInvalidParameter);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].get(), before);

  ASSERT_TRUE(graphics.MeasureCharacterRanges("abcd", font, layout, format, 3, regions));
  ASSERT_EQ(regions.size(), 3u);
  EXPECT_NE(regions[0]->GetNativeHandle(), nullptr);
  EXPECT_NE(regions[0]->GetNativeHandle(), regions[1]->GetNativeHandle());
  EXPECT_NE(regions[1]->GetNativeHandle(), regions[2]->GetNativeHandle());
  GdiRectF first = regions[0]->GetBounds(graphics), second = regions[1]->GetBounds(graphics);
  EXPECT_GT(first.width, 0);
  EXPECT_GT(second.x, first.x);

  GdiRectF box{};
  EXPECT_TRUE(graphics.MeasureString("abcd", font, layout, format, box));
  EXPECT_GT(box.width, 0);
  GdiSolidBrush black;
  ASSERT_TRUE(black.Create(0xFF000000));
  EXPECT_TRUE(graphics.DrawString("abcd", font, black, layout, format));
  EXPECT_TRUE(graphics.DrawStringW({}, font, black, layout, format));  // nothing to draw
}

}  // namespace
