// Every format the image library reads, made here by each format's own
// writer, decodes to the pixels written, found from the bytes alone.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <openjpeg.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/imaging/image.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kW = 8, kH = 6;

// A picture with a different colour in every pixel.
int Red(int x, int y) { return x * 30 + 10; }
int Green(int x, int y) { return y * 40 + 5; }
int Blue(int x, int y) { return 200 - x * 10 - y * 7; }
test::Argb Colour(int x, int y) { return 0xFF000000u | Red(x, y) << 16 | Green(x, y) << 8 | Blue(x, y); }

rt::Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return rt::Bytes(std::istreambuf_iterator<char>(in), {});
}

void PutLe(rt::Bytes& out, std::uint32_t v, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A BMP with a 40-byte header: 8-bit palette (one entry per pixel) or 32-bit
// bit fields, bottom-up or top-down.
rt::Bytes Bmp(int bpp, bool topDown) {
  rt::Bytes body;
  const int stride = (kW * bpp + 31) / 32 * 4;
  rt::Bytes extra;  // palette or masks
  if (bpp == 8) {
    for (int i = 0; i < kW * kH; ++i) PutLe(extra, Colour(i % kW, i / kW) & 0xFFFFFF, 4);
    for (int i = kW * kH; i < 256; ++i) PutLe(extra, 0, 4);
  } else {
    PutLe(extra, 0x00FF0000, 4), PutLe(extra, 0x0000FF00, 4), PutLe(extra, 0x000000FF, 4);
  }
  for (int row = 0; row < kH; ++row) {
    const int y = topDown ? row : kH - 1 - row;
    rt::Bytes line;
    for (int x = 0; x < kW; ++x) {
      if (bpp == 8) line.push_back(static_cast<std::uint8_t>(y * kW + x));
      else PutLe(line, Colour(x, y) & 0xFFFFFF, 4);
    }
    line.resize(stride);
    body.insert(body.end(), line.begin(), line.end());
  }
  rt::Bytes out = {'B', 'M'};
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(extra.size());
  PutLe(out, offset + static_cast<std::uint32_t>(body.size()), 4);
  PutLe(out, 0, 4);
  PutLe(out, offset, 4);
  PutLe(out, 40, 4);
  PutLe(out, kW, 4);
  PutLe(out, topDown ? -kH : kH, 4);
  PutLe(out, 1, 2);
  PutLe(out, bpp, 2);
  PutLe(out, bpp == 8 ? 0 : 3, 4);
  PutLe(out, static_cast<std::uint32_t>(body.size()), 4);
  PutLe(out, 2835, 4), PutLe(out, 2835, 4);
  PutLe(out, bpp == 8 ? 256 : 0, 4), PutLe(out, 0, 4);
  out.insert(out.end(), extra.begin(), extra.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The colour grid as 8-bit run-length rows: each row an absolute run of its
// indices (padded to a word), ended by an end of line; the picture by its
// end code.
rt::Bytes RleBmp() {
  rt::Bytes bmp = Bmp(8, false);
  const std::uint32_t offset = bmp[10] | bmp[11] << 8;
  bmp.resize(offset);
  for (int row = 0; row < kH; ++row) {
    const int y = kH - 1 - row;
    bmp.push_back(0), bmp.push_back(kW);
    for (int x = 0; x < kW; ++x) bmp.push_back(static_cast<std::uint8_t>(y * kW + x));
    bmp.push_back(0), bmp.push_back(0);
  }
  bmp.push_back(0), bmp.push_back(1);
  bmp[30] = 1;  // compression: 8-bit runs
  return bmp;
}

// An icon file whose last picture is `picture`, after another picture of
// another size and colour: the last one is the one shown.
rt::Bytes Icon(const rt::Bytes& picture) {
  rt::Bytes out;
  PutLe(out, 0, 2), PutLe(out, 1, 2), PutLe(out, 2, 2);
  const rt::Bytes other = test::EncodePicture(3, 2, [](int, int) { return 0xFF00FF00u; }, "PNG");
  const std::uint32_t first = 6 + 2 * 16, last = first + static_cast<std::uint32_t>(other.size());
  for (auto [size, at] : {std::pair{other.size(), first}, {picture.size(), last}}) {
    out.push_back(kW), out.push_back(kH), out.push_back(0), out.push_back(0);
    PutLe(out, 1, 2), PutLe(out, 32, 2), PutLe(out, static_cast<std::uint32_t>(size), 4), PutLe(out, at, 4);
  }
  out.insert(out.end(), other.begin(), other.end());
  out.insert(out.end(), picture.begin(), picture.end());
  return out;
}

// An icon's bitmap: a 40-byte header counting colour and mask rows, the
// palette (8 bits) or 32-bit pixels with alpha, bottom row first, then the
// mask, whose set bits make pixels transparent.
rt::Bytes IconBitmap(int bpp, const std::vector<bool>& transparent = {}) {
  rt::Bytes out;
  PutLe(out, 40, 4), PutLe(out, kW, 4), PutLe(out, kH * 2, 4), PutLe(out, 1, 2), PutLe(out, bpp, 2);
  out.resize(40, 0);
  if (bpp == 8)
    for (int i = 0; i < 256; ++i) PutLe(out, i < kW * kH ? Colour(i % kW, i / kW) & 0xFFFFFF : 0, 4);
  for (int row = 0; row < kH; ++row) {
    const int y = kH - 1 - row;
    for (int x = 0; x < kW; ++x) {
      if (bpp == 8) out.push_back(static_cast<std::uint8_t>(y * kW + x));
      else PutLe(out, Colour(x, y), 4);
    }
  }
  const int maskStride = (kW + 31) / 32 * 4;
  for (int row = 0; row < kH; ++row) {
    rt::Bytes line(maskStride, 0);
    const int y = kH - 1 - row;
    for (int x = 0; x < kW; ++x)
      if (!transparent.empty() && transparent[y * kW + x]) line[x / 8] |= 0x80 >> (x % 8);
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

int WriteToBytes(GifFileType* gif, const GifByteType* data, int size) {
  auto* out = static_cast<rt::Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + size);
  return size;
}

// One pixel per palette entry.
rt::Bytes Gif() {
  rt::Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToBytes, &error);
  ColorMapObject* map = GifMakeMapObject(64, nullptr);
  for (int i = 0; i < kW * kH; ++i) map->Colors[i] = {static_cast<GifByteType>(Red(i % kW, i / kW)),
                                                      static_cast<GifByteType>(Green(i % kW, i / kW)),
                                                      static_cast<GifByteType>(Blue(i % kW, i / kW))};
  EGifPutScreenDesc(gif, kW, kH, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, kW, kH, false, nullptr);
  for (int y = 0; y < kH; ++y) {
    GifPixelType line[kW];
    for (int x = 0; x < kW; ++x) line[x] = static_cast<GifPixelType>(y * kW + x);
    EGifPutLine(gif, line, kW);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

rt::Bytes Tiff(const test::TempDir& dir) {
  const std::string path = dir.File("p.tif");
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kW);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kH);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
  for (int y = 0; y < kH; ++y) {
    std::uint8_t line[kW * 3];
    for (int x = 0; x < kW; ++x)
      line[x * 3] = Red(x, y), line[x * 3 + 1] = Green(x, y), line[x * 3 + 2] = Blue(x, y);
    TIFFWriteScanline(tiff, line, y, 0);
  }
  TIFFClose(tiff);
  return ReadAll(path);
}

// Lossless JPEG 2000, as a JP2 file or a bare codestream.
rt::Bytes Jpeg2000(const test::TempDir& dir, bool jp2) {
  opj_image_cmptparm_t parts[3];
  std::memset(parts, 0, sizeof parts);
  for (auto& p : parts) p.dx = p.dy = 1, p.w = kW, p.h = kH, p.prec = 8;
  opj_image_t* image = opj_image_create(3, parts, OPJ_CLRSPC_SRGB);
  image->x1 = kW, image->y1 = kH;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      image->comps[0].data[y * kW + x] = Red(x, y);
      image->comps[1].data[y * kW + x] = Green(x, y);
      image->comps[2].data[y * kW + x] = Blue(x, y);
    }
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.numresolution = 2;
  opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  opj_setup_encoder(codec, &parameters, image);
  const std::string path = dir.File(jp2 ? "p.jp2" : "p.j2k");
  opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
  opj_start_compress(codec, image, stream);
  opj_encode(codec, stream);
  opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  return ReadAll(path);
}

struct Case {
  const char* name;
  img::Format format;
  rt::Bytes bytes;
  bool lossy;  // compared with another decoder's reading instead of the colours written
};

class ImagingFormats : public ::testing::Test {
 protected:
  test::TempDir dir_;
  std::vector<Case> Cases() {
    return {
        {"png", img::kPng, test::EncodePicture(kW, kH, Colour, "PNG"), false},
        {"jpeg", img::kJpeg, test::EncodePicture(kW, kH, Colour, "JPEG"), true},
        {"bmp 24 bits", img::kBmp, test::EncodePicture(kW, kH, Colour, "BMP"), false},
        {"bmp 8 bits", img::kBmp, Bmp(8, false), false},
        {"bmp 32 bits top-down", img::kBmp, Bmp(32, true), false},
        {"bmp 8-bit runs", img::kBmp, RleBmp(), false},
        {"icon of 8 bits", img::kIco, Icon(IconBitmap(8)), false},
        {"icon of 32 bits", img::kIco, Icon(IconBitmap(32)), false},
        {"icon holding a png", img::kIco, Icon(test::EncodePicture(kW, kH, Colour, "PNG")), false},
        {"gif", img::kGif, Gif(), false},
        {"tiff", img::kTiff, Tiff(dir_), false},
        {"jp2", img::kJpeg2000, Jpeg2000(dir_, true), false},
        {"j2k", img::kJpeg2000, Jpeg2000(dir_, false), false},
    };
  }
};

TEST_F(ImagingFormats, DecodeFromBytesAloneAndByName) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    EXPECT_EQ(img::DetectFormat(c.bytes), c.format);
    const test::DecodedPicture reference = test::DecodePicture(c.bytes);
    auto expected = [&](int x, int y) { return c.lossy ? reference.At(x, y) : Colour(x, y); };
    const int tolerance = c.lossy ? 2 : 0;
    for (int format : {static_cast<int>(img::kUnknown), static_cast<int>(c.format)}) {
      img::Image image;
      ASSERT_TRUE(image.DecodeFromBin(c.bytes, format));
      ASSERT_EQ(image.GetWidth(), kW);
      ASSERT_EQ(image.GetHeight(), kH);
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          // The library counts rows from the bottom.
          const img::RgbQuad q = image.GetPixelColor(x, kH - 1 - y, true);
          const test::Argb want = expected(x, y);
          EXPECT_NEAR(q.red, want >> 16 & 0xFF, tolerance) << x << "," << y;
          EXPECT_NEAR(q.green, want >> 8 & 0xFF, tolerance) << x << "," << y;
          EXPECT_NEAR(q.blue, want & 0xFF, tolerance) << x << "," << y;
          EXPECT_EQ(q.reserved, 255);
        }
      }
    }
  }
}

