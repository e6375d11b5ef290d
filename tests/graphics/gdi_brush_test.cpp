/*
 * Tests the solid and linear-gradient brush wrappers against libgdiplus. It covers creating and
 * deleting brushes, the handle accessors at each level of the hierarchy, cloning, the six ways to
 * create a gradient, blends, and the brush's own transform. As in the bitmap tests, LastGdipStatus
 * is set to kUntouched to show that a call on an empty wrapper never reaches the library.
 * Gradients are checked by filling a bitmap through GdiGraphics and reading pixels back. Matrices
 * are read as six floats through Elements.
 */
#include <array>
#include <functional>

#include "gdi_environment.h"
#include "gdi_natives.h"
#include "graphics/gdi_bitmap.h"
#include "graphics/gdi_brush.h"
#include "graphics/gdi_graphics.h"

namespace {

::testing::Environment* const kGdi = ::testing::AddGlobalTestEnvironment(new GdiEnvironment);

using gdiplus::ARGB;

// Reads the six elements of a native matrix as m11, m12, m21, m22, dx, dy. A failed read leaves
// the zeros the array started with.
std::array<float, 6> Elements(const GdiObject& matrix) {
  std::array<float, 6> m{};
  natives::GdipGetMatrixElements(matrix.GetNativeHandle(), m.data());
  return m;
}

TEST(GdiBrush, DeleteAndHandleLevels) {
  GdiSolidBrush brush;
  // Delete on a brush that was never created returns false without a native call.
  LastGdipStatus = kUntouched;
  EXPECT_FALSE(brush.Delete());
  EXPECT_EQ(LastGdipStatus.load(), kUntouched);
  ASSERT_TRUE(brush.Create(0xFF112233));
  EXPECT_NE(brush.GetNativeHandle(), nullptr);
  EXPECT_EQ(brush.BrushHandle(), brush.GetNativeHandle());
  EXPECT_EQ(brush.FillHandle(), brush.GetNativeHandle());
  EXPECT_EQ(brush.GetType(), 0);  // solid
  EXPECT_EQ(brush.GetColor(), 0xFF112233u);
  EXPECT_TRUE(brush.SetColor(0x80FFFFFF));
  EXPECT_EQ(brush.GetColor(), 0x80FFFFFFu);
  EXPECT_TRUE(brush.Delete());
  EXPECT_EQ(brush.GetNativeHandle(), nullptr);
  EXPECT_EQ(brush.BrushHandle(), nullptr);
  EXPECT_EQ(brush.FillHandle(), nullptr);
  EXPECT_FALSE(brush.Delete());
  // After deletion, GetColor returns 0, and the library reports kInvalidParameter for the null
  // handle.
  EXPECT_EQ(brush.GetColor(), 0u);
  EXPECT_EQ(LastGdipStatus.load(), gdiplus::kInvalidParameter);
}

TEST(GdiBrush, SecondCreateLeavesTheFirstToTheCaller) {
  GdiLineBrush brush;
  ASSERT_TRUE(brush.Create(GdiPointF{0, 0}, GdiPointF{10, 0}, 0xFF000000, 0xFFFFFFFF));
  GdiLineBrush first;
  // first takes the old handle, so it is released when first is destroyed: Create replaces the
  // handle without deleting the previous one.
  first.SetNativeHandle(brush.GetNativeHandle());
  ASSERT_TRUE(brush.Create(GdiPointF{0, 0}, GdiPointF{0, 10}, 0xFF000000, 0xFFFFFFFF));
  EXPECT_NE(brush.GetNativeHandle(), first.GetNativeHandle());
  EXPECT_TRUE(brush.Delete());
  // The first brush is still alive.
  EXPECT_EQ(first.GetType(), 4);  // linear gradient
  // Status 0 from GetType shows that neither the second Create nor Delete freed the first handle.
  EXPECT_EQ(LastGdipStatus.load(), 0);
}

TEST(GdiBrush, CloneGivesTheTargetEveryLevel) {
  GdiSolidBrush source;
  ASSERT_TRUE(source.Create(0xFF445566));
  GdiSolidBrush target;
  // The clone gets its own handle, set at every level, and the same colour.
  ASSERT_TRUE(source.Clone(target));
  EXPECT_NE(target.GetNativeHandle(), nullptr);
  EXPECT_NE(target.GetNativeHandle(), source.GetNativeHandle());
  EXPECT_EQ(target.BrushHandle(), target.GetNativeHandle());
  EXPECT_EQ(target.FillHandle(), target.GetNativeHandle());
  EXPECT_EQ(target.GetColor(), 0xFF445566u);
  GdiSolidBrush empty, nothing;
  // Cloning an empty brush fails and leaves the target empty.
  EXPECT_FALSE(empty.Clone(nothing));
  EXPECT_EQ(nothing.GetNativeHandle(), nullptr);
}

TEST(GdiLineBrush, EveryCreateTiles) {
  const GdiRectF rect{0, 0, 100, 10};
  const GdiRect recti{0, 0, 100, 10};
  // Each variant describes the same left-to-right, red-to-blue gradient over 100 by 10: either
  // points from (0, 0) to (100, 0), or the rectangle with no angle or angle 0.
  const std::function<bool(GdiLineBrush&)> creates[] = {
      [](GdiLineBrush& b) { return b.Create(GdiPointF{0, 0}, GdiPointF{100, 0}, 0xFFFF0000, 0xFF0000FF); },
      [](GdiLineBrush& b) { return b.CreateI(GdiPoint{0, 0}, GdiPoint{100, 0}, 0xFFFF0000, 0xFF0000FF); },
      [&](GdiLineBrush& b) { return b.CreateFromRect(rect, 0xFFFF0000, 0xFF0000FF); },
      [&](GdiLineBrush& b) { return b.CreateFromRectI(recti, 0xFFFF0000, 0xFF0000FF); },
      [&](GdiLineBrush& b) { return b.CreateFromRectWithAngle(rect, 0xFFFF0000, 0xFF0000FF, 0); },
      [&](GdiLineBrush& b) { return b.CreateFromRectWithAngleI(recti, 0xFFFF0000, 0xFF0000FF, 0); },
  };
  for (std::size_t i = 0; i < std::size(creates); ++i) {
    GdiLineBrush brush;
    ASSERT_TRUE(creates[i](brush)) << i;
    EXPECT_EQ(brush.GradientHandle(), brush.GetNativeHandle()) << i;
    // Wrap mode 0 is the default for every variant.
    EXPECT_EQ(brush.GetWrapMode(), 0) << i;
    ARGB c1 = 0, c2 = 0;
    EXPECT_TRUE(brush.GetLineColors(c1, c2)) << i;
    EXPECT_EQ(c1, 0xFFFF0000u) << i;
    EXPECT_EQ(c2, 0xFF0000FFu) << i;
    // Horizontal by default: red on the left, blue on the right.
    GdiBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(100, 10));
    GdiGraphics graphics;
    ASSERT_TRUE(graphics.FromImage(bitmap));
    ASSERT_TRUE(graphics.FillRectangle(brush, 0, 0, 100, 10));
    graphics.Delete();
    // The red channel near the left edge and the blue channel near the right must both exceed
    // 0xF0.
    EXPECT_GT(bitmap.GetPixel(1, 5) >> 16 & 0xFF, 0xF0u) << i;
    EXPECT_GT(bitmap.GetPixel(98, 5) & 0xFF, 0xF0u) << i;
  }
  GdiLineBrush brush;
  ASSERT_TRUE(brush.CreateFromRect(rect, 0xFF000000, 0xFFFFFFFF));
  EXPECT_TRUE(brush.SetWrapMode(1));  // tile flipped
  EXPECT_EQ(brush.GetWrapMode(), 1);
  // The line rectangle matches the rectangle the brush was made from, read as floats or as
  // integers.
  GdiRectF lineRect = brush.GetLineRect();
  EXPECT_FLOAT_EQ(lineRect.width, 100);
  EXPECT_EQ(brush.GetLineRectI().height, 10);
  EXPECT_TRUE(brush.SetLineColors(0xFF010203, 0xFF040506));
  ARGB c1 = 0, c2 = 0;
  EXPECT_TRUE(brush.GetLineColors(c1, c2));
  EXPECT_EQ(c2, 0xFF040506u);
  EXPECT_TRUE(brush.SetGammaCorrection(true));
  EXPECT_NE(brush.GetGammaCorrection(), 0);
}

