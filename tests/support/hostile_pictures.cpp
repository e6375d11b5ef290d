#include "hostile_pictures.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <functional>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace test {
namespace {

void Le(ByteVector& out, std::uint32_t v, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Be(ByteVector& out, std::uint32_t v, int size) {
  for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Append(ByteVector& out, const ByteVector& more) { out.insert(out.end(), more.begin(), more.end()); }

// Where each JPEG segment starts (its 0xFF) and ends; a scan's data belongs
// to its segment.
struct Segment {
  std::size_t at, end;
  int marker;
};
std::vector<Segment> Segments(const ByteVector& j) {
  std::vector<Segment> out;
  std::size_t at = 2;
  while (at + 4 <= j.size() && j[at] == 0xFF) {
    const int marker = j[at + 1];
    if (marker == 0xD9) {
      out.push_back({at, at + 2, marker});
      break;
    }
    std::size_t end = at + 2 + (j[at + 2] << 8 | j[at + 3]);
    if (marker == 0xDA)
      while (end + 1 < j.size() && !(j[end] == 0xFF && j[end + 1] != 0 && (j[end + 1] < 0xD0 || j[end + 1] > 0xD7)))
        ++end;
    out.push_back({at, end, marker});
    at = end;
  }
  return out;
}

// A PNG's signature and header chunk, and a writer of further chunks.
ByteVector PngHead(std::uint32_t width, std::uint32_t height, std::uint8_t colourType,
                   std::function<void(const char*, const ByteVector&)>& chunk, ByteVector& out) {
  out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  chunk = [&out](const char* type, const ByteVector& data) {
    Be(out, static_cast<std::uint32_t>(data.size()), 4);
    ByteVector typed(type, type + 4);
    Append(typed, data);
    Append(out, typed);
    Be(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))), 4);
  };
  ByteVector header;
  Be(header, width, 4), Be(header, height, 4);
  Append(header, {8, colourType, 0, 0, 0});
  return header;
}

ByteVector Png(std::uint32_t width, std::uint32_t height) {
  ByteVector out;
  std::function<void(const char*, const ByteVector&)> chunk;
  const ByteVector header = PngHead(width, height, 2, chunk, out);
  chunk("IHDR", header);
  const ByteVector row(16, 0);
  ByteVector packed(64);
  uLongf size = packed.size();
  compress(packed.data(), &size, row.data(), row.size());
  packed.resize(size);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return out;
}

// A BMP file with a 40-byte header and `pixels` after it (and the palette).
ByteVector Bmp(std::int32_t width, std::int32_t height, int bpp, int compression, const ByteVector& pixels) {
  const std::uint32_t palette = bpp <= 8 ? (1u << bpp) * 4 : 0, offset = 14 + 40 + palette;
  ByteVector out = {'B', 'M'};
  Le(out, offset + static_cast<std::uint32_t>(pixels.size()), 4), Le(out, 0, 4), Le(out, offset, 4);
  Le(out, 40, 4), Le(out, static_cast<std::uint32_t>(width), 4), Le(out, static_cast<std::uint32_t>(height), 4);
  Le(out, 1, 2), Le(out, bpp, 2), Le(out, compression, 4), Le(out, static_cast<std::uint32_t>(pixels.size()), 4);
  Le(out, 2835, 4), Le(out, 2835, 4), Le(out, 0, 4), Le(out, 0, 4);
  for (std::uint32_t i = 0; i < palette / 4; ++i) Le(out, i * 0x010101u, 4);
  Append(out, pixels);
  return out;
}

struct TiffPage {
  std::uint32_t width, height;
  std::uint16_t compression;
};

