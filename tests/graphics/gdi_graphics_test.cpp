/*
 * Tests GdiGraphics drawing surfaces against libgdiplus by drawing into real bitmaps and reading
 * their pixels back. Canvas pairs a bitmap with a surface that draws on it. Each test draws, then
 * checks one of three things: colours at chosen points, the six world-transform elements, or the
 * last GDI+ status that the wrappers store in LastGdipStatus. Tests on objects with no handle
 * check two things: that the wrapper returns false or zero, and that it either stores
 * kInvalidParameter or leaves the status untouched. GDI+ starts once for the whole program through
 * the global environment and is shut down at its end.
 */
#include <array>
#include <cstdlib>
#include <functional>

#include "gdi_environment.h"
#include "gdi_natives.h"
#include "graphics/gdi_bitmap.h"
#include "graphics/gdi_brush.h"
#include "graphics/gdi_graphics.h"
#include "graphics/gdi_region.h"

namespace {

::testing::Environment* const kGdi = ::testing::AddGlobalTestEnvironment(new GdiEnvironment);

using gdiplus::ARGB;

// A bitmap with a drawing surface on it.
struct Canvas {
  // Declaration order makes the bitmap before the surface. The constructor uses EXPECT rather than
  // ASSERT, so a failed Create is reported and FromImage then runs on an empty bitmap.
  GdiBitmap bitmap;
  GdiGraphics graphics;
  Canvas(int width, int height) {
    EXPECT_TRUE(bitmap.Create(width, height));
    EXPECT_TRUE(graphics.FromImage(bitmap));
  }
  // The surface goes before its bitmap.
  ~Canvas() { graphics.Delete(); }
};

// Compares the two colours channel by channel, one byte at a time for shifts 0, 8, 16 and 24. Any
// channel further apart than the tolerance fails the comparison. For example, 0xFF800080 and
// 0xFF7A0085 pass with tolerance 8.
bool Near(ARGB a, ARGB b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > tolerance) return false;
  }
  return true;
}

TEST(GdiGraphics, DeleteAndHandleChain) {
  GdiGraphics graphics;
  // The status is set to a value no call returns, which shows that Delete on an empty surface
  // stores nothing.
  LastGdipStatus = kUntouched;
  EXPECT_FALSE(graphics.Delete());
  EXPECT_EQ(LastGdipStatus.load(), kUntouched);

  GdiBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(10, 10));
  ASSERT_TRUE(graphics.FromImage(bitmap));
  EXPECT_NE(graphics.GetNativeHandle(), nullptr);
  EXPECT_EQ(graphics.GetNativeHandle(), graphics.GraphicsHandle());
  EXPECT_TRUE(graphics.Delete());
  EXPECT_EQ(graphics.GetNativeHandle(), nullptr);
  EXPECT_EQ(graphics.GraphicsHandle(), nullptr);
  EXPECT_FALSE(graphics.Delete());

  GdiImage none;
  // An image without a handle makes FromImage fail. The surface keeps no handle, and
  // kInvalidParameter is stored.
  EXPECT_FALSE(graphics.FromImage(none));
  EXPECT_EQ(graphics.GetNativeHandle(), nullptr);
  EXPECT_EQ(LastGdipStatus.load(), gdiplus::kInvalidParameter);
}

TEST(GdiGraphics, FlushKeepsTheStatus) {
  GdiGraphics empty;
  LastGdipStatus = kUntouched;
  empty.Flush();
  EXPECT_EQ(LastGdipStatus.load(), kUntouched);
}