TEST_F(ImagingFormats, AnIconsMaskMakesItsPixelsTransparentAndKeepsTheirColour) {
  std::vector<bool> transparent(kW * kH);
  for (int i = 0; i < kW * kH; ++i) transparent[i] = (i % 3) == 0;
  img::Image image;
  ASSERT_TRUE(image.DecodeFromBin(Icon(IconBitmap(8, transparent))));
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const img::RgbQuad q = image.GetPixelColor(x, kH - 1 - y, true);
      EXPECT_EQ(q.reserved, transparent[y * kW + x] ? 0 : 255) << x << "," << y;
      const test::Argb c = Colour(x, y);
      EXPECT_EQ(img::RGBQUADtoRGB(q), (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
    }
  }
}

// 8- and 4-bit runs with every escape: repeated colours, literal runs (odd
// lengths padded to a word), end of line, a jump and the end of the picture.
// What no code reaches stays transparent black.
TEST_F(ImagingFormats, RunLengthBitmapsFollowEveryEscape) {
  struct Case {
    const char* name;
    int bpp;
    rt::Bytes codes;
    std::vector<std::string> rows;  // top row first; digits are palette indices, '.' is unset
  };
  const std::vector<Case> cases = {
      {"8 bits", 8,
       {3, 1, 0, 3, 2, 3, 2, 0,  // row 0: 1 1 1, then the literals 2 3 2 (padded)
        0, 0,                    // end of line
        0, 2, 2, 1,              // jump 2 right, 1 up: row 2, column 2
        2, 4, 0, 1},             // 4 4, then the end
       {"..44..", "......", "111232"}},
      {"4 bits", 4,
       {5, 0x12, 0, 3, 0x34, 0x50,  // row 0: 1 2 1 2 1, then the literals 3 4 5
        0, 0, 1, 0x60,              // next row: one 6, then the end of the line
        0, 1},
       {"......", "6.....", "121213"}},
      // A hostile file's codes reach past the picture: what falls outside is dropped.
      {"runs and jumps past the edges", 8,
       {255, 1,           // row 0: 255 ones, six of them inside
        0, 2, 250, 250,   // a jump far past the top
        3, 2, 0, 1},      // nothing left to draw
       {"......", "......", "111111"}},
      {"a literal run past the right edge", 8,
       {0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0,  // nine literals (padded), six inside
        0, 1},
       {"......", "......", "123456"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int w = 6, h = 3, colours = 1 << c.bpp;
    rt::Bytes bmp = {'B', 'M'};
    const std::uint32_t offset = 14 + 40 + colours * 4;
    PutLe(bmp, offset + static_cast<std::uint32_t>(c.codes.size()), 4), PutLe(bmp, 0, 4), PutLe(bmp, offset, 4);
    PutLe(bmp, 40, 4), PutLe(bmp, w, 4), PutLe(bmp, h, 4), PutLe(bmp, 1, 2), PutLe(bmp, c.bpp, 2);
    PutLe(bmp, c.bpp == 8 ? 1 : 2, 4), PutLe(bmp, static_cast<std::uint32_t>(c.codes.size()), 4);
    PutLe(bmp, 0, 4), PutLe(bmp, 0, 4), PutLe(bmp, 0, 4), PutLe(bmp, 0, 4);
    for (int i = 0; i < colours; ++i) PutLe(bmp, 0x102030u * static_cast<std::uint32_t>(i), 4);
    bmp.insert(bmp.end(), c.codes.begin(), c.codes.end());
    img::Image image;
    ASSERT_TRUE(image.DecodeFromBin(bmp));
    ASSERT_EQ(image.GetWidth(), w);
    ASSERT_EQ(image.GetHeight(), h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const char want = c.rows[y][x];
        const img::RgbQuad q = image.GetPixelColor(x, h - 1 - y, true);
        const std::uint32_t index = want == '.' ? 0 : static_cast<std::uint32_t>(want - '0');
        EXPECT_EQ(q.reserved, want == '.' ? 0 : 255) << x << "," << y;
        EXPECT_EQ(q.blue | q.green << 8 | q.red << 16, (0x102030u * index) & 0xFFFFFF) << x << "," << y;
      }
    }
  }
}

TEST_F(ImagingFormats, AnotherFormatNamedOrBytesThatAreNoPictureGiveNothing) {
  const rt::Bytes png = test::EncodePicture(kW, kH, Colour, "PNG");
  struct Refused {
    const char* name;
    rt::Bytes bytes;
    int format;
  };
  rt::Bytes truncated(png.begin(), png.begin() + png.size() / 2);
  const rt::Bytes icon = Icon(IconBitmap(8));
  const std::vector<Refused> refused = {
      {"empty", {}, img::kUnknown},
      {"text", rt::ToBytes("not a picture at all"), img::kUnknown},
      {"png named as jpeg", png, img::kJpeg},
      {"png named as bmp", png, img::kBmp},
      {"truncated png", truncated, img::kUnknown},
      {"signature only", rt::Bytes(png.begin(), png.begin() + 8), img::kUnknown},
      {"bmp header only", rt::Bytes{'B', 'M', 0, 0, 0, 0}, img::kUnknown},
      {"jpeg start only", rt::Bytes{0xFF, 0xD8, 0xFF, 0xE0}, img::kUnknown},
      {"gif signature only", rt::ToBytes("GIF89a"), img::kUnknown},
      {"tiff signature only", rt::Bytes{'I', 'I', '*', 0}, img::kUnknown},
      {"jp2 signature only", rt::Bytes{0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10}, img::kUnknown},
      {"icon directory only", rt::Bytes{0, 0, 1, 0, 1, 0}, img::kUnknown},
      {"icon whose picture is cut off", rt::Bytes(icon.begin(), icon.begin() + 6 + 2 * 16 + 21), img::kUnknown},
      {"unknown format number", png, 99},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    img::Image image;
    ASSERT_TRUE(image.DecodeFromBin(png));
    EXPECT_FALSE(image.DecodeFromBin(r.bytes, r.format));
    // A failed decode leaves no picture: every pixel reads as zeros.
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(img::RGBQUADtoRGB(image.GetPixelColor(0, 0)), 0u);
  }
}

TEST_F(ImagingFormats, APictureTooLargeToHoldIsRefusedBeforeItsPixelsAreRead) {
  // 100000 x 100000 claimed by a PNG header with no image data behind it.
  rt::Bytes png = test::EncodePicture(1, 1, Colour, "PNG");
  const std::uint8_t size[] = {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0};
  std::memcpy(&png[16], size, sizeof size);
  img::Image image;
  EXPECT_FALSE(image.DecodeFromBin(png));
  EXPECT_FALSE(image.IsValid());
}

}  // namespace
