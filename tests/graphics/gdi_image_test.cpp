/*
 * Tests the GDI+ image wrappers against libgdiplus: the GUID and UTF-16 text helpers, the encoder
 * list, the memory stream holder, image loading, saving and properties, and how damaged or hostile
 * pictures are handled. A global environment starts GDI+ once for the program. The trace capture
 * records library messages so that a test can look at what a load reported. Loads that may print
 * or end the process run in a child within a memory limit, and only the child's result is checked.
 */
#include <cstring>

#include "gdi_environment.h"
#include "graphics/gdi_bitmap.h"
#include "graphics/gdi_image.h"
#include "graphics/gdi_text.h"
#include "platform/imaging/image.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/memory_limit.h"
#include "tests/support/pictures.h"
#include "tests/support/trace_capture.h"

namespace {

::testing::Environment* const kGdi = ::testing::AddGlobalTestEnvironment(new GdiEnvironment);
const test::TraceCapture trace;

// Copies four bytes at the offset into a 32-bit value in host byte order. On a little-endian host
// this reads the BMP header's little-endian fields.
std::uint32_t Le32(const rt::Bytes& b, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

TEST(GdiText, GuidTexts) {
  const rt::Bytes bmp = {0xAB, 0x3C, 0x6B, 0xB9, 0x28, 0x07, 0xD3, 0x11, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E};
  // The byte form and the text form must convert both ways. Upper- and lower-case hex digits both
  // parse.
  EXPECT_EQ(GuidToText(bmp), "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}");
  EXPECT_EQ(TextToGuid("{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}"), bmp);
  EXPECT_EQ(TextToGuid("{b96b3cab-0728-11d3-9d7b-0000f81ef32e}"), bmp);
  const char* notGuids[] = {"", "B96B3CAB-0728-11D3-9D7B-0000F81EF32E", "{B96B3CAB-0728-11D3-9D7B-0000F81EF32G}",
                            "{B96B3CAB+0728-11D3-9D7B-0000F81EF32E}", "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}x"};
  // Missing braces, a character that is not hex, a wrong separator or a trailing character each
  // give sixteen zero bytes rather than a partial result.
  for (const char* text : notGuids) EXPECT_EQ(TextToGuid(text), rt::Bytes(16, 0)) << text;
}

TEST(GdiText, TextToUtf16EndsWithZeroUnit) {
  // The three bytes become two UTF-16 units plus a terminating zero unit. Empty text gives just
  // the terminator.
  EXPECT_EQ(GdiTextToUtf16("A\xD6\xD0"), (rt::Bytes{'A', 0, 0x2D, 0x4E, 0, 0}));
  EXPECT_EQ(GdiTextToUtf16(""), (rt::Bytes{0, 0}));
  EXPECT_EQ(Utf16PtrToText(u"A\u4E2D"), "A\xD6\xD0");
}

TEST(GdiText, EncodersAndTheirLookUp) {
  std::vector<CodecInfoRecord> encoders;
  int count = GetImageEncoders(encoders);
  ASSERT_GT(count, 0);
  // The returned count must equal the number of records filled in.
  ASSERT_EQ(encoders.size(), static_cast<std::size_t>(count));
  bool png = false;
  for (const auto& e : encoders) {
    if (e.formatId == kPngFormat) {
      png = true;
      EXPECT_EQ(e.mimeType, "image/png");
      EXPECT_EQ(FindEncoderClsid(kPngFormat), e.clsid);
    }
  }
  EXPECT_TRUE(png);
  EXPECT_NE(FindEncoderClsid(kBmpFormat), "");
  // GUID texts compare byte for byte.
  EXPECT_EQ(FindEncoderClsid("{b96b3cab-0728-11d3-9d7b-0000f81ef32e}"), "");
}

TEST(HGlobalStream, BlockAndStream) {
  HGlobalStream s;
  EXPECT_EQ(s.GetStream(), nullptr);
  gdiplus::Stream* stream = s.Create({1, 2, 3, 4, 5});
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream, s.GetStream());
  EXPECT_EQ(stream->Position(), 0u);
  EXPECT_EQ(s.GetSize(), 5u);
  EXPECT_EQ(s.GetAllBytes(), (rt::Bytes{1, 2, 3, 4, 5}));
  // A given size takes the first bytes; it never reaches past them.
  s.Create({1, 2, 3, 4, 5}, 2);
  EXPECT_EQ(s.GetAllBytes(), (rt::Bytes{1, 2}));
  s.Create({1, 2}, 10);
  EXPECT_EQ(s.GetAllBytes(), (rt::Bytes{1, 2}));
  s.Create();
  EXPECT_EQ(s.GetSize(), 0u);
  EXPECT_EQ(s.GetAllBytes(), rt::Bytes{});
  s.Release();
  EXPECT_EQ(s.GetStream(), nullptr);
  EXPECT_EQ(s.GetHGlobal(), nullptr);
  // Release on an empty holder does nothing, so calling it twice does no harm.
  s.Release();  // nothing held: nothing happens

  gdiplus::HGlobal block = gdiplus::GlobalAlloc(3);
  HGlobalStream owner;
  // Attach takes a stream made on a three-byte block, and GetHGlobal returns that same block. A
  // null stream is refused.
  EXPECT_TRUE(owner.Attach(gdiplus::CreateStreamOnHGlobal(block, false)));
  EXPECT_EQ(owner.GetHGlobal(), block);
  EXPECT_EQ(owner.GetAllBytes(), (rt::Bytes{0, 0, 0}));
  EXPECT_FALSE(owner.Attach(nullptr));
}

TEST(GdiImage, LoadFromEmptyBytesFails) {
  GdiImage image;
  // Empty bytes fail the load, leave both handles null and store a nonzero status. GetWidth on the
  // empty image then gives 0 and stores kInvalidParameter.
  EXPECT_FALSE(image.LoadFromBytes({}));
  EXPECT_NE(LastGdipStatus.load(), 0);
  EXPECT_EQ(image.GetNativeHandle(), nullptr);
  EXPECT_EQ(image.ImageHandle(), nullptr);
  EXPECT_EQ(image.GetWidth(), 0u);
  EXPECT_EQ(LastGdipStatus.load(), gdiplus::kInvalidParameter);
}

TEST(GdiImage, DisposeTwiceCallsGdiplusOnce) {
  GdiBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(4, 4));
  GdiImage image;
  ASSERT_TRUE(bitmap.Clone(image));
  EXPECT_EQ(image.GetNativeHandle(), image.ImageHandle());
  EXPECT_TRUE(image.Dispose());
  EXPECT_EQ(image.GetNativeHandle(), nullptr);
  // After the first Dispose, the second returns false without calling GDI+, so the status keeps
  // its marker value.
  LastGdipStatus = kUntouched;
  EXPECT_FALSE(image.Dispose());
  EXPECT_EQ(LastGdipStatus.load(), kUntouched);
}

