/*
 * Tests the bitmap wrapper against libgdiplus: creating and disposing native bitmaps, reading and
 * writing pixels directly, through locked bits and through a caller's buffer, cloning areas,
 * rotating into new bitmaps, palettes, property items and encoder parameters. Several tests set
 * LastGdipStatus to kUntouched first, so that a check can tell whether a call on an empty wrapper
 * reached the library at all. Bitmaps that are drawn on go through a GdiGraphics made from them,
 * and that graphics is deleted before the bitmap is used again.
 */
#include <cmath>
#include <cstring>

#include "gdi_environment.h"
#include "graphics/gdi_bitmap.h"
#include "graphics/gdi_graphics.h"

namespace {

::testing::Environment* const kGdi = ::testing::AddGlobalTestEnvironment(new GdiEnvironment);

using gdiplus::ARGB;

constexpr int kPixelFormat8bppIndexed = 0x30803;
const rt::Text kJpegFormat = "{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}";
const rt::Text kGifFormat = "{B96B3CB0-0728-11D3-9D7B-0000F81EF32E}";

TEST(GdiBitmap, CreateAndDispose) {
  GdiBitmap bitmap;
  // Marking the status lets the next checks show that Dispose on a bitmap never created returns
  // false without calling into the library.
  LastGdipStatus = kUntouched;
  EXPECT_FALSE(bitmap.Dispose());
  EXPECT_EQ(LastGdipStatus.load(), kUntouched);

  // For a created bitmap, the handle accessors at the image level and at the bitmap level all
  // return the one native handle.
  ASSERT_TRUE(bitmap.Create(918, 527, kPixelFormat24bppRgb));
  EXPECT_EQ(bitmap.GetWidth(), 918u);
  EXPECT_EQ(bitmap.GetHeight(), 527u);
  EXPECT_EQ(bitmap.GetPixelFormat(), kPixelFormat24bppRgb);
  EXPECT_EQ(bitmap.GetNativeHandle(), bitmap.ImageHandle());
  EXPECT_EQ(bitmap.GetNativeHandle(), bitmap.BitmapHandle());
  // After Dispose, all three accessors give null, so the same object can be created again, as the
  // next lines do.
  EXPECT_TRUE(bitmap.Dispose());
  EXPECT_EQ(bitmap.GetNativeHandle(), nullptr);
  EXPECT_EQ(bitmap.ImageHandle(), nullptr);
  EXPECT_EQ(bitmap.BitmapHandle(), nullptr);

  // With no format given, Create makes a 32bpp ARGB bitmap.
  ASSERT_TRUE(bitmap.Create(3, 2));
  EXPECT_EQ(bitmap.GetPixelFormat(), kPixelFormat32bppArgb);
  EXPECT_TRUE(bitmap.Dispose());
  // A zero width fails and leaves no handle behind.
  EXPECT_FALSE(bitmap.Create(0, 2));
  EXPECT_EQ(bitmap.GetNativeHandle(), nullptr);
}

TEST(GdiBitmap, OwnPixels) {
  // The vector is declared before the bitmap, so it is destroyed after it: the bitmap draws on
  // this memory, as the write-through check below shows.
  std::vector<std::uint32_t> pixels(4 * 3, 0xFF0000FF);
  GdiBitmap bitmap;
  // A stride of 16 is 4 pixels of 4 bytes each, so row y starts at pixels[4 * y].
  ASSERT_TRUE(bitmap.CreateFromScan0(4, 3, 16, kPixelFormat32bppArgb, pixels.data()));
  EXPECT_EQ(bitmap.GetPixel(3, 2), 0xFF0000FFu);
  ASSERT_TRUE(bitmap.SetPixel(1, 1, 0xFF00FF00));
  // Pixel (1, 1) sits at index 1 * 4 + 1 = 5 in the caller's buffer.
  EXPECT_EQ(pixels[4 + 1], 0xFF00FF00u);
}

TEST(GdiBitmap, LockBitsWritesPixels) {
  GdiBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(8, 4));
  BitmapDataRecord data{};
  // The rectangle starts at (2, 1) and spans 3 by 2, which the width and height checked next
  // report.
  ASSERT_TRUE(bitmap.LockBits(GdiRect{2, 1, 3, 2}, 3, kPixelFormat32bppArgb, data));  // read and write
  EXPECT_EQ(data.width, 3u);
  EXPECT_EQ(data.height, 2u);
  EXPECT_EQ(data.pixelFormat, kPixelFormat32bppArgb);
  ASSERT_NE(data.scan0, nullptr);
  // Stepping one stride past scan0 reaches the second row of the locked area.
  auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(data.scan0) + data.stride);
  row[0] = 0xFF332211;  // second row, first column
  // Locked pixel (0, 1) maps to bitmap pixel (2 + 0, 1 + 1) = (2, 2), and the write shows there
  // once UnlockBits has run.
  ASSERT_TRUE(bitmap.UnlockBits(data));
  EXPECT_EQ(bitmap.GetPixel(2, 2), 0xFF332211u);
  GdiBitmap none;
  BitmapDataRecord nothing{};
  // Locking a bitmap that was never created fails.
  EXPECT_FALSE(none.LockBits(GdiRect{0, 0, 1, 1}, 1, kPixelFormat24bppRgb, nothing));
}