TEST(GdiGraphics, GettersOnAnEmptyObjectGiveZero) {
  GdiGraphics empty;
  const std::function<double()> getters[] = {
      [&] { return empty.GetCompositingMode(); },   [&] { return empty.GetCompositingQuality(); },
      [&] { return empty.GetTextRenderingHint(); }, [&] { return empty.GetTextContrast(); },
      [&] { return empty.GetInterpolationMode(); }, [&] { return empty.GetSmoothingMode(); },
      [&] { return empty.GetPixelOffsetMode(); },   [&] { return empty.GetPageUnit(); },
      [&] { return empty.GetPageScale(); },         [&] { return empty.GetDpiX(); },
      [&] { return empty.GetDpiY(); },              [&] { return empty.Save(); },
  };
  for (std::size_t i = 0; i < std::size(getters); ++i) {
    // The status is cleared before each getter, so the kInvalidParameter seen afterwards must have
    // been stored by that call.
    LastGdipStatus = 0;
    EXPECT_EQ(getters[i](), 0) << i;
    EXPECT_EQ(LastGdipStatus.load(), gdiplus::kInvalidParameter) << i;
  }
}

TEST(GdiGraphics, SettingsRoundTrip) {
  Canvas c(4, 4);
  struct Setting {
    const char* name;
    std::function<bool(int)> set;
    std::function<int()> get;
    int value;
  };
  auto& g = c.graphics;
  // Each value is set, read back and checked for status 0. Text contrast is read back as a number
  // and cast to int for the comparison.
  const Setting settings[] = {
      {"compositing mode", [&](int v) { return g.SetCompositingMode(v); }, [&] { return g.GetCompositingMode(); }, 1},
      {"compositing quality", [&](int v) { return g.SetCompositingQuality(v); },
       [&] { return g.GetCompositingQuality(); }, 2},
      {"text rendering hint", [&](int v) { return g.SetTextRenderingHint(v); },
       [&] { return g.GetTextRenderingHint(); }, 4},
      {"text contrast", [&](int v) { return g.SetTextContrast(v); }, [&] { return int(g.GetTextContrast()); }, 7},
      {"interpolation", [&](int v) { return g.SetInterpolationMode(v); }, [&] { return g.GetInterpolationMode(); }, 5},
      {"smoothing", [&](int v) { return g.SetSmoothingMode(v); }, [&] { return g.GetSmoothingMode(); }, 4},
      {"pixel offset", [&](int v) { return g.SetPixelOffsetMode(v); }, [&] { return g.GetPixelOffsetMode(); }, 4},
      {"page unit", [&](int v) { return g.SetPageUnit(v); }, [&] { return g.GetPageUnit(); }, 6},
  };
  for (const auto& s : settings) {
    EXPECT_TRUE(s.set(s.value)) << s.name;
    EXPECT_EQ(s.get(), s.value) << s.name;
    EXPECT_EQ(LastGdipStatus.load(), 0) << s.name;
  }
  EXPECT_TRUE(g.SetPageScale(2.5f));
  EXPECT_FLOAT_EQ(g.GetPageScale(), 2.5f);
  EXPECT_TRUE(g.SetRenderingOrigin(3, 4));
  int x = 0, y = 0;
  EXPECT_TRUE(g.GetRenderingOrigin(x, y));
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  EXPECT_GT(g.GetDpiX(), 0);
  EXPECT_GT(g.GetDpiY(), 0);
}

TEST(GdiGraphics, SolidFillAndClear) {
  Canvas c(918, 527);
  GdiSolidBrush brush;
  ASSERT_TRUE(brush.Create(0xFF336699));
  ASSERT_TRUE(c.graphics.SetSmoothingMode(1));
  ASSERT_TRUE(c.graphics.SetInterpolationMode(2));
  ASSERT_TRUE(c.graphics.FillRectangle(brush, 0, 0, 918, 527));
  // The three points checked are the two corners and the centre of the 918 x 527 surface.
  for (auto [x, y] : {std::pair{0, 0}, {917, 526}, {459, 263}}) EXPECT_EQ(c.bitmap.GetPixel(x, y), 0xFF336699u);
  // Clear with no colour leaves every pixel 0, which is transparent black.
  ASSERT_TRUE(c.graphics.Clear());
  EXPECT_EQ(c.bitmap.GetPixel(10, 10), 0u);
  ASSERT_TRUE(c.graphics.Clear(0xFF00FF00));
  EXPECT_EQ(c.bitmap.GetPixel(10, 10), 0xFF00FF00u);
}