TEST(GdiImage, SavesA24BitBitmapAsBmpBytes) {
  GdiBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(918, 527, kPixelFormat24bppRgb));
  ASSERT_TRUE(bitmap.SetPixel(0, 0, 0xFF102030));
  ASSERT_TRUE(bitmap.SetPixel(917, 526, 0xFFA0B0C0));
  rt::Bytes bmp = bitmap.SaveToBytes(kBmpFormat);
  EXPECT_EQ(LastGdipStatus.load(), 0);
  // A BMP has a 14-byte file header and a 40-byte info header, so more than 54 bytes means pixel
  // data follows. Offsets 2, 18, 22 and 28 hold the file size, width, height and bits per pixel.
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(Le32(bmp, 2), bmp.size());
  EXPECT_EQ(Le32(bmp, 18), 918u);
  EXPECT_EQ(Le32(bmp, 22), 527u);
  EXPECT_EQ(bmp[28] | bmp[29] << 8, 24);
  // Rows are stored bottom up, 4-byte aligned, blue first.
  const std::size_t pixels = Le32(bmp, 10), stride = (918 * 3 + 3) / 4 * 4;
  ASSERT_EQ(bmp.size(), pixels + stride * 527);
  const std::size_t topLeft = pixels + stride * 526, bottomRight = pixels + 917 * 3;
  EXPECT_EQ((rt::Bytes{bmp[topLeft], bmp[topLeft + 1], bmp[topLeft + 2]}), (rt::Bytes{0x30, 0x20, 0x10}));
  EXPECT_EQ((rt::Bytes{bmp[bottomRight], bmp[bottomRight + 1], bmp[bottomRight + 2]}), (rt::Bytes{0xC0, 0xB0, 0xA0}));
}

TEST(GdiImage, LowerCaseFormatFindsNoEncoder) {
  GdiBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(8, 8));
  rt::Bytes bytes = bitmap.SaveToBytes("{b96b3cab-0728-11d3-9d7b-0000f81ef32e}");
  EXPECT_TRUE(bytes.empty());
  EXPECT_NE(LastGdipStatus.load(), 0);
  EXPECT_FALSE(bitmap.SaveToFile("/nonexistent/never.bmp", "{b96b3cab-0728-11d3-9d7b-0000f81ef32e}"));
}

