#include <array>

#include "gdi_environment.h"
#include "gdi_natives.h"
#include "graphics/gdi_bitmap.h"
#include "graphics/gdi_brush.h"
#include "graphics/gdi_graphics.h"
#include "graphics/gdi_region.h"

namespace {

::testing::Environment* const kGdi = ::testing::AddGlobalTestEnvironment(new GdiEnvironment);

std::array<float, 4> Box(const GdiRectF& r) { return {r.x, r.y, r.width, r.height}; }
std::array<int, 4> Box(const GdiRect& r) { return {r.x, r.y, r.width, r.height}; }

struct Surface {
  GdiBitmap bitmap;
  GdiGraphics graphics;
  Surface() {
    EXPECT_TRUE(bitmap.Create(50, 50));
    EXPECT_TRUE(graphics.FromImage(bitmap));
  }
  ~Surface() { graphics.Delete(); }
};

TEST(GdiRegion, DeleteAndCreate) {
  GdiRegion region;
  LastGdipStatus = kUntouched;
  EXPECT_FALSE(region.Delete());
  EXPECT_EQ(LastGdipStatus.load(), kUntouched);
  Surface s;
  ASSERT_TRUE(region.Create());
  EXPECT_EQ(region.RegionHandle(), region.GetNativeHandle());
  EXPECT_TRUE(region.IsInfinite(s.graphics));
  EXPECT_TRUE(region.MakeEmpty());
  EXPECT_TRUE(region.IsEmpty(s.graphics));
  EXPECT_TRUE(region.MakeInfinite());
  EXPECT_FALSE(region.IsEmpty(s.graphics));
  EXPECT_TRUE(region.Delete());
  EXPECT_EQ(region.GetNativeHandle(), nullptr);
  EXPECT_EQ(region.RegionHandle(), nullptr);
}

TEST(GdiRegion, CombineDefaultsToIntersect) {
  Surface s;
  GdiRegion region;
  ASSERT_TRUE(region.CreateFromRect(GdiRectF{0, 0, 10, 10}));
  ASSERT_TRUE(region.CombineRect(GdiRectF{5, 5, 10, 10}));
  EXPECT_EQ(Box(region.GetBounds(s.graphics)), (std::array<float, 4>{5, 5, 5, 5}));
  ASSERT_TRUE(region.CombineRectI(GdiRect{0, 0, 20, 20}, 2));  // union
  EXPECT_EQ(Box(region.GetBoundsI(s.graphics)), (std::array<int, 4>{0, 0, 20, 20}));
  GdiRegion other;
  ASSERT_TRUE(other.CreateFromRectI(GdiRect{10, 10, 30, 30}));
  ASSERT_TRUE(region.CombineRegion(other));
  EXPECT_EQ(Box(region.GetBoundsI(s.graphics)), (std::array<int, 4>{10, 10, 10, 10}));
  ASSERT_TRUE(region.TranslateI(5, -5));
  EXPECT_EQ(Box(region.GetBoundsI(s.graphics)), (std::array<int, 4>{15, 5, 10, 10}));
  ASSERT_TRUE(region.Translate(0.5f, 0));
  EXPECT_FLOAT_EQ(region.GetBounds(s.graphics).x, 15.5f);
  EXPECT_TRUE(region.IsVisiblePoint(GdiPointF{20, 10}, s.graphics));
  EXPECT_FALSE(region.IsVisiblePointI(GdiPoint{1, 1}, s.graphics));
  EXPECT_TRUE(region.IsVisibleRect(GdiRectF{0, 0, 17, 7}, s.graphics));
  EXPECT_FALSE(region.IsVisibleRectI(GdiRect{0, 0, 5, 5}, s.graphics));
}

TEST(GdiRegion, ScansOfARectangle) {
  GdiRegion region;
  ASSERT_TRUE(region.CreateFromRectI(GdiRect{3, 4, 10, 20}));
  natives::Matrix identity(natives::NewMatrix());
  EXPECT_EQ(region.GetScansCount(identity), 1u);
  std::vector<GdiRectF> rects(5);
  EXPECT_EQ(region.GetScans(identity, rects), 1);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(Box(rects[0]), (std::array<float, 4>{3, 4, 10, 20}));
  std::vector<GdiRect> rectsI;
  EXPECT_EQ(region.GetScansI(identity, rectsI), 1);
  ASSERT_EQ(rectsI.size(), 1u);
  EXPECT_EQ(Box(rectsI[0]), (std::array<int, 4>{3, 4, 10, 20}));

  GdiRegion empty;
  std::vector<GdiRectF> kept(2);
  EXPECT_EQ(empty.GetScans(identity, kept), 0);
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_EQ(LastGdipStatus.load(), gdiplus::kInvalidParameter);
}

TEST(GdiRegion, DataRoundTrip) {
  Surface s;
  GdiRegion region;
  ASSERT_TRUE(region.CreateFromRect(GdiRectF{1, 2, 3, 4}));
  EXPECT_TRUE(region.GetData(0).empty());
  std::uint32_t size = region.GetDataSize();
  ASSERT_GT(size, 0u);
  std::uint32_t filled = 0;
  rt::Bytes data = region.GetData(size, &filled);
  EXPECT_EQ(data.size(), size);
  EXPECT_EQ(filled, size);
  GdiRegion copy;
  ASSERT_TRUE(copy.CreateFromRgnData(data, static_cast<int>(size)));
  EXPECT_TRUE(copy.Equals(region, s.graphics));
  // The size goes as given: too small a size makes GDI+ refuse the data.
  GdiRegion cut;
  EXPECT_FALSE(cut.CreateFromRgnData(data, 4));
  EXPECT_NE(LastGdipStatus.load(), 0);
}

TEST(GdiRegion, CloneIntoATarget) {
  Surface s;
  GdiRegion source;
  ASSERT_TRUE(source.CreateFromRectI(GdiRect{0, 0, 8, 8}));
  GdiHandle before = source.GetNativeHandle();
  GdiRegion target;
  ASSERT_TRUE(source.Clone(target));
  EXPECT_EQ(source.GetNativeHandle(), before);
  EXPECT_NE(target.GetNativeHandle(), before);
  EXPECT_EQ(target.RegionHandle(), target.GetNativeHandle());
  EXPECT_TRUE(target.Equals(source, s.graphics));
  natives::Matrix matrix(natives::NewMatrix());
  ASSERT_TRUE(target.Transform(matrix));
}

TEST(GdiRegion, FillRegionAndClip) {
  Surface s;
  GdiRegion region;
  ASSERT_TRUE(region.CreateFromRectI(GdiRect{10, 10, 5, 5}));
  GdiSolidBrush brush;
  ASSERT_TRUE(brush.Create(0xFFFF00FF));
  ASSERT_TRUE(s.graphics.FillRegion(brush, region));
  EXPECT_EQ(s.bitmap.GetPixel(12, 12), 0xFFFF00FFu);
  EXPECT_EQ(s.bitmap.GetPixel(16, 16), 0u);
  ASSERT_TRUE(s.graphics.SetClipRegion(region));
  EXPECT_EQ(Box(s.graphics.GetClipBoundsI()), (std::array<int, 4>{10, 10, 5, 5}));
}

TEST(GdiRegion, WindowsRegionHandles) {
  // No Win32 region exists here: libgdiplus hands out a copy of the region as
  // the handle, which only a region object can release.
  Surface s;
  GdiRegion region;
  EXPECT_FALSE(region.CreateFromHrgn(nullptr));
  EXPECT_NE(LastGdipStatus.load(), 0);
  ASSERT_TRUE(region.CreateFromRectI(GdiRect{0, 0, 4, 4}));
  GdiRegion handle;
  handle.SetNativeHandle(region.GetHrgn(s.graphics));
  EXPECT_EQ(LastGdipStatus.load(), 0);
  ASSERT_NE(handle.GetNativeHandle(), nullptr);
  GdiRegion fromHandle;
  ASSERT_TRUE(fromHandle.CreateFromHrgn(handle.GetNativeHandle()));
  EXPECT_TRUE(fromHandle.Equals(region, s.graphics));
}

TEST(GdiRegion, DestroyingReleasesTheNativeRegion) {
  // The sanitizer build reports any native region left behind.
  for (int i = 0; i < 3; ++i) {
    GdiRegion region;
    ASSERT_TRUE(region.Create());
    GdiRegion clone;
    ASSERT_TRUE(region.Clone(clone));
  }
}

}  // namespace
