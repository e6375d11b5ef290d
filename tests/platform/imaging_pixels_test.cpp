// Reading pixels, their alpha and colour value, and the nearest-pixel resample.
#include <gtest/gtest.h>

#include "platform/imaging/image.h"
#include "tests/support/pictures.h"

namespace {

TEST(ImagingPixels, ColourValueHoldsRedLowestAndNoAlpha) {
  EXPECT_EQ(img::RGBQUADtoRGB({0x33, 0x22, 0x11, 0x44}), 0x332211u);
  EXPECT_EQ(img::RGBQUADtoRGB({}), 0u);
  EXPECT_EQ(img::RGBQUADtoRGB({0xFF, 0xFF, 0xFF, 0xFF}), 0xFFFFFFu);
}

TEST(ImagingPixels, AlphaIsGivenOnlyWhenAskedAndOutsideIsZero) {
  img::Image image;
  ASSERT_TRUE(image.DecodeFromBin(test::SolidPicture(3, 2, 0x80102030)));
  const img::RgbQuad plain = image.GetPixelColor(1, 1);
  EXPECT_EQ(plain.red, 0x10);
  EXPECT_EQ(plain.green, 0x20);
  EXPECT_EQ(plain.blue, 0x30);
  EXPECT_EQ(plain.reserved, 0);
  EXPECT_EQ(image.GetPixelColor(1, 1, true).reserved, 0x80);
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}}) {
    const img::RgbQuad q = image.GetPixelColor(x, y, true);
    EXPECT_EQ(q.red | q.green | q.blue | q.reserved, 0) << x << "," << y;
  }
  image.Destroy();
  EXPECT_FALSE(image.IsValid());
  EXPECT_EQ(img::RGBQUADtoRGB(image.GetPixelColor(1, 1)), 0u);
}

// Column x of a picture carries x in its red byte and row y (from the top) in
// its green byte, so every read names the source pixel it came from.
img::Image Numbered(int width, int height) {
  img::Image image;
  image.DecodeFromBin(test::EncodePicture(
      width, height, [](int x, int y) { return 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8; }, "PNG"));
  return image;
}

TEST(ImagingPixels, NearestResampleTakesThePixelUnderEachNewPixelCountingFromTheBottom) {
  struct Case {
    int fromW, fromH, toW, toH;
  };
  for (const Case& c : {Case{100, 100, 25, 25}, Case{918, 527, 25, 25}, Case{3, 2, 25, 25},
                        Case{25, 25, 25, 25}, Case{200, 1, 25, 25}, Case{10, 7, 4, 3}}) {
    SCOPED_TRACE(testing::Message() << c.fromW << "x" << c.fromH << " -> " << c.toW << "x" << c.toH);
    img::Image image = Numbered(c.fromW, c.fromH);
    ASSERT_TRUE(image.Resample(c.toW, c.toH, img::kResampleNearest));
    ASSERT_EQ(image.GetWidth(), c.toW);
    ASSERT_EQ(image.GetHeight(), c.toH);
    for (int y = 0; y < c.toH; ++y) {
      for (int x = 0; x < c.toW; ++x) {
        const img::RgbQuad q = image.GetPixelColor(x, y);
        const int sourceX = x * c.fromW / c.toW;
        const int sourceRowFromBottom = y * c.fromH / c.toH;
        ASSERT_EQ(q.red, sourceX & 0xFF) << x << "," << y;
        ASSERT_EQ(q.green, (c.fromH - 1 - sourceRowFromBottom) & 0xFF) << x << "," << y;
      }
    }
  }
}

TEST(ImagingPixels, ResampleRefusesWithoutPictureOrWithAnotherModeOrAnEmptySize) {
  img::Image none;
  EXPECT_FALSE(none.Resample(25, 25, img::kResampleNearest));
  img::Image image = Numbered(4, 4);
  EXPECT_FALSE(image.Resample(25, 25, 0));
  EXPECT_FALSE(image.Resample(0, 25));
  EXPECT_FALSE(image.Resample(25, -1));
  EXPECT_EQ(image.GetWidth(), 4);
  EXPECT_EQ(image.GetHeight(), 4);
}

}  // namespace