TEST(GdiImage, PngRoundTripsThroughBytes) {
  GdiBitmap source;
  ASSERT_TRUE(source.Create(5, 3));
  // The half-transparent third colour checks that the alpha channel survives the PNG save and load
  // exactly. Each pixel takes colour (x + y) % 3.
  const gdiplus::ARGB colours[] = {0xFFFF0000, 0xFF00FF00, 0x800000FF};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) ASSERT_TRUE(source.SetPixel(x, y, colours[(x + y) % 3]));
  }
  rt::Bytes png = source.SaveToBytes(kPngFormat);
  ASSERT_GT(png.size(), 8u);
  // The first eight bytes must be the PNG file signature.
  EXPECT_EQ((rt::Bytes(png.begin(), png.begin() + 8)), (rt::Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));

  GdiImage image;
  ASSERT_TRUE(image.LoadFromBytes(png));
  EXPECT_EQ(image.GetWidth(), 5u);
  EXPECT_EQ(image.GetHeight(), 3u);
  EXPECT_EQ(image.GetRawFormat(), kPngFormat);
  EXPECT_EQ(image.GetType(), 1);  // bitmap
  GdiSizeF size = image.GetPhysicalDimension();
  EXPECT_FLOAT_EQ(size.width, 5);
  EXPECT_FLOAT_EQ(size.height, 3);
  GdiRectF bounds{};
  int unit = -1;
  EXPECT_EQ(image.GetBounds(bounds, unit), 0);
  EXPECT_FLOAT_EQ(bounds.width, 5);
  EXPECT_EQ(unit, 2);  // pixel
  // Without a format the image's own format is kept.
  rt::Bytes again = image.SaveToBytes();
  EXPECT_EQ(again[1], 'P');

  GdiBitmap loaded;
  ASSERT_TRUE(loaded.LoadFromBytes(png));
  EXPECT_EQ(loaded.GetNativeHandle(), loaded.BitmapHandle());
  EXPECT_EQ(loaded.ImageHandle(), loaded.BitmapHandle());
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(loaded.GetPixel(x, y), colours[(x + y) % 3]) << x << "," << y;
  }
}

TEST(GdiImage, FramesPropertiesAndFile) {
  GdiBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(6, 2));
  // The vectors are filled beforehand to show their fate. The dimension list is replaced, the
  // property id list is cleared, and the delay list is left as it was when GetFrameDelays fails.
  std::vector<rt::Text> dimensions{"old"};
  ASSERT_EQ(bitmap.GetFrameDimensions(dimensions), 1u);
  ASSERT_EQ(dimensions.size(), 1u);
  EXPECT_EQ(bitmap.GetFrameCount(dimensions[0]), 1u);
  EXPECT_TRUE(bitmap.SelectActiveFrame(dimensions[0], 0));
  std::vector<std::uint32_t> ids{7};
  EXPECT_EQ(bitmap.GetPropertyIdList(ids), 0u);
  EXPECT_TRUE(ids.empty());
  std::vector<std::int32_t> delays{1};
  EXPECT_FALSE(bitmap.GetFrameDelays(delays));
  EXPECT_EQ(delays, std::vector<std::int32_t>{1});
  // Turning the 6 x 2 bitmap a quarter turn swaps its sides to 2 x 6.
  EXPECT_TRUE(bitmap.RotateFlip(1));  // 90 degrees
  EXPECT_EQ(bitmap.GetWidth(), 2u);
  EXPECT_EQ(bitmap.GetHeight(), 6u);
  EXPECT_TRUE(bitmap.SetResolution(96, 72));
  EXPECT_FLOAT_EQ(bitmap.GetHorizontalResolution(), 96);
  EXPECT_FLOAT_EQ(bitmap.GetVerticalResolution(), 72);

  std::string path = ::testing::TempDir() + "gdi_image_test.png";
  ASSERT_TRUE(bitmap.SaveToFile(path, kPngFormat));
  GdiImage fromFile;
  ASSERT_TRUE(fromFile.LoadFromFile(path));
  EXPECT_EQ(fromFile.GetWidth(), 2u);
  GdiBitmap bitmapFromFile;
  ASSERT_TRUE(bitmapFromFile.LoadFromFile(path, true));
  EXPECT_EQ(bitmapFromFile.GetHeight(), 6u);
  // Once the file is removed, loading it fails and the image keeps no handle.
  std::remove(path.c_str());
  GdiImage missing;
  EXPECT_FALSE(missing.LoadFromFile(path));
  EXPECT_EQ(missing.GetNativeHandle(), nullptr);
}