TEST(GdiLineBrush, Blends) {
  GdiLineBrush brush;
  ASSERT_TRUE(brush.Create(GdiPointF{0, 0}, GdiPointF{10, 0}, 0xFF000000, 0xFFFFFFFF));
  // Four factors at four positions, so GetBlendCount reports 4.
  ASSERT_TRUE(brush.SetBlend({0, 0.25f, 0.75f, 1}, {0, 0.5f, 0.75f, 1}));
  EXPECT_EQ(brush.GetBlendCount(), 4);
  ASSERT_TRUE(brush.SetBlend({0, 0.5f, 1}, {0, 0.3f, 1}));
  // Both vectors start at other sizes to show that GetBlend resizes them to the count, 3 here,
  // before filling them.
  std::vector<float> factors{9}, positions{9, 9, 9, 9, 9};
  EXPECT_EQ(brush.GetBlend(factors, positions), 3);
  EXPECT_EQ(factors, (std::vector<float>{0, 0.5f, 1}));
  EXPECT_EQ(positions, (std::vector<float>{0, 0.3f, 1}));
  // Positions shorter than the factors would be read past their end.
  EXPECT_FALSE(brush.SetBlend({0, 0.5f, 1}, {0, 1}));
  EXPECT_EQ(LastGdipStatus.load(), gdiplus::kInvalidParameter);

  GdiLineBrush empty;
  // A brush that was never created returns 0 and leaves both vectors at their earlier size of 3.
  EXPECT_EQ(empty.GetBlend(factors, positions), 0);
  EXPECT_EQ(factors.size(), 3u);
  EXPECT_EQ(positions.size(), 3u);

  ASSERT_TRUE(brush.SetPresetBlend({0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0, 0.5f, 1}));
  EXPECT_EQ(brush.GetPresetBlendCount(), 3);
  std::vector<ARGB> colours;
  // GetPresetBlend resizes the colour vector to 3, while on an empty brush it returns 0 and leaves
  // kept untouched.
  EXPECT_EQ(brush.GetPresetBlend(colours, positions), 3);
  EXPECT_EQ(colours, (std::vector<ARGB>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}));
  std::vector<ARGB> kept{1};
  EXPECT_EQ(empty.GetPresetBlend(kept, positions), 0);
  EXPECT_EQ(kept, std::vector<ARGB>{1});

  // Sigma and linear blends each store more than one blend point.
  EXPECT_TRUE(brush.SetSigmaBlend(0.5f, 1));
  EXPECT_GT(brush.GetBlendCount(), 1);
  EXPECT_TRUE(brush.SetLinearBlend(0.5f, 1));
  EXPECT_GT(brush.GetBlendCount(), 1);
}