TEST(GdiBitmap, CloneAreas) {
  GdiBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(10, 10));
  ASSERT_TRUE(bitmap.SetPixel(5, 6, 0xFFABCDEF));
  GdiBitmap area;
  // The area starts at (4, 4), so the pixel set at (5, 6) lands at (1, 2) in the 3 by 3 copy.
  ASSERT_TRUE(bitmap.CloneAreaI(GdiRect{4, 4, 3, 3}, kPixelFormat32bppArgb, area));
  EXPECT_EQ(area.GetWidth(), 3u);
  EXPECT_EQ(area.GetPixel(1, 2), 0xFFABCDEFu);
  EXPECT_EQ(area.BitmapHandle(), area.GetNativeHandle());
  GdiBitmap areaF;
  // The float variant starts at (5, 6), so the same pixel lands at its origin.
  ASSERT_TRUE(bitmap.CloneArea(GdiRectF{5, 6, 2, 2}, kPixelFormat32bppArgb, areaF));
  EXPECT_EQ(areaF.GetPixel(0, 0), 0xFFABCDEFu);
  GdiBitmap outside;
  // 8 + 5 = 13 passes the 10-pixel edge, so cloning fails and the target stays without a handle.
  EXPECT_FALSE(bitmap.CloneAreaI(GdiRect{8, 8, 5, 5}, kPixelFormat32bppArgb, outside));
  EXPECT_EQ(outside.GetNativeHandle(), nullptr);
}

TEST(GdiBitmap, FromASurface) {
  GdiBitmap source;
  ASSERT_TRUE(source.Create(4, 4));
  GdiGraphics graphics;
  ASSERT_TRUE(graphics.FromImage(source));
  GdiBitmap bitmap;
  // The new bitmap takes its size from the arguments, 7 by 5, and not from the 4 by 4 surface.
  ASSERT_TRUE(bitmap.CreateFromGraphics(7, 5, graphics));
  EXPECT_EQ(bitmap.GetWidth(), 7u);
  // The graphics is deleted first, which shows the bitmap no longer needs it.
  graphics.Delete();
  ASSERT_TRUE(bitmap.SetResolution(120, 60));
  EXPECT_FLOAT_EQ(bitmap.GetHorizontalResolution(), 120);
  EXPECT_FLOAT_EQ(bitmap.GetVerticalResolution(), 60);
}

TEST(GdiBitmap, RotatedSizes) {
  // The expected sizes are the bounding box of (width − 1) by (height − 1) turned by the angle:
  // 101 by 51 gives 100 by 50, which a quarter turn makes 50 by 100, and 3 by 1 gives 2 by 0,
  // which spans 2·cos 45° ≈ 1.414 each way at 45 degrees.
  const struct {
    float width, height;
    int angle;
    float outWidth, outHeight;
  } cases[] = {
      {101, 51, 90, 50, 100},
      {100, 100, 0, 99, 99},
      {11, 11, 180, 10, 10},
      {3, 1, 45, 2 * std::cos(0.7853982f) * 1, 2 * std::sin(0.7853982f)},
  };
  for (const auto& c : cases) {
    // Both outputs start at -1, so a call that writes nothing fails the checks.
    float w = -1, h = -1;
    GdiBitmap::GetRotatedSize(c.width, c.height, c.angle, w, h);
    EXPECT_NEAR(w, c.outWidth, 1e-3) << c.width << "x" << c.height << "@" << c.angle;
    EXPECT_NEAR(h, c.outHeight, 1e-3) << c.width << "x" << c.height << "@" << c.angle;
  }
}