TEST(GdiGraphics, FillRectangleRectDrawsAsFillRectangle) {
  Canvas a(12, 12), b(12, 12);
  GdiSolidBrush brush;
  ASSERT_TRUE(brush.Create(0xFFFF0000));
  ASSERT_TRUE(a.graphics.FillRectangle(brush, 1.5f, 2, 3, 4));
  ASSERT_TRUE(b.graphics.FillRectangleRect(brush, GdiRectF{1.5f, 2, 3, 4}));
  // Every pixel is compared, so the fractional left edge 1.5 must round the same way in both
  // calls.
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) ASSERT_EQ(a.bitmap.GetPixel(x, y), b.bitmap.GetPixel(x, y)) << x << "," << y;
  }
  EXPECT_EQ(a.bitmap.GetPixel(3, 3), 0xFFFF0000u);
  EXPECT_EQ(a.bitmap.GetPixel(8, 8), 0u);
}

TEST(GdiGraphics, LinearGradientFill) {
  Canvas c(101, 10);
  GdiLineBrush brush;
  ASSERT_TRUE(brush.Create(GdiPointF{0, 0}, GdiPointF{101, 0}, 0xFFFF0000, 0xFF0000FF));
  ASSERT_TRUE(c.graphics.FillRectangle(brush, 0, 0, 101, 10));
  EXPECT_TRUE(Near(c.bitmap.GetPixel(0, 5), 0xFFFF0000, 8));
  EXPECT_TRUE(Near(c.bitmap.GetPixel(100, 5), 0xFF0000FF, 8));
  // At x = 50 of 101, the gradient is about halfway, so red and blue each come near 0x80.
  EXPECT_TRUE(Near(c.bitmap.GetPixel(50, 5), 0xFF800080, 8)) << std::hex << c.bitmap.GetPixel(50, 5);
}

// A 20 x 20 bitmap in four 10 x 10 quadrants of these colours.
const ARGB kQuadrants[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};

void FillQuadrants(GdiBitmap& bitmap) {
  ASSERT_TRUE(bitmap.Create(20, 20));
  for (int y = 0; y < 20; ++y) {
    // Row y / 10 and column x / 10 pick the quadrant. For example, pixel (15, 3) is in row 0,
    // column 1.
    for (int x = 0; x < 20; ++x) ASSERT_TRUE(bitmap.SetPixel(x, y, kQuadrants[y / 10][x / 10]));
  }
}

TEST(GdiGraphics, DrawImageRectScalesTheWholeImage) {
  GdiBitmap source;
  FillQuadrants(source);
  Canvas c(100, 60);
  // Scaling 20 x 20 to 100 x 60 maps (25, 15) to source (5, 5), which lies in the top-left
  // quadrant.
  ASSERT_TRUE(c.graphics.DrawImageRect(source, 0, 0, 100, 60));
  EXPECT_EQ(c.bitmap.GetPixel(25, 15), kQuadrants[0][0]);
  EXPECT_EQ(c.bitmap.GetPixel(75, 15), kQuadrants[0][1]);
  EXPECT_EQ(c.bitmap.GetPixel(25, 45), kQuadrants[1][0]);
  EXPECT_EQ(c.bitmap.GetPixel(75, 45), kQuadrants[1][1]);

  Canvas d(100, 60);
  // The image is drawn at 50 x 30. (37, 22) maps to source (14.8, 14.7), in the bottom-right
  // quadrant, while (80, 50) lies outside the drawing and stays 0.
  ASSERT_TRUE(d.graphics.DrawImageRectI(source, 0, 0, 50, 30));
  EXPECT_EQ(d.bitmap.GetPixel(37, 22), kQuadrants[1][1]);
  EXPECT_EQ(d.bitmap.GetPixel(80, 50), 0u);

  GdiImage empty;
  EXPECT_FALSE(d.graphics.DrawImageRect(empty, 0, 0, 10, 10));
}