// One strip of 16 bytes per page, 8-bit grey; each directory follows its
// page's strip. A one-page file is 138 bytes.
ByteVector Tiff(const std::vector<TiffPage>& pages) {
  ByteVector out = {'I', 'I', 42, 0};
  Le(out, 8, 4);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const std::uint32_t directory = static_cast<std::uint32_t>(out.size()), strip = directory + 2 + 9 * 12 + 4;
    const TiffPage& page = pages[p];
    const std::uint32_t entries[][3] = {{256, 4, page.width}, {257, 4, page.height}, {258, 3, 8},
                                        {259, 3, page.compression}, {262, 3, 1}, {273, 4, strip},
                                        {277, 3, 1}, {278, 4, page.height}, {279, 4, 16}};
    Le(out, 9, 2);
    for (const auto& e : entries) Le(out, e[0], 2), Le(out, e[1], 2), Le(out, 1, 4), Le(out, e[2], 4);
    Le(out, p + 1 < pages.size() ? strip + 16 : 0, 4);
    out.resize(out.size() + 16, 0x80);
  }
  return out;
}

// A GIF with a two-colour table and the given frames, each with the same
// few bytes of picture data. One frame makes 35 bytes.
ByteVector Gif(std::uint16_t screenW, std::uint16_t screenH, const std::vector<std::pair<int, int>>& frames) {
  ByteVector out = {'G', 'I', 'F', '8', '9', 'a'};
  Le(out, screenW, 2), Le(out, screenH, 2);
  Append(out, {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
  for (auto [w, h] : frames) {
    out.push_back(0x2C);
    Le(out, 0, 2), Le(out, 0, 2), Le(out, static_cast<std::uint32_t>(w), 2), Le(out, static_cast<std::uint32_t>(h), 2);
    Append(out, {0, 2, 2, 0x4C, 0x01, 0});
  }
  out.push_back(0x3B);
  return out;
}

// A JPEG 2000 codestream of one 8-bit component: size, coding style,
// quantisation, one tile with an empty packet, end.
ByteVector Codestream(std::uint32_t width, std::uint32_t height, std::uint32_t tileW, std::uint32_t tileH) {
  ByteVector out = {0xFF, 0x4F, 0xFF, 0x51};
  Be(out, 41, 2), Be(out, 0, 2), Be(out, width, 4), Be(out, height, 4), Be(out, 0, 4), Be(out, 0, 4);
  Be(out, tileW, 4), Be(out, tileH, 4), Be(out, 0, 4), Be(out, 0, 4), Be(out, 1, 2);
  Append(out, {7, 1, 1});
  Append(out, {0xFF, 0x52, 0, 12, 0, 0, 0, 1, 0, 5, 4, 4, 0, 1});
  Append(out, {0xFF, 0x5C, 0, 19, 0x40});
  for (int band = 0; band < 16; ++band) out.push_back(0x48);
  Append(out, {0xFF, 0x90, 0, 10, 0, 0, 0, 0, 0, 0, 0, 1});
  Append(out, {0xFF, 0x93, 0, 0xFF, 0xD9});
  return out;
}

ByteVector Jp2(const ByteVector& codestream) {
  ByteVector out = {0, 0, 0, 12, 'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n'};
  Append(out, {0, 0, 0, 20, 'f', 't', 'y', 'p', 'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' '});
  Be(out, static_cast<std::uint32_t>(codestream.size() + 8), 4);
  Append(out, {'j', 'p', '2', 'c'});
  Append(out, codestream);
  return out;
}


// An icon bitmap's header alone: its height counts the mask's rows too.
ByteVector IconBitmapHeader(std::uint32_t width, std::uint32_t height) {
  ByteVector out;
  Le(out, 40, 4), Le(out, width, 4), Le(out, height * 2, 4), Le(out, 1, 2), Le(out, 32, 2);
  out.resize(40, 0);
  return out;
}

}  // namespace

namespace {

// A JPEG written by libjpeg, row by row as `fill` gives them.
ByteVector CompressJpeg(int width, int height, int components, bool progressive,
                        const std::function<void(int y, JSAMPLE* row)>& fill) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * components);
  while (info.next_scanline < info.image_height) {
    fill(static_cast<int>(info.next_scanline), row.data());
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  ByteVector out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

}  // namespace

ByteVector Jpeg(int width, int height, bool progressive) {
  return CompressJpeg(width, height, 3, progressive, [&](int y, JSAMPLE* row) {
    for (int x = 0; x < width; ++x) {
      row[x * 3] = static_cast<JSAMPLE>(x * 255 / width);
      row[x * 3 + 1] = static_cast<JSAMPLE>(y * 255 / height);
      row[x * 3 + 2] = 128;
    }
  });
}

ByteVector GreyJpeg(int side, std::uint8_t shade) {
  return CompressJpeg(side, side, 1, false, [&](int, JSAMPLE* row) { std::memset(row, shade, side); });
}

namespace {

// The image data of a square of grey, deflated a row at a time.
ByteVector GreyRows(std::uint32_t side, std::uint8_t shade) {
  z_stream z{};
  deflateInit(&z, 9);
  ByteVector row(side + 1, shade), packed, buffer(1 << 16);
  row[0] = 0;
  for (std::uint32_t y = 0; y < side; ++y) {
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      packed.insert(packed.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return packed;
}

}  // namespace

ByteVector GreyPng(std::uint32_t side, std::uint8_t shade) {
  ByteVector out;
  std::function<void(const char*, const ByteVector&)> chunk;
  const ByteVector header = PngHead(side, side, 0, chunk, out);
  chunk("IHDR", header);
  chunk("IDAT", GreyRows(side, shade));
  chunk("IEND", {});
  return out;
}

ByteVector AnimatedGreyPng(std::uint32_t side, const AnimationShape& shape, std::uint8_t shade) {
  ByteVector out;
  std::function<void(const char*, const ByteVector&)> chunk;
  const ByteVector header = PngHead(side, side, 0, chunk, out);
  chunk("IHDR", header);
  ByteVector control;
  Be(control, shape.declared ? shape.declared : static_cast<std::uint32_t>(shape.frames), 4), Be(control, 0, 4);
  chunk("acTL", control);
  const ByteVector rows = GreyRows(side, shade);
  std::uint32_t sequence = 0;
  auto frameControl = [&] {
    ByteVector frame;
    Be(frame, sequence++, 4), Be(frame, side, 4), Be(frame, side, 4), Be(frame, 0, 4), Be(frame, 0, 4);
    Append(frame, {0, 1, 0, 10, 0, 0});  // a tenth of a second each, nothing disposed, drawn over
    chunk("fcTL", frame);
  };
  if (shape.defaultIsFirstFrame) frameControl();
  chunk("IDAT", rows);
  for (int i = shape.defaultIsFirstFrame ? 1 : 0; i < shape.frames; ++i) {
    frameControl();
    ByteVector data;
    Be(data, sequence++, 4);
    Append(data, rows);
    chunk("fdAT", data);
  }
  chunk("IEND", {});
  return out;
}

ByteVector TiledTiff(std::uint32_t width, std::uint32_t height, std::uint8_t shade) {
  constexpr std::uint32_t kTileW = 16, kTileL = 64, kTileBytes = kTileW * kTileL;
  const std::uint32_t tiles = (width + kTileW - 1) / kTileW * ((height + kTileL - 1) / kTileL), entries = 10;
  const std::uint32_t offsets = 8 + 2 + entries * 12 + 4, counts = offsets + tiles * 4, data = counts + tiles * 4;
  ByteVector out = {'I', 'I', 42, 0};
  Le(out, 8, 4);
  const std::uint32_t tags[][4] = {{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 8},      {259, 3, 1, 1},
                                   {262, 3, 1, 1},     {277, 3, 1, 1},      {322, 3, 1, kTileW}, {323, 3, 1, kTileL},
                                   {324, 4, tiles, offsets}, {325, 4, tiles, counts}};
  Le(out, entries, 2);
  for (const auto& t : tags) Le(out, t[0], 2), Le(out, t[1], 2), Le(out, t[2], 4), Le(out, t[3], 4);
  Le(out, 0, 4);
  for (std::uint32_t i = 0; i < tiles; ++i) Le(out, data + i * kTileBytes, 4);
  for (std::uint32_t i = 0; i < tiles; ++i) Le(out, kTileBytes, 4);
  out.resize(out.size() + static_cast<std::size_t>(tiles) * kTileBytes, shade);
  return out;
}

namespace {

// The JPEG with its frame header claiming another size.
ByteVector WithJpegSize(ByteVector jpeg, int width, int height) {
  for (const Segment& s : Segments(jpeg)) {
    if (s.marker < 0xC0 || s.marker > 0xC2) continue;
    jpeg[s.at + 5] = static_cast<std::uint8_t>(height >> 8), jpeg[s.at + 6] = static_cast<std::uint8_t>(height);
    jpeg[s.at + 7] = static_cast<std::uint8_t>(width >> 8), jpeg[s.at + 8] = static_cast<std::uint8_t>(width);
  }
  return jpeg;
}

}  // namespace

ByteVector WithoutScanData(const ByteVector& jpeg, bool endMarker) {
  for (const Segment& s : Segments(jpeg)) {
    if (s.marker != 0xDA) continue;
    ByteVector out(jpeg.begin(), jpeg.begin() + static_cast<long>(s.at + 2 + (jpeg[s.at + 2] << 8 | jpeg[s.at + 3])));
    if (endMarker) Append(out, {0xFF, 0xD9});
    return out;
  }
  return {};
}

ByteVector WithRepeatedScan(const ByteVector& jpeg, int times) {
  for (const Segment& s : Segments(jpeg)) {
    if (s.marker != 0xDA) continue;
    const auto from = jpeg.begin() + static_cast<long>(s.at), to = jpeg.begin() + static_cast<long>(s.end);
    ByteVector out(jpeg.begin(), to);
    for (int i = 0; i < times; ++i) out.insert(out.end(), from, to);
    out.insert(out.end(), to, jpeg.end());
    return out;
  }
  return {};
}

namespace {

// A side of an icon's picture as its directory gives it: 0 for 256 and more.
std::uint8_t DirectorySide(std::uint32_t side) { return static_cast<std::uint8_t>(side >= 256 ? 0 : side); }

}  // namespace

ByteVector IconHolding(const std::vector<ByteVector>& pictures) {
  ByteVector out;
  Le(out, 0, 2), Le(out, 1, 2), Le(out, static_cast<std::uint32_t>(pictures.size()), 2);
  std::uint32_t at = 6 + 16 * static_cast<std::uint32_t>(pictures.size());
  for (const ByteVector& p : pictures) {
    // Readers choose a picture by the sizes the directory gives; a bitmap's
    // header counts its mask's rows too.
    std::uint32_t width = 0, height = 0;
    if (p.size() >= 24 && p[0] == 0x89) {
      width = std::uint32_t(p[16]) << 24 | p[17] << 16 | p[18] << 8 | p[19];
      height = std::uint32_t(p[20]) << 24 | p[21] << 16 | p[22] << 8 | p[23];
    } else if (p.size() >= 12) {
      width = p[4] | p[5] << 8 | p[6] << 16 | std::uint32_t(p[7]) << 24;
      height = (p[8] | p[9] << 8 | p[10] << 16 | std::uint32_t(p[11]) << 24) / 2;
    }
    Append(out, {DirectorySide(width), DirectorySide(height), 0, 0, 1, 0, 32, 0});
    Le(out, static_cast<std::uint32_t>(p.size()), 4), Le(out, at, 4);
    at += static_cast<std::uint32_t>(p.size());
  }
  for (const ByteVector& p : pictures) Append(out, p);
  return out;
}

std::vector<NamedPicture> DamagedPictures() {
  const ByteVector jpeg = Jpeg(64, 48, false);
  const ByteVector codestream = Codestream(8, 8, 8, 8);
  return {
      {"PNG whose data runs out", Png(40, 30), "libpng"},
      {"JPEG cut off in its scan", ByteVector(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() * 3 / 5)),
       "libjpeg"},
      {"LZW TIFF of noise", Tiff({{4, 4, 5}}), "libtiff"},
      {"GIF whose picture data runs out", Gif(4, 4, {{4, 4}}), "giflib"},
      {"J2K cut off after its size marker", ByteVector(codestream.begin(), codestream.begin() + 45), "OpenJPEG"},
  };
}

std::vector<NamedPicture> OversizePictures() {
  std::vector<TiffPage> manyPages(1001, TiffPage{1, 1, 1});
  std::vector<std::pair<int, int>> manyFrames(1001, {1, 1});
  ByteVector rle8Bitmap = {0, 1};  // the end of the picture, at once
  return {
      {"progressive JPEG claiming 30000 x 30000", WithJpegSize(Jpeg(16, 16, true), 30000, 30000)},
      {"JPEG claiming 65500 x 65500", WithJpegSize(Jpeg(16, 16, false), 65500, 65500)},
      {"JPEG claiming 16000 x 16000 in a few hundred bytes", WithJpegSize(Jpeg(16, 16, true), 16000, 16000)},
      {"progressive JPEG with 1000 repeated scans", WithRepeatedScan(Jpeg(64, 64, true), 1000)},
      {"J2K codestream claiming 30000 x 30000", Codestream(30000, 30000, 30000, 30000)},
      {"JP2 file claiming 30000 x 30000", Jp2(Codestream(30000, 30000, 30000, 30000))},
      {"J2K codestream of a million tiles", Codestream(1000, 1000, 1, 1)},
      {"TIFF claiming 16000 x 16000 in 138 bytes", Tiff({{16000, 16000, 1}})},
      {"LZW TIFF claiming 16000 x 16000 in 138 bytes", Tiff({{16000, 16000, 5}})},
      {"TIFF whose second page claims 30000 x 30000", Tiff({{1, 1, 1}, {30000, 30000, 1}})},
      {"TIFF of 1001 pages", Tiff(manyPages)},
      {"TIFF claiming 70000 x 1", Tiff({{70000, 1, 1}})},
      {"GIF claiming 65535 x 65535 in 35 bytes", Gif(65535, 65535, {{65535, 65535}})},
      {"GIF frame of 65535 x 65535 on a 16 x 16 screen", Gif(16, 16, {{65535, 65535}})},
      {"GIF claiming 10000 x 10000 in 35 bytes", Gif(10000, 10000, {{10000, 10000}})},
      {"GIF of 1001 frames", Gif(1, 1, manyFrames)},
      {"PNG claiming 100000 x 100000", Png(100000, 100000)},
      {"PNG claiming 16000 x 16000 in a few bytes", Png(16000, 16000)},
      {"BMP claiming 100000 x 100000", Bmp(100000, 100000, 24, 0, {})},
      {"BMP claiming 10000 x 10000 with no pixels", Bmp(10000, 10000, 24, 0, {})},
      {"run-length BMP claiming 30000 x 30000", Bmp(30000, 30000, 8, 1, rle8Bitmap)},
      {"icon whose bitmap claims 65535 x 65535", IconHolding({IconBitmapHeader(65535, 65535)})},
      {"icon holding a PNG claiming 100000 x 100000", IconHolding({Png(100000, 100000)})},
      {"icon whose first picture claims 65535 x 65535, its last 16 x 16",
       IconHolding({IconBitmapHeader(65535, 65535), Png(16, 16)})},
      {"animated PNG of 5 frames of 8192 x 8192", AnimatedGreyPng(8192, {.frames = 5}, 0x80)},
      {"PNG of 4096 x 4096 declaring 1000 frames", AnimatedGreyPng(4096, {.declared = 1000}, 0x80)},
  };
}

}  // namespace test
