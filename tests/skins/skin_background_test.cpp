// The custom background: the ground colour from the 25 x 25 reduction, and
// the fitted, centred and faded picture, read back pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>

#include "skins/skin_background.h"
#include "tests/graphics/gdi_environment.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/pictures.h"

namespace {

::testing::Environment* const kGdi = ::testing::AddGlobalTestEnvironment(new GdiEnvironment);

constexpr int kW = 918, kH = 527;
constexpr test::Argb kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;
constexpr std::int64_t kBlueColour = 0xFF0000;  // the runtime's colour value of blue

int Channel(test::Argb c, int shift) { return c >> shift & 0xFF; }
// How far two colours lie apart in their farthest channel.
int Distance(test::Argb a, test::Argb b) {
  int d = 0;
  for (int shift : {0, 8, 16, 24}) d = std::max(d, std::abs(Channel(a, shift) - Channel(b, shift)));
  return d;
}

test::DecodedPicture Fit(const rt::Bytes& picture, std::int64_t fill = kBlueColour) {
  const rt::Bytes out = FitPictureToBox(kW, kH, picture, fill);
  // The output is a 24-bit BMP file image of the box's size.
  EXPECT_GE(out.size(), 54u);
  if (out.size() >= 54) {
    EXPECT_EQ(out[0], 'B');
    EXPECT_EQ(out[1], 'M');
    EXPECT_EQ(out[28], 24);
  }
  test::DecodedPicture decoded = test::DecodePicture(out);
  EXPECT_EQ(decoded.width, kW);
  EXPECT_EQ(decoded.height, kH);
  return decoded;
}

TEST(SkinBackground, ColourValuesBecomeArgbWithRedAndBlueExchanged) {
  struct Case {
    std::int64_t colour;
    int alpha;
    std::uint32_t argb;
  };
  for (const Case& c : {Case{0x563412, 255, 0xFF123456}, Case{0x563412, 0, 0x00123456},
                        Case{0x0000FF, 255, 0xFFFF0000}, Case{-1, 255, 0xFFFFFFFF},
                        Case{0x7F563412, 0x80, 0x80123456}}) {
    EXPECT_EQ(ColorToArgb(c.colour, static_cast<std::uint8_t>(c.alpha)), c.argb) << std::hex << c.colour;
  }
  EXPECT_EQ(ColorToArgb(0x563412), 0xFF123456u);
  const GdiPointF point = MakePointRecord(-1.5f, 50);
  EXPECT_EQ(point.x, -1.5f);
  EXPECT_EQ(point.y, 50.0f);
}

TEST(SkinBackground, AverageColourComesFromTheNearestPixelReductionCountedFromTheBottom) {
  // One colour averages to itself.
  EXPECT_EQ(AverageColor(test::SolidPicture(40, 30, 0xFF123456)), 0x563412u);
  EXPECT_EQ(AverageColor(test::SolidPicture(3, 1, 0xFF123456, "BMP")), 0x563412u);
  // Left half red, right half blue, 100 wide: columns 0, 4, .. 48 (13 of 25)
  // are red; each sum is divided by 625 and truncated.
  const rt::Bytes halves = test::EncodePicture(100, 100, [](int x, int) { return x < 50 ? kRed : kBlue; }, "PNG");
  EXPECT_EQ(AverageColor(halves), 132u | 122u << 16);
  // Top half green: the rows read lie 0, 4, .. 96 rows above the bottom, so
  // 12 of them are in the top half.
  const rt::Bytes top = test::EncodePicture(100, 100, [](int, int y) { return y < 50 ? kGreen : 0xFF000000; }, "PNG");
  EXPECT_EQ(AverageColor(top), 122u << 8);
  // What does not decode averages to black.
  EXPECT_EQ(AverageColor({}), 0u);
  EXPECT_EQ(AverageColor(rt::ToBytes("no picture")), 0u);
}

TEST(SkinBackground, SmallPictureKeepsItsSizeCentredOnTheGroundWithFourFadeBands) {
  // 400 x 300 so the middle lies beyond every band; x = 259, y = 113.
  const test::DecodedPicture out = Fit(test::SolidPicture(400, 300, kRed));
  const int x = 259, y = 113, mid = y + 150;
  for (auto [px, py] : {std::pair{0, 0}, {x - 1, mid}, {x + 400, mid}, {x + 200, y - 1}, {x + 200, y + 300},
                        {kW - 1, kH - 1}}) {
    EXPECT_EQ(out.At(px, py), kBlue) << px << "," << py;
  }
  EXPECT_EQ(out.At(x + 200, mid), kRed);
  EXPECT_EQ(out.At(x + 50, mid), kRed);
  EXPECT_EQ(out.At(x + 349, mid), kRed);
  // The outer line of each band is almost the ground, its 50th line almost
  // the picture, and the ground's share falls steadily inward.
  EXPECT_LT(Distance(out.At(x, mid), kBlue), 24);
  EXPECT_LT(Distance(out.At(x + 399, mid), kBlue), 24);
  EXPECT_LT(Distance(out.At(x + 200, y), kBlue), 24);
  EXPECT_LT(Distance(out.At(x + 200, y + 299), kBlue), 24);
  EXPECT_LT(Distance(out.At(x + 49, mid), kRed), 12);
  EXPECT_LT(Distance(out.At(x + 350, mid), kRed), 12);
  EXPECT_LT(Distance(out.At(x + 200, y + 49), kRed), 12);
  EXPECT_LT(Distance(out.At(x + 200, y + 250), kRed), 12);
  for (int i = 1; i < 50; ++i) {
    EXPECT_LE(Channel(out.At(x + i, mid), 0), Channel(out.At(x + i - 1, mid), 0)) << i;
    EXPECT_LE(Channel(out.At(x + 399 - i, mid), 0), Channel(out.At(x + 400 - i, mid), 0)) << i;
  }
}

TEST(SkinBackground, TwoHundredByOneHundredLiesAtTheGivenOffset) {
  // x = 359, y = 213; bands cover the whole height of so low a picture.
  const test::DecodedPicture out = Fit(test::SolidPicture(200, 100, kRed));
  EXPECT_EQ(out.At(358, 263), kBlue);
  EXPECT_EQ(out.At(559, 263), kBlue);
  EXPECT_EQ(out.At(459, 212), kBlue);
  EXPECT_EQ(out.At(459, 313), kBlue);
  EXPECT_GT(Channel(out.At(459, 262), 16), 200);  // the picture shows in its middle
  EXPECT_LT(Distance(out.At(359, 263), kBlue), 24);
}

// Rows carry their number in green (scaled to 0..255), so a crop shows which
// source rows reach the box.
test::Argb RowColour(int y, int height) { return 0xFF000000u | (y * 255 / (height - 1)) << 8; }

TEST(SkinBackground, PicturesThatDoNotFitAreScaledByTheirOwnOrientation) {
  struct Case {
    const char* name;
    int w, h;
    int nw, nh, x, y;
  };
  const Case cases[] = {
      {"exact size", 918, 527, 918, 527, 0, 0},
      {"twice the box", 1836, 1054, 918, 527, 0, 0},
      {"4:3 overflows by 80 rows", 1600, 1200, 918, 688, 0, -80},
      {"narrower but taller is enlarged", 800, 600, 918, 688, 0, -80},
      {"slightly wider than the box", 960, 527, 918, 503, 0, 12},
      {"square takes the height", 1000, 1000, 527, 527, 195, 0},
      {"one pixel wider than tall takes the width", 1001, 1000, 918, 917, 0, -195},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::DecodedPicture out =
        Fit(test::EncodePicture(c.w, c.h, [&](int, int y) { return RowColour(y, c.h); }, "PNG"));
    // Where the picture lies, away from its bands, its rows are those of the
    // source scaled by nh / h.
    const int column = c.x + c.nw / 2;
    for (int row = std::max(0, c.y + 60); row < std::min(kH, c.y + c.nh - 60); row += 7) {
      const double source = (row - c.y + 0.5) * c.h / c.nh - 0.5;
      const int want = static_cast<int>(source * 255 / (c.h - 1) + 0.5);
      ASSERT_NEAR(Channel(out.At(column, row), 8), want, 3) << "row " << row;
      ASSERT_EQ(Channel(out.At(column, row), 16), 0) << "row " << row;
      ASSERT_EQ(Channel(out.At(column, row), 0), 0) << "row " << row;
    }
    // Margins show the ground; without a margin on a side there is no band.
    for (int row : {0, kH / 2, kH - 1}) {
      const bool inside = row >= c.y && row < c.y + c.nh;
      if (c.x > 0) {
        EXPECT_EQ(out.At(c.x - 1, row), kBlue) << row;
        EXPECT_EQ(out.At(c.x + c.nw, row), kBlue) << row;
        if (inside) {
          EXPECT_LT(Distance(out.At(c.x, row), kBlue), 24) << row;
        }
      } else if (inside) {
        // Enlarging blends the outermost column with what lies beyond the
        // source a little; there is no band.
        EXPECT_LT(Channel(out.At(0, row), 0), 24) << row;
        EXPECT_LT(Channel(out.At(kW - 1, row), 0), 24) << row;
        EXPECT_EQ(Channel(out.At(2, row), 0), 0) << row;
      }
    }
    if (c.y > 0) {
      EXPECT_EQ(out.At(column, c.y - 1), kBlue);
      EXPECT_EQ(out.At(column, c.y + c.nh), kBlue);
      EXPECT_LT(Distance(out.At(column, c.y), kBlue), 24);
      EXPECT_LT(Distance(out.At(column, c.y + c.nh - 1), kBlue), 24);
    } else {
      EXPECT_EQ(Channel(out.At(column, 0), 0), 0);
      EXPECT_EQ(Channel(out.At(column, kH - 1), 0), 0);
    }
  }
}

TEST(SkinBackground, AnExactSizePictureComesBackUnchanged) {
  auto pattern = [](int x, int y) { return 0xFF000000u | (x * 7 & 0xFF) << 16 | (y * 3 & 0xFF) << 8 | 0x40; };
  const test::DecodedPicture out = Fit(test::EncodePicture(kW, kH, pattern, "PNG"));
  for (int y = 0; y < kH; y += 5)
    for (int x = 0; x < kW; x += 3) ASSERT_EQ(out.At(x, y), pattern(x, y)) << x << "," << y;
}

TEST(SkinBackground, TinyPictureGetsOverlappingBandsThatReachIntoTheMargins) {
  // 20 x 10 at (449, 258): the bands spread 30 and 40 pixels past it, over
  // ground that stays ground, and fade the picture mostly into the ground.
  const test::DecodedPicture out = Fit(test::SolidPicture(20, 10, kRed));
  for (auto [x, y] : {std::pair{430, 262}, {448, 262}, {470, 262}, {498, 262}, {459, 240}, {459, 300}})
    EXPECT_LE(Distance(out.At(x, y), kBlue), 1) << x << "," << y;
  const test::Argb middle = out.At(459, 263);
  EXPECT_LT(Distance(middle, kBlue), Distance(middle, kRed));
}

TEST(SkinBackground, WhatDoesNotDecodeGivesTheGroundAlone) {
  std::vector<std::pair<std::string, rt::Bytes>> pictures = {{"empty", {}},
                                                             {"text", rt::ToBytes("plain text, no picture")}};
  // A picture that claims more than the library takes never reaches GDI+.
  for (const test::NamedPicture& p : test::OversizePictures()) pictures.push_back({p.name, p.bytes});
  for (const auto& [name, picture] : pictures) {
    SCOPED_TRACE(name);
    const test::DecodedPicture out = Fit(picture, AverageColor(picture));
    for (int y = 0; y < kH; y += 13)
      for (int x = 0; x < kW; x += 11) ASSERT_EQ(out.At(x, y), 0xFF000000u) << x << "," << y;
  }
}

// GDI+ draws icons and run-length bitmaps, and the library reads them too, so
// they lie on their own colour.
TEST(SkinBackground, IconsAndRunLengthBitmapsLieOnTheirOwnColour) {
  constexpr test::Argb kTeal = 0xFF208090;
  for (const auto& [name, bytes] : {std::pair{"icon", test::SolidPicture(40, 30, kTeal, "ICO")},
                                    std::pair{"8-bit runs", test::SolidRunLengthBmp(300, 20, kTeal)}}) {
    SCOPED_TRACE(name);
    const std::uint32_t colour = AverageColor(bytes);
    EXPECT_EQ(colour, 0x908020u);
    const test::DecodedPicture out = Fit(bytes, colour);
    EXPECT_EQ(out.At(0, 0), kTeal);
    EXPECT_LE(Distance(out.At(kW / 2, kH / 2), kTeal), 2);  // the bands cross a picture this small
  }
}

TEST(SkinBackground, WideOutputIsA32BitPngWithoutGroundAndBackdropUnderThePicture) {
  // 200 x 200 at (100, 50) in a 400 x 300 box; its middle lies beyond the bands.
  const rt::Bytes red = test::SolidPicture(200, 200, kRed);
  // No ground: the margins stay transparent.
  const rt::Bytes png = FitPictureToBox(400, 300, red, -1, std::nullopt, true);
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  const test::DecodedPicture clear = test::DecodePicture(png);
  ASSERT_EQ(clear.width, 400);
  ASSERT_EQ(clear.height, 300);
  EXPECT_EQ(Channel(clear.At(0, 0), 24), 0);
  EXPECT_EQ(Channel(clear.At(99, 150), 24), 0);
  EXPECT_EQ(clear.At(200, 150), kRed);
  // A backdrop is stretched over the whole box, over the ground.
  const test::DecodedPicture backed = test::DecodePicture(
      FitPictureToBox(400, 300, red, kBlueColour, test::SolidPicture(10, 10, kGreen), true));
  ASSERT_EQ(backed.width, 400);
  EXPECT_EQ(backed.At(50, 150), kGreen);
  EXPECT_EQ(backed.At(350, 150), kGreen);
  EXPECT_EQ(backed.At(200, 150), kRed);
}

}  // namespace