TEST(GdiBitmap, RotateToNewBitmap) {
  GdiBitmap source;
  ASSERT_TRUE(source.Create(101, 51));
  GdiGraphics graphics;
  ASSERT_TRUE(graphics.FromImage(source));
  // The source is filled red, so any blue read later is background that the rotation added.
  ASSERT_TRUE(graphics.Clear(0xFFFF0000));
  graphics.Delete();

  GdiBitmap turned;
  // A quarter turn of 101 by 51 gives 50 by 100, the size GetRotatedSize reports for it, and the
  // centre keeps the source's red.
  ASSERT_TRUE(source.RotateToNewBitmap(90, turned, 0xFF0000FF));
  EXPECT_EQ(turned.GetWidth(), 50u);
  EXPECT_EQ(turned.GetHeight(), 100u);
  EXPECT_EQ(turned.GetPixelFormat(), kPixelFormat32bppArgb);
  EXPECT_EQ(turned.GetPixel(25, 50), 0xFFFF0000u);

  // 45.7 degrees: sized for 45, turned by 45.7, so the corners show the background.
  GdiBitmap tilted;
  ASSERT_TRUE(source.RotateToNewBitmap(45.7f, tilted, 0xFF0000FF, 2));
  float w = 0, h = 0;
  // The expected size comes from the same function at 45 degrees, cast to uint32 so that the
  // fractions are dropped.
  GdiBitmap::GetRotatedSize(101, 51, 45, w, h);
  EXPECT_EQ(tilted.GetWidth(), static_cast<std::uint32_t>(w));
  EXPECT_EQ(tilted.GetHeight(), static_cast<std::uint32_t>(h));
  // The corner lies outside the turned picture and shows the blue background, while the centre
  // shows the source.
  EXPECT_EQ(tilted.GetPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(tilted.GetPixel(static_cast<int>(w / 2), static_cast<int>(h / 2)), 0xFFFF0000u);

  GdiBitmap sized;
  // A requested size of 200.9 by 100 gives a bitmap 200 wide, with the fraction dropped.
  ASSERT_TRUE(source.RotateToNewBitmap(0, sized, std::nullopt, std::nullopt, GdiSizeF{200.9f, 100}));
  EXPECT_EQ(sized.GetWidth(), 200u);
  EXPECT_EQ(sized.GetPixel(0, 0), 0u);  // no background: transparent
  EXPECT_EQ(sized.GetPixel(100, 50), 0xFFFF0000u);
}

TEST(GdiBitmap, PaletteOfAnIndexedBitmap) {
  GdiBitmap bitmap;
  // An 8bpp indexed bitmap starts with a palette of more than one entry, and its count matches the
  // entries held.
  ASSERT_TRUE(bitmap.Create(4, 4, kPixelFormat8bppIndexed));
  PaletteRecord palette;
  ASSERT_TRUE(bitmap.GetPalette(palette));
  EXPECT_EQ(palette.entries.size(), palette.count);
  ASSERT_GT(palette.count, 1u);
  PaletteRecord grey{0, 2, {0xFF000000, 0xFFFFFFFF}};
  ASSERT_TRUE(bitmap.SetPalette(grey));
  PaletteRecord back;
  // The palette read back holds exactly the two entries that were set.
  ASSERT_TRUE(bitmap.GetPalette(back));
  EXPECT_EQ(back.count, 2u);
  EXPECT_EQ(back.entries, grey.entries);
}

TEST(GdiBitmap, PropertyItems) {
  GdiBitmap source;
  ASSERT_TRUE(source.Create(8, 8, kPixelFormat24bppRgb));
  // libgdiplus keeps properties only on decoded pictures.
  PropertyItemRecord description{0x010E, 4, 2, rt::Bytes{'a', 'b', 'c', 0}};
  // A bitmap that was created, not decoded, refuses property items, which is why the GIF round
  // trip follows.
  EXPECT_FALSE(source.SetPropertyItem(description));
  EXPECT_EQ(LastGdipStatus.load(), 20);  // PropertyNotSupported
  GdiBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadFromBytes(source.SaveToBytes(kGifFormat)));
  // ids starts non-empty to show that GetPropertyIdList replaces its contents: a decoded picture
  // with no properties empties it and returns 0.
  std::vector<std::uint32_t> ids{1, 2};
  EXPECT_EQ(bitmap.GetPropertyIdList(ids), 0u);
  EXPECT_TRUE(ids.empty());
  std::vector<std::int32_t> frames{5};
  // With no delays stored, GetFrameDelays fails and leaves the vector as it was.
  EXPECT_FALSE(bitmap.GetFrameDelays(frames));
  EXPECT_EQ(frames, std::vector<std::int32_t>{5});

  // Frame delays: 32-bit integers, in hundredths of a second.
  const std::int32_t delays[] = {10, 20, 30};
  // A length of 12 holds the three 4-byte integers copied in next.
  PropertyItemRecord item{0x5100, 12, 4, rt::Bytes(12)};
  std::memcpy(item.value.data(), delays, 12);
  ASSERT_TRUE(bitmap.SetPropertyItem(item));
  ASSERT_TRUE(bitmap.SetPropertyItem(description));
  EXPECT_EQ(bitmap.GetPropertyIdList(ids), 2u);
  // The ids come back in the order the items were set.
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{0x5100, 0x010E}));
  PropertyItemRecord back;
  ASSERT_TRUE(bitmap.GetPropertyItem(0x010E, back));
  EXPECT_EQ(back.length, 4u);
  EXPECT_EQ(back.type, 2u);
  EXPECT_EQ(back.value, description.value);
  ASSERT_TRUE(bitmap.GetFrameDelays(frames));
  EXPECT_EQ(frames, (std::vector<std::int32_t>{10, 20, 30}));
  // After removal the item can no longer be read, and one id remains.
  ASSERT_TRUE(bitmap.RemovePropertyItem(0x5100));
  EXPECT_FALSE(bitmap.GetPropertyItem(0x5100, back));
  EXPECT_EQ(bitmap.GetPropertyIdList(ids), 1u);
}

