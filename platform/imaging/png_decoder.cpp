#include <png.h>

#include <cstring>

#include "raster.h"

namespace img {
namespace {

// Deflate turns two bits at best into 258 bytes.
constexpr long long kDeflateMostBytesPerByte = 1032;

}  // namespace

// The header chunk comes first; each row is a filter byte and its samples.
bool ClaimPng(ByteSpan d, Claim& claim) {
  if (d.size() < 29 || DetectFormat(d) != kPng || std::memcmp(d.data() + 12, "IHDR", 4) != 0)
    return false;
  const long long width = Be32(d, 16), height = Be32(d, 20);
  const int depth = d[24], colourType = d[25];
  int channels;
  switch (colourType) {
    case 0: case 3: channels = 1; break;
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return false;
  }
  if (!claim.AddFrame(width, height)) return false;
  const long long rowBytes = 1 + (width * channels * depth + 7) / 8;
  claim.NeedBytes(height * rowBytes / kDeflateMostBytesPerByte);
  return true;
}

bool DecodePng(ByteSpan data, Raster& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (data.empty() || !png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    TraceLibraryMessage("libpng", image.message);
    return false;
  }
  // Straight (not premultiplied) colour with its alpha, in a bitmap's byte order.
  image.format = PNG_FORMAT_BGRA;
  if (!out.Allocate(image.width, image.height)) {
    png_image_free(&image);
    return false;
  }
  static_assert(sizeof(RgbQuad) == 4);
  const bool ok = png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
  if (!ok || image.warning_or_error) TraceLibraryMessage("libpng", image.message);
  png_image_free(&image);
  return ok;
}

}  // namespace img