TEST(GdiImage, ThumbnailIsANewImage) {
  GdiBitmap bitmap;
  ASSERT_TRUE(bitmap.Create(40, 20));
  GdiImage thumbnail;
  ASSERT_TRUE(bitmap.GetThumbnail(10, 5, thumbnail));
  // The thumbnail is its own image with its own handle, 10 wide, while the source stays as it was.
  EXPECT_NE(thumbnail.GetNativeHandle(), bitmap.GetNativeHandle());
  EXPECT_EQ(thumbnail.GetWidth(), 10u);
}

TEST(GdiImage, EmptyObjectPassesANullHandle) {
  GdiImage image;
  LastGdipStatus = kUntouched;
  EXPECT_EQ(image.GetHeight(), 0u);
  EXPECT_EQ(LastGdipStatus.load(), gdiplus::kInvalidParameter);
  EXPECT_EQ(image.GetPixelFormat(), 0);
  EXPECT_FALSE(image.RotateFlip(1));
  GdiSizeF size = image.GetPhysicalDimension();
  EXPECT_EQ(size.width, 0);
  PaletteRecord palette;
  palette.count = 9;
  // When GetPalette fails, the record is left unchanged, so the count stays 9.
  EXPECT_FALSE(image.GetPalette(palette));
  EXPECT_EQ(palette.count, 9u);
}

// libgdiplus reads a damaged PNG with libpng's default handlers, which print;
// nothing reaches the standard error, and what libpng says reaches the trace.
// Each load runs in a child: libgdiplus leaves a little unfreed when libpng
// gives up, which is not ours to report.
TEST(GdiImage, DamagedPicturesSayNothingOnTheStandardError) {
  for (const test::NamedPicture& p : test::DamagedPictures()) {
    SCOPED_TRACE(p.name);
    // The mark is taken before the load, so Since sees only the messages from this picture.
    const std::size_t mark = trace.Mark();
    // The child returns 0 only when nothing reached the standard error, and it runs within 256
    // MiB. The check on the trace applies just to pictures whose damage libpng reports.
    EXPECT_EQ(test::RunWithinMemory(std::size_t{256} << 20, [&] {
                return test::StandardErrorOf([&] {
                         GdiImage image;
                         image.LoadFromBytes(p.bytes);
                       }).empty()
                           ? 0
                           : 1;
              }),
              0);
    if (p.library == "libpng") {
      EXPECT_NE(trace.Since(mark).find("picture libgdiplus: libpng error"), std::string::npos);
    }
  }
}

TEST(GdiImage, IconsAndRunLengthBitmapsPassTheHeaderCheckAndLoad) {
  for (const auto& [name, bytes] : {std::pair{"icon", test::SolidPicture(32, 24, 0xFF2080C0, "ICO")},
                                    std::pair{"8-bit runs", test::SolidRunLengthBmp(300, 20, 0xFF2080C0)}}) {
    SCOPED_TRACE(name);
    GdiImage image;
    ASSERT_TRUE(image.LoadFromBytes(bytes));
    // The icon is 32 wide and the run-length bitmap 300, the widths they were made with.
    EXPECT_EQ(image.GetWidth(), name == std::string("icon") ? 32u : 300u);
  }
}

// libgdiplus reads past the tile table of a narrow, tall tiled TIFF and ends
// the process; such a file is kept from it (in a child, should it get
// through), while the image library still reads it.
TEST(GdiImage, ATiledTiffIsKeptFromLibgdiplusAndStillDecodes) {
  const rt::Bytes tall = test::TiledTiff(16, 30000, 0x60);
  // The child returns 1 if the load succeeded, so 0 means the picture was refused before it
  // reached libgdiplus. The child may use up to 1 GiB.
  EXPECT_EQ(test::RunWithinMemory(std::size_t{1} << 30, [&] {
              GdiImage image;
              return image.LoadFromBytes(tall) ? 1 : 0;
            }),
            0);
  img::Image decoded;
  ASSERT_TRUE(decoded.DecodeFromBin(tall));
  // The tile fill 0x60 gives grey 0x606060 at a pixel far down the 30000-row image.
  EXPECT_EQ(img::RGBQUADtoRGB(decoded.GetPixelColor(3, 29000)), 0x606060u);
}

}  // namespace