TEST(GdiBitmap, EncoderParameters) {
  GdiBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(64, 64, kPixelFormat24bppRgb));
  EncoderParamList list;
  // The encoder's list is non-empty, and its count matches the parameters held.
  ASSERT_TRUE(bitmap.GetEncoderParameterList(kJpegFormat, list));
  EXPECT_EQ(list.parameters.size(), list.count);
  ASSERT_GT(list.count, 0u);
  // Quality 10 makes a smaller JPEG than quality 100.
  auto jpeg = [&](std::uint32_t quality) {
    // The lambda captures the bitmap by reference, so it saves whatever pixels the bitmap holds
    // when it is called, which is after the noise fill below.
    EncoderParamList params;
    params.count = 1;
    rt::Bytes value(4);
    std::memcpy(value.data(), &quality, 4);
    params.parameters.push_back({"{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}", 1, 4, value});
    return bitmap.SaveToBytes(kJpegFormat, &params);
  };
  // A linear congruential sequence gives every pixel a varied colour, so the size of the output
  // depends on quality. Unsigned arithmetic wraps, which keeps each step defined.
  std::uint32_t noise = 12345;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      noise = noise * 1103515245 + 12345;
      // Dropping the low 8 bits and keeping 24 leaves the colour, with alpha forced opaque.
      bitmap.SetPixel(x, y, 0xFF000000 | (noise >> 8 & 0xFFFFFF));
    }
  }
  rt::Bytes low = jpeg(10), high = jpeg(100);
  ASSERT_GT(low.size(), 2u);
  // A JPEG starts with the bytes FF D8.
  EXPECT_EQ(low[0], 0xFF);
  EXPECT_EQ(low[1], 0xD8);
  EXPECT_LT(low.size(), high.size());
}