TEST(GdiLineBrush, TransformsAboutACentre) {
  GdiLineBrush brush;
  ASSERT_TRUE(brush.Create(GdiPointF{0, 0}, GdiPointF{10, 0}, 0xFF000000, 0xFFFFFFFF));
  natives::Matrix matrix(natives::NewMatrix());
  // The brush's own transform maps its gradient line; reset it to start plain.
  ASSERT_TRUE(brush.ResetTransform());
  // Turning 90 degrees about (10, 10) gives elements {0, 1, −1, 0}. Since x′ = −y + dx must map 10
  // to 10, dx is 20, and y′ = x + dy does so with dy = 0.
  ASSERT_TRUE(brush.RotateTransformAt(90, GdiPointF{10, 10}));
  ASSERT_TRUE(brush.GetTransform(matrix));
  auto m = Elements(matrix);
  const float quarterTurn[6] = {0, 1, -1, 0, 20, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(m[i], quarterTurn[i], 1e-4) << i;

  // A scale by 2 about (10, 20) alone gives x′ = 2x − 10 and y′ = 2y − 20. With order 0 it applies
  // before the translation by 100, giving dx = 90; with order 1 it applies after, giving 2 · 100 −
  // 10 = 190.
  const struct {
    int order;
    float dx;
  } orders[] = {{0, 90}, {1, 190}};
  for (const auto& o : orders) {
    ASSERT_TRUE(brush.ResetTransform());
    ASSERT_TRUE(brush.TranslateTransform(100, 0));
    ASSERT_TRUE(brush.ScaleTransformAt(2, 2, GdiPointF{10, 20}, o.order));
    ASSERT_TRUE(brush.GetTransform(matrix));
    EXPECT_EQ(Elements(matrix), (std::array<float, 6>{2, 0, 0, 2, o.dx, -20})) << o.order;
  }
  // Starting from the last result, a scale of 2, multiplying it by itself gives 4, halving gives
  // 2, and a zero rotation changes nothing, so element 0 ends at 2.
  ASSERT_TRUE(brush.SetTransform(matrix));
  ASSERT_TRUE(brush.MultiplyTransform(matrix));
  ASSERT_TRUE(brush.ScaleTransform(0.5f, 0.5f));
  ASSERT_TRUE(brush.RotateTransform(0));
  ASSERT_TRUE(brush.GetTransform(matrix));
  EXPECT_FLOAT_EQ(Elements(matrix)[0], 2);
}

TEST(GdiBrush, DestroyingReleasesTheNativeBrush) {
  // The sanitizer build reports any native brush left behind.
  for (int i = 0; i < 3; ++i) {
    // In each round, two brushes are created and one is cloned, and all three are released when
    // they leave scope.
    GdiSolidBrush solid;
    ASSERT_TRUE(solid.Create(0xFF000000));
    GdiLineBrush line;
    ASSERT_TRUE(line.CreateI(GdiPoint{0, 0}, GdiPoint{1, 1}, 0, 0));
    GdiSolidBrush clone;
    ASSERT_TRUE(solid.Clone(clone));
  }
}

}  // namespace