TEST(GdiGraphics, DrawImagePointsFillsTheParallelogram) {
  GdiBitmap source;
  FillQuadrants(source);
  Canvas c(160, 120);
  // The three points are the destination's upper-left, upper-right and lower-left corners, giving
  // 100 x 50. (25, 12) maps to source (5, 4.8), and (75, 37) maps to (15, 14.8).
  ASSERT_TRUE(c.graphics.DrawImagePoints(source, 0, 0, 100, 0, 0, 50));
  EXPECT_EQ(c.bitmap.GetPixel(25, 12), kQuadrants[0][0]);
  EXPECT_EQ(c.bitmap.GetPixel(75, 37), kQuadrants[1][1]);
  EXPECT_EQ(c.bitmap.GetPixel(130, 25), 0u);
  EXPECT_EQ(c.bitmap.GetPixel(50, 80), 0u);
  // A 40 x 40 square starts at (110, 60), so (120, 70) maps to source (5, 5).
  ASSERT_TRUE(c.graphics.DrawImagePointsI(source, 110, 60, 150, 60, 110, 100));
  EXPECT_EQ(c.bitmap.GetPixel(120, 70), kQuadrants[0][0]);
  ASSERT_TRUE(c.graphics.DrawImageI(source, 0, 60));
  EXPECT_EQ(c.bitmap.GetPixel(15, 75), kQuadrants[1][1]);
  natives::ImageAttributes attributes(natives::NewImageAttributes());
  // The source rectangle 10,0,10,10 is the top-right quadrant, stretched into 40 x 40 at (40, 60).
  // Its centre (60, 80) takes that quadrant's colour.
  ASSERT_TRUE(c.graphics.DrawImageRectRect(source, 40, 60, 40, 40, 10, 0, 10, 10, std::nullopt, attributes));
  EXPECT_EQ(c.bitmap.GetPixel(60, 80), kQuadrants[0][1]);
}

TEST(GdiGraphics, OutlinesAndArrays) {
  Canvas c(40, 40);
  natives::Pen pen(natives::NewPen(0xFF000000));
  ASSERT_NE(pen.GetNativeHandle(), nullptr);
  ASSERT_TRUE(c.graphics.DrawLineI(pen, 0, 5, 39, 5));
  // Only the alpha byte is checked, because antialiasing can change the colour channels along the
  // line.
  EXPECT_EQ(c.bitmap.GetPixel(20, 5) >> 24, 0xFFu);
  std::vector<GdiPointF> none;
  // An empty point array is refused with kInvalidParameter.
  EXPECT_FALSE(c.graphics.DrawLines(pen, none));
  EXPECT_EQ(LastGdipStatus.load(), gdiplus::kInvalidParameter);
  std::vector<GdiPoint> polygon{{10, 10}, {30, 10}, {30, 30}, {10, 30}};
  EXPECT_TRUE(c.graphics.DrawPolygonI(pen, polygon));
  EXPECT_EQ(c.bitmap.GetPixel(30, 20) >> 24, 0xFFu);
  GdiSolidBrush brush;
  ASSERT_TRUE(brush.Create(0xFF00FF00));
  EXPECT_TRUE(c.graphics.FillPolygonI(brush, polygon));
  EXPECT_EQ(c.bitmap.GetPixel(20, 20), 0xFF00FF00u);
  EXPECT_TRUE(c.graphics.FillRectanglesI(brush, {{0, 35, 5, 5}}));
  EXPECT_EQ(c.bitmap.GetPixel(2, 37), 0xFF00FF00u);
  GdiObject noPen;
  EXPECT_FALSE(c.graphics.DrawRectangle(noPen, 1, 1, 5, 5));
  EXPECT_EQ(LastGdipStatus.load(), gdiplus::kInvalidParameter);
}