TEST(GdiBitmap, OperationsWithoutNativeObjectsHere) {
  // HBITMAP, HICON, resources and DIBs do not exist here, and libgdiplus
  // lacks effects and multi-frame saving.
  GdiBitmap bitmap;
  // Each creation that cannot work here fails with a non-zero status and leaves no handle.
  EXPECT_FALSE(bitmap.CreateFromHBITMAP(nullptr));
  EXPECT_NE(LastGdipStatus.load(), 0);
  EXPECT_FALSE(bitmap.CreateFromHICON(nullptr));
  EXPECT_NE(LastGdipStatus.load(), 0);
  EXPECT_FALSE(bitmap.CreateFromResource(nullptr, 1));
  EXPECT_NE(LastGdipStatus.load(), 0);
  EXPECT_FALSE(bitmap.CreateFromGdiDib(nullptr, nullptr));
  // The DIB path reports kNotImplemented in particular.
  EXPECT_EQ(LastGdipStatus.load(), gdiplus::kNotImplemented);
  EXPECT_EQ(bitmap.GetNativeHandle(), nullptr);

  ASSERT_TRUE(bitmap.Create(2, 2));
  struct NoEffect : GdiEffect {
    GdiHandle NativeEffect() const override { return nullptr; }
    bool WantsAuxData() const override { return false; }
    void* AuxData() const override { return nullptr; }
    // set records whether the effect was handed a null pointer and a zero size.
    void SetAuxData(void* data, int size) override { set = data == nullptr && size == 0; }
    bool set = false;
  } effect;
  // ApplyEffect fails as not implemented, yet it still hands the effect null aux data, as
  // effect.set confirms.
  EXPECT_FALSE(bitmap.ApplyEffect(effect));
  EXPECT_EQ(LastGdipStatus.load(), gdiplus::kNotImplemented);
  EXPECT_TRUE(effect.set);
  EncoderParamList none;
  // Saving further frames fails with a non-zero status, whether from parameters alone or with
  // another image.
  EXPECT_FALSE(bitmap.SaveAdd(none));
  EXPECT_NE(LastGdipStatus.load(), 0);
  GdiBitmap other;
  ASSERT_TRUE(other.Create(2, 2));
  EXPECT_FALSE(bitmap.SaveAddImage(other, none));
  EXPECT_NE(LastGdipStatus.load(), 0);
}

TEST(GdiBitmap, BitmapAndIconHandlesAreBitmapsHere) {
  // libgdiplus makes a copy of the bitmap stand for an HBITMAP or an HICON;
  // only a bitmap object can release it.
  GdiBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(3, 3));
  ASSERT_TRUE(bitmap.SetPixel(1, 1, 0xFF010203));
  GdiBitmap hbitmap, hicon;
  // Each returned handle is given to a bitmap object so that its destruction releases it, and the
  // status stays 0 for both calls.
  hbitmap.SetNativeHandle(bitmap.GetHBITMAP(0xFFFFFFFF));
  EXPECT_EQ(LastGdipStatus.load(), 0);
  hicon.SetNativeHandle(bitmap.GetHICON());
  EXPECT_EQ(LastGdipStatus.load(), 0);
  ASSERT_NE(hbitmap.GetNativeHandle(), nullptr);
  ASSERT_NE(hicon.GetNativeHandle(), nullptr);
  GdiBitmap fromHandle;
  // A bitmap made from that handle holds the pixel that was set on the source at (1, 1).
  ASSERT_TRUE(fromHandle.CreateFromHBITMAP(hbitmap.GetNativeHandle()));
  EXPECT_EQ(fromHandle.GetPixel(1, 1), 0xFF010203u);
  GdiBitmap fromIcon;
  ASSERT_TRUE(fromIcon.CreateFromHICON(hicon.GetNativeHandle()));
  EXPECT_EQ(fromIcon.GetWidth(), 3u);
}

TEST(GdiBitmap, DestroyingReleasesTheNativeBitmap) {
  // The sanitizer build reports any native bitmap left behind.
  for (int i = 0; i < 3; ++i) {
    // In each of three rounds, a bitmap is created, saved as BMP, loaded again, cloned and
    // rotated, and all of them are released at the end of the round.
    GdiBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(16, 16));
    GdiBitmap loaded;
    ASSERT_TRUE(loaded.LoadFromBytes(bitmap.SaveToBytes(kBmpFormat)));
    GdiImage clone;
    ASSERT_TRUE(loaded.Clone(clone));
    GdiBitmap turned;
    ASSERT_TRUE(bitmap.RotateToNewBitmap(30, turned));
  }
}

}  // namespace