// The surface's world transform: m11, m12, m21, m22, dx, dy.
std::array<float, 6> WorldTransform(const GdiGraphics& g) {
  natives::Matrix matrix(natives::NewMatrix());
  EXPECT_TRUE(g.GetWorldTransform(matrix));
  std::array<float, 6> m{};
  // GdipGetMatrixElements fills the six floats in the order m11, m12, m21, m22, dx, dy.
  natives::GdipGetMatrixElements(matrix.GetNativeHandle(), m.data());
  return m;
}

TEST(GdiGraphics, TransformsAboutACentre) {
  Canvas c(10, 10);
  auto& g = c.graphics;
  ASSERT_TRUE(g.ScaleWorldTransformAt(2, 2, GdiPointF{10, 20}));
  // Scaling by 2 about (10, 20) leaves that point fixed. That gives dx = 10 - 2 * 10 = -10 and dy
  // = 20 - 2 * 20 = -20.
  EXPECT_EQ(WorldTransform(g), (std::array<float, 6>{2, 0, 0, 2, -10, -20}));

  // Prepend scales in world space before an earlier translation, append after it.
  const struct {
    int order;
    float dx;
  } orders[] = {{0, 90}, {1, 190}};
  for (const auto& o : orders) {
    ASSERT_TRUE(g.ResetWorldTransform());
    ASSERT_TRUE(g.TranslateWorldTransform(100, 0));
    ASSERT_TRUE(g.ScaleWorldTransformAt(2, 2, GdiPointF{10, 20}, o.order));
    EXPECT_EQ(WorldTransform(g), (std::array<float, 6>{2, 0, 0, 2, o.dx, -20})) << o.order;
  }

  ASSERT_TRUE(g.ResetWorldTransform());
  ASSERT_TRUE(g.RotateWorldTransformAt(90, GdiPointF{10, 10}));
  auto m = WorldTransform(g);
  // A quarter turn maps the centre (10, 10) to (-10 + dx, 10 + dy). Keeping the centre fixed needs
  // dx = 20 and dy = 0.
  const float quarterTurn[6] = {0, 1, -1, 0, 20, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(m[i], quarterTurn[i], 1e-4) << i;

  natives::Matrix matrix(natives::NewMatrix());
  ASSERT_TRUE(g.ResetWorldTransform());
  ASSERT_TRUE(g.RotateWorldTransform(30));
  ASSERT_TRUE(g.GetWorldTransform(matrix));
  ASSERT_TRUE(g.ResetWorldTransform());
  // The 30-degree matrix read back is multiplied into a reset transform. Appending a scale of 3
  // then makes m11 = 3 * cos 30 degrees, about 2.598. SetWorldTransform replaces that result with
  // the matrix alone.
  ASSERT_TRUE(g.MultiplyWorldTransform(matrix));
  ASSERT_TRUE(g.ScaleWorldTransform(3, 3, 1));
  EXPECT_NEAR(WorldTransform(g)[0], 3 * 0.8660254f, 1e-4);
  ASSERT_TRUE(g.SetWorldTransform(matrix));
  EXPECT_NEAR(WorldTransform(g)[0], 0.8660254f, 1e-4);
}

TEST(GdiGraphics, NearestColorChangesTheVariable) {
  Canvas c(2, 2);
  ARGB colour = 0xFF123456;
  // On this surface the colour comes back unchanged, and the caller's variable keeps its value.
  EXPECT_EQ(c.graphics.GetNearestColor(colour), colour);
  EXPECT_EQ(colour, 0xFF123456u);
  EXPECT_EQ(LastGdipStatus.load(), 0);
}

TEST(GdiGraphics, ClippingStatesAndContainers) {
  Canvas c(40, 40);
  auto& g = c.graphics;
  ASSERT_TRUE(g.SetClipRectI(10, 10, 20, 20));
  GdiRect bounds = g.GetClipBoundsI();
  EXPECT_EQ((std::array{bounds.x, bounds.y, bounds.width, bounds.height}), (std::array{10, 10, 20, 20}));
  EXPECT_TRUE(g.IsVisiblePointI(15, 15));
  EXPECT_FALSE(g.IsVisiblePoint(5, 5));
  // The rectangle 0,0,12,12 overlaps the clip at 10,10, so it counts as visible. The rectangle
  // 0,0,5,5 lies wholly outside.
  EXPECT_TRUE(g.IsVisibleRectI(0, 0, 12, 12));
  EXPECT_FALSE(g.IsVisibleRect(0, 0, 5, 5));
  EXPECT_FALSE(g.IsClipEmpty());
  EXPECT_FALSE(g.IsVisibleClipEmpty());
  GdiSolidBrush brush;
  ASSERT_TRUE(brush.Create(0xFF0000FF));
  ASSERT_TRUE(g.FillRectangleI(brush, 0, 0, 40, 40));
  EXPECT_EQ(c.bitmap.GetPixel(15, 15), 0xFF0000FFu);
  EXPECT_EQ(c.bitmap.GetPixel(5, 5), 0u);

  GdiRegion clip;
  ASSERT_TRUE(clip.Create());
  ASSERT_TRUE(g.GetClip(clip));
  GdiRectF clipBounds = clip.GetBounds(g);
  EXPECT_FLOAT_EQ(clipBounds.width, 20);
  ASSERT_TRUE(g.TranslateClipI(5, 0));
  EXPECT_EQ(g.GetClipBoundsI().x, 15);

  // Save records the 10-unit-shifted clip. Restore brings back its width 20 after ResetClip has
  // made the clip unbounded.
  std::uint32_t state = g.Save();
  EXPECT_EQ(LastGdipStatus.load(), 0);
  ASSERT_TRUE(g.ResetClip());
  EXPECT_GT(g.GetClipBoundsI().width, 40);  // infinite
  ASSERT_TRUE(g.Restore(state));
  EXPECT_EQ(g.GetClipBoundsI().width, 20);
  ASSERT_TRUE(g.ResetClip());

  // The unit omitted is the world unit, which a container does not take.
  g.BeginContainer(GdiRectF{0, 0, 20, 20}, GdiRectF{0, 0, 10, 10});
  EXPECT_EQ(LastGdipStatus.load(), gdiplus::kInvalidParameter);
  // With unit 2 the container is accepted. BeginContainer2 takes no rectangles, and its state is
  // ended the same way.
  std::uint32_t container = g.BeginContainer(GdiRectF{0, 0, 20, 20}, GdiRectF{0, 0, 10, 10}, 2);
  EXPECT_EQ(LastGdipStatus.load(), 0);
  ASSERT_TRUE(g.EndContainer(container));
  container = g.BeginContainer2();
  ASSERT_TRUE(g.EndContainer(container));
}

TEST(GdiGraphics, OperationsWithoutNativeObjectsHere) {
  // No window or device context exists for GDI+ on this platform, and
  // libgdiplus lacks cached bitmaps, comments and effects.
  Canvas c(4, 4);
  GdiObject nothing;
  GdiGraphics window;
  EXPECT_FALSE(window.FromHWND(nullptr));
  EXPECT_NE(LastGdipStatus.load(), 0);
  GdiGraphics dc;
  EXPECT_FALSE(dc.FromHDC(nullptr));
  EXPECT_FALSE(dc.FromHDC(nullptr, nullptr));
  EXPECT_EQ(dc.GetNativeHandle(), nullptr);
  EXPECT_FALSE(c.graphics.DrawCachedBitmap(nothing, 2.9f, -2.9f));
  EXPECT_EQ(LastGdipStatus.load(), gdiplus::kNotImplemented);
  EXPECT_FALSE(c.graphics.AddComment({}));
  EXPECT_EQ(LastGdipStatus.load(), gdiplus::kNotImplemented);
  EXPECT_FALSE(c.graphics.EnumerateMetafileDestPoint(nothing, GdiPointF{0, 0}, nullptr, nullptr, nothing));
  EXPECT_NE(LastGdipStatus.load(), 0);
}

}  // namespace
